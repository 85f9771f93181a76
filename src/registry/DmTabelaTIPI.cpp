/*
 * Data module of the NCM/TIPI table. cdsSecao lists sections (TIPO_TT 'S') and cdsTabTipi the
 * items ('I') of one section by code prefix, each post applied to the database at once.
 * AtualizarTabela starts a job that downloads the four published files; its result callback
 * imports LISTA_NCM.csv and ncm_un_trib.csv in transaction batches and reloads the sections, and
 * its finish handler drops the progress display and emits AtualizacaoConcluida. GerarListaNCM
 * instead builds LISTA_NCM.csv page by page from the NCM web service, in the layout the import
 * reads. Only one refresh runs at a time, guarded by m_atualizacao.
 */
#include "registry/DmTabelaTIPI.h"

#include "textutil/Documento.h"
#include "registry/BaixaTabelaTIPI.h"
#include "registry/LinhasTabelaTIPI.h"

#include "data/DmGlobal.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/Job.h"
#include "platform/core/IniFile.h"
#include "platform/net/HttpError.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/MessageBox.h"
#include "reports/Progresso.h"
#include "session/Sistema.h"
#include "support/LeitorJson.h"
#include "support/ServicosZenvik.h"
#include "support/VXDownloadList.h"
#include "textutil/TextoUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <memory>

namespace {

// These become the download list's items in this order; of them only LISTA_NCM.csv and
// ncm_un_trib.csv are imported here.
const char *const Arquivos[] = {"ncm_un_trib.csv", "GRUPO_TIPI.CSV", "TIPI.CSV", "LISTA_NCM.csv"};

QString caminho(const char *nome)
{
    // Resolves under PastaTabela(), the tabela_tipi folder beside the executable.
    return QDir(TdmTabelaTIPI::PastaTabela()).filePath(QString::fromLatin1(nome));
}

QStringList lerLinhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(arquivo, f.errorString()));
    // the published lists are a few megabytes; anything far larger is not one of them
    constexpr qint64 Maximo = 256ll * 1024 * 1024;
    // 256 MiB is 268,435,456 bytes; the size check comes before readAll, so an oversized file is
    // never loaded.
    if (f.size() > Maximo)
        throw Exception(QStringLiteral("O arquivo %1 é grande demais para uma tabela NCM.").arg(arquivo));
    return LinhasTabelaTIPI::Decodificar(f.readAll());
}


// Many rows in one transaction per batch: an import of thousands of rows
// runs in seconds; rows of a committed batch stay when a later one fails.
class Lotes {
public:
    // Borrows the connection; the caller keeps owning it.
    explicit Lotes(TCRSQLConnection *c) : m_conexao(c) {}
    ~Lotes()
    {
        // A batch still open here means an exception left before concluir(); it is rolled back,
        // and a rollback error is swallowed since a destructor must not throw while unwinding.
        if (m_conexao && m_conexao->InTransaction()) {
            try {
                m_conexao->Rollback();
            } catch (...) {
            }
        }
    }
    void linha()
    {
        // Called once per written row, before its statement: opens a transaction when none is
        // open, and every LinhasPorLote-th call commits what is open so the next call starts a new
        // one.
        if (!m_conexao->InTransaction())
            m_conexao->StartTransaction();
        if (++m_linhas % TdmTabelaTIPI::LinhasPorLote == 0)
            m_conexao->Commit();
    }
    void concluir()
    {
        // Commits the last, partial batch; with no row written there is no transaction and nothing
        // happens.
        if (m_conexao->InTransaction())
            m_conexao->Commit();
    }

private:
    TCRSQLConnection *m_conexao;
    int m_linhas = 0;
};

// The grids' column titles.
void titulos(TClientDataSet *ds)
{
    const std::pair<const char *, const char *> titulos[] = {
        {"CODIGO_TT", "Código"}, {"DESC_TT", "Descrição"}, {"UN_TRIB_TT", "UN Trib."}, {"ALIQ_RET_TT", "Aliq. RET"}};
    // Fields the dataset lacks are skipped, so both grids share this one table of titles.
    for (const auto &[campo, titulo] : titulos)
        if (TDataField *f = ds->FindField(QString::fromLatin1(campo)))
            f->DisplayLabel = QString::fromUtf8(titulo);
}

} // namespace

TdmTabelaTIPI::TdmTabelaTIPI(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmTabelaTIPI"));
    cdsSecao = new TVXClientDataSet(this);
    cdsSecao->setObjectName(QStringLiteral("cdsSecao"));
    cdsSecao->setSQL({QStringLiteral("select * from TABELA_TIPI"), QStringLiteral("where TIPO_TT = 'S'"),
                      QStringLiteral("order by CODIGO_TT")});
    cdsTabTipi = new TVXClientDataSet(this);
    cdsTabTipi->setObjectName(QStringLiteral("cdsTabTipi"));
    cdsTabTipi->setSQL({QStringLiteral("select * from TABELA_TIPI"), QStringLiteral("where CODIGO_TT like :COD"),
                        QStringLiteral("and TIPO_TT='I'"), QStringLiteral("order by CODIGO_TT")});
    // Building the SQL and fetching its parameters here lets AbrirItens set :COD before each open.
    cdsTabTipi->BuildSQL();
    cdsTabTipi->FetchParams();
    cdsTabTipi->setKeyFields({QStringLiteral("CODIGO_TT")});
    // every post reaches the database at once (an edited retention rate too)
    cdsTabTipi->AfterPost = [this](TClientDataSet *) { AplicarItens(); };
    sqlAtuRegTabelaTipi = new TSQLQuery(this);
    // Firebird's update or insert: a row with the same CODIGO_TT is updated, otherwise one is
    // inserted.
    sqlAtuRegTabelaTipi->SQL = {
        QStringLiteral("update or insert into TABELA_TIPI (CODIGO_TT, DESC_COMPLETA_TT, DESC_TT, TIPO_TT)"),
        QStringLiteral("values (:CODIGO, :DESC_COMPLETA, :DESC, :TIPO)"), QStringLiteral("matching (CODIGO_TT)")};
    sqlUpdUnTrib = new TSQLQuery(this);
    // An update only: NCM codes not already in the table are left untouched.
    sqlUpdUnTrib->SQL = {QStringLiteral("update TABELA_TIPI"), QStringLiteral("set UN_TRIB_TT = :UN_TRIB,"),
                         QStringLiteral("DESC_UN_TRIB_TT = :DESC_UN"), QStringLiteral("where CODIGO_TT = :NCM")};
    cdsTabNCM = new TClientDataSet(this);
    cdsTabNCM->setObjectName(QStringLiteral("cdsTabNCM"));

    dwTabelaTipi = new TVXDownloadList(this);
    dwTabelaTipi->setObjectName(QStringLiteral("dwTabelaTipi"));
    for (const char *nome : Arquivos) {
        TVXDownloadItem *item = dwTabelaTipi->Arquivos().Add();
        item->Arquivo = QString::fromLatin1(nome);
        item->Destino = QStringLiteral("%APP%/tabela_tipi/");
        // Every item is marked tdSempreBaixar; AtualizarTabela builds its download request from
        // these items.
        item->Tipo = tdSempreBaixar;
        item->Enabled = true;
    }
    // Runs after all datasets and queries exist, since it wires their connection.
    DataModuleCreate();
}

TdmTabelaTIPI::~TdmTabelaTIPI()
{
    // a refresh still running goes with the module (its job is a child); so does its display
    delete m_progresso.data();
}

void TdmTabelaTIPI::DataModuleCreate()
{
    TSistema *s = Sistema();
    for (TVXClientDataSet *cds : {cdsSecao, cdsTabTipi})
        cds->setSQLConnection(s->ConexaoDB);
    sqlAtuRegTabelaTipi->SQLConnection = s->ConexaoDB;
    sqlUpdUnTrib->SQLConnection = s->ConexaoDB;
    // The API keys are read once here; BaixarPaginaNCM refuses to run while either is empty.
    m_appKey = s->LerParametro(QStringLiteral("API_NCM"), QStringLiteral("APP_KEY"));
    m_appSecret = s->LerParametro(QStringLiteral("API_NCM"), QStringLiteral("APP_SECRET"));
}

QString TdmTabelaTIPI::PastaTabela()
{
    return QDir(AppPaths::executableDir()).filePath(QStringLiteral("tabela_tipi"));
}

QString TdmTabelaTIPI::HostOmie()
{
    // Read on every call; an absent key gives an empty string, which BaixarPaginaNCM refuses.
    return IniFile(AppPaths::settingsFile()).readString(QStringLiteral("API_NCM"), QStringLiteral("Host"), QString());
}

void TdmTabelaTIPI::AtualizarSecoes()
{
    cdsSecao->Close();
    cdsSecao->Open();
    titulos(cdsSecao);
}

void TdmTabelaTIPI::AbrirItens(const QString &secao)
{
    cdsTabTipi->setFiltered(false);
    cdsTabTipi->Close();
    // Example: section "8471" opens with COD "8471%", every item whose code starts with 8471; the
    // filter is cleared first so no earlier filter hides rows.
    cdsTabTipi->Params().ParamByName(QStringLiteral("COD")).setAsString(secao + QLatin1Char('%'));
    cdsTabTipi->Open();
    titulos(cdsTabTipi);
}

Job *TdmTabelaTIPI::AtualizarTabela(TProgresso *progresso)
{
    // the display is this run's whatever happens next
    std::unique_ptr<TProgresso> display(progresso);
    if (m_atualizacao)
        throw Exception(QStringLiteral("A tabela NCM já está sendo atualizada."));
    BaixaTabelaTIPI::TPedido pedido;
    for (int i = 0; i < dwTabelaTipi->Arquivos().Count(); ++i) {
        const TVXDownloadItem &item = *dwTabelaTipi->Arquivos().Items(i);
        // The URL is the server address and the file name joined as they are; the local path comes
        // from the download list.
        pedido.Arquivos.append({dwTabelaTipi->UrlServidor + item.Arquivo, TVXDownloadList::CaminhoLocal(item)});
    }
    pedido.CertificadoCA = TServicosZenvik::Carregar().CertificadoCA();
    progresso->ModoAnimado(true);
    // The maximum is the file count, 4 here; Baixar reports the index of the file being fetched,
    // and its final report positions the bar at 4.
    progresso->DefinirMaximo(int(pedido.Arquivos.size()));
    progresso->Mensagem(QStringLiteral("Baixando Arquivos Tabela TIPI - NCM..."));
    m_progresso = display.release();
    // The job is this object's child; its result, the count of replaced files, is ignored and the
    // import reads whatever files are on disk.
    m_atualizacao = Job::start(
        this, [pedido](JobControl &controle) { return BaixaTabelaTIPI::Baixar(pedido, controle); },
        [this](int) { ImportarArquivos(); });
    connect(m_atualizacao, &Job::progressed, this, [this](const QString &, qint64 feitos, qint64) {
        if (m_progresso)
            m_progresso->Posicionar(int(feitos));
    });
    connect(m_atualizacao, &Job::finished, this, [this] { FimAtualizacao(); });
    return m_atualizacao;
}

void TdmTabelaTIPI::ImportarArquivos()
{
    // guarded() shows an error instead of letting it reach the event loop; a failure in one step
    // skips the steps after it, while batches already committed stay.
    ErrorDisplay::guarded([this] {
        ImportarListaNCM();
        AtualizarUnidades();
        AtualizarSecoes();
    });
}

void TdmTabelaTIPI::FimAtualizacao()
{
    // Clearing the guard lets a new refresh start; m_progresso is a QPointer, so a display already
    // deleted is skipped.
    m_atualizacao = nullptr;
    if (m_progresso) {
        m_progresso->Finalizar();
        delete m_progresso.data();
    }
    Q_EMIT AtualizacaoConcluida();
}

void TdmTabelaTIPI::ImportarListaNCM()
{
    TSistema *s = Sistema();
    s->AbrirClientDataSet(cdsTabNCM, QStringLiteral("select CODIGO_TT from TABELA_TIPI"));
    // Codes already in the table: this import only adds codes and never rewrites an existing one.
    QSet<QString> existentes;
    for (cdsTabNCM->First(); !cdsTabNCM->Eof(); cdsTabNCM->Next())
        existentes.insert(cdsTabNCM->Fields(0)->AsString());
    const QString arquivo = caminho("LISTA_NCM.csv");
    // No list file means nothing to import, not an error.
    if (!QFile::exists(arquivo))
        return;
    const QStringList linhas = lerLinhas(arquivo);
    if (m_progresso) {
        m_progresso->Mensagem(QStringLiteral("Inserindo Dados Tabela TIPI - NCM..."));
        m_progresso->DefinirMaximo(int(linhas.size()));
    }
    Lotes lotes(s->ConexaoDB);
    // Starts at 1 to skip the header line, like the "NCM;DESCRICAO" one GerarListaNCM writes.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const auto item = LinhasTabelaTIPI::LerItemLista(linhas.at(i));
        // Lines LerItemLista rejects and codes already present still advance the progress below.
        if (item && !existentes.contains(item->Codigo)) {
            lotes.linha();
            sqlAtuRegTabelaTipi->ParamByName(QStringLiteral("CODIGO")).setAsString(item->Codigo);
            sqlAtuRegTabelaTipi->ParamByName(QStringLiteral("DESC_COMPLETA")).setAsString(item->Descricao);
            // DESC_TT holds at most 100 characters; the full text goes to DESC_COMPLETA_TT.
            sqlAtuRegTabelaTipi->ParamByName(QStringLiteral("DESC")).setAsString(item->Descricao.left(100));
            sqlAtuRegTabelaTipi->ParamByName(QStringLiteral("TIPO")).setAsString(item->Tipo);
            sqlAtuRegTabelaTipi->ExecSQL();
            existentes.insert(item->Codigo); // a code listed twice is written once
        }
        if (m_progresso)
            m_progresso->Avancar();
    }
    lotes.concluir();
}

void TdmTabelaTIPI::AtualizarUnidades()
{
    const QString arquivo = caminho("ncm_un_trib.csv");
    if (!QFile::exists(arquivo))
        return;
    // An application-wide wait cursor; the local Cursor object restores it on every exit,
    // including a throw from lerLinhas or a statement.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } restaurar;
    const QStringList linhas = lerLinhas(arquivo);
    if (m_progresso) {
        m_progresso->Mensagem(QStringLiteral("Atualizando Unidade Tributária..."));
        m_progresso->DefinirMaximo(int(linhas.size()));
    }
    Lotes lotes(Sistema()->ConexaoDB);
    // No header skip here: every line goes through LerUnidade and only the ones it accepts are
    // written.
    for (const QString &linha : linhas) {
        if (const auto u = LinhasTabelaTIPI::LerUnidade(linha)) {
            lotes.linha();
            // The unit is cut to 20 characters, its description to 100.
            sqlUpdUnTrib->ParamByName(QStringLiteral("UN_TRIB")).setAsString(u->Unidade.left(20));
            sqlUpdUnTrib->ParamByName(QStringLiteral("DESC_UN")).setAsString(u->Descricao.left(100));
            sqlUpdUnTrib->ParamByName(QStringLiteral("NCM")).setAsString(u->Ncm);
            sqlUpdUnTrib->ExecSQL();
        }
        if (m_progresso)
            m_progresso->Avancar();
    }
    lotes.concluir();
}

void TdmTabelaTIPI::AplicarItens()
{
    try {
        cdsTabTipi->ApplyUpdates(0);
    } catch (...) {
        // A change the database refused must not stay pending: every later
        // save, and "Fechar", would meet it again. The error carries the
        // database's message to the user.
        cdsTabTipi->CancelUpdates();
        // Rethrows after cancelling, so Post and the callers below see the database's error.
        throw;
    }
}

bool TdmTabelaTIPI::NCMCadastrado(const QString &codigo) const
{
    // the whole table, not the rows the grid's filter shows
    TSQLQuery q;
    q.SQLConnection = Sistema()->ConexaoDB;
    q.SQL << QStringLiteral("select count(*) from TABELA_TIPI where CODIGO_TT = :COD");
    q.ParamByName(QStringLiteral("COD")).setAsString(codigo);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

bool TdmTabelaTIPI::IncluirNCM(const QString &codigo, const QString &descricao, const QString &unidade)
{
    // Checks run in order, format, duplicate, then description; each failing one shows its alert
    // and returns false with nothing written. The code must be 8 characters long and unchanged by
    // desFormataCGCCPF.
    if (codigo.size() != 8 || desFormataCGCCPF(codigo) != codigo) {
        Alerta(QStringLiteral("Código NCM inválido."));
        return false;
    }
    if (NCMCadastrado(codigo)) {
        Alerta(QStringLiteral("O NCM informado já está cadastrado."));
        return false;
    }
    if (descricao.isEmpty()) {
        Alerta(QStringLiteral("Informe a Descrição do NCM."));
        return false;
    }
    cdsTabTipi->Append();
    cdsTabTipi->FieldByName(QStringLiteral("CODIGO_TT"))->setAsString(codigo);
    cdsTabTipi->FieldByName(QStringLiteral("DESC_TT"))->setAsString(descricao.left(100));
    cdsTabTipi->FieldByName(QStringLiteral("TIPO_TT"))->setAsString(QStringLiteral("I"));
    cdsTabTipi->FieldByName(QStringLiteral("UN_TRIB_TT"))->setAsString(unidade);
    cdsTabTipi->Post();
    AplicarItens();
    // The log entry is written only after Post and AplicarItens returned without throwing.
    DmGlobal->GravarLog(codigo, QStringLiteral("TABELA_TIPI"), QStringLiteral("INSERIDO"), QString(), QString());
    // Reopens the new code's section: "84713012" gives section "8471".
    AbrirItens(codigo.left(4));
    return true;
}

void TdmTabelaTIPI::ExcluirNCM()
{
    if (!cdsTabTipi->Active() || cdsTabTipi->IsEmpty())
        return;
    // Blocked only when both UN_TRIB_TT and DESC_UN_TRIB_TT hold non-blank text.
    if (!cdsTabTipi->FieldByName(QStringLiteral("UN_TRIB_TT"))->AsString().trimmed().isEmpty()
        && !cdsTabTipi->FieldByName(QStringLiteral("DESC_UN_TRIB_TT"))->AsString().trimmed().isEmpty()) {
        Erro(QStringLiteral("Não é permitido a exclusão de NCM com Unidade Tributária."));
        return;
    }
    if (!Confirmacao(QStringLiteral("Confirma a Exclusão do NCM Selecionado?")))
        return;
    // The code is read for the log before Delete moves off the record.
    DmGlobal->GravarLog(cdsTabTipi->FieldByName(QStringLiteral("CODIGO_TT"))->AsString(), QStringLiteral("TABELA_TIPI"),
                        QStringLiteral("EXCLUIDO"), QString(), QString());
    cdsTabTipi->Delete();
    AplicarItens();
}

int TdmTabelaTIPI::BaixarPaginaNCM(int pagina, QStringList &lista)
{
    // Fetches one page of 50 codes: checks the host and keys, posts a ListarNCM call as compact
    // JSON, appends each accepted item to lista as "code;DESCRIPTION", and returns the service's
    // nTotPaginas.
    const QString host = HostOmie();
    if (host.isEmpty())
        throw Exception(QStringLiteral("Informe o endereço do serviço de NCM em Parametros.ini, seção [API_NCM], chave Host."));
    if (m_appKey.isEmpty() || m_appSecret.isEmpty())
        throw Exception(QStringLiteral("Informe os parâmetros APP_KEY e APP_SECRET do grupo API_NCM."));
    QJsonObject param{{QStringLiteral("nPagina"), pagina}, {QStringLiteral("nRegPorPagina"), 50}};
    const QJsonObject corpo{{QStringLiteral("call"), QStringLiteral("ListarNCM")},
                            {QStringLiteral("app_key"), m_appKey},
                            {QStringLiteral("app_secret"), m_appSecret},
                            {QStringLiteral("param"), QJsonArray{param}}};
    // Headers left from earlier calls on Conexao are cleared first.
    Conexao.clearHeaders();
    HttpResponse resposta;
    try {
        resposta = Conexao.post(host + QStringLiteral("/api/v1/produtos/ncm/"),
                                QJsonDocument(corpo).toJson(QJsonDocument::Compact),
                                QByteArrayLiteral("application/json;charset=utf-8"));
    } catch (const EHttpProtocolError &e) {
        // The lone "\r" is the suite's line break, which MessageBox::show turns into a newline;
        // other exceptions pass through unchanged.
        throw Exception(QStringLiteral("Erro na Requisição.\r") + e.message());
    }
    const QJsonObject objeto = LeitorJson::Objeto(resposta.body);
    for (const QJsonValue &v : LeitorJson::Lista(objeto, QStringLiteral("listaNCM"))) {
        const QJsonObject item = v.toObject();
        QString codigo = item.value(QLatin1String("cCodigo")).toString();
        codigo.remove(QLatin1Char('.'));
        // Dots are stripped: "8471.30.12" becomes "84713012"; only 4-digit sections or 8-digit
        // items are kept, and "00000000" is dropped.
        if ((codigo.size() != 4 && codigo.size() != 8) || codigo == QLatin1String("00000000"))
            continue;
        QString descricao = SomenteAscii(item.value(QLatin1String("cDescricao")).toString());
        descricao.remove(QStringLiteral("--"));
        // ';' is the list's field separator, so it cannot stay in the description.
        for (QChar c : {QLatin1Char('-'), QLatin1Char('='), QLatin1Char(';')})
            descricao.remove(c);
        lista << codigo + QLatin1Char(';') + descricao.toUpper();
    }
    return int(LeitorJson::Numero(objeto, QStringLiteral("nTotPaginas")));
}

void TdmTabelaTIPI::GerarListaNCM(TProgresso *progresso)
{
    // The header line that ImportarListaNCM skips.
    QStringList lista{QStringLiteral("NCM;DESCRICAO")};
    struct Fim {
        TProgresso *p;
        // Finalizes and deletes the display on every exit, a throw included, so the caller gives
        // up ownership on the call.
        ~Fim()
        {
            p->Finalizar();
            delete p;
        }
    } fim{progresso};
    progresso->Mensagem(QStringLiteral("Baixando Arquivos Tabela TIPI - NCM Via Omie..."));
    const int paginas = BaixarPaginaNCM(1, lista);
    progresso->DefinirMaximo(paginas);
    progresso->Posicionar(1);
    // Page 1 gives the page count; with 0 or 1 pages no further page is fetched.
    for (int pagina = 2; pagina <= paginas; ++pagina) {
        BaixarPaginaNCM(pagina, lista);
        progresso->Posicionar(pagina);
    }
    QDir().mkpath(PastaTabela());
    const QString arquivo = caminho("LISTA_NCM.csv");
    // QSaveFile writes beside the target and replaces it only on commit, so a failure keeps the
    // previous list.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
    // Lines are joined with CRLF, and the last one ends with CRLF too.
    f.write(lista.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    if (!f.commit())
        throw Exception(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
    Informacao(QStringLiteral("Arquivo salvo em \"%1\".").arg(QDir::toNativeSeparators(arquivo)));
}
