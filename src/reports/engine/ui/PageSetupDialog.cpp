/*
 * Builds a modal dialog over a copy of one report page, showing its paper size, orientation,
 * margins and columns. Picking a listed paper fills and locks width and height; picking the custom
 * entry unlocks them. accept() checks the page that page() would return with pageSettingsProblem()
 * and keeps the dialog open, showing the problem, until there is none. edit() runs the dialog for
 * the document's current page and writes the result back through document->apply(), keeping the
 * page's bands as the layout holds them.
 */
#include "reports/engine/ui/PageSetupDialog.h"

#include "reports/engine/PageSettings.h"
#include "reports/engine/ui/DesignerDocument.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace rpt {

namespace {

// Upper bound of every millimetre box; the lower bound is given per box.
constexpr double MaxMm = 2000;

// A one-decimal millimetre spin box; a value outside minimum..MaxMm is clamped by QDoubleSpinBox
// when set.
QDoubleSpinBox *millimetres(const char *name, double minimum, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setRange(minimum, MaxMm);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace

const QList<PageSetupDialog::Paper> &PageSetupDialog::papers()
{
    // Portrait sizes in millimetres; their order matches the first entries of the paper combo,
    // with the custom entry after them.
    static const QList<Paper> list = {
        {"A4", 210, 297}, {"A3", 297, 420}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
    };
    return list;
}

PageSetupDialog::PageSetupDialog(const ReportPage &page, QWidget *parent)
    : QDialog(parent), m_page(page), m_paper(new QComboBox), m_width(millimetres("edLargura", 10, page.paperWidth)),
      m_height(millimetres("edAltura", 10, page.paperHeight)), m_portrait(new QRadioButton(QStringLiteral("Retrato"))),
      m_landscape(new QRadioButton(QStringLiteral("Paisagem"))), m_left(millimetres("edMargemEsquerda", 0, page.leftMargin)),
      m_top(millimetres("edMargemSuperior", 0, page.topMargin)), m_right(millimetres("edMargemDireita", 0, page.rightMargin)),
      m_bottom(millimetres("edMargemInferior", 0, page.bottomMargin)), m_columns(new QSpinBox),
      m_columnWidth(millimetres("edLarguraColuna", 0, page.columnWidth)),
      m_columnGap(millimetres("edEspacoColunas", 0, page.columnGap)), m_problem(new QLabel)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Configurar página"));

    m_paper->setObjectName(QStringLiteral("cbPapel"));
    for (const Paper &p : papers())
        m_paper->addItem(QLatin1String(p.name));
    m_paper->addItem(CustomPaper);
    // A stored name that is unknown, or that is the custom entry itself (found at index
    // papers().size()), selects the custom entry, which keeps the page's own width and height.
    const int known = m_paper->findText(page.paper);
    m_paper->setCurrentIndex(known >= 0 && known < papers().size() ? known : m_paper->count() - 1);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
    // The index is set before connecting, so no signal fires; this call sets the enabled state
    // and, for a listed paper, replaces the stored width and height with the list's.
    paperChosen();

    m_portrait->setObjectName(QStringLiteral("rbRetrato"));
    m_landscape->setObjectName(QStringLiteral("rbPaisagem"));
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_columns->setObjectName(QStringLiteral("edColunas"));
    m_columns->setRange(1, 20);
    m_columns->setValue(page.columns);
    // At its minimum of 0 the column width box shows this text instead of the number.
    m_columnWidth->setSpecialValueText(QStringLiteral("Automática"));
    m_problem->setObjectName(QStringLiteral("lbProblema"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problem->setWordWrap(true);

    auto *paper = new QGroupBox(QStringLiteral("Papel"));
    auto *paperForm = new QFormLayout(paper);
    paperForm->addRow(QStringLiteral("Tamanho:"), m_paper);
    paperForm->addRow(QStringLiteral("Largura:"), m_width);
    paperForm->addRow(QStringLiteral("Altura:"), m_height);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    paperForm->addRow(QStringLiteral("Orientação:"), orientation);

    auto *margins = new QGroupBox(QStringLiteral("Margens"));
    auto *marginForm = new QFormLayout(margins);
    marginForm->addRow(QStringLiteral("Esquerda:"), m_left);
    marginForm->addRow(QStringLiteral("Superior:"), m_top);
    marginForm->addRow(QStringLiteral("Direita:"), m_right);
    marginForm->addRow(QStringLiteral("Inferior:"), m_bottom);

    auto *columns = new QGroupBox(QStringLiteral("Colunas"));
    auto *columnForm = new QFormLayout(columns);
    columnForm->addRow(QStringLiteral("Quantidade:"), m_columns);
    columnForm->addRow(QStringLiteral("Largura:"), m_columnWidth);
    columnForm->addRow(QStringLiteral("Espaço entre elas:"), m_columnGap);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paper);
    layout->addWidget(margins);
    layout->addWidget(columns);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
}

void PageSetupDialog::paperChosen()
{
    const int index = m_paper->currentIndex();
    // Custom is any entry after the listed papers; a listed paper sets the portrait sizes whatever
    // orientation is chosen.
    const bool custom = index >= papers().size();
    if (!custom) {
        m_width->setValue(papers()[index].width);
        m_height->setValue(papers()[index].height);
    }
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
}

ReportPage PageSetupDialog::page() const
{
    // Starting from the copy keeps every field the dialog does not show, bands included.
    ReportPage page = m_page;
    page.paper = m_paper->currentText();
    page.paperWidth = m_width->value();
    page.paperHeight = m_height->value();
    page.landscape = m_landscape->isChecked();
    page.leftMargin = m_left->value();
    page.topMargin = m_top->value();
    page.rightMargin = m_right->value();
    page.bottomMargin = m_bottom->value();
    page.columns = m_columns->value();
    page.columnWidth = m_columnWidth->value();
    page.columnGap = m_columnGap->value();
    return page;
}

void PageSetupDialog::accept()
{
    // the layout could not be read back with settings that leave no room
    const QString problem = pageSettingsProblem(page());
    // The problem is shown with a capital first letter and a closing period; an empty problem
    // clears the label.
    m_problem->setText(problem.isEmpty() ? QString() : problem.left(1).toUpper() + problem.mid(1) + QLatin1Char('.'));
    if (problem.isEmpty())
        QDialog::accept();
}

bool PageSetupDialog::edit(DesignerDocument *document, QWidget *parent)
{
    const int index = document->currentPage();
    // Without a valid current report page there is nothing to edit.
    if (index < 0 || index >= document->layout().pages.size())
        return false;
    // An inherited page is not edited here; only a notice is shown.
    if (document->layout().pages[index].inherited) {
        QMessageBox::information(parent, QStringLiteral("Configurar página"),
                                 QStringLiteral("Esta página segue a configuração do relatório base."));
        return false;
    }
    PageSetupDialog dialog(document->layout().pages[index], parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const ReportPage chosen = dialog.page();
    // The result is judged by the undo stack's size, so it is true only when apply() pushed a
    // step.
    const int steps = document->undoStack()->count();
    document->apply(QStringLiteral("Configurar página"), [&](Layout &layout) {
        ReportPage &page = layout.pages[index];
        // The layout page's bands are moved out and back around the assignment, so assigning
        // chosen replaces only the settings.
        QList<Band> bands = std::move(page.bands);
        page = chosen;
        page.bands = std::move(bands);
    });
    return document->undoStack()->count() != steps;
}

} // namespace rpt
