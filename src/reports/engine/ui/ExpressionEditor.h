#pragma once

#include "reports/engine/DataSource.h"
#include "reports/engine/Layout.h"
#include "reports/engine/UserFunction.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace rpt {

// Edits a memo text or an expression, listing what expressions can use:
// datasets and their fields, variables, the host's functions by category
// (with declaration and description), system values and totals. A
// double-click inserts the entry at the cursor.
class ExpressionEditor : public QDialog {
    Q_OBJECT
public:
    ExpressionEditor(const Layout &layout, const QList<DataSource *> &sources, const QVector<UserFunction> &functions,
                     const QString &text, QWidget *parent = nullptr);

    QString text() const;
    QTreeWidget *catalogue() const { return m_tree; }
    QPlainTextEdit *editor() const { return m_edit; }

private:
    void insertEntry(QTreeWidgetItem *item);
    void describe(QTreeWidgetItem *item);

    QTreeWidget *m_tree;
    QPlainTextEdit *m_edit;
    QLabel *m_description;
};

} // namespace rpt
