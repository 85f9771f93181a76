/*
 * Shows one day's shipments in a grid backed by a client dataset, narrowed by a text filter, with
 * note and volume totals under it. The day, branch and user controls all reload through Atualizar.
 * Atualizar sets m_carregado so that AplicarFiltro may then run, and AplicarFiltro always ends by
 * recounting the totals. A date change first rebuilds the user list for that day. Notices from
 * AvisosEmbarque also drive reloads: a recorded scan restarts a single-shot 200 ms timer, while an
 * undo reloads at once. Every slot runs inside ErrorDisplay's guard.
 */
#include "app/FHistoricoEmbarques.h"

#include "app/EstornoEmbarque.h"
#include "app/HistoricoEmbarques.h"
#include "platform/core/Localidade.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/ErrorDisplay.h"
#include "reports/TdmFastReport.h"
#include "session/Sistema.h"
#include "ui_FHistoricoEmbarques.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {
// First entry of the user combo; index 0 stands for no user filter, which Atualizar checks by
// index rather than by text.
const QString Todos = QStringLiteral("Todos");
}

TfrmHistoricoEmbarques::TfrmHistoricoEmbarques(QWidget *owner)
    : TfMdiChild(owner), ui(new Ui::TfrmHistoricoEmbarques)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmHistoricoEmbarques"));
    cdsEmbarques = new TClientDataSet(this);
    cdsEmbarques->setObjectName(QStringLiteral("cdsEmbarques"));
    m_modelo = new TDataSetTableModel(cdsEmbarques, ui->dbgEmbarques);
    ui->dbgEmbarques->setModel(m_modelo);
    ui->dbgEmbarques->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels; a 13-pixel font gives 19-pixel rows.
    ui->dbgEmbarques->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    ui->dbgEmbarques->horizontalHeader()->setStretchLastSection(true);
    ui->dtDia->setDate(QDate::currentDate());
    ui->cbUsuario->addItem(Todos);

    ErrorDisplay::connectGuarded(ui->btAtualizar, &QPushButton::clicked, this, &TfrmHistoricoEmbarques::Atualizar);
    ErrorDisplay::connectGuarded(ui->btEstornar, &QPushButton::clicked, this,
                                 &TfrmHistoricoEmbarques::EstornarSelecionado);
    ErrorDisplay::connectGuarded(ui->btImprimir, &QPushButton::clicked, this, &TfrmHistoricoEmbarques::Imprimir);
    connect(ui->btFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->edFiltro, &QLineEdit::textChanged, this, [this] { ErrorDisplay::guarded([this] { AplicarFiltro(); }); });
    // another day reads that day's users and shipments at once
    connect(ui->dtDia, &QDateEdit::dateChanged, this, [this] {
        // Users go first so the combo offers that day's users before the reload reads the current
        // choice.
        ErrorDisplay::guarded([this] {
            CarregarUsuarios();
            Atualizar();
        });
    });
    connect(ui->edFilial, &QSpinBox::valueChanged, this, [this] { ErrorDisplay::guarded([this] { Atualizar(); }); });
    connect(ui->cbUsuario, &QComboBox::currentIndexChanged, this,
            [this] { ErrorDisplay::guarded([this] { Atualizar(); }); });

    AvisosEmbarque &avisos = AvisosEmbarque::instancia();
    m_recarga.setSingleShot(true);
    m_recarga.setInterval(200);
    connect(&m_recarga, &QTimer::timeout, this, &TfrmHistoricoEmbarques::EmbarqueGravado);
    // Each notice restarts the timer, so scans 100 ms apart keep postponing it and EmbarqueGravado
    // runs once, 200 ms after the last one.
    connect(&avisos, &AvisosEmbarque::gravado, &m_recarga, qOverload<>(&QTimer::start));
    connect(&avisos, &AvisosEmbarque::estornado, this, [this] { ErrorDisplay::guarded([this] { Atualizar(); }); });
}

TfrmHistoricoEmbarques::~TfrmHistoricoEmbarques()
{
    // FormDestroy runs before ui is deleted, so it can still reach the widgets.
    ErrorDisplay::guarded([this] { FormDestroy(); });
    delete ui;
}

void TfrmHistoricoEmbarques::FormCreate()
{
    TfMdiChild::FormCreate();
    CarregarUsuarios();
    Atualizar();
}

void TfrmHistoricoEmbarques::FormShow()
{
    TfMdiChild::FormShow();
    ui->edFiltro->setFocus();
}

void TfrmHistoricoEmbarques::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        ErrorDisplay::guarded([this] { Atualizar(); });
        return;
    }
    TfMdiChild::keyPressEvent(event);
}

void TfrmHistoricoEmbarques::CarregarUsuarios()
{
    // The rebuild keeps the current choice by its text, since the list for another day can have
    // different users at different positions.
    const QString atual = ui->cbUsuario->currentText();
    // Without the blocker, clear and each addItem would fire currentIndexChanged and start a
    // reload per step.
    const QSignalBlocker bloqueio(ui->cbUsuario);
    ui->cbUsuario->clear();
    ui->cbUsuario->addItem(Todos);
    ui->cbUsuario->addItems(HistoricoEmbarques::Usuarios(Sistema()->ConexaoDB, ui->dtDia->date()));
    ui->cbUsuario->setCurrentIndex(qMax(0, ui->cbUsuario->findText(atual)));
}

void TfrmHistoricoEmbarques::Atualizar()
{
    HistoricoEmbarques::TSelecao selecao;
    selecao.dia = ui->dtDia->date();
    selecao.filial = ui->edFilial->value();
    // At index 0 selecao.usuario keeps its default, so every user's shipments are read.
    if (ui->cbUsuario->currentIndex() > 0)
        selecao.usuario = ui->cbUsuario->currentText();
    HistoricoEmbarques::Carregar(Sistema()->ConexaoDB, cdsEmbarques, selecao);
    // Before the first load AplicarFiltro returns without touching the dataset, so filter text
    // typed early is applied only here.
    m_carregado = true;
    AplicarFiltro();
}

// A scan of this station shows up at once when the list shows today.
void TfrmHistoricoEmbarques::EmbarqueGravado()
{
    if (ui->dtDia->date() != QDate::currentDate())
        return;
    ErrorDisplay::guarded([this] {
        // The first scan of the day by the logged-in user adds that user to the list; an empty
        // user name skips the rebuild.
        if (ui->cbUsuario->findText(Sistema()->Usuario) < 0 && !Sistema()->Usuario.isEmpty())
            CarregarUsuarios();
        Atualizar();
    });
}

void TfrmHistoricoEmbarques::AplicarFiltro()
{
    if (!m_carregado)
        return;
    const QString expressao = HistoricoEmbarques::ExpressaoFiltro(ui->edFiltro->text());
    cdsEmbarques->setFilter(expressao);
    // An empty expression turns filtering off instead of setting an empty filter.
    cdsEmbarques->setFiltered(!expressao.isEmpty());
    MostrarTotais();
}

void TfrmHistoricoEmbarques::MostrarTotais()
{
    // Volumes add up in 64 bits; the note count is the dataset's record count, taken before the
    // walk.
    qint64 volumes = 0;
    const int notas = cdsEmbarques->RecordCount();
    TDataField *campo = cdsEmbarques->FieldByName(QStringLiteral("VOLUMES"));
    for (cdsEmbarques->First(); !cdsEmbarques->Eof(); cdsEmbarques->Next())
        volumes += campo->AsLargeInt();
    // The walk leaves the cursor at Eof, so it is put back on the first record.
    cdsEmbarques->First();
    ui->lbTotais->setText(QStringLiteral("Notas: %1    Volumes: %2")
                              .arg(Localidade::FormatarInteiro(notas), Localidade::FormatarInteiro(volumes)));
}

bool TfrmHistoricoEmbarques::Selecionado(TEmbarque &embarque) const
{
    const QModelIndex atual = ui->dbgEmbarques->currentIndex();
    if (!atual.isValid())
        return false;
    // Grid rows start at 0 and record numbers at 1: row 0 is record 1. This moves the dataset's
    // cursor even though the method is const.
    cdsEmbarques->setRecNo(atual.row() + 1);
    embarque.filial = cdsEmbarques->FieldByName(QStringLiteral("FILIAL_NS"))->AsInteger();
    embarque.docto = cdsEmbarques->FieldByName(QStringLiteral("DOCTO_NS"))->AsString();
    embarque.serie = cdsEmbarques->FieldByName(QStringLiteral("SERIE_NS"))->AsString();
    return true;
}

void TfrmHistoricoEmbarques::EstornarSelecionado()
{
    TEmbarque embarque;
    if (!Selecionado(embarque)) {
        Sistema()->Alerta(QStringLiteral("Selecione o embarque a estornar."));
        return;
    }
    // the list follows through the station's notice of the undo
    EstornoEmbarque::Executar(this, embarque);
}

void TfrmHistoricoEmbarques::Imprimir()
{
    // The runner gets cdsEmbarques as it stands, with the day in dd/MM/yyyy and the trimmed filter
    // text as extra variables, under the static Formulario name.
    TdmFastReport runner(this);
    runner.setDataSetPrincipal(cdsEmbarques);
    runner.Titulo = QStringLiteral("Histórico de Embarques");
    runner.Formulario = Formulario;
    const QString dia = ui->dtDia->date().toString(QStringLiteral("dd/MM/yyyy"));
    runner.VariaveisExtras = {{QStringLiteral("DATA_EMBARQUE"), dia},
                              {QStringLiteral("FILTRO"), ui->edFiltro->text().trimmed()}};
    runner.AssuntoEmail = QStringLiteral("Embarques de %1").arg(dia);
    runner.ImprimirRelatorio();
}
