/*
 * Builds the access-control data module and runs its queries. The constructor creates three
 * connections and a set of queries, each tied to connLogin, with providers and client datasets
 * layered over some of them, then calls DataModuleCreate to configure the connections. Connection
 * settings come from the process-wide connection-service client when it has a host, otherwise from
 * the Paths and Banco keys of the settings file. The public methods then work on connLogin: they
 * look up users and branch rights, add and remove per-user menu groups and options through cached
 * client datasets, and record logins, creating the LOGIN table and its two later columns when they
 * are missing.
 */
#include "session/IbAcesso.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/ScriptRunner.h"
#include "platform/ui/ErrorDisplay.h"
#include "session/FecharAoSair.h"
#include "session/Sistema.h"
#include "session/ZPXConnection.h"

#include <algorithm>

namespace {

// Fallback for every settings read in DataModuleCreate. With no Banco key and no service host,
// Banco reads as this text. That value is neither the legacy name nor the prefix checked there, so
// neither connection gets configured.
const QString Erro = QStringLiteral("ERRO");

// Script run by CriarTabelaLogin: a generator, the LOGIN table with its primary key, and a
// before-insert trigger that sets ID_LN to the next generator value, which is why sqlLogin can
// send 0 as the id. The SET TERM lines switch the terminator to ^ so the semicolon inside the
// trigger body does not end the statement. IP_LN and NOME_COMPUTADOR_LN are absent here;
// RegistrarLogin adds them.
const QStringList ScriptTabelaLogin = {
    QStringLiteral("CREATE GENERATOR ID_LOGIN;"),
    QString(),
    QStringLiteral("CREATE TABLE LOGIN ("),
    QStringLiteral("    ID_LN          INTEGER NOT NULL,"),
    QStringLiteral("    USUARIO_LN     VARCHAR(10),"),
    QStringLiteral("    DATA_LN        TIMESTAMP,"),
    QStringLiteral("    PRIVILEGIO_LN  VARCHAR(1)"),
    QStringLiteral(");"),
    QStringLiteral("ALTER TABLE LOGIN ADD CONSTRAINT PK_LOGIN PRIMARY KEY (ID_LN);"),
    QString(),
    QStringLiteral("SET TERM ^ ;"),
    QString(),
    QStringLiteral("CREATE TRIGGER LOGIN_BI0 FOR LOGIN"),
    QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"),
    QStringLiteral("AS"),
    QStringLiteral("begin"),
    QStringLiteral("  NEW.ID_LN = gen_id(ID_LOGIN, 1);"),
    QStringLiteral("end"),
    QStringLiteral("^"),
    QString(),
    QStringLiteral("SET TERM ; ^"),
};

// The first access-control entry of the selected entry's company, if any.
const TDatabaseInfo *EntradaAcesso(const TZPXConnection &servico)
{
    // Needs both a selected entry and its company; without either, connLoginBeforeConnect leaves
    // the connection's params as they are.
    const TDatabaseInfo *selecionado = servico.BancoSelecionado();
    if (!selecionado || !selecionado->Company)
        return nullptr;
    // Same kind and arguments as DataModuleCreate uses for connLogin, so the before-connect hook
    // points at the same entry.
    return TZPXConnection::PrimeiroBancoDoTipo(*selecionado->Company, TDatabaseKind::Access, 0, false);
}

} // namespace

// Every TdmIbAcesso shares this one instance, so a host and selection set on it before a module is
// constructed decide how DataModuleCreate configures the connections.
TZPXConnection &TdmIbAcesso::ServicoConexao()
{
    // Kept for the life of the process, like the session's own client.
    static TZPXConnection *servico = new TZPXConnection(nullptr);
    return *servico;
}

TdmIbAcesso::TdmIbAcesso(QObject *owner) : TdmAcesso(owner)
{
    setObjectName(QStringLiteral("dmIbAcesso"));
    // connLogin is created before the queries because novaQuery attaches each new query to it.
    // Every child has the module as parent and is deleted with it.
    connLogin = new TCRSQLConnection(this);
    connLogin->setObjectName(QStringLiteral("connLogin"));
    // Runs on each connect of connLogin and, whenever the service lists companies, overrides
    // database and password from the service entry.
    connLogin->OnBeforeConnect = [this](TCRSQLConnection *c) { connLoginBeforeConnect(c); };
    connUser = new TCRSQLConnection(this);
    connUser->setObjectName(QStringLiteral("connUser"));
    ibAcesso = new TCRSQLConnection(this);
    ibAcesso->setObjectName(QStringLiteral("ibAcesso"));

    // LocalizarUsuario replaces this text with its own statement before opening, so the ORDER BY
    // here is not what it runs.
    sqlUsu = novaQuery("sqlUsu", {QStringLiteral("Select * from Usuarios where NOME_US =:NOME order by NOME_US")});
    dspUsu = novoProvider("dspUsu", sqlUsu);
    cdsUsu = novoClientDataSet("cdsUsu", dspUsu);

    // Read in full by FiliaisUsuario, which filters by user on the client.
    sqlFilialUsu = novaQuery("sqlFilialUsu", {QStringLiteral("Select * from filial_usuarios"),
                                              QStringLiteral("order by usuario_fu")});
    dspFilialUsu = novoProvider("dspFilialUsu", sqlFilialUsu);
    cdsFilialUsu = novoClientDataSet("cdsFilialUsu", dspFilialUsu);

    sqlCodGrupoUsuario = novaQuery("sqlCodGrupoUsuario", {QStringLiteral("Select CODIGO_GR "), QStringLiteral("from Grupos"),
                                                          QStringLiteral("where DESC_GR = :DESC_GRUPO")});

    sqlGruposMenu = novaQuery("sqlGruposMenu", {QStringLiteral("select * "), QStringLiteral("from GRUPOS_MENU_USUARIO"),
                                                QStringLiteral("where USUARIO_GM=:USU")});
    dspGruposMenu = novoProvider("dspGruposMenu", sqlGruposMenu);
    cdsGruposMenu = novoClientDataSet("cdsGruposMenu", dspGruposMenu);

    sqlOpcoesMenu = novaQuery("sqlOpcoesMenu", {QStringLiteral("select * from OPCOES_MENU_USUARIO"),
                                                QStringLiteral("where USUARIO_OP=:USU"),
                                                QStringLiteral("and GRUPO_MENU_OP=:GRUPO"),
                                                QStringLiteral("and OPCAO_OP=:OPCAO")});
    dspOpcoesMenu = novoProvider("dspOpcoesMenu", sqlOpcoesMenu);
    cdsOpcoesMenu = novoClientDataSet("cdsOpcoesMenu", dspOpcoesMenu);

    // The left join keeps options whose group row is missing; for them DESC_GRUPO comes back null.
    // Only a provider is built over this query, which OpcoesUsuario calls directly.
    sqlOpcoesUsuario = novaQuery(
        "sqlOpcoesUsuario",
        {QStringLiteral("select G.DESC_GM as DESC_GRUPO, O.OPCAO_OP"), QStringLiteral("from OPCOES_MENU_USUARIO O"),
         QStringLiteral("left join GRUPOS_MENU_USUARIO G on G.USUARIO_GM = O.USUARIO_OP and G.CODGRUPO_GM = "
                        "O.GRUPO_MENU_OP"),
         QStringLiteral("where USUARIO_OP=:USU")});
    dspOpcoesUsuario = novoProvider("dspOpcoesUsuario", sqlOpcoesUsuario);

    // System flag 0 limits the search to user tables. The name match is exact, unlike
    // sqlCampoExiste, which upper-cases both sides.
    sqlTabExiste = novaQuery("sqlTabExiste", {QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME"),
                                              QStringLiteral("FROM RDB$RELATION_FIELDS"),
                                              QStringLiteral("WHERE RDB$SYSTEM_FLAG=0"),
                                              QStringLiteral("AND RDB$RELATION_NAME=:TAB")});
    sqlCampoExiste = novaQuery("sqlCampoExiste", {QStringLiteral("SELECT"), QStringLiteral("RDB$RELATION_NAME AS TABELA,"),
                                                  QStringLiteral("RDB$FIELD_NAME AS CAMPO"), QStringLiteral("FROM"),
                                                  QStringLiteral("RDB$RELATION_FIELDS"), QStringLiteral("WHERE"),
                                                  QStringLiteral("UPPER(RDB$RELATION_NAME) = UPPER(:TABELA)"),
                                                  QStringLiteral("AND UPPER(RDB$FIELD_NAME) = UPPER(:CAMPO);")});
    // SenhaBancoPrincipalDefinida only checks whether this value is non-empty; the cast to BLOB
    // does not affect that test.
    sqlBdPrinc = novaQuery("sqlBdPrinc", {QStringLiteral("select cast(SENHA as BLOB)  as SENHA from BD_PRINCIPAL")});
    // ID_LN is sent as 0 and replaced by the LOGIN trigger, and the timestamp comes from the
    // server clock. The IP and computer-name columns must already exist, which RegistrarLogin
    // ensures before executing this insert.
    sqlLogin = novaQuery(
        "sqlLogin",
        {QStringLiteral("insert into LOGIN (ID_LN, USUARIO_LN, DATA_LN, PRIVILEGIO_LN, IP_LN, NOME_COMPUTADOR_LN)"),
         QStringLiteral("values (0, :USUARIO, cast('now' as TIMESTAMP), :PRIVILEGIO, :IP, :NOMECOMPUTADOR)")});

    // A failing creation is reported and the module still exists, as every
    // data module of the suite.
    ErrorDisplay::guarded([this] { DataModuleCreate(); });
}

TdmIbAcesso::~TdmIbAcesso()
{
    // datasets go before the connections their queries use
    for (TClientDataSet *cds : {cdsUsu, cdsFilialUsu, cdsGruposMenu, cdsOpcoesMenu})
        cds->Close();
}

// Every query built here uses connLogin, so none of the module's queries reads through connUser.
TSQLQuery *TdmIbAcesso::novaQuery(const char *nome, const QStringList &sql)
{
    auto *q = new TSQLQuery(this);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQLConnection = connLogin;
    q->SQL = sql;
    return q;
}

TDataSetProvider *TdmIbAcesso::novoProvider(const char *nome, TSQLQuery *query)
{
    auto *p = new TDataSetProvider(this);
    p->setObjectName(QString::fromLatin1(nome));
    p->setDataSet(query);
    return p;
}

TClientDataSet *TdmIbAcesso::novoClientDataSet(const char *nome, TDataSetProvider *provider)
{
    auto *c = new TClientDataSet(this);
    c->setObjectName(QString::fromLatin1(nome));
    c->setProviderName(provider->objectName());
    c->setProvider(provider);
    return c;
}

// Three sources, tried in order: a service host, then a Banco value starting with the prefix
// tested below, then the legacy InterBase path. Only the legacy source opens connLogin here.
void TdmIbAcesso::DataModuleCreate()
{
    const IniFile ini(AppPaths::settingsFile());
    QString acesso = ini.readString(QStringLiteral("Paths"), QStringLiteral("ACESSO"), Erro);
    const QString user = ini.readString(QStringLiteral("Paths"), QStringLiteral("USER"), Erro);
    const QString banco = ini.readString(QStringLiteral("Banco"), QStringLiteral("Banco"), Erro);
    // Only the ACESSO path goes through this expansion; USER is used as read.
    acesso = ExpandirCaminhoMono(acesso);

    TSistema *sistema = Sistema();
    TZPXConnection &servico = ServicoConexao();
    // With a host, the settings-file paths are ignored. connLogin takes the company's first Access
    // entry, and connUser the first PerUser entry tied to the selected entry's Id. A missing entry
    // gives an empty host, and without a selection or company neither connection is configured.
    if (!servico.Host().isEmpty()) {
        const TDatabaseInfo *selecionado = servico.BancoSelecionado();
        if (selecionado && selecionado->Company) {
            const TCompanyInfo &empresa = *selecionado->Company;
            const TDatabaseInfo *entradaAcesso = TZPXConnection::PrimeiroBancoDoTipo(empresa, TDatabaseKind::Access, 0, false);
            const TDatabaseInfo *entradaUsuario =
                TZPXConnection::PrimeiroBancoDoTipo(empresa, TDatabaseKind::PerUser, selecionado->Id, true);
            sistema->ConfigurarConexaoDevart(connLogin, entradaAcesso ? entradaAcesso->Host : QString(), sistema->Senha);
            sistema->ConfigurarConexaoDevart(connUser, entradaUsuario ? entradaUsuario->Host : QString(), sistema->Senha);
        }
    } else if (banco != QLatin1String("InterBase")) {
        // The first 14 characters are compared upper-cased, so the prefix matches in any case and
        // may be followed by more text.
        if (banco.left(14).toUpper() == QLatin1String("DEVARTFIREBIRD")) {
            sistema->ConfigurarConexaoDevart(connLogin, acesso, sistema->Senha);
            sistema->ConfigurarConexaoDevart(connUser, user, sistema->Senha);
        }
    } else {
        configurarLegado(connLogin, QStringLiteral("ACESSO"), acesso);
        configurarLegado(connUser, QStringLiteral("USER"), user);
        // Opening here means a bad legacy path fails during construction, where the constructor's
        // guarded call reports it.
        connLogin->Open();
    }
}

// Legacy driver settings: the database is the given path, the password is the session's Senha, and
// the params are appended to whatever the connection already holds.
void TdmIbAcesso::configurarLegado(TCRSQLConnection *conexao, const QString &nome, const QString &local)
{
    conexao->ConnectionName = nome;
    conexao->DriverName = QStringLiteral("Interbase");
    conexao->GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    conexao->LibraryName = QStringLiteral("dbexpint.dll");
    conexao->VendorLib = QStringLiteral("gds32.dll");
    conexao->LoginPrompt = false;
    conexao->Params << QStringLiteral("BlobSize=-1") << QStringLiteral("CommitRetain=False")
                    << QStringLiteral("Database=") + local << QStringLiteral("DriverName=Interbase")
                    << QStringLiteral("LocaleCode=0000") << QStringLiteral("Password=") + Sistema()->Senha
                    << QStringLiteral("RoleName=RoleName") << QStringLiteral("SQLDialect=1")
                    << QStringLiteral("Interbase TransIsolation=ReadCommited") << QStringLiteral("User_Name=sysdba")
                    << QStringLiteral("WaitOnLocks=True");
}

void TdmIbAcesso::connLoginBeforeConnect(TCRSQLConnection *conexao)
{
    const TZPXConnection &servico = ServicoConexao();
    // With no companies from the service, the settings DataModuleCreate gave the connection stay
    // untouched.
    if (servico.CompanyCount() < 1)
        return;
    if (const TDatabaseInfo *entrada = EntradaAcesso(servico)) {
        conexao->setParamValue(QStringLiteral("database"), entrada->Host);
        conexao->setParamValue(QStringLiteral("password"), entrada->Password);
    }
}

void TdmIbAcesso::LocalizarUsuario(const QString &usuario)
{
    cdsUsu->Close();
    // The name travels as a parameter: a quote in it cannot change the
    // statement. A name longer than the column finds nothing, as a quoted
    // literal would, instead of a truncation error.
    sqlUsu->SQL = QStringList{QStringLiteral("SELECT * FROM USUARIOS WHERE NOME_US = :NOME")};
    sqlUsu->EmptyOnOversizedText = true;
    // FetchParams reloads the parameter list after the SQL change, so NOME exists on cdsUsu before
    // it is set.
    cdsUsu->FetchParams();
    cdsUsu->Params().ParamByName(QStringLiteral("NOME")).setAsString(usuario);
    cdsUsu->Open();
}

// True when at least one row of the column catalogue carries exactly this name. The query is
// closed first so the new TAB value is used when it reopens.
bool TdmIbAcesso::TabelaExiste(const QString &tabela)
{
    FecharAoSair fechar{sqlTabExiste};
    sqlTabExiste->Close();
    sqlTabExiste->ParamByName(QStringLiteral("TAB")).setAsString(tabela);
    sqlTabExiste->Open();
    return !sqlTabExiste->Eof();
}

// Both sides are upper-cased, so for example tabela "login" and campo "ip_ln" find LOGIN.IP_LN.
bool TdmIbAcesso::CampoExiste(const QString &tabela, const QString &campo)
{
    FecharAoSair fechar{sqlCampoExiste};
    sqlCampoExiste->Close();
    sqlCampoExiste->ParamByName(QStringLiteral("TABELA")).setAsString(tabela);
    sqlCampoExiste->ParamByName(QStringLiteral("CAMPO")).setAsString(campo);
    sqlCampoExiste->Open();
    return !sqlCampoExiste->Eof();
}

bool TdmIbAcesso::TabelasMenuExistem()
{
    // The second lookup runs only when the first table exists.
    return TabelaExiste(QStringLiteral("GRUPOS_MENU_USUARIO")) && TabelaExiste(QStringLiteral("OPCOES_MENU_USUARIO"));
}

// Scans all of the user's groups: it stops if one already has this description, otherwise it
// appends with a code one past the highest. For example, codes 1, 2 and 5 give 6, and a user with
// no groups gets 1.
void TdmIbAcesso::IncluirGrupoMenu(const QString &grupo, const QString &usuario)
{
    cdsGruposMenu->Close();
    cdsGruposMenu->FetchParams();
    cdsGruposMenu->Params().ParamByName(QStringLiteral("USU")).setAsString(usuario);
    cdsGruposMenu->Open();
    int maiorCodigo = 0;
    for (cdsGruposMenu->First(); !cdsGruposMenu->Eof(); cdsGruposMenu->Next()) {
        if (cdsGruposMenu->FieldByName(QStringLiteral("DESC_GM"))->AsString() == grupo)
            return;
        maiorCodigo = std::max(maiorCodigo, cdsGruposMenu->FieldByName(QStringLiteral("CODGRUPO_GM"))->AsInteger());
    }
    cdsGruposMenu->Append();
    cdsGruposMenu->FieldByName(QStringLiteral("USUARIO_GM"))->setAsString(usuario);
    cdsGruposMenu->FieldByName(QStringLiteral("CODGRUPO_GM"))->setAsInteger(maiorCodigo + 1);
    cdsGruposMenu->FieldByName(QStringLiteral("DESC_GM"))->setAsString(grupo);
    cdsGruposMenu->Post();
    // Post only changes the client copy; ApplyUpdates sends the appended row through the provider
    // to the database.
    cdsGruposMenu->ApplyUpdates(0);
}

// Removes only the group row. Option rows in OPCOES_MENU_USUARIO that carry its code are not
// touched by this statement, and an unknown group deletes nothing.
void TdmIbAcesso::ExcluirGrupoMenu(const QString &grupo, const QString &usuario)
{
    TSQLQuery q;
    q.SQLConnection = connLogin;
    q.SQL << QStringLiteral("delete from GRUPOS_MENU_USUARIO where USUARIO_GM=:USU and DESC_GM=:GRUPO");
    q.ParamByName(QStringLiteral("USU")).setAsString(usuario);
    q.ParamByName(QStringLiteral("GRUPO")).setAsString(grupo);
    q.ExecSQL();
}

// Resolves the group's numeric code from its description, then opens cdsOpcoesMenu on user, code
// and option. For an unknown group the code is a null QVariant; GRUPO_MENU_OP = null matches no
// row, so the dataset opens empty.
void TdmIbAcesso::AbrirOpcaoMenu(const QString &grupo, const QString &usuario, const QString &opcao)
{
    TSQLQuery codigo;
    codigo.SQLConnection = connLogin;
    codigo.SQL << QStringLiteral("select CODGRUPO_GM from GRUPOS_MENU_USUARIO where USUARIO_GM=:USU and DESC_GM=:GRUPO");
    codigo.ParamByName(QStringLiteral("USU")).setAsString(usuario);
    codigo.ParamByName(QStringLiteral("GRUPO")).setAsString(grupo);
    codigo.Open();
    const QVariant codigoGrupo = codigo.Eof() ? QVariant() : codigo.FieldByName(QStringLiteral("CODGRUPO_GM")).Value();
    codigo.Close();

    cdsOpcoesMenu->Close();
    cdsOpcoesMenu->FetchParams();
    cdsOpcoesMenu->Params().ParamByName(QStringLiteral("USU")).setAsString(usuario);
    cdsOpcoesMenu->Params().ParamByName(QStringLiteral("GRUPO")).setValue(codigoGrupo);
    cdsOpcoesMenu->Params().ParamByName(QStringLiteral("OPCAO")).setAsString(opcao);
    cdsOpcoesMenu->Open();
}

void TdmIbAcesso::IncluirOpcaoMenu(const QString &grupo, const QString &usuario, const QString &opcao)
{
    AbrirOpcaoMenu(grupo, usuario, opcao);
    // A row already present means the option is granted, so nothing is appended and repeated calls
    // add no duplicates.
    if (!cdsOpcoesMenu->IsEmpty())
        return;
    // The code is read back from the parameter AbrirOpcaoMenu set, so no second lookup is needed;
    // for an unknown group it is null.
    const QVariant codigoGrupo = cdsOpcoesMenu->Params().ParamByName(QStringLiteral("GRUPO")).Value();
    cdsOpcoesMenu->Append();
    cdsOpcoesMenu->FieldByName(QStringLiteral("USUARIO_OP"))->setAsString(usuario);
    cdsOpcoesMenu->FieldByName(QStringLiteral("GRUPO_MENU_OP"))->setValue(codigoGrupo);
    cdsOpcoesMenu->FieldByName(QStringLiteral("OPCAO_OP"))->setAsString(opcao);
    cdsOpcoesMenu->Post();
    cdsOpcoesMenu->ApplyUpdates(0);
}

void TdmIbAcesso::ExcluirOpcaoMenu(const QString &grupo, const QString &usuario, const QString &opcao)
{
    AbrirOpcaoMenu(grupo, usuario, opcao);
    if (cdsOpcoesMenu->IsEmpty())
        return;
    // Deletes the current row after opening, which is the first row that matched; ApplyUpdates
    // then sends the deletion.
    cdsOpcoesMenu->Delete();
    cdsOpcoesMenu->ApplyUpdates(0);
}

// Builds its own parameter list holding USU and asks the provider for its data packet directly.
// The packet reaches the caller wrapped in the QVariant.
void TdmIbAcesso::OpcoesUsuario(const QString &usuario, QVariant &dados)
{
    TParams params;
    params.rebuild({QStringLiteral("USU")});
    params.ParamByName(QStringLiteral("USU")).setAsString(usuario);
    dados = QVariant::fromValue(dspOpcoesUsuario->GetData(params));
}

// Works on the separate ibAcesso connection: it copies the driver, database and user name from
// connLogin and takes the password from the session. The connection is closed before and after, so
// it keeps no attachment between calls.
void TdmIbAcesso::CriarTabelaLogin()
{
    ibAcesso->Close();
    ibAcesso->DriverName = connLogin->DriverName;
    ibAcesso->LoginPrompt = false;
    // Params are replaced whole, so only these three values reach this connection.
    ibAcesso->Params = QStringList{QStringLiteral("Database=") + connLogin->paramValue(QStringLiteral("Database")),
                                   QStringLiteral("User_Name=") + connLogin->paramValue(QStringLiteral("User_Name")),
                                   QStringLiteral("Password=") + Sistema()->Senha};
    // Whatever already exists (a generator left behind, say) is skipped.
    TScriptRunner::run(ibAcesso, ScriptTabelaLogin.join(QLatin1Char('\n')), true);
    ibAcesso->Close();
}

// Order matters. The table must exist before its columns are checked, and both extra columns must
// exist before sqlLogin, whose insert names them, runs. On a new database this creates the table,
// adds IP_LN and NOME_COMPUTADOR_LN, then inserts.
void TdmIbAcesso::RegistrarLogin(const QString &usuario, const QString &privilegio, const QString &ip,
                                 const QString &nomeComputador)
{
    const QString login = QStringLiteral("LOGIN");
    if (!TabelaExiste(login))
        CriarTabelaLogin();
    // Adds a column only when CampoExiste does not find it, so later logins skip the ALTER.
    auto acrescentarColuna = [this, &login](const QString &campo, const QString &ddl) {
        if (CampoExiste(login, campo))
            return;
        // DDL goes through the script runner, which runs it as written
        TScriptRunner::run(connLogin, ddl + QLatin1Char(';'), false);
    };
    acrescentarColuna(QStringLiteral("IP_LN"), QStringLiteral("ALTER TABLE LOGIN ADD IP_LN VARCHAR(20)"));
    acrescentarColuna(QStringLiteral("NOME_COMPUTADOR_LN"),
                      QStringLiteral("ALTER TABLE LOGIN ADD NOME_COMPUTADOR_LN VARCHAR(50)"));

    // The shared sqlLogin is refilled on each call, overwriting the previous login's values.
    sqlLogin->ParamByName(QStringLiteral("USUARIO")).setAsString(usuario);
    sqlLogin->ParamByName(QStringLiteral("PRIVILEGIO")).setAsString(privilegio);
    sqlLogin->ParamByName(QStringLiteral("IP")).setAsString(ip);
    sqlLogin->ParamByName(QStringLiteral("NOMECOMPUTADOR")).setAsString(nomeComputador);
    sqlLogin->ExecSQL();
}

// False both without the BD_PRINCIPAL table and with the table empty. Only the first row's SENHA
// is checked, and an empty value counts as not defined.
bool TdmIbAcesso::SenhaBancoPrincipalDefinida()
{
    if (!TabelaExiste(QStringLiteral("BD_PRINCIPAL")))
        return false;
    FecharAoSair fechar{sqlBdPrinc};
    sqlBdPrinc->Close();
    sqlBdPrinc->Open();
    return !sqlBdPrinc->Eof() && !sqlBdPrinc->FieldByName(QStringLiteral("SENHA")).AsString().isEmpty();
}

// Loads the whole filial_usuarios table and keeps rows whose user equals the name exactly, in the
// query's usuario_fu order. A user with no rows gets an empty list.
QStringList TdmIbAcesso::FiliaisUsuario(const QString &usuario)
{
    cdsFilialUsu->Close();
    cdsFilialUsu->Open();
    QStringList filiais;
    for (cdsFilialUsu->First(); !cdsFilialUsu->Eof(); cdsFilialUsu->Next())
        if (cdsFilialUsu->FieldByName(QStringLiteral("usuario_fu"))->AsString() == usuario)
            filiais << cdsFilialUsu->FieldByName(QStringLiteral("filial_fu"))->AsString();
    return filiais;
}
