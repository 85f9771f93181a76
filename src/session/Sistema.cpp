/*
 * Builds and holds the process-wide session. The constructor reads the settings file in two
 * passes. Between them it settles the database location and password: from the connection service
 * when [ZPXSERVER] HOST is set, otherwise from the local CHAVE selector with MONO: expansion. It
 * then raises ESistemaError when no database is configured. Connections and data modules are
 * created later by separate calls, and ConfigurarConexoes dereferences the pointers CriarConexoes
 * sets, so it must come after it. Parameter reads and writes, the server time and the engine
 * version all go through ConexaoDB. Sistema() lazily creates the single instance in g_sistema, and
 * LiberarSistema tears it down.
 */
#include "session/Sistema.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Conversions.h"
#include "platform/core/IniFile.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/MessageBox.h"
#include "dbaccess/DataSetHelpers.h"
#include "dbaccess/VXClientDataSet.h"
#include "session/Acesso.h"
#include "session/DataModules.h"
#include "session/IbAcesso.h"
#include "session/ServicoConexao.h"
#include "session/ZPXConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <memory>

namespace {

// The single session; null until Sistema() first completes a construction, and null again after
// LiberarSistema.
TSistema *g_sistema = nullptr;

// Its five characters match the left(5) and mid(5) calls in ExpandirCaminhoMono.
const QString Mono = QStringLiteral("MONO:");

// One legacy-driver row: the member pointers let a single loop in ConfigurarConexoes fill
// whichever connection field and path field the row names.
struct ConfigLegada {
    TCRSQLConnection *TSistema::*conexao;
    QString TSistema::*local;
    const char *nomeConexao;
    const char *driver;
    const char *cliente;
    const char *driverParametro;
};

} // namespace

QString ExpandirCaminhoMono(const QString &caminho)
{
    // Only the first five characters are upper-cased, so "mono:" also matches; "MONO:empresa.fdb"
    // becomes <executable dir>/bdados/empresa.fdb, while paths without the prefix, empty ones
    // included, come back unchanged.
    if (caminho.left(5).toUpper() != Mono)
        return caminho;
    return QDir(AppPaths::executableDir()).filePath(QStringLiteral("bdados/") + caminho.mid(5));
}

QString SenhaDaChave(const QString &chave)
{
    // The suite's passwords are deployment secrets: they live in Chaves.ini
    // beside the executable, never in the program.
    const IniFile chaves(QDir(AppPaths::executableDir()).filePath(QStringLiteral("Chaves.ini")));
    // Only the selectors "1" to "8" are accepted; any other value, empty included, yields an empty
    // password.
    static const QStringList validas = {"1", "2", "3", "4", "5", "6", "7", "8"};
    if (!validas.contains(chave))
        return QString();
    // Selector "1" falls back to a built-in default when Chaves.ini has no entry for it; every
    // other selector falls back to empty.
    const QString padrao = chave == QLatin1String("1") ? QStringLiteral("masterkey") : QString();
    return chaves.readString(QStringLiteral("CHAVE"), chave, padrao);
}

// The application object becomes the parent of the connections and data modules made later, not
// the session.
TSistema::TSistema() : m_dono(QCoreApplication::instance())
{
    // A child of the session, so it is deleted together with it.
    ConexaoServidor = new TZPXConnection(this);

    const IniFile ini(AppPaths::settingsFile());
    // First pass over the settings; the second pass comes only after the location and password are
    // settled.
    Configuracao.Ler(ini, TConfiguracao::CatalogoInicial());
    Banco = Configuracao.Texto("Banco", "Banco");
    VersaoFirebird = Configuracao.Texto("Banco", "VersaoFirebird");
    LinhasObs = Configuracao.Valor("OBS", "Linhas").toInt();
    CaracteresLinhaObs = Configuracao.Valor("OBS", "CaracteresLinha").toInt();
    // PathDBLido keeps the text as read, while PathDB may later be replaced by the service or
    // expanded from MONO:.
    PathDB = PathDBLido = Configuracao.Texto("Paths", "DB");
    PathDBFabrica = Configuracao.Texto("Paths", "DB_FABRICA");
    PathDBCEP = Configuracao.Texto("Paths", "DBCEP");
    PathDBCatalogo = Configuracao.Texto("Paths", "DB_CATALOGO");
    PathDBXML = Configuracao.Texto("Paths", "DB_XML");
    PathDBCons = Configuracao.Texto("Paths", "DBCons");
    CodEmpresa = Configuracao.Texto("CodigoDaEmpresa", "CodEmpresa");
    LerOpcoesConexao(ini);

    const QString host = ini.readString(QStringLiteral("ZPXSERVER"), QStringLiteral("HOST"), QString());
    // With a host, the service supplies PathDB, PathDBCatalogo and Senha, and neither the CHAVE
    // selector nor MONO: expansion is applied to them.
    if (!host.isEmpty()) {
        ConectarPeloServico(*ConexaoServidor, host, PathDB, PathDBCatalogo, Senha);
    } else {
        LerSenha(ini);
        // PathDBFabrica and PathDBCons are never expanded, in either branch.
        ExpandirMono();
    }

    // Second pass, run after the connection details are settled.
    Configuracao.Ler(ini, TConfiguracao::CatalogoFinal());
    Configuracao.LerSecoes(ini);
    TiposNSai = Configuracao.Secao("TiposNSai");
    BloqueioCliente = Configuracao.Secao("BloqueioCliente");
    SituacaoItemPedidoVenda = Configuracao.Secao("SituacaoItemPedidoVenda");
    // "INTERRO" leaves the field at its default 0; any other text goes through StrToInt.
    const QString interro = QStringLiteral("INTERRO");
    const QString diasDeAte = Configuracao.Texto("Intervalo Dias Dup", "DiasDeAte");
    const QString dias = Configuracao.Texto("Intervalo Dias Dup", "Dias");
    if (diasDeAte != interro)
        DiasDeAteDup = Conversions::StrToInt(diasDeAte);
    if (dias != interro)
        DiasDup = Conversions::StrToInt(dias);

    // This check runs after the service connection has already happened. A throw here leaves
    // g_sistema null, so Sistema() tries again.
    if (Banco == QLatin1String("ERRO"))
        throw ESistemaError(QStringLiteral("Banco de dados não configurado no arquivo INI"));
    // "vazio" is the marker SiglaRepresentante tests for "not read yet", so an empty abbreviation
    // can be cached as a real result.
    SiglaRep = QStringLiteral("vazio");
}

TSistema::~TSistema() = default;

void TSistema::LerOpcoesConexao(const IniFile &ini)
{
    const std::pair<const char *, const char *> opcoes[] = {
        {"Charset", "Charset"}, {"CodePageLegado", "LegacyCodePage"}, {"TimeoutConexao", "ConnectTimeout"}};
    for (const auto &[chave, parametro] : opcoes) {
        // Each value is trimmed, so " 30 " under TimeoutConexao gives "ConnectTimeout=30". A blank
        // or missing key adds nothing, so the connection keeps its own default.
        const QString valor = ini.readString(QStringLiteral("Banco"), QString::fromLatin1(chave), QString()).trimmed();
        if (!valor.isEmpty())
            OpcoesConexao << QString::fromLatin1(parametro) + QLatin1Char('=') + valor;
    }
}

void TSistema::LerSenha(const IniFile &ini)
{
    // A missing CHAVE selects "1".
    Chave = ini.readString(QStringLiteral("Banco"), QStringLiteral("CHAVE"), QStringLiteral("1"));
    Senha = SenhaDaChave(Chave);
}

void TSistema::ExpandirMono()
{
    PathDB = ExpandirCaminhoMono(PathDB);
    PathDBCatalogo = ExpandirCaminhoMono(PathDBCatalogo);
    PathDBCEP = ExpandirCaminhoMono(PathDBCEP);
    PathDBXML = ExpandirCaminhoMono(PathDBXML);
}

void TSistema::CriarConexoes()
{
    // Each connection is parented to the application object rather than the session, which is why
    // LiberarSistema deletes them explicitly.
    auto criar = [this](const char *nome) {
        auto *c = new TCRSQLConnection(m_dono);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    ConexaoDB = criar("ConexaoDB");
    ConexaoCons = criar("ConexaoCons");
    ConexaoCEP = criar("ConexaoCEP");
    ConexaoFabrica = criar("ConexaoFabrica");
    ConexaoCatalogo = criar("ConexaoCatalogo");
    ConexaoXML = criar("ConexaoXML");
}

void TSistema::ConfigurarConexoes()
{
    // The InterBase table has five rows and the Firebird table four: ConexaoXML, and in Firebird
    // mode also ConexaoFabrica, get no settings from this loop.
    static const QVector<ConfigLegada> interbase = {
        {&TSistema::ConexaoDB, &TSistema::PathDB, "IBLocal", "interbase", "GDS32.dll", "interbase"},
        {&TSistema::ConexaoFabrica, &TSistema::PathDBFabrica, "IBRemoto", "interbase", "firebirdclient.dll", "interbase"},
        {&TSistema::ConexaoCons, &TSistema::PathDBCons, "IBLocal", "Interbase", "gds32.dll", "Interbase"},
        {&TSistema::ConexaoCEP, &TSistema::PathDBCEP, "IBLocal", "interbase", "GDS32.dll", "interbase"},
        {&TSistema::ConexaoCatalogo, &TSistema::PathDBCatalogo, "IBLocal", "interbase", "GDS32.dll", "interbase"},
    };
    static const QVector<ConfigLegada> firebird = {
        {&TSistema::ConexaoDB, &TSistema::PathDB, "FBLocal", "firebird", "fbclient.dll", "interbase"},
        {&TSistema::ConexaoCEP, &TSistema::PathDBCEP, "FBLocal", "firebird", "fbclient.dll", "interbase"},
        {&TSistema::ConexaoCatalogo, &TSistema::PathDBCatalogo, "FBLocal", "firebird", "fbclient.dll", "interbase"},
        {&TSistema::ConexaoCons, &TSistema::PathDBCons, "FBLocal", "firebird", "fbclient.dll", "Interbase"},
    };
    // Exact, case-sensitive match on "InterBase" or "FireBird". The warning is shown each time
    // these modes are configured, before the rows are filled.
    const bool ehInterbase = Banco == QLatin1String("InterBase");
    if (ehInterbase || Banco == QLatin1String("FireBird")) {
        MessageBox::show(QStringLiteral("Aviso"),
                         QStringLiteral("A versão da biblioteca de acesso ao banco de dados está desatualizada.\r"
                                        "Solicite ao suporte a atualização de seu sistema para versão DEVART."),
                         QMessageBox::Warning, QMessageBox::Ok);
        for (const ConfigLegada &cfg : ehInterbase ? interbase : firebird) {
            TCRSQLConnection *c = this->*cfg.conexao;
            c->ConnectionName = QString::fromLatin1(cfg.nomeConexao);
            c->DriverName = QString::fromLatin1(cfg.driver);
            c->GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
            c->LibraryName = ehInterbase ? QStringLiteral("dbexpint.dll") : QStringLiteral("dbexpuibfire15.dll");
            c->VendorLib = QString::fromLatin1(cfg.cliente);
            c->LoginPrompt = false;
            // Each row gets its own path and the session password; the user name is fixed.
            c->Params << QStringLiteral("BlobSize=-1") << QStringLiteral("CommitRetain= False")
                      << QStringLiteral("Database=") + this->*cfg.local
                      << QStringLiteral("DriverName=") + QString::fromLatin1(cfg.driverParametro)
                      << QStringLiteral("LocaleCode=0000") << QStringLiteral("Password=") + Senha
                      << QStringLiteral("RoleName=RoleName") << QStringLiteral("SQLDialect=3")
                      << QStringLiteral("Interbase TransIsolation=ReadCommited") << QStringLiteral("User_Name=sysdba")
                      << QStringLiteral("WaitOnLocks=True");
        }
        // Returning here keeps the legacy modes away from the prefix check below.
        return;
    }
    // Case-insensitive test on the first 14 characters of Banco. Any value matching none of the
    // three modes leaves all connections unconfigured.
    if (Banco.left(14).toUpper() == QLatin1String("DEVARTFIREBIRD")) {
        ConfigurarConexaoDevart(ConexaoDB, PathDB, Senha);
        ConfigurarConexaoDevart(ConexaoCons, PathDBCons, Senha);
        ConfigurarConexaoDevart(ConexaoCEP, PathDBCEP, Senha);
        ConfigurarConexaoDevart(ConexaoFabrica, PathDBFabrica, Senha);
        ConfigurarConexaoDevart(ConexaoCatalogo, PathDBCatalogo, Senha);
        ConfigurarConexaoDevart(ConexaoXML, PathDBXML, Senha);
    }
}

void TSistema::ConfigurarConexaoDevart(TCRSQLConnection *conexao, const QString &local, const QString &senha)
{
    // Only exactly "3" selects the V5 library pair; any other value, empty included, takes the
    // other pair. The parameter list below is the same in both cases.
    if (VersaoFirebird == QLatin1String("3")) {
        conexao->ConnectionName = QStringLiteral("DevartFirebird");
        conexao->DriverName = QStringLiteral("DevartFirebird");
        conexao->GetDriverFunc = QStringLiteral("getSQLDriverFirebird");
        conexao->LibraryName = QStringLiteral("dbexpida_V5.dll");
        conexao->VendorLib = QStringLiteral("fbclient_V3.dll");
    } else {
        conexao->ConnectionName = QStringLiteral("Devart InterBase");
        conexao->DriverName = QStringLiteral("DevartInterBase");
        conexao->GetDriverFunc = QStringLiteral("getSQLDriverInterBase");
        conexao->LibraryName = QStringLiteral("dbexpida.dll");
        conexao->VendorLib = QStringLiteral("fbclient.dll");
    }
    conexao->LoginPrompt = false;
    // Assignment replaces any earlier list, so a repeated call does not pile up parameters.
    conexao->Params = QStringList{QStringLiteral("DriverName=DevartInterBase"),
                                  QStringLiteral("Database=") + local,
                                  QStringLiteral("User_Name=SYSDBA"),
                                  QStringLiteral("Password=") + senha,
                                  QStringLiteral("SQLDialect=3"),
                                  QStringLiteral("BlobSize=-1"),
                                  QStringLiteral("LocaleCode=0000"),
                                  QStringLiteral("DevartInterBase TransIsolation=ReadCommited"),
                                  QStringLiteral("WaitOnLocks=True"),
                                  QStringLiteral("OptimizedNumerics=False"),
                                  QStringLiteral("CharLength=0"),
                                  QStringLiteral("EnableBCD=True"),
                                  QStringLiteral("LongStrings=True"),
                                  QStringLiteral("UseQuoteChar=False"),
                                  QStringLiteral("FetchAll=False")};
    // The ini-derived options come after the fixed entries.
    conexao->Params << OpcoesConexao;
}

std::function<TdmAcesso *(QObject *)> &TSistema::FabricaAcesso()
{
    // A function-local static: a replacement assigned through the returned reference lasts for the
    // whole process and applies to every later CriarDataModules call.
    static std::function<TdmAcesso *(QObject *)> fabrica = [](QObject *dono) { return new TdmIbAcesso(dono); };
    return fabrica;
}

void TSistema::CriarDataModules()
{
    // The old module is deleted and the field nulled before the new one is made, so the field
    // never points to a deleted object if the factory throws. Calling again replaces every module.
    auto recriar = [this](auto *&campo, auto criar) {
        delete campo;
        campo = nullptr;
        campo = criar(m_dono);
    };
    recriar(dmIBCadastros, [](QObject *d) { return new TdmIBCadastros(d); });
    recriar(dmIBTipos, [](QObject *d) { return new TdmIBTipos(d); });
    recriar(dmIBProducao, [](QObject *d) { return new TdmIBProducao(d); });
    recriar(dmIBFinanceiro, [](QObject *d) { return new TdmIBFinanceiro(d); });
    recriar(dmIbAcesso, FabricaAcesso());
    recriar(dmIBTProd, [](QObject *d) { return new TdmIBTProd(d); });
    recriar(dmIBFatur, [](QObject *d) { return new TdmIBFatur(d); });
}

void TSistema::ConectarComponentes(QObject *formulario)
{
    // findChildren searches recursively, so nested components are reached. A component matching
    // one of the casts is handled only by that cast; the property test catches the other types.
    for (QObject *o : formulario->findChildren<QObject *>()) {
        if (auto *q = qobject_cast<TSQLQuery *>(o))
            q->SQLConnection = ConexaoDB;
        else if (auto *p = qobject_cast<TSQLStoredProc *>(o))
            p->SQLConnection = ConexaoDB;
        else if (auto *cds = qobject_cast<TVXClientDataSet *>(o))
            cds->setSQLConnection(ConexaoDB);
        else if (o->metaObject()->indexOfProperty("SqlConnection") >= 0)
            // the lookup edits and check lists, known here by the property
            // they share (they live above the session)
            o->setProperty("SqlConnection", QVariant::fromValue<QObject *>(ConexaoDB));
    }
}

int TSistema::QtdeRegistros(TClientDataSet *dataSet)
{
    // A null or closed dataset counts as 0, as documented in the header.
    return ::QtdeRegistros(dataSet);
}

void TSistema::AbrirClientDataSet(TClientDataSet *dataSet, const QString &sql)
{
    ::AbrirClientDataSet(dataSet, sql, ConexaoDB);
}

void TSistema::DefinirChave(TClientDataSet *dataSet, const QString &chaves)
{
    ::DefinirChave(dataSet, chaves);
}

void TSistema::ConectarFormulario(QObject *formulario)
{
    // Forms and data modules are wired the same way.
    ConectarComponentes(formulario);
}

void TSistema::ConectarDataModule(QObject *modulo)
{
    ConectarComponentes(modulo);
}

namespace {

// One row of the parameter table, by group and name.
void PrepararParametro(TSQLQuery &q, const QStringList &sql, const QString &grupo, const QString &param)
{
    // The text is set before the parameters, so GRUPO and PARAM are bound on the statement that
    // will run.
    q.SQL = sql;
    q.ParamByName(QStringLiteral("GRUPO")).setAsString(grupo);
    q.ParamByName(QStringLiteral("PARAM")).setAsString(param);
}

// Looks up one row by group and parameter name.
const QStringList SelectParametro = {QStringLiteral("select VALOR_PA from PARAM"),
                                     QStringLiteral("where GRUPO_PA=:GRUPO"), QStringLiteral("and PARAM_PA=:PARAM")};

} // namespace

QString TSistema::LerParametro(const QString &grupo, const QString &param)
{
    TSQLQuery q;
    q.SQLConnection = ConexaoDB;
    PrepararParametro(q, SelectParametro, grupo, param);
    // The message is shown first and the exception is then rethrown, so callers still see the
    // failure. A missing row gives an empty string, the same as an empty value.
    try {
        q.Open();
    } catch (const Exception &) {
        ::Erro(QStringLiteral("Erro ao abrir a tabela PARAM\rVerifique a Conexão com o Banco de Dados."));
        throw;
    }
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("VALOR_PA")).AsString();
}

int TSistema::LerParametroInteiro(const QString &grupo, const QString &param)
{
    // Missing rows, empty text and non-numeric text all give 0; " 12 " gives 12.
    return Conversions::StrToIntDef(LerParametro(grupo, param).trimmed(), 0);
}

void TSistema::GravarParametro(const QString &grupo, const QString &param, const QString &valor)
{
    TSQLQuery q;
    q.SQLConnection = ConexaoDB;
    PrepararParametro(q, SelectParametro, grupo, param);
    // Unlike LerParametro, this open is not wrapped, so its errors propagate without the message
    // box.
    q.Open();
    const bool existe = !q.Eof();
    // The select is closed before the same query object is reused for the update or insert.
    q.Close();
    if (existe)
        PrepararParametro(q, {QStringLiteral("update PARAM set VALOR_PA=:VALOR"), QStringLiteral("where GRUPO_PA=:GRUPO"),
                              QStringLiteral("and PARAM_PA=:PARAM")},
                          grupo, param);
    else
        PrepararParametro(q, {QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA)"),
                              QStringLiteral("values (:GRUPO, :PARAM, :VALOR)")},
                          grupo, param);
    // Bound after the statement is chosen, since both the update and the insert use VALOR.
    q.ParamByName(QStringLiteral("VALOR")).setAsString(valor);
    q.ExecSQL();
}

QStringList TSistema::FiliaisUsuario()
{
    // Without an access module the list is empty.
    return dmIbAcesso ? dmIbAcesso->FiliaisUsuario(Usuario) : QStringList();
}

double TSistema::Arredondar(int decimais, double valor)
{
    // Whole numbers come back unchanged, skipping the scaling.
    if (valor == std::trunc(valor))
        return valor;
    const double potencia = std::pow(10.0, decimais);
    // going through text drops the representation noise (2.675 * 100 = 267.4999...)
    const double produto = QString::number(valor * potencia, 'g', 15).toDouble();
    double inteiro = std::trunc(produto);
    const double fracao = produto - inteiro;
    // Halves round away from zero: -2.675 scales to -267.5, whose fraction -0.5 gives -268, so the
    // result is -2.68.
    if (fracao >= 0.5)
        inteiro += 1;
    else if (fracao <= -0.5)
        inteiro -= 1;
    return inteiro / potencia;
}

QDateTime TSistema::DataHoraServidor()
{
    TSQLQuery q;
    q.SQLConnection = ConexaoDB;
    // The time comes from the database server, not the local clock.
    q.SQL << QStringLiteral("select cast('now' as timestamp) as DATA_SERVIDOR from CONFIG");
    q.Open();
    return q.FieldByName(QStringLiteral("DATA_SERVIDOR")).AsDateTime();
}

QString TSistema::VersaoMotor()
{
    TSQLQuery q;
    q.SQLConnection = ConexaoDB;
    q.SQL << QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') as version from rdb$database");
    q.Open();
    // An empty result gives an empty string.
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("VERSION")).AsString();
}

void TSistema::SomenteNumeros(QChar &tecla)
{
    // Only digits and backspace (code 8) pass; any other key is turned into character 0.
    if (!(tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) && tecla != QChar(8))
        tecla = QChar(0);
}

void TSistema::Alerta(const QString &texto)
{
    ::Alerta(texto);
}

void TSistema::Erro(const QString &texto)
{
    ::Erro(texto);
}

TSistema *Sistema()
{
    // g_sistema is assigned only after the constructor returns, so a throw leaves it null and the
    // next call tries again.
    if (!g_sistema)
        g_sistema = new TSistema();
    return g_sistema;
}

bool SistemaCriado()
{
    return g_sistema != nullptr;
}

void LiberarSistema()
{
    TSistema *s = g_sistema;
    // Cleared before the deletions, so SistemaCriado reports false during teardown and a later
    // Sistema() builds a fresh session.
    g_sistema = nullptr;
    if (!s)
        return;
    // Deleted explicitly because their parent is the application object; deleting a null pointer
    // does nothing.
    for (TCRSQLConnection *c : {s->ConexaoDB, s->ConexaoCons, s->ConexaoCEP, s->ConexaoFabrica, s->ConexaoCatalogo, s->ConexaoXML})
        delete c;
    for (QObject *m : {s->dmIBCadastros, s->dmIBTipos, s->dmIBProducao, s->dmIBFinanceiro,
                       static_cast<QObject *>(s->dmIbAcesso), s->dmIBTProd, s->dmIBFatur})
        delete m;
    // ConexaoServidor is a child of the session and goes with it.
    delete s;
}
