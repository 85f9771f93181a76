/*
 * A window for browsing the sections and items of the NCM table: pick a section on the first tab,
 * and the second tab lists that section's items, where items can be added, deleted and have their
 * retention rate edited. LigarTela wires the widgets and signals once at construction. FormCreate
 * then makes the data module and hands its two datasets to the grid models, and the models keep
 * each grid's current row in step with its dataset. Selection mode hides the editing buttons, and
 * selecting an item stores its code in CodigoSelecionado before emitting Selecionado.
 * TfrmCadTabelaTIPISelecao embeds the window in a modal dialog that closes on that signal.
 */
#include "registry/FCadTabelaTIPI.h"

#include "components/TVXConfigPesq.h"
#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/db/DataSetSelectionSync.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"
#include "registry/DmTabelaTIPI.h"
#include "registry/ModeloItensTIPI.h"
#include "reports/ImagensJanela.h"
#include "reports/Progresso.h"
#include "ui_FCadTabelaTIPI.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows only the named columns of a grid.
void colunas(QTableView *g, TDataSetTableModel *m, const QStringList &visiveis)
{
    // Model columns need not match dataset fields one to one, so each column is mapped to its
    // field before its name is compared with the list.
    TClientDataSet *ds = m->dataSet();
    for (int c = 0; c < m->columnCount(); ++c) {
        const int campo = m->fieldIndex(c);
        // A column with no field, or a model with no dataset, gets an empty name and so stays
        // hidden.
        const QString nome = campo >= 0 && ds ? ds->Fields(campo)->FieldName() : QString();
        g->setColumnHidden(c, !visiveis.contains(nome));
    }
}

// Makes a quoted literal for a filter expression by doubling each embedded quote, e.g. O'Neil
// becomes 'O''Neil'.
QString aspas(const QString &texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

TfrmCadTabelaTIPI::TfrmCadTabelaTIPI(QWidget *owner) : TfMdiChild(owner), ui(new Ui::TfrmCadTabelaTIPI)
{
    // The generated form has to be set up before LigarTela, which reads its widgets.
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCadTabelaTIPI")); // the base named itself first
    LigarTela();
}

TfrmCadTabelaTIPI::~TfrmCadTabelaTIPI()
{
    // the grids let go of the datasets before the module is freed
    for (TDataSetTableModel *m : {m_modeloSecao, static_cast<TDataSetTableModel *>(m_modeloItens)})
        if (m)
            m->setDataSet(nullptr);
    // The models were detached above, so deleting the module leaves no grid reading a freed
    // dataset.
    delete dm;
    FormDestroy();
}

bool TfrmCadTabelaTIPI::ModoDesenvolvedor()
{
    // Only the exact text "S" turns the mode on. A missing file, section or key reads as empty and
    // gives false.
    return IniFile(AppPaths::settingsFile())
               .readString(QStringLiteral("Desenvolvimento"), QStringLiteral("ModoDesenvolvedor"), QString())
           == QLatin1String("S");
}

void TfrmCadTabelaTIPI::LigarTela()
{
    // The generated widgets are copied into public members so that the rest of the window reaches
    // them by their form names.
    pgPrinc = ui->pgPrinc;
    dbgSecao = ui->dbgSecao;
    dbgTabTipi = ui->dbgTabTipi;
    mmSecao = ui->mmSecao;
    mmItem = ui->mmItem;
    edFiltro = ui->edFiltro;
    edCod = ui->edCod;
    edFiltroTabTipi = ui->edFiltroTabTipi;
    edCodSecao = ui->edCodSecao;
    edDescSecao = ui->edDescSecao;
    edNCM = ui->edNCM;
    edDescNCM = ui->edDescNCM;
    edUNTrib = ui->edUNTrib;
    edSecaoNovo = ui->edSecaoNovo;
    btAbrir = ui->btAbrir;
    btFechar = ui->btFechar;
    btSelec = ui->btSelec;
    btInserir = ui->btInserir;
    btExcluir = ui->btExcluir;
    btAtualizar = ui->btAtualizar;
    btGeraArqListaNCM = ui->btGeraArqListaNCM;
    btOk = ui->btOk;
    btFecharNovo = ui->btFecharNovo;
    pnButton = ui->pnButton;
    pnlNovo = ui->pfNovo_Panel;
    UsarImagensPadrao(this, {btAbrir, btGeraArqListaNCM, btAtualizar, btInserir, btExcluir, btSelec, btFechar, btOk,
                             btFecharNovo});

    // Both models start with no dataset, because the data module is only created in FormCreate.
    m_modeloSecao = new TDataSetTableModel(nullptr, this);
    m_modeloItens = new TModeloItensTIPI(nullptr, this);
    // the grid's current row is the dataset's
    auto ligarGrade = [](QTableView *g, TDataSetTableModel *modelo) {
        g->setModel(modelo);
        // The sync object is parented to the grid, so it lives as long as the grid does.
        new TDataSetSelectionSync(g->selectionModel(), modelo, g);
    };
    ligarGrade(dbgSecao, m_modeloSecao);
    ligarGrade(dbgTabTipi, m_modeloItens);
    // The NCM edit accepts digits only, including empty text, because the typed part is appended
    // to the section code in btOkClick.
    edNCM->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edNCM));

    // "Novo NCM", shown as a dialog of its own by the panel form
    pfNovo = new TVXPanelForm(this);
    pfNovo->setObjectName(QStringLiteral("pfNovo"));
    pfNovo->setPanel(pnlNovo);

    // Each click handler runs inside ErrorDisplay::guarded, so an exception thrown by a handler
    // does not leave the slot.
    auto ligar = [this](QPushButton *b, void (TfrmCadTabelaTIPI::*m)()) {
        connect(b, &QPushButton::clicked, this, [this, m] { ErrorDisplay::guarded([this, m] { (this->*m)(); }); });
    };
    ligar(btAbrir, &TfrmCadTabelaTIPI::btAbrirClick);
    ligar(btSelec, &TfrmCadTabelaTIPI::btSelecClick);
    ligar(btInserir, &TfrmCadTabelaTIPI::btInserirClick);
    ligar(btExcluir, &TfrmCadTabelaTIPI::btExcluirClick);
    ligar(btAtualizar, &TfrmCadTabelaTIPI::btAtualizarClick);
    ligar(btGeraArqListaNCM, &TfrmCadTabelaTIPI::btGeraArqListaNCMClick);
    ligar(btFechar, &TfrmCadTabelaTIPI::btFecharClick);
    ligar(btOk, &TfrmCadTabelaTIPI::btOkClick);
    // Closing with result 0 leaves the new-item panel without adding anything; btOkClick closes it
    // with 1.
    connect(btFecharNovo, &QPushButton::clicked, this, [this] { pfNovo->Fechar(0); });
    // textChanged also fires on programmatic changes, so the clear() in edCodChange resets the
    // section filter through this slot.
    connect(edFiltro, &QLineEdit::textChanged, this, [this] { ErrorDisplay::guarded([this] { edFiltroChange(); }); });
    connect(edFiltroTabTipi, &QLineEdit::textChanged, this,
            [this] { ErrorDisplay::guarded([this] { edFiltroTabTipiChange(); }); });
    // textEdited reacts to typing only, not to text set from code.
    connect(edCod, &QLineEdit::textEdited, this, [this] { ErrorDisplay::guarded([this] { edCodChange(); }); });
    connect(pgPrinc, &QTabWidget::currentChanged, this,
            [this](int p) { ErrorDisplay::guarded([this, p] { pgPrincChange(p); }); });
    // The memo follows the current section and shows its full description, or nothing when the
    // dataset is closed or empty.
    connect(m_modeloSecao, &TDataSetTableModel::currentRowChanged, this, [this] {
        TClientDataSet *ds = m_modeloSecao->dataSet();
        mmSecao->setPlainText(ds && ds->Active() && !ds->IsEmpty()
                                  ? ds->FieldByName(QStringLiteral("DESC_COMPLETA_TT"))->AsString()
                                  : QString());
    });
    connect(m_modeloItens, &TDataSetTableModel::currentRowChanged, this, [this] {
        TClientDataSet *ds = m_modeloItens->dataSet();
        mmItem->setPlainText(ds && ds->Active() && !ds->IsEmpty()
                                 ? ds->FieldByName(QStringLiteral("DESC_COMPLETA_TT"))->AsString()
                                 : QString());
    });
    // A double click selects only in selection mode, and only while btSelec is enabled, which
    // btAbrirClick does and leaving the item tab undoes.
    connect(dbgTabTipi, &QTableView::doubleClicked, this, [this] {
        if (m_selecao && btSelec->isEnabled())
            ErrorDisplay::guarded([this] { btSelecClick(); });
    });
}

void TfrmCadTabelaTIPI::FormCreate()
{
    TfMdiChild::FormCreate();
    // The module must exist before the models are bound to its datasets and before the sections
    // are loaded.
    dm = new TdmTabelaTIPI(nullptr);
    dm->AtualizarSecoes();
    m_modeloSecao->setDataSet(dm->cdsSecao);
    m_modeloItens->setDataSet(dm->cdsTabTipi);
    // The item grid's columns are chosen later in btAbrirClick, because the visible set depends on
    // selection mode.
    colunas(dbgSecao, m_modeloSecao, {QStringLiteral("CODIGO_TT"), QStringLiteral("DESC_TT")});
    // Every opening starts on the sections tab.
    pgPrinc->setCurrentIndex(0);
}

void TfrmCadTabelaTIPI::FormShow()
{
    TfMdiChild::FormShow();
    // A window that is not an MDI child is being used as a lookup, so it switches to selection
    // mode.
    if (!EhFilhaMdi())
        DefinirModoSelecao(true);
    btGeraArqListaNCM->setVisible(ModoDesenvolvedor());
}

void TfrmCadTabelaTIPI::DefinirModoSelecao(bool selecao)
{
    // Turning the mode off only swaps btSelec and btAtualizar. The insert and delete buttons come
    // back in btAbrirClick.
    m_selecao = selecao;
    btSelec->setVisible(selecao);
    btAtualizar->setVisible(!selecao);
    if (selecao) {
        btInserir->hide();
        btExcluir->hide();
        // An empty list makes every item cell read-only, even if ColorirItens ran before.
        m_modeloItens->setCamposEditaveis({});
        dbgTabTipi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

QString TfrmCadTabelaTIPI::filtroDescricao(const QString &texto) const
{
    if (texto.isEmpty())
        return QString();
    // Example: "tubo" gives upper(DESC_TT) like '%TUBO%'. Empty text gives an empty filter, which
    // the callers use to switch filtering off.
    return QStringLiteral("upper(DESC_TT) like ") + aspas(QLatin1Char('%') + texto.toUpper() + QLatin1Char('%'));
}

void TfrmCadTabelaTIPI::edFiltroChange()
{
    const QString filtro = filtroDescricao(edFiltro->text());
    dm->cdsSecao->setFilter(filtro);
    dm->cdsSecao->setFiltered(!filtro.isEmpty());
}

void TfrmCadTabelaTIPI::edFiltroTabTipiChange()
{
    // The items dataset opens only when a section is opened, so typing here before that does
    // nothing.
    if (!dm->cdsTabTipi->Active())
        return;
    const QString filtro = filtroDescricao(edFiltroTabTipi->text());
    dm->cdsTabTipi->setFilter(filtro);
    dm->cdsTabTipi->setFiltered(!filtro.isEmpty());
}

void TfrmCadTabelaTIPI::edCodChange()
{
    const QString codigo = edCod->text();
    // The filter is cleared first so the search below covers all sections, not just the visible
    // ones.
    edFiltro->clear();
    // Moves to the first section whose code starts with the typed text, e.g. "84" stops on the
    // first code beginning with 84. Empty text matches the first record. When nothing matches, the
    // dataset goes back to the first record.
    TClientDataSet *ds = dm->cdsSecao;
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(QStringLiteral("CODIGO_TT"))->AsString().startsWith(codigo))
            return;
    ds->First();
}

void TfrmCadTabelaTIPI::btAbrirClick()
{
    TClientDataSet *s = dm->cdsSecao;
    // With no section to open, nothing changes and the tab stays where it is.
    if (!s->Active() || s->IsEmpty())
        return;
    const QString codigo = s->FieldByName(QStringLiteral("CODIGO_TT"))->AsString();
    edCodSecao->setText(codigo);
    edDescSecao->setText(s->FieldByName(QStringLiteral("DESC_TT"))->AsString());
    // The items of the current section are loaded before the tab switch, so the item grid shows
    // them at once.
    dm->AbrirItens(codigo);
    {
        // Blocking signals keeps pgPrincChange from calling btAbrirClick again for the same
        // switch.
        const QSignalBlocker b(pgPrinc);
        pgPrinc->setCurrentIndex(1);
    }
    btSelec->setEnabled(true);
    if (!m_selecao) {
        btInserir->show();
        btExcluir->show();
        // Only in edit mode does the retention rate become editable and get its extra column
        // below.
        ColorirItens();
    }
    colunas(dbgTabTipi, m_modeloItens,
            m_selecao ? QStringList{"CODIGO_TT", "DESC_TT", "UN_TRIB_TT"}
                      : QStringList{"CODIGO_TT", "DESC_TT", "UN_TRIB_TT", "ALIQ_RET_TT"});
}

void TfrmCadTabelaTIPI::ColorirItens()
{
    dbgTabTipi->setAlternatingRowColors(false);
    // the suite's colour value 14548990 (blue-green-red) over the read-only columns
    QPalette pal = dbgTabTipi->palette();
    // The colour value is split into bytes, low byte first, as its channels.
    pal.setColor(QPalette::Base, QColor(14548990 & 0xff, (14548990 >> 8) & 0xff, (14548990 >> 16) & 0xff));
    dbgTabTipi->setPalette(pal);
    // only the retention rate is edited in place; Fechar or moving to another row saves it
    m_modeloItens->setCamposEditaveis({QStringLiteral("ALIQ_RET_TT")});
    dbgTabTipi->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
}

void TfrmCadTabelaTIPI::pgPrincChange(int pagina)
{
    // Moving to the item tab by clicking it opens the current section, just as btAbrir does.
    if (pagina == 1) {
        btAbrirClick();
        return;
    }
    // Leaving the item tab disables selection, so a double click cannot pick an item from a
    // section that is no longer current.
    btSelec->setEnabled(false);
    btInserir->hide();
    btExcluir->hide();
}

void TfrmCadTabelaTIPI::btSelecClick()
{
    TClientDataSet *i = dm->cdsTabTipi;
    if (!i->Active() || i->IsEmpty())
        return;
    // The code is stored before the signal, so receivers of Selecionado can read it.
    CodigoSelecionado = i->FieldByName(QStringLiteral("CODIGO_TT"))->AsString();
    Q_EMIT Selecionado();
    close();
}

void TfrmCadTabelaTIPI::btInserirClick()
{
    edNCM->clear();
    edDescNCM->clear();
    // The new item's section is the one currently open, shown read-only in the panel.
    edSecaoNovo->setText(edCodSecao->text());
    pfNovo->Mostrar();
}

void TfrmCadTabelaTIPI::btOkClick()
{
    // The full code is the section code followed by the typed digits, e.g. section 8471 and 3012
    // give 84713012. The panel stays open when IncluirNCM returns false.
    if (dm->IncluirNCM(edCodSecao->text() + edNCM->text(), edDescNCM->text(), edUNTrib->text())) {
        if (pfNovo->Form() && pfNovo->Form()->isVisible())
            pfNovo->Fechar(1);
    }
}

void TfrmCadTabelaTIPI::btExcluirClick()
{
    dm->ExcluirNCM();
}

void TfrmCadTabelaTIPI::btAtualizarClick()
{
    if (dm->AtualizacaoEmAndamento())
        return; // one run at a time; its button is disabled meanwhile
    btInserir->hide();
    btExcluir->hide();
    btSelec->hide();
    // The progress display is created on the button panel, and the cancel button is placed on its
    // sheet.
    auto *progresso = new TProgresso(pnButton, true);
    // Without a sheet, the button goes on the window itself.
    QWidget *folha = progresso->Folha() ? static_cast<QWidget *>(progresso->Folha()) : this;
    Job *job = dm->AtualizarTabela(progresso);
    // the display covers the window and its buttons: "Cancelar" goes on the
    // display, and goes with it
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), folha);
    cancelar->setObjectName(QStringLiteral("btCancelarAtualizacao"));
    cancelar->adjustSize();
    // Keeps an 8-pixel margin from the bottom-right corner of the sheet.
    cancelar->move(folha->width() - cancelar->width() - 8, folha->height() - cancelar->height() - 8);
    cancelar->show();
    cancelar->raise();
    // queued: the cancel frees the display, and the button with it
    connect(cancelar, &QPushButton::clicked, job, &Job::cancel, Qt::QueuedConnection);
    connect(job, &Job::finished, cancelar, &QObject::deleteLater);
    // JobBusy keeps the update and file buttons disabled while the job runs.
    JobBusy::attach(job, this, {btAtualizar, btGeraArqListaNCM});
}

void TfrmCadTabelaTIPI::btGeraArqListaNCMClick()
{
    dm->GerarListaNCM(new TProgresso(pnButton, true));
}

void TfrmCadTabelaTIPI::btFecharClick()
{
    TClientDataSet *i = dm->cdsTabTipi;
    // A retention rate still being edited is posted and its changes applied before the window
    // closes, so the in-place edit is not lost.
    if (i->State() == dsEdit || i->State() == dsInsert) {
        i->Post();
        dm->cdsTabTipi->ApplyUpdates(0);
    }
    close();
}

TfrmCadTabelaTIPISelecao::TfrmCadTabelaTIPISelecao(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Tabela TIPI - NCM"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The window is created without an owner and then reparented into the dialog.
    m_tela = TfMdiChild::Criar<TfrmCadTabelaTIPI>(nullptr, QStringLiteral("/TabelaTIPI"));
    // Qt::Widget makes it a plain child of the dialog's layout rather than a window of its own.
    m_tela->setParent(this, Qt::Widget);
    l->addWidget(m_tela);
    // Selection mode is set at once, so the editing buttons never show in the lookup.
    m_tela->DefinirModoSelecao(true);
    resize(892, 428);
    // Selecting an item accepts the dialog, and the caller reads Tela()->CodigoSelecionado.
    connect(m_tela, &TfrmCadTabelaTIPI::Selecionado, this, &QDialog::accept);
}

void RegistrarTabelaTIPI()
{
    // The lookup finds this dialog by the window's class name and calls the factory with its
    // owner.
    TVXConfigPesq::RegistrarJanela(QStringLiteral("TfrmCadTabelaTIPI"),
                                   [](QWidget *owner) { return new TfrmCadTabelaTIPISelecao(owner); });
}
