/*
 * Tests the access-control data module that a SessaoTeste session creates. They cover which
 * connections and datasets it owns, and how the settings file's bank kind and paths set up
 * connLogin and connUser. They also cover the user lookup, menu groups and options, the login log
 * and the main-database password check, all run against the test database. Each test builds its
 * own SessaoTeste, so it gets a fresh database seeded with any SQL passed to the constructor.
 * Results are read back with SessaoTeste::linhas on the main connection, which works because the
 * access database is the same file here.
 */
#include "SessaoTeste.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataPacket.h"
#include "platform/db/SQLConnection.h"

#include <QDir>
#include <QtTest>

class TestAcesso : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void criaOModuloDeAcessoComAsDuasConexoes();
    void devartConfiguraAsConexoesPeloIni_data();
    void devartConfiguraAsConexoesPeloIni();
    void fireBirdLegadoDeixaAsConexoesSemConfiguracao();
    void interBaseLegadoAbreConnLoginNaCriacao();
    void localizarUsuario_data();
    void localizarUsuario();
    void tabelasMenuExistem();
    void gruposDeMenu();
    void opcoesDeMenu();
    void registrarLoginCriaATabelaUmaVez();
    void registrarLoginAcrescentaColunasATabelaAntiga();
    void registrarLoginPulaOQueJaExiste();
    void senhaBancoPrincipalDefinida_data();
    void senhaBancoPrincipalDefinida();
};

void TestAcesso::criaOModuloDeAcessoComAsDuasConexoes()
{
    SessaoTeste s;
    TdmIbAcesso *a = s.acesso();
    QVERIFY(a);
    QCOMPARE(a->objectName(), QStringLiteral("dmIbAcesso"));
    // Finding the children by object name must return the very objects held in the members, so
    // code that looks connections up by name reaches the same ones.
    QCOMPARE(a->findChild<TCRSQLConnection *>(QStringLiteral("connLogin")), a->connLogin);
    QCOMPARE(a->findChild<TCRSQLConnection *>(QStringLiteral("connUser")), a->connUser);
    QVERIFY(a->findChild<TClientDataSet *>(QStringLiteral("cdsFilialUsu")));
    // nothing is opened before it is needed
    QVERIFY(!a->connLogin->Connected());
    QVERIFY(!a->connUser->Connected());
}

// Each row gives a settings text, the Database parameters expected on connLogin (relative to the
// program folder) and connUser, and the driver name both connections must carry.
void TestAcesso::devartConfiguraAsConexoesPeloIni_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("driver");
    const QByteArray comum = "[Paths]\nDB=MONO:expedora.fdb\nACESSO=MONO:expedora.fdb\n";
    // ACESSO=MONO:expedora.fdb turns into bdados/expedora.fdb inside the program folder, while
    // USER=MONO:usuario.fdb reaches connUser unchanged.
    QTest::newRow("MONO in ACESSO only") << QByteArray("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n" + comum
                                                       + "USER=MONO:usuario.fdb\n")
                                         << "bdados/expedora.fdb" << "MONO:usuario.fdb" << "DevartFirebird";
    // With no VersaoFirebird key the driver falls back to DevartInterBase. With no USER key,
    // connUser's Database is the text ERRO.
    QTest::newRow("no USER, Firebird 2.5") << QByteArray("[Banco]\nBanco=DevartFireBird\n" + comum)
                                           << "bdados/expedora.fdb" << "ERRO" << "DevartInterBase";
    // The bank name is matched with any letter case and with a trailing suffix, so
    // devartfirebird_v5 still selects DevartFirebird.
    QTest::newRow("suffix, any case") << QByteArray("[Banco]\nBanco=devartfirebird_v5\nVersaoFirebird=3\n" + comum
                                                    + "USER=srv:/dados/u.fdb\n")
                                      << "bdados/expedora.fdb" << "srv:/dados/u.fdb" << "DevartFirebird";
}

void TestAcesso::devartConfiguraAsConexoesPeloIni()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, login);
    QFETCH(QString, user);
    QFETCH(QString, driver);
    SessaoTeste s(ini);
    TdmIbAcesso *a = s.acesso();
    QCOMPARE(a->connLogin->paramValue(QStringLiteral("Database")), QDir(s.folder.path()).filePath(login));
    QCOMPARE(a->connUser->paramValue(QStringLiteral("Database")), user);
    QCOMPARE(a->connLogin->DriverName, driver);
    QCOMPARE(a->connUser->DriverName, driver);
    QCOMPARE(a->connLogin->paramValue(QStringLiteral("Password")), s.sistema()->Senha);
    // The first Params entry stays DriverName=DevartInterBase even in rows where DriverName is
    // DevartFirebird.
    QCOMPARE(a->connLogin->Params.first(), QStringLiteral("DriverName=DevartInterBase"));
    // the access database opens with the first dataset that needs it
    s.sistema()->Usuario = QStringLiteral("ANA");
    // FiliaisUsuario needs the user name set just above. With no branch rows it returns an empty
    // list, and the query it runs is what leaves connLogin connected.
    QCOMPARE(s.sistema()->FiliaisUsuario(), QStringList());
    QVERIFY(a->connLogin->Connected());
}

// A plain FireBird bank kind leaves both access connections with no driver and no parameters. Any
// access query then fails with EDatabaseError instead of opening something.
void TestAcesso::fireBirdLegadoDeixaAsConexoesSemConfiguracao()
{
    SessaoTeste s("[Banco]\nBanco=FireBird\n[Paths]\nDB=MONO:expedora.fdb\nACESSO=MONO:expedora.fdb\nUSER=x.fdb\n");
    TdmIbAcesso *a = s.acesso();
    for (TCRSQLConnection *c : {a->connLogin, a->connUser}) {
        QVERIFY(c->DriverName.isEmpty());
        QVERIFY(c->Params.isEmpty());
    }
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, s.sistema()->FiliaisUsuario());
    // the main connection still works: only the access module is left out
    QCOMPARE(s.linhas(QStringLiteral("select ID_CF from CONFIG")), QStringList{"1"});
}

// The InterBase bank kind names the connections ACESSO and USER and loads gds32.dll. It opens
// connLogin as soon as the module is created, but leaves connUser closed.
void TestAcesso::interBaseLegadoAbreConnLoginNaCriacao()
{
    SessaoTeste s("[Banco]\nBanco=InterBase\n[Paths]\nDB=MONO:expedora.fdb\nACESSO=MONO:expedora.fdb\nUSER=MONO:u.fdb\n");
    TdmIbAcesso *a = s.acesso();
    QCOMPARE(a->connLogin->ConnectionName, QStringLiteral("ACESSO"));
    QCOMPARE(a->connUser->ConnectionName, QStringLiteral("USER"));
    QCOMPARE(a->connLogin->VendorLib, QStringLiteral("gds32.dll"));
    // QCOMPARE on string lists checks element by element, so the order of these parameters is part
    // of what is asserted.
    const QStringList esperado = {"BlobSize=-1",
                                  "CommitRetain=False",
                                  "Database=" + QDir(s.folder.path()).filePath(QStringLiteral("bdados/expedora.fdb")),
                                  "DriverName=Interbase",
                                  "LocaleCode=0000",
                                  "Password=" + s.sistema()->Senha,
                                  "RoleName=RoleName",
                                  "SQLDialect=1",
                                  "Interbase TransIsolation=ReadCommited",
                                  "User_Name=sysdba",
                                  "WaitOnLocks=True"};
    QCOMPARE(a->connLogin->Params, esperado);
    QCOMPARE(a->connUser->paramValue(QStringLiteral("Database")), QStringLiteral("MONO:u.fdb"));
    QVERIFY(a->connLogin->Connected());
    QVERIFY(!a->connUser->Connected());
}

// Each row gives a user name to search for and the full name expected, or an empty text when no
// row may come back.
void TestAcesso::localizarUsuario_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("nomeCompleto");
    QTest::newRow("plain") << "ANA" << "Ana Souza";
    QTest::newRow("single quote") << "D'AVILA" << "Joana D'Avila";
    // The whole text is compared as a single user name, so its quotes and OR match nobody and the
    // dataset stays empty.
    QTest::newRow("quote trick finds nothing") << "X' OR '1'='1" << "";
    QTest::newRow("unknown") << "NINGUEM" << "";
}

void TestAcesso::localizarUsuario()
{
    QFETCH(QString, nome);
    QFETCH(QString, nomeCompleto);
    SessaoTeste s(SessaoTeste::iniPadrao(),
                  {"insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('ANA', 'Ana Souza')",
                   "insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('D''AVILA', 'Joana D''Avila')"});
    TdmIbAcesso *a = s.acesso();
    // Searching ANA first leaves a row in cdsUsu. The rows that expect nothing therefore also show
    // that a new search replaces the old result instead of adding to it.
    a->LocalizarUsuario(QStringLiteral("ANA"));
    a->LocalizarUsuario(nome);
    QVERIFY(a->cdsUsu->Active());
    // A search that finds nothing still leaves the dataset open, only empty.
    if (nomeCompleto.isEmpty()) {
        QVERIFY(a->cdsUsu->IsEmpty());
        return;
    }
    QCOMPARE(a->cdsUsu->RecordCount(), 1);
    QCOMPARE(a->cdsUsu->FieldByName(QStringLiteral("NOME_COMPLETO_US"))->AsString(), nomeCompleto);

    // the ticket window edits the row and applies it through the provider
    a->cdsUsu->Edit();
    a->cdsUsu->FieldByName(QStringLiteral("EMAIL_US"))->setAsString(QStringLiteral("novo@exemplo.com"));
    a->cdsUsu->Post();
    // The edit reaches the database only after ApplyUpdates. The select that follows, run on the
    // session connection, then finds exactly the searched user with the new e-mail.
    a->cdsUsu->ApplyUpdates(0);
    QCOMPARE(s.linhas(QStringLiteral("select NOME_US from USUARIOS where EMAIL_US = 'novo@exemplo.com'")),
             QStringList{nome});
}

void TestAcesso::tabelasMenuExistem()
{
    {
        // The inner block frees the first session before the second one is built, since both use
        // the single Sistema() instance.
        SessaoTeste s;
        QVERIFY(s.acesso()->TabelasMenuExistem());
    }
    // Dropping only OPCOES_MENU_USUARIO is enough to make the check false.
    SessaoTeste s(SessaoTeste::iniPadrao(), {"drop table OPCOES_MENU_USUARIO"});
    QVERIFY(!s.acesso()->TabelasMenuExistem());
}

// Ordering by user and group code keeps the compared text stable.
static const QString SelectGrupos =
    QStringLiteral("select USUARIO_GM, CODGRUPO_GM, DESC_GM from GRUPOS_MENU_USUARIO order by USUARIO_GM, CODGRUPO_GM");

void TestAcesso::gruposDeMenu()
{
    SessaoTeste s;
    TdmIbAcesso *a = s.acesso();
    a->IncluirGrupoMenu(QStringLiteral("Cadastros"), QStringLiteral("ANA"));
    // Adding a group the user already has changes nothing. Codes are counted per user, so BIA's
    // first group also gets code 1.
    a->IncluirGrupoMenu(QStringLiteral("Cadastros"), QStringLiteral("ANA"));
    a->IncluirGrupoMenu(QStringLiteral("Relatórios"), QStringLiteral("ANA"));
    a->IncluirGrupoMenu(QStringLiteral("Cadastros"), QStringLiteral("BIA"));
    QCOMPARE(s.linhas(SelectGrupos), (QStringList{"ANA|1|Cadastros", "ANA|2|Relatórios", "BIA|1|Cadastros"}));

    // a gap left by a removed group does not reuse a code still in use
    a->ExcluirGrupoMenu(QStringLiteral("Cadastros"), QStringLiteral("ANA"));
    // ANA now holds only code 2, and Vendas gets 3: the next code follows the highest one in use
    // instead of taking the freed 1.
    a->IncluirGrupoMenu(QStringLiteral("Vendas"), QStringLiteral("ANA"));
    QCOMPARE(s.linhas(SelectGrupos), (QStringList{"ANA|2|Relatórios", "ANA|3|Vendas", "BIA|1|Cadastros"}));
}

void TestAcesso::opcoesDeMenu()
{
    SessaoTeste s;
    TdmIbAcesso *a = s.acesso();
    const QString ana = QStringLiteral("ANA");
    a->IncluirGrupoMenu(QStringLiteral("Cadastros"), ana);
    a->IncluirGrupoMenu(QStringLiteral("Expedição"), ana);
    // Options are stored under the group's code (Cadastros 1, Expedição 2), not its name. Adding
    // the same option twice leaves a single row.
    a->IncluirOpcaoMenu(QStringLiteral("Expedição"), ana, QStringLiteral("Conferir notas"));
    a->IncluirOpcaoMenu(QStringLiteral("Expedição"), ana, QStringLiteral("Conferir notas"));
    a->IncluirOpcaoMenu(QStringLiteral("Cadastros"), ana, QStringLiteral("Clientes"));
    const QString selectOpcoes =
        QStringLiteral("select USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP from OPCOES_MENU_USUARIO order by GRUPO_MENU_OP");
    QCOMPARE(s.linhas(selectOpcoes), (QStringList{"ANA|1|Clientes", "ANA|2|Conferir notas"}));

    QVariant dados;
    // OpcoesUsuario fills the variant with a data packet of two fields, pairing the group
    // description with the option text.
    a->OpcoesUsuario(ana, dados);
    const TDataPacket pacote = dados.value<TDataPacket>();
    QCOMPARE(pacote.fieldDefs.Count(), 2);
    QStringList pares;
    for (const TPacketRow &linha : pacote.rows)
        pares << linha.values.at(0).toString() + QLatin1Char('/') + linha.values.at(1).toString();
    // The packet's row order is not asserted, so the pairs are sorted before they are compared.
    pares.sort();
    QCOMPARE(pares, (QStringList{"Cadastros/Clientes", "Expedição/Conferir notas"}));

    a->ExcluirOpcaoMenu(QStringLiteral("Expedição"), ana, QStringLiteral("Conferir notas"));
    // Removing an option that does not exist changes nothing and raises no error.
    a->ExcluirOpcaoMenu(QStringLiteral("Expedição"), ana, QStringLiteral("Não existe"));
    QCOMPARE(s.linhas(selectOpcoes), QStringList{"ANA|1|Clientes"});
}

// DATA_LN differs on every run, so only whether it was filled is compared.
static const QString SelectLogin =
    QStringLiteral("select ID_LN, USUARIO_LN, PRIVILEGIO_LN, IP_LN, NOME_COMPUTADOR_LN, "
                   "trim(iif(DATA_LN is null, 'sem data', 'com data')) from LOGIN order by ID_LN");

void TestAcesso::registrarLoginCriaATabelaUmaVez()
{
    SessaoTeste s;
    TdmIbAcesso *a = s.acesso();
    // Before the first call there is no LOGIN table. RegistrarLogin creates it, with its generator
    // and the LOGIN_BI0 trigger that numbers rows 1, 2 and so on.
    QVERIFY(s.linhas(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'LOGIN'")).isEmpty());
    a->RegistrarLogin(QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("10.0.0.5"), QStringLiteral("EXPED01"));
    a->RegistrarLogin(QStringLiteral("O'HARA"), QStringLiteral("U"), QStringLiteral("10.0.0.6"), QStringLiteral("EXPED02"));
    QCOMPARE(s.linhas(SelectLogin), (QStringList{"1|ANA|A|10.0.0.5|EXPED01|com data", "2|O'HARA|U|10.0.0.6|EXPED02|com data"}));
    // A single trigger after two logins shows the table was set up only once. The quote in O'HARA
    // is stored as it was given.
    QCOMPARE(s.linhas(QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'LOGIN_BI0'")),
             QStringList{"1"});
}

void TestAcesso::registrarLoginAcrescentaColunasATabelaAntiga()
{
    // a LOGIN table of an older version of the suite, already with one row
    SessaoTeste s(SessaoTeste::iniPadrao(),
                  {"create table LOGIN (ID_LN integer not null primary key, USUARIO_LN varchar(10), "
                   "DATA_LN timestamp, PRIVILEGIO_LN varchar(1))",
                   "insert into LOGIN values (7, 'VELHO', null, 'A')"});
    // An older LOGIN table gains IP_LN and NOME_COMPUTADOR_LN. The existing row 7 keeps them
    // empty, and the new row reads back with ID 0.
    s.acesso()->RegistrarLogin(QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("10.0.0.5"), QStringLiteral("EXPED01"));
    QCOMPARE(s.linhas(QStringLiteral("select ID_LN, USUARIO_LN, IP_LN, NOME_COMPUTADOR_LN from LOGIN order by ID_LN")),
             (QStringList{"0|ANA|10.0.0.5|EXPED01", "7|VELHO||"}));
}

void TestAcesso::registrarLoginPulaOQueJaExiste()
{
    // the generator survived a dropped LOGIN: its creation fails and is
    // skipped, the rest of the script still runs and numbering goes on
    SessaoTeste s(SessaoTeste::iniPadrao(), {"create generator ID_LOGIN", "set generator ID_LOGIN to 7"});
    s.acesso()->RegistrarLogin(QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("10.0.0.5"), QStringLiteral("EXPED01"));
    // The generator already stood at 7, so the first new login takes 8.
    QCOMPARE(s.linhas(SelectLogin), QStringList{"8|ANA|A|10.0.0.5|EXPED01|com data"});
}

// Only a BD_PRINCIPAL row with a non-empty SENHA counts as set. An empty text, a null, no row or
// no table at all all give false, and none of them throws.
void TestAcesso::senhaBancoPrincipalDefinida_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("esperado");
    QTest::newRow("no row") << QStringList{} << false;
    QTest::newRow("empty") << QStringList{"insert into BD_PRINCIPAL (SENHA) values ('')"} << false;
    QTest::newRow("null") << QStringList{"insert into BD_PRINCIPAL (SENHA) values (null)"} << false;
    QTest::newRow("set") << QStringList{"insert into BD_PRINCIPAL (SENHA) values ('s3nh4')"} << true;
    QTest::newRow("no table") << QStringList{"drop table BD_PRINCIPAL"} << false;
}

void TestAcesso::senhaBancoPrincipalDefinida()
{
    QFETCH(QStringList, sql);
    QFETCH(bool, esperado);
    SessaoTeste s(SessaoTeste::iniPadrao(), sql);
    QCOMPARE(s.acesso()->SenhaBancoPrincipalDefinida(), esperado);
}

// QTEST_MAIN creates the application and runs each private slot in turn. The .moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestAcesso)
#include "tst_acesso.moc"
