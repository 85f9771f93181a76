/*
 * Qt Test cases for TSistema as built by the Sistema() factory from a settings file written into a
 * fresh TestFolder. init and cleanup wrap every case: init starts recording message boxes, and
 * cleanup frees the shared instance with LiberarSistema, clears the ServicoConexao exit handler
 * and removes the folder, so the next case builds its own instance. Cases that reach the database
 * follow the order CriarConexoes, ConfigurarConexoes, then a read or write; createDatabase puts
 * expedora.fdb under bdados, where MONO: paths point. Expected values cover defaults, password
 * selection, path expansion, driver parameters, the PARAM table and data set helpers.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "dbaccess/VXClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"
#include "platform/ui/MessageBox.h"
#include "session/ServicoConexao.h"
#include "session/Sistema.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The session: settings catalogue, database locations and passwords,
// connections of every driver kind, and the parameter table.
class TestSistema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void emptyFileIsNotConfigured();
    void failedCreationIsRetried();
    void minimalFileTakesDefaults();
    void passwordSelector_data();
    void passwordSelector();
    void monoOnlyForFourKeys();
    void hostMakesChaveUnread();
    void flagsCompareWithCapitalS();
    void pendingNumbers_data();
    void pendingNumbers();
    void devartNames_data();
    void devartNames();
    void connectionOptionsFromTheSettings();
    void legacyConfigurations_data();
    void legacyConfigurations();
    void unknownDriverConfiguresNothing();
    void everyKindOpensTheDatabase_data();
    void everyKindOpensTheDatabase();
    void parameterInsertThenUpdate();
    void refusedCommitOfParameterIsRaised();
    void parameterTableErrorIsShownAndRaised();
    void basicServices();
    void bindsEveryDataComponent();
    void dataSetHelpersUseTheMainConnection();

private:
    // Creating the instance reads the settings file, so the text must be written before the first
    // Sistema() call of a case.
    TSistema *criar(const QByteArray &settings);
    std::unique_ptr<TestFolder> m_folder;
};

void TestSistema::init()
{
    // A fresh folder per case keeps settings files and databases from carrying over between cases.
    m_folder = std::make_unique<TestFolder>();
    // Recording lets the cases count and inspect boxes through MessageBox::recorded(); clearing
    // drops any left from an earlier case.
    MessageBox::startRecording();
    MessageBox::clearRecorded();
}

void TestSistema::cleanup()
{
    // Frees the shared TSistema so that the next Sistema() builds a new one from that case's
    // settings.
    LiberarSistema();
    MessageBox::stopRecording();
    MessageBox::clearRecorded();
    // An empty handler replaces the lambda set in hostMakesChaveUnread, which captures a local
    // variable of that case.
    ServicoConexao::setExitHandler({});
    m_folder.reset();
}

TSistema *TestSistema::criar(const QByteArray &settings)
{
    m_folder->writeSettings(settings);
    return Sistema();
}

void TestSistema::emptyFileIsNotConfigured()
{
    // With no database entry, Sistema() raises ESistemaError with the not-configured message and
    // SistemaCriado() stays false.
    m_folder->writeSettings("");
    try {
        Sistema();
        QFAIL("created");
    } catch (const ESistemaError &e) {
        QCOMPARE(e.message(), QString("Banco de dados não configurado no arquivo INI"));
    }
    QVERIFY(!SistemaCriado());
}

void TestSistema::failedCreationIsRetried()
{
    // A failed creation leaves no instance, so each later Sistema() tries again and succeeds once
    // the file names a database kind.
    m_folder->writeSettings("[Banco]\nVersaoFirebird=3\n");
    QVERIFY_THROWS_EXCEPTION(ESistemaError, Sistema());
    QVERIFY_THROWS_EXCEPTION(ESistemaError, Sistema());
    m_folder->writeSettings("[Banco]\nBanco=DevartFireBird\n");
    QCOMPARE(Sistema()->Banco, QString("DevartFireBird"));
}

void TestSistema::minimalFileTakesDefaults()
{
    // Only the kind and the DB path are given; every other field checked here must hold its
    // fallback, including markers such as PATHERROR for unset paths and 'vazio' for the sigla.
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=server:c:\\dados\\base.fdb\n");
    QCOMPARE(s->Chave, QString("1"));
    QCOMPARE(s->Senha, QString("masterkey"));
    QCOMPARE(s->PathDB, QString("server:c:\\dados\\base.fdb"));
    QCOMPARE(s->PathDBFabrica, QString("PATHERROR"));
    QCOMPARE(s->PathDBCons, QString("PATHCONSERROR"));
    QCOMPARE(s->VersaoFirebird, QString("2.5"));
    QCOMPARE(s->CodEmpresa, QString(" "));
    QCOMPARE(s->Usuario, QString());
    QCOMPARE(s->SiglaRep, QString("vazio"));
    // Configuracao answers keys that the file lacks with defaults from its catalogue.
    QCOMPARE(s->Configuracao.Texto("DirRelato", "Pasta"), QString("C:\\Temp"));
    QCOMPARE(s->Configuracao.Valor("TamanhoGrade", "Tamanho").toInt(), 25);
    QCOMPARE(s->Configuracao.Valor("PROD_ESTOQUE", "FILIAL").toInt(), 100);
    QCOMPARE(s->Configuracao.Valor("MPCorOuCor", "RelBarras").toInt(), 1);
    QCOMPARE(s->Configuracao.Texto("AvisoDeb", "SitQ"), QString("10"));
    QCOMPARE(s->Configuracao.Valor("UsarSubFicha", "TemSubFicha", 2).toString(), QString("S"));
    QCOMPARE(s->DiasDup, 0);
    QVERIFY(s->TiposNSai.isEmpty());
}

void TestSistema::passwordSelector_data()
{
    QTest::addColumn<QByteArray>("chave");
    QTest::addColumn<QByteArray>("chaves");
    QTest::addColumn<QString>("senha");
    // CHAVE picks the password: a missing entry counts as 1, which falls back to the default
    // password, and a Chaves.ini entry under the picked number overrides it; any value other than
    // exactly 1 or 2, and 2 without Chaves.ini, gives an empty password.
    QTest::newRow("missing means 1") << QByteArray() << QByteArray() << "masterkey";
    QTest::newRow("1 from the file") << QByteArray("CHAVE=1\n") << QByteArray("[CHAVE]\n1=outra123\n") << "outra123";
    QTest::newRow("2 from the file") << QByteArray("CHAVE=2\n") << QByteArray("[CHAVE]\n2=Ab12Cd34\n") << "Ab12Cd34";
    QTest::newRow("2 without the file") << QByteArray("CHAVE=2\n") << QByteArray() << "";
    QTest::newRow("9") << QByteArray("CHAVE=9\n") << QByteArray("[CHAVE]\n9=nunca\n") << "";
    QTest::newRow("empty") << QByteArray("CHAVE=\n") << QByteArray() << "";
    QTest::newRow("not exact") << QByteArray("CHAVE=01\n") << QByteArray() << "";
}

void TestSistema::passwordSelector()
{
    QFETCH(QByteArray, chave);
    QFETCH(QByteArray, chaves);
    QFETCH(QString, senha);
    // Chaves.ini is written next to the settings only when the row supplies its text.
    if (!chaves.isEmpty()) {
        QFile f(m_folder->filePath("Chaves.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(chaves);
    }
    QCOMPARE(criar("[Banco]\nBanco=DevartFireBird\n" + chave)->Senha, senha);
}

void TestSistema::monoOnlyForFourKeys()
{
    // A MONO: prefix, in any letter case, expands to the bdados subfolder for DB, DB_CATALOGO,
    // DBCEP and DB_XML only; DB_FABRICA and DBCons keep the text as read, and PathDBLido keeps DB
    // as written.
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:dados.fdb\nDB_CATALOGO=mono:cat.fdb\n"
                        "DBCEP=Mono:cep.fdb\nDB_XML=MONO:xml.fdb\nDB_FABRICA=MONO:fab.fdb\nDBCons=MONO:cons.fdb\n");
    const QString bdados = QDir(m_folder->path()).filePath("bdados/");
    QCOMPARE(s->PathDB, bdados + "dados.fdb");
    QCOMPARE(s->PathDBLido, QString("MONO:dados.fdb"));
    QCOMPARE(s->PathDBCatalogo, bdados + "cat.fdb");
    QCOMPARE(s->PathDBCEP, bdados + "cep.fdb");
    QCOMPARE(s->PathDBXML, bdados + "xml.fdb");
    QCOMPARE(s->PathDBFabrica, QString("MONO:fab.fdb"));
    QCOMPARE(s->PathDBCons, QString("MONO:cons.fdb"));
}

void TestSistema::hostMakesChaveUnread()
{
    int saida = -1;
    // The handler records the exit code so the case can check it and go on.
    ServicoConexao::setExitHandler([&saida](int codigo) { saida = codigo; });
    // nothing listens on port 1: the service is offline
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\nCHAVE=2\n[ZPXSERVER]\nHOST=127.0.0.1:1\n[Paths]\nDB=MONO:x.fdb\n");
    QCOMPARE(saida, 0);
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().title, QString("Falha ao conectar."));
    QCOMPARE(s->Chave, QString());
    QCOMPARE(s->PathDB, QString("MONO:x.fdb")); // no expansion on the service path
}

void TestSistema::flagsCompareWithCapitalS()
{
    // A flag is true only for a capital S: EXIBE_FOTO=s reads as false, while QuitarDups, absent
    // from the file, defaults to true.
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[GERAL]\nEXIBE_FOTO=s\n[PADRONIZACAO]\nCODAUTOINC=S\n"
                        "[PEDVENDA]\nNUM_AUTOMATICO=N\n");
    QCOMPARE(s->Configuracao.Valor("GERAL", "EXIBE_FOTO").toBool(), false);
    QCOMPARE(s->Configuracao.Valor("PADRONIZACAO", "CODAUTOINC").toBool(), true);
    QCOMPARE(s->Configuracao.Valor("PEDVENDA", "NUM_AUTOMATICO").toBool(), false);
    QCOMPARE(s->Configuracao.Valor("AvisoDeb", "QuitarDups").toBool(), true);
}

void TestSistema::pendingNumbers_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("dias");
    QTest::addColumn<int>("linhas");
    // Missing Dias and Linhas give 0, and Dias=INTERRO also reads as 0; a non-numeric DiasDeAte or
    // CaracteresLinha, 1.5 included, makes creation raise EConvertError and leaves no instance.
    QTest::newRow("defaults") << QByteArray() << false << 0 << 0;
    QTest::newRow("numbers") << QByteArray("[Intervalo Dias Dup]\nDias=15\n[OBS]\nLinhas=4\n") << false << 15 << 4;
    QTest::newRow("INTERRO written") << QByteArray("[Intervalo Dias Dup]\nDias=INTERRO\n") << false << 0 << 0;
    QTest::newRow("days not a number") << QByteArray("[Intervalo Dias Dup]\nDiasDeAte=abc\n") << true << 0 << 0;
    QTest::newRow("lines not a number") << QByteArray("[OBS]\nCaracteresLinha=1.5\n") << true << 0 << 0;
}

void TestSistema::pendingNumbers()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, fails);
    QFETCH(int, dias);
    QFETCH(int, linhas);
    m_folder->writeSettings("[Banco]\nBanco=DevartFireBird\n" + extra);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, Sistema());
        QVERIFY(!SistemaCriado());
        return;
    }
    QCOMPARE(Sistema()->DiasDup, dias);
    QCOMPARE(Sistema()->LinhasObs, linhas);
}

void TestSistema::devartNames_data()
{
    QTest::addColumn<QByteArray>("banco");
    QTest::addColumn<QByteArray>("versao");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("cliente");
    // Version 3 selects a different driver name and client library from 2.5; the Banco value
    // matches regardless of letter case and may carry a suffix.
    QTest::newRow("Firebird 3") << QByteArray("DevartFireBird") << QByteArray("3") << "DevartFirebird" << "fbclient_V3.dll";
    QTest::newRow("Firebird 2.5") << QByteArray("DevartFireBird") << QByteArray("2.5") << "DevartInterBase" << "fbclient.dll";
    QTest::newRow("any case, suffix") << QByteArray("DEVARTfirebird30") << QByteArray("3") << "DevartFirebird"
                                      << "fbclient_V3.dll";
}

void TestSistema::devartNames()
{
    QFETCH(QByteArray, banco);
    QFETCH(QByteArray, versao);
    QFETCH(QString, driver);
    QFETCH(QString, cliente);
    TSistema *s = criar("[Banco]\nBanco=" + banco + "\nVersaoFirebird=" + versao + "\n[Paths]\nDB=a:b.fdb\nDBCons=c:d.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    QVERIFY(MessageBox::recorded().isEmpty());
    // All six connections get the same driver settings, each with 15 parameters, the first naming
    // the driver and the last FetchAll=False.
    for (TCRSQLConnection *c : {s->ConexaoDB, s->ConexaoCons, s->ConexaoCEP, s->ConexaoFabrica, s->ConexaoCatalogo, s->ConexaoXML}) {
        QCOMPARE(c->DriverName, driver);
        QCOMPARE(c->VendorLib, cliente);
        QCOMPARE(c->LoginPrompt, false);
        QCOMPARE(c->Params.first(), QString("DriverName=DevartInterBase"));
        QCOMPARE(c->Params.size(), 15);
        QCOMPARE(c->Params.last(), QString("FetchAll=False"));
    }
    // DB and DBCons have no MONO: prefix, so their paths reach the Database parameter unchanged.
    QCOMPARE(s->ConexaoDB->paramValue("Database"), QString("a:b.fdb"));
    QCOMPARE(s->ConexaoCons->paramValue("Database"), QString("c:d.fdb"));
    QCOMPARE(s->ConexaoDB->paramValue("Password"), QString("masterkey"));
}

void TestSistema::connectionOptionsFromTheSettings()
{
    // Charset, CodePageLegado and TimeoutConexao add three parameters, taking the count from 15 to
    // 18, and each reaches every connection checked.
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCharset=WIN1252\nCodePageLegado=ISO8859_1\n"
                        "TimeoutConexao=4\n[Paths]\nDB=a:b.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    for (TCRSQLConnection *c : {s->ConexaoDB, s->ConexaoCons, s->ConexaoXML}) {
        QCOMPARE(c->Params.size(), 18);
        QCOMPARE(c->paramValue("Charset"), QString("WIN1252"));
        QCOMPARE(c->paramValue("LegacyCodePage"), QString("ISO8859_1"));
        QCOMPARE(c->ConnectTimeout(), 4);
    }
}

void TestSistema::legacyConfigurations_data()
{
    QTest::addColumn<QByteArray>("banco");
    QTest::addColumn<QStringList>("configuradas");
    QTest::addColumn<QString>("bibliotecaDB");
    // The older kinds configure fewer connections: fabrica only for InterBase and XML for neither;
    // both also raise one warning asking for the update.
    QTest::newRow("InterBase") << QByteArray("InterBase")
                               << QStringList{"ConexaoDB", "ConexaoCons", "ConexaoCEP", "ConexaoFabrica", "ConexaoCatalogo"}
                               << "GDS32.dll";
    QTest::newRow("FireBird") << QByteArray("FireBird")
                              << QStringList{"ConexaoDB", "ConexaoCons", "ConexaoCEP", "ConexaoCatalogo"} << "fbclient.dll";
}

void TestSistema::legacyConfigurations()
{
    QFETCH(QByteArray, banco);
    QFETCH(QStringList, configuradas);
    QFETCH(QString, bibliotecaDB);
    TSistema *s = criar("[Banco]\nBanco=" + banco + "\n[Paths]\nDB=a:b.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::recorded().first().text,
             QString("A versão da biblioteca de acesso ao banco de dados está desatualizada.\rSolicite ao suporte a "
                     "atualização de seu sistema para versão DEVART."));
    for (TCRSQLConnection *c : {s->ConexaoDB, s->ConexaoCons, s->ConexaoCEP, s->ConexaoFabrica, s->ConexaoCatalogo, s->ConexaoXML})
        QCOMPARE(!c->DriverName.isEmpty(), configuradas.contains(c->objectName()));
    QCOMPARE(s->ConexaoDB->VendorLib, bibliotecaDB);
    // The older kinds use a fixed list of 11 entries in this order, with the driver name in lower
    // case for the main connection and capitalised for ConexaoCons.
    QCOMPARE(s->ConexaoDB->Params,
             (QStringList{"BlobSize=-1", "CommitRetain= False", "Database=a:b.fdb", "DriverName=interbase",
                          "LocaleCode=0000", "Password=masterkey", "RoleName=RoleName", "SQLDialect=3",
                          "Interbase TransIsolation=ReadCommited", "User_Name=sysdba", "WaitOnLocks=True"}));
    QCOMPARE(s->ConexaoCons->paramValue("DriverName"), QString("Interbase"));
}

void TestSistema::unknownDriverConfiguresNothing()
{
    m_folder->createDatabase();
    // A Banco value that matches no kind, here lower-case interbase, leaves the connections with
    // no driver or parameters and shows no box; reading a parameter then raises EDatabaseError.
    TSistema *s = criar("[Banco]\nBanco=interbase\n[Paths]\nDB=MONO:expedora.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    QVERIFY(MessageBox::recorded().isEmpty());
    QVERIFY(s->ConexaoDB->DriverName.isEmpty());
    QVERIFY(s->ConexaoDB->Params.isEmpty());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, s->LerParametro("EXPEDORA", "X"));
}

void TestSistema::everyKindOpensTheDatabase_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("InterBase") << QByteArray("[Banco]\nBanco=InterBase\n");
    QTest::newRow("FireBird") << QByteArray("[Banco]\nBanco=FireBird\n");
    QTest::newRow("Devart 2.5") << QByteArray("[Banco]\nBanco=DevartFireBird\n");
    QTest::newRow("Devart 3") << QByteArray("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n");
}

void TestSistema::everyKindOpensTheDatabase()
{
    QFETCH(QByteArray, settings);
    m_folder->createDatabase();
    // The row is inserted before the session starts, so each driver kind must reach the same file
    // to read it back.
    TestDatabase::exec(m_folder->filePath("bdados/expedora.fdb"),
                       {"insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', 'aberto')"});
    TSistema *s = criar(settings + "[Paths]\nDB=MONO:expedora.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    QCOMPARE(s->LerParametro("G", "P"), QString("aberto"));
}

void TestSistema::parameterInsertThenUpdate()
{
    const QString db = m_folder->createDatabase();
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:expedora.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    // A missing row reads as an empty string; LerParametroInteiro gives 0 when the row is missing
    // or not a number, and trims blanks around a number.
    QCOMPARE(s->LerParametro("EXPEDORA", "N"), QString());
    QCOMPARE(s->LerParametroInteiro("EXPEDORA", "N"), 0);
    s->GravarParametro("EXPEDORA", "N", " 42 ");
    QCOMPARE(s->LerParametroInteiro("EXPEDORA", "N"), 42);
    // A value holding quotes and semicolons is stored and read back unchanged, and the PARAM table
    // is still there afterwards.
    s->GravarParametro("EXPEDORA", "N", "x'; drop table PARAM; --");
    QCOMPARE(s->LerParametro("EXPEDORA", "N"), QString("x'; drop table PARAM; --"));
    QCOMPARE(s->LerParametroInteiro("EXPEDORA", "N"), 0);
    // After the session's connection is closed, a direct count of 1 shows that the later writes
    // updated the row rather than adding another.
    s->ConexaoDB->Close();
    QCOMPARE(TestDatabase::scalar(db, "select count(*) from PARAM where GRUPO_PA = 'EXPEDORA'"), QString("1"));
}

void TestSistema::refusedCommitOfParameterIsRaised()
{
    const QString db = m_folder->createDatabase();
    TestDatabase::exec(db, TestDatabase::commitFailureSql());
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:expedora.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    s->GravarParametro("EXPEDORA", "N", "1");
    // While commits are refused, neither the update of row N nor the insert of row M may persist,
    // as the reads after commits are allowed again confirm.
    TestDatabase::refuseCommits(s->ConexaoDB, true);
    // both the update of an existing row and the insert of a new one
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, s->GravarParametro("EXPEDORA", "N", "2"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, s->GravarParametro("EXPEDORA", "M", "2"));
    TestDatabase::refuseCommits(s->ConexaoDB, false);
    QCOMPARE(s->LerParametro("EXPEDORA", "N"), QString("1"));
    QCOMPARE(s->LerParametro("EXPEDORA", "M"), QString());
}

void TestSistema::parameterTableErrorIsShownAndRaised()
{
    // With a database file that does not exist, LerParametro shows one critical Erro box about the
    // PARAM table and then raises EDatabaseError.
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:naoexiste.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, s->LerParametro("EXPEDORA", "X"));
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().title, QString("Erro"));
    QCOMPARE(MessageBox::recorded().first().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::recorded().first().text,
             QString("Erro ao abrir a tabela PARAM\rVerifique a Conexão com o Banco de Dados."));
}

void TestSistema::basicServices()
{
    // Arredondar rounds halves away from zero at the given number of decimals: 2.675 gives 2.68,
    // although 2.675 has no exact binary form, and -2.5 gives -3.
    QCOMPARE(TSistema::Arredondar(2, 2.675), 2.68);
    QCOMPARE(TSistema::Arredondar(0, -2.5), -3.0);
    QCOMPARE(TSistema::Arredondar(2, 7.0), 7.0);
    QCOMPARE(TSistema::Arredondar(1, 0.05), 0.1);
    // SomenteNumeros keeps digits and the backspace code 8, and sets any other character, such as
    // a letter, comma or dot, to null.
    QChar c = QLatin1Char('7');
    TSistema::SomenteNumeros(c);
    QCOMPARE(c, QChar('7'));
    c = QChar(8);
    TSistema::SomenteNumeros(c);
    QCOMPARE(c, QChar(8));
    for (QChar swallowed : {QChar('a'), QChar(','), QChar('.')}) {
        TSistema::SomenteNumeros(swallowed);
        QVERIFY(swallowed.isNull());
    }

    m_folder->createDatabase();
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:expedora.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    const QDateTime servidor = s->DataHoraServidor();
    QVERIFY(servidor.isValid()); // secsTo() of an invalid time is 0
    // The server time must lie within a day of local time, and VersaoMotor must report a version
    // starting with 3.
    QVERIFY(qAbs(servidor.secsTo(QDateTime::currentDateTime())) < 3600 * 24);
    QVERIFY(s->VersaoMotor().startsWith("3."));
}

void TestSistema::bindsEveryDataComponent()
{
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:expedora.fdb\n");
    QObject janela;
    auto *q = new TSQLQuery(&janela);
    auto *painel = new QObject(&janela); // components nested in panels too
    auto *p = new TSQLStoredProc(painel);
    auto *cds = new TVXClientDataSet(painel);
    // ConectarComponentes walks the children, nested ones included, and points queries and stored
    // procedures at ConexaoDB; before CriarConexoes there is no connection to assign.
    s->ConectarComponentes(&janela); // before the connections exist: nothing to bind
    QVERIFY(!q->SQLConnection);
    s->CriarConexoes();
    s->ConectarComponentes(&janela);
    QCOMPARE(q->SQLConnection, s->ConexaoDB);
    QCOMPARE(p->SQLConnection, s->ConexaoDB);
    cds->setSQL({"select ID_CF from CONFIG"});
    s->ConfigurarConexoes();
    // Configuring before the database file exists must not fail; the file is needed only by the
    // Open below.
    m_folder->createDatabase();
    cds->Open(); // through its internal provider on the main connection
    QCOMPARE(cds->RecordCount(), 1);
}

void TestSistema::dataSetHelpersUseTheMainConnection()
{
    m_folder->createDatabase();
    TSistema *s = criar("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:expedora.fdb\n");
    s->CriarConexoes();
    s->ConfigurarConexoes();
    TClientDataSet cds;
    // QtdeRegistros gives 0 both for a closed data set and for nullptr.
    QCOMPARE(TSistema::QtdeRegistros(&cds), 0);
    QCOMPARE(TSistema::QtdeRegistros(nullptr), 0);
    // The union returns one row in total, so PARAM contributes none in a new database and the row
    // comes from CONFIG.
    s->AbrirClientDataSet(&cds, "select GRUPO_PA, PARAM_PA, VALOR_PA from PARAM union all select 'A', 'B', 'C' from CONFIG");
    QCOMPARE(TSistema::QtdeRegistros(&cds), 1);
    // DefinirChave takes field names separated by semicolons, matches them regardless of letter
    // case, and sets pfInKey only on those fields.
    TSistema::DefinirChave(&cds, "grupo_pa;param_pa");
    QVERIFY(cds.FieldByName("GRUPO_PA")->ProviderFlags & pfInKey);
    QVERIFY(!(cds.FieldByName("VALOR_PA")->ProviderFlags & pfInKey));
}

QTEST_MAIN(TestSistema)
#include "tst_sistema.moc"
