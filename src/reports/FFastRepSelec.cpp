/*
 * Shows the layouts dataset passed to setRepForm in a grid through a table model, trimmed to the
 * code, description and default columns. Visualizar and a double-click store the current row's
 * code and accept. Desistir stores 0 and rejects. Alterar hands the code to the runner's designer
 * and leaves the dialog open. Whenever a code is read, the dataset cursor moves to the grid's
 * current row.
 */
#include "reports/FFastRepSelec.h"

#include "components/TVXButton.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetTableModel.h"
#include "reports/ImagensJanela.h"
#include "reports/TdmFastReport.h"
#include "ui_FFastRepSelec.h"

#include <QHeaderView>
#include <algorithm>
#include <cstring>

TfrmFastRepSelec::TfrmFastRepSelec(TdmFastReport *runner, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmFastRepSelec), m_runner(runner)
{
    ui->setupUi(this);
    GroupBox1 = ui->GroupBox1;
    dbgRepForm = ui->dbgRepForm;
    btVisualizar = ui->btVisualizar;
    btModificar = ui->btModificar;
    btDesistir = ui->btDesistir;
    dbgRepForm->horizontalHeader()->setFixedHeight(17);
    // Created without a dataset; setRepForm attaches one later.
    dsRepForm = new TDataSetTableModel(nullptr, this);
    dsRepForm->setObjectName(QStringLiteral("dsRepForm"));
    dbgRepForm->setModel(dsRepForm);
    UsarImagensPadrao(this, {btVisualizar, btModificar, btDesistir});

    connect(btVisualizar, &QPushButton::clicked, this, &TfrmFastRepSelec::btVisualizarClick);
    connect(btModificar, &QPushButton::clicked, this, &TfrmFastRepSelec::btModificarClick);
    connect(btDesistir, &QPushButton::clicked, this, &TfrmFastRepSelec::btDesistirClick);
    connect(dbgRepForm, &QAbstractItemView::doubleClicked, this, [this] { btVisualizarClick(); });
    // the list is loaded again when a layout is saved as new in the designer:
    // the columns keep their captions, widths and hidden fields
    // (after the header has taken the new columns in)
    connect(dsRepForm, &QAbstractItemModel::modelReset, this, &TfrmFastRepSelec::AjustarColunas, Qt::QueuedConnection);
}

TfrmFastRepSelec::~TfrmFastRepSelec() = default;

void TfrmFastRepSelec::setRepForm(TClientDataSet *cdsRepForm)
{
    m_cds = cdsRepForm;
    dsRepForm->setDataSet(cdsRepForm);
    AjustarColunas();
    if (cdsRepForm->RecordCount() > 0)
        dbgRepForm->selectRow(cdsRepForm->RecNo() - 1);
}

void TfrmFastRepSelec::AjustarColunas()
{
    if (!m_cds || !m_cds->Active())
        return;
    const struct { const char *campo; int largura; } colunas[] = {
        {"CODIGO_RP", 39}, {"DESCRICAO_RP", 393}, {"PADRAO_RP", 41}};
    for (int c = 0; c < dsRepForm->columnCount(); ++c) {
        // Each grid column is named by the dataset field the model maps it to.
        const QString nome = m_cds->Fields(dsRepForm->fieldIndex(c))->FieldName();
        bool mostrada = false;
        for (const auto &col : colunas) {
            if (nome.compare(QLatin1String(col.campo), Qt::CaseInsensitive) == 0) {
                // the classic widths are a minimum: titles and values are never cut
                // with a larger desktop font
                dbgRepForm->resizeColumnToContents(c);
                // Example: contents needing 30 pixels give 39 for CODIGO_RP, while contents
                // needing 60 keep 60.
                dbgRepForm->setColumnWidth(c, std::max(col.largura, dbgRepForm->columnWidth(c)));
                // the description takes whatever the other columns leave
                if (std::strcmp(col.campo, "DESCRICAO_RP") == 0)
                    dbgRepForm->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
                mostrada = true;
            }
        }
        // Every field outside the three listed is hidden.
        dbgRepForm->setColumnHidden(c, !mostrada);
    }
}

void TfrmFastRepSelec::PermitirAlterar(bool permitir)
{
    btModificar->setVisible(permitir);
    btModificar->setEnabled(permitir);
}

int TfrmFastRepSelec::CodigoDaLinhaAtual()
{
    // An empty or missing dataset yields 0, which both buttons treat as no choice.
    if (!m_cds || m_cds->RecordCount() == 0)
        return 0;
    const QModelIndex atual = dbgRepForm->currentIndex();
    // Without a current grid cell the first record is used; grid row 4 moves the dataset to RecNo
    // 5.
    m_cds->setRecNo((atual.isValid() ? atual.row() : 0) + 1);
    return m_cds->FieldByName(QStringLiteral("CODIGO_RP"))->AsInteger();
}

void TfrmFastRepSelec::btVisualizarClick()
{
    m_codigo = CodigoDaLinhaAtual();
    accept();
}

void TfrmFastRepSelec::btModificarClick()
{
    const int codigo = CodigoDaLinhaAtual();
    // Nothing is designed for code 0 or when there is no runner.
    if (codigo != 0 && m_runner)
        m_runner->DesenharRelatorio(codigo);
}

void TfrmFastRepSelec::btDesistirClick()
{
    m_codigo = 0;
    reject();
}
