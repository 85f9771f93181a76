#pragma once

#include "reports/engine/Layout.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace rpt {

class DesignerDocument;

// The page's paper, orientation, margins and columns. The dialog edits a copy
// of the page; accepted settings reach the layout as one undoable step.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    struct Paper {
        const char *name;
        double width;   // portrait, mm
        double height;
    };
    static const QList<Paper> &papers();
    static inline const QString CustomPaper = QStringLiteral("Personalizado");

    explicit PageSetupDialog(const ReportPage &page, QWidget *parent = nullptr);

    // The page with the settings shown (its bands untouched).
    ReportPage page() const;

    // Asks for the settings of the document's current report page and
    // applies them; true when the layout changed.
    static bool edit(DesignerDocument *document, QWidget *parent);

    void accept() override;

private:
    void paperChosen();

    ReportPage m_page;
    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_bottom;
    QSpinBox *m_columns;
    QDoubleSpinBox *m_columnWidth;
    QDoubleSpinBox *m_columnGap;
    QLabel *m_problem;
};

} // namespace rpt
