/*
 * Shows the versions published for one window. The constructor sets the HTTP client's timeouts and
 * builds an in-memory dataset with version, company, description and date fields, bound to the
 * grid. It then fetches the list behind a cancellable wait and fills the dataset, so a failed
 * request or reply leaves the constructor by exception. Moving to a row shows that row's hidden
 * description as HTML in the browser pane. The filter button narrows rows by description, a title
 * click sorts by that column, and the delegate colours rows whose version is above this program's.
 */
#include "support/FLogAtuAplic.h"

#include "platform/core/AppVersion.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetSelectionSync.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/net/NetEncoding.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"
#include "session/Sistema.h"
#include "support/DelegateCores.h"
#include "support/NavegadorHtml.h"
#include "support/RespostaHttp.h"
#include "support/RespostaLogVersoes.h"
#include "support/ServicosZenvik.h"
#include "ui_FLogAtuAplic.h"

#include <QHeaderView>
#include <QToolButton>

namespace {

constexpr int AlturaLinha = 17; // rows and titles
// The service answers a short list: a slow or silent one is given up on
// (the user may cancel sooner).
constexpr int TempoConexaoMs = 10000;
constexpr int TempoLeituraMs = 15000;
// Total time for the whole request, above the 10 s connect and 15 s read limits, so a reply that
// keeps arriving in small pieces still ends by 30 s.
constexpr int TempoTotalMs = 30000;

} // namespace

// Order matters. CriarTabela must run before MontarGrade, because the grid model wraps cdsLog.
// CarregarLog comes last, because it fills the dataset and writes to WebBrowser1.
TfrmLogAtuAplic::TfrmLogAtuAplic(QWidget *owner, const QString &programa, const QString &nomeFormulario)
    : TfMdiChild(owner), ui(new Ui::TfrmLogAtuAplic)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmLogAtuAplic"));
    setWindowTitle(QStringLiteral("Atualização do Aplicativo - Log de Versões"));
    dbgLog = ui->dbgLog;
    WebBrowser1 = ui->WebBrowser1;
    edDescAtu = ui->edDescAtu;
    btFiltrar = ui->btFiltrar;
    btFechar = ui->btFechar;
    Label1 = ui->Label1;

    // The client is configured here, before CarregarLog, because the job lambda copies Conexao
    // with these settings already in it.
    Conexao.setConnectTimeout(TempoConexaoMs);
    Conexao.setReadTimeout(TempoLeituraMs);
    Conexao.setDeadline(TempoTotalMs);
    Conexao.setHeader("Accept", "text/html, */*");
    Conexao.setHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");

    CriarTabela();
    MontarGrade();

    // the filter is typed in capitals
    connect(edDescAtu, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int cursor = edDescAtu->cursorPosition();
        edDescAtu->setText(texto.toUpper());
        edDescAtu->setCursorPosition(cursor);
    });
    // Errors thrown while filtering are shown by ErrorDisplay instead of leaving the slot.
    connect(btFiltrar, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { btFiltrarClick(); }); });
    connect(btFechar, &QPushButton::clicked, this, [this] { btFecharClick(); });

    CarregarLog(programa, nomeFormulario);
}

TfrmLogAtuAplic::~TfrmLogAtuAplic()
{
    // Detaches the scroll callback, which captures this, so that closing the dataset while members
    // are destroyed does not call back into the window.
    cdsLog->AfterScroll = nullptr;
}

void TfrmLogAtuAplic::CriarTabela()
{
    cdsLog = new TClientDataSet(this);
    cdsLog->setObjectName(QStringLiteral("cdsLog"));
    cdsLog->FieldDefs().Add(QStringLiteral("VERSAO"), ftInteger);
    cdsLog->FieldDefs().Add(QStringLiteral("EMPRESA"), ftString, 20);
    cdsLog->FieldDefs().Add(QStringLiteral("DESCRICAO"), ftMemo);
    cdsLog->FieldDefs().Add(QStringLiteral("DATA"), ftDateTime);
    cdsLog->CreateDataSet();
    // Returns the field so that a caller can set more on it, as is done to hide DESCRICAO.
    auto campo = [this](const char *nome, const char *rotulo, Qt::Alignment alinhamento) {
        TDataField *f = cdsLog->FieldByName(QString::fromLatin1(nome));
        f->DisplayLabel = QString::fromUtf8(rotulo);
        f->Alignment = alinhamento;
        return f;
    };
    campo("VERSAO", "Versão", Qt::AlignCenter);
    campo("EMPRESA", "Empresa", Qt::AlignLeft);
    // The description is a memo of HTML: it is kept out of the grid and shown only in the browser
    // pane.
    campo("DESCRICAO", "Descrição", Qt::AlignLeft)->Visible = false;
    campo("DATA", "Data", Qt::AlignCenter);
    cdsLog->AfterScroll = [this](TClientDataSet *) { cdsLogAfterScroll(); };
}

void TfrmLogAtuAplic::MontarGrade()
{
    dsLog = new TDataSetTableModel(cdsLog, this);
    dsLog->setObjectName(QStringLiteral("dsLog"));
    dbgLog->setModel(dsLog);
    // Keeps the dataset cursor on the selected grid row, so selecting a row fires AfterScroll and
    // updates the description.
    new TDataSetSelectionSync(dbgLog->selectionModel(), dsLog, this);
    dbgLog->setItemDelegate(new TDelegateCores(this, [this](int linha, bool sel) { return CoresCelula(linha, sel); }));
    QPalette cores = dbgLog->palette();
    cores.setColor(QPalette::AlternateBase, QColor(215, 255, 255));
    dbgLog->setPalette(cores);
    dbgLog->verticalHeader()->hide();
    dbgLog->verticalHeader()->setDefaultSectionSize(AlturaLinha);
    dbgLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *titulos = dbgLog->horizontalHeader();
    titulos->setFixedHeight(AlturaLinha);
    titulos->setSectionsClickable(true);
    titulos->setStretchLastSection(false);
    // columns: Versão, Data (88 wide), Empresa taking the spare width
    int colunaData = -1, colunaEmpresa = -1;
    // Model columns are matched to fields by name, because hidden fields such as DESCRICAO are
    // left out of the columns. With VERSAO, EMPRESA and DATA visible as columns 0, 1 and 2, moving
    // DATA to visual slot 1 gives Versão, Data, Empresa.
    for (int c = 0; c < dsLog->columnCount(); ++c) {
        const QString nome = cdsLog->Fields(dsLog->fieldIndex(c))->FieldName();
        if (nome == QLatin1String("DATA"))
            colunaData = c;
        else if (nome == QLatin1String("EMPRESA"))
            colunaEmpresa = c;
    }
    titulos->moveSection(titulos->visualIndex(colunaData), 1);
    titulos->resizeSection(colunaData, 88);
    titulos->setSectionResizeMode(colunaEmpresa, QHeaderView::Stretch);
    connect(titulos, &QHeaderView::sectionClicked, this,
            [this](int coluna) { ErrorDisplay::guarded([&] { dbgLogTitleClick(coluna); }); });
}

// The user and company are read here on the UI thread and passed by value to the job, which parses
// the reply for them.
void TfrmLogAtuAplic::CarregarLog(const QString &programa, const QString &nomeFormulario)
{
    const QString usuario = Sistema()->Usuario;
    const QString codEmpresa = Sistema()->CodEmpresa;
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    const QString url = servicos.Url(TServicosZenvik::THost::Servicos, TServicosZenvik::TEsquema::Http,
                                     QStringLiteral("/index.php/aplicativolog/listar"));
    servicos.Configurar(Conexao);
    const QByteArray corpo = NetEncoding::formBody({{"programa", programa}, {"form", nomeFormulario}});
    // The window cannot open without the list: it waits for it with a
    // progress and "Cancelar", over the window that asked for it, while the
    // rest of the program keeps running.
    QWidget *espera = parentWidget() ? parentWidget() : this;
    const QVector<TVersaoLog> versoes = JobWait::run(
        espera, QStringLiteral("Consultando o Log de Alterações..."),
        [conexao = Conexao, url, corpo, usuario, codEmpresa](JobControl &c) mutable {
            conexao.setProgressHook(c.transferHook());
            const HttpResponse resposta =
                RespostaHttp::Exigir(conexao.send("POST", url, corpo, NetEncoding::FormContentType), {200});
            return LerRespostaLogVersoes(resposta.body, usuario, codEmpresa);
        });

    // Emptied first, so that loading again replaces the rows instead of adding to them.
    cdsLog->EmptyDataSet();
    for (const TVersaoLog &v : versoes) {
        cdsLog->Append();
        cdsLog->FieldByName(QStringLiteral("VERSAO"))->setAsInteger(v.Versao);
        cdsLog->FieldByName(QStringLiteral("DATA"))->setAsDateTime(v.Data);
        cdsLog->FieldByName(QStringLiteral("DESCRICAO"))->setAsString(v.Descricao);
        cdsLog->FieldByName(QStringLiteral("EMPRESA"))->setAsString(v.Empresa);
        cdsLog->Post();
    }
    cdsLog->First();
    // Called directly, so the browser shows the first row's description, or is cleared when the
    // list came back empty.
    cdsLogAfterScroll();
}

void TfrmLogAtuAplic::ExibirHtml(QTextBrowser *navegador, const QString &html)
{
    navegador->clear();
    navegador->setHtml(html);
}

void TfrmLogAtuAplic::cdsLogAfterScroll()
{
    // With no rows, the browser is cleared instead of reading a field from an empty dataset.
    const QString html = cdsLog->IsEmpty() ? QString() : cdsLog->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    ExibirHtml(WebBrowser1, html);
}

void TfrmLogAtuAplic::btFecharClick() { close(); }

void TfrmLogAtuAplic::btFiltrarClick()
{
    // The previous filter is removed first. Blank or all-space text leaves the filter empty, so
    // every row shows again.
    cdsLog->setFiltered(false);
    cdsLog->setFilter(QString());
    const QString texto = edDescAtu->text();
    if (!texto.trimmed().isEmpty()) {
        QString padrao = QLatin1Char('%') + texto + QLatin1Char('%');
        // Single quotes are doubled so that the text stays inside the quoted literal: O'BRIEN
        // becomes '%O''BRIEN%'.
        padrao.replace(QLatin1Char('\''), QLatin1String("''"));
        cdsLog->setFilter(QStringLiteral("DESCRICAO like ('%1')").arg(padrao));
    }
    cdsLog->setFiltered(true);
    cdsLog->First();
    cdsLogAfterScroll();
}

void TfrmLogAtuAplic::dbgLogTitleClick(int coluna)
{
    // Maps the clicked column back to its field index. A negative value means no field, and
    // nothing happens.
    const int campo = dsLog->fieldIndex(coluna);
    if (campo >= 0)
        cdsLog->setIndexFieldNames(cdsLog->Fields(campo)->FieldName());
}

bool TfrmLogAtuAplic::VersaoNaoInstalada(int linha) const
{
    const int campo = cdsLog->FieldByName(QStringLiteral("VERSAO"))->Index();
    // Reads the raw value of the grid row, not of the cursor. With a program version of a.b.250.d,
    // a row at 251 counts as not installed and a row at 250 does not.
    return cdsLog->valueAt(linha, campo).toInt() > AppVersion::part(2);
}

std::optional<TfrmLogAtuAplic::TCores> TfrmLogAtuAplic::CoresCelula(int linha, bool selecionada) const
{
    // Only rows that are not installed get their own colours: blue with white text when selected,
    // red with black otherwise. Other rows keep the grid's defaults.
    if (!VersaoNaoInstalada(linha))
        return std::nullopt;
    if (selecionada)
        return TCores{QColor(0, 128, 255), Qt::white};
    return TCores{QColor(255, 128, 128), Qt::black};
}

void TfrmLogAtuAplic::FormShow()
{
    TfMdiChild::FormShow();
    // this window is itself the support: no support button on it
    cpbLogSis->hide();
}
