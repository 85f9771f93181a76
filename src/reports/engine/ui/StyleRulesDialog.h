#pragma once

#include "reports/engine/Layout.h"

#include <QDialog>

class QTableWidget;

namespace rpt {

// Edits an object's conditional styles as a table: one rule a row, in the
// order they are tried, one column per stored attribute of a rule (blank =
// the object's own). "Incluir" adds a rule, "Excluir" drops the current one;
// OK keeps the rules only when every value is one the layout accepts, and
// otherwise tells which and stays open.
class StyleRulesDialog : public QDialog {
    Q_OBJECT
public:
    explicit StyleRulesDialog(const QList<StyleRule> &rules, QWidget *parent = nullptr);

    // The rules as the table holds them; throws std::invalid_argument with
    // the row and the reason for a value that is not accepted.
    QList<StyleRule> rules() const;
    QTableWidget *table() const { return m_table; }

    void accept() override;

private:
    void addRow(const StyleRule &rule);

    QTableWidget *m_table;
};

} // namespace rpt
