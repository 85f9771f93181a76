#include "reports/FFastRepSelec.h"

#include "components/TVXButton.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetTableModel.h"
#include "reports/TdmFastReport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {

TVXButton *botao(const char *nome, const QString &texto, const QString &imagem, QWidget *pai)
{
    auto *b = new TVXButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setAction(imagem);
    return b;
}

} // namespace

TfrmFastRepSelec::TfrmFastRepSelec(TdmFastReport *runner, QWidget *parent)
    : QDialog(parent), m_runner(runner)
{
    setObjectName(QStringLiteral("frmFastRepSelec"));
    setWindowTitle(QStringLiteral("Relatórios disponíveis"));
    setFixedSize(533, 232);

    GroupBox1 = new QGroupBox(QStringLiteral(" Selecione o relatório "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    dbgRepForm = new QTableView(GroupBox1);
    dbgRepForm->setObjectName(QStringLiteral("dbgRepForm"));
    dbgRepForm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRepForm->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRepForm->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRepForm->verticalHeader()->setDefaultSectionSize(17);
    dbgRepForm->verticalHeader()->hide();
    dsRepForm = new TDataSetTableModel(nullptr, this);
    dsRepForm->setObjectName(QStringLiteral("dsRepForm"));
    dbgRepForm->setModel(dsRepForm);
    auto *grade = new QVBoxLayout(GroupBox1);
    grade->addWidget(dbgRepForm);

    btVisualizar = botao("btVisualizar", QStringLiteral("Imprimir"), QStringLiteral("IMPRIMIR"), this);
    btModificar = botao("btModificar", QStringLiteral("Alterar"), QStringLiteral("ALTERAR"), this);
    btModificar->setVisible(false);
    btModificar->setEnabled(false);
    btDesistir = botao("btDesistir", QStringLiteral("Fechar"), QStringLiteral("FECHAR"), this);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btVisualizar);
    botoes->addWidget(btModificar);
    botoes->addWidget(btDesistir);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(GroupBox1);
    tudo->addLayout(botoes);

    connect(btVisualizar, &QPushButton::clicked, this, &TfrmFastRepSelec::btVisualizarClick);
    connect(btModificar, &QPushButton::clicked, this, &TfrmFastRepSelec::btModificarClick);
    connect(btDesistir, &QPushButton::clicked, this, &TfrmFastRepSelec::btDesistirClick);
    connect(dbgRepForm, &QAbstractItemView::doubleClicked, this, [this] { btVisualizarClick(); });
}

void TfrmFastRepSelec::setRepForm(TClientDataSet *cdsRepForm)
{
    m_cds = cdsRepForm;
    dsRepForm->setDataSet(cdsRepForm);
    const struct { const char *campo; int largura; } colunas[] = {
        {"CODIGO_RP", 39}, {"DESCRICAO_RP", 393}, {"PADRAO_RP", 41}};
    for (int c = 0; c < dsRepForm->columnCount(); ++c) {
        const QString nome = cdsRepForm->Fields(dsRepForm->fieldIndex(c))->FieldName();
        bool mostrada = false;
        for (const auto &col : colunas) {
            if (nome.compare(QLatin1String(col.campo), Qt::CaseInsensitive) == 0) {
                dbgRepForm->setColumnWidth(c, col.largura);
                mostrada = true;
            }
        }
        dbgRepForm->setColumnHidden(c, !mostrada);
    }
    if (cdsRepForm->RecordCount() > 0)
        dbgRepForm->selectRow(cdsRepForm->RecNo() - 1);
}

void TfrmFastRepSelec::btVisualizarClick()
{
    const int linha = dbgRepForm->currentIndex().isValid() ? dbgRepForm->currentIndex().row() : 0;
    if (m_cds && m_cds->RecordCount() > 0) {
        m_cds->setRecNo(linha + 1);
        m_codigo = m_cds->FieldByName(QStringLiteral("CODIGO_RP"))->AsInteger();
    }
    accept();
}

void TfrmFastRepSelec::btModificarClick()
{
    if (m_cds && m_cds->RecordCount() > 0 && m_runner)
        m_runner->DesenharRelatorio(m_cds->FieldByName(QStringLiteral("CODIGO_RP"))->AsInteger());
}

void TfrmFastRepSelec::btDesistirClick()
{
    m_codigo = 0;
    reject();
}
