/*
 * Tests how the access module takes connLogin and connUser from the process-wide
 * connection-service client instead of the settings file. init starts a zpxtest::Service that
 * answers the sample list, points the client at it and loads the list; cleanup empties the client
 * again. Each test selects an entry by id before building its SessaoTeste, because the connections
 * are configured while the session is created.
 */
#include "SessaoTeste.h"
#include "ZPXServiceFixture.h"
#include "platform/db/SQLConnection.h"

#include <QtTest>

// The access module asks its own connection-service client for the
// access-control and per-user databases of the company chosen.
class TestAcessoServico : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void conexoesVemDoServico_data();
    void conexoesVemDoServico();
    void semEntradaSelecionadaNadaEConfigurado();
    void antesDeConectarUsaOBancoDeAcessoDaEmpresa();

private:
    // Searches every company's databases for the id. It returns a pointer into the client's own
    // lists, which is only good until the list is reloaded, or nullptr when the id is absent.
    const TDatabaseInfo *entrada(int id) const;
    std::unique_ptr<zpxtest::Service> m_servico;
};

void TestAcessoServico::init()
{
    m_servico = std::make_unique<zpxtest::Service>();
    TZPXConnection &cliente = TdmIbAcesso::ServicoConexao();
    cliente.setHost(m_servico->host());
    cliente.CarregarBancos();
    QVERIFY(!cliente.Offline());
}

void TestAcessoServico::cleanup()
{
    // leave the process-wide client offline and empty for the next test
    TZPXConnection &cliente = TdmIbAcesso::ServicoConexao();
    // An answer that cannot be decoded is what makes the reload drop the list. The server must
    // still be running for that request, so the service is destroyed only at the end.
    m_servico->answerBytes("not a list");
    cliente.CarregarBancos();
    cliente.setHost(QString());
    // Clears the selection, which would otherwise point into the list just dropped.
    cliente.setBancoSelecionado(nullptr);
    m_servico.reset();
}

const TDatabaseInfo *TestAcessoServico::entrada(int id) const
{
    const TZPXConnection &cliente = TdmIbAcesso::ServicoConexao();
    for (int c = 0; c < cliente.CompanyCount(); ++c)
        for (const TDatabaseInfo &banco : cliente.Company(c).Databases)
            if (banco.Id == id)
                return &banco;
    return nullptr;
}

void TestAcessoServico::conexoesVemDoServico_data()
{
    QTest::addColumn<int>("selecionado");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("user");
    // Entry 7 takes the company's type A entry for connLogin and the type O entry whose parent is
    // the number 7 (id 12) for connUser. Entry 20 belongs to a company with no A or O entries, so
    // both paths stay empty.
    QTest::newRow("per-user database of the main one") << 7 << "srv1:/dados/acesso.fdb" << "srv1:/dados/user7.fdb";
    QTest::newRow("second main database") << 8 << "srv1:/dados/acesso.fdb" << "srv1:/dados/user8.fdb";
    QTest::newRow("company without access entries") << 20 << "" << "";
}

void TestAcessoServico::conexoesVemDoServico()
{
    QFETCH(int, selecionado);
    QFETCH(QString, login);
    QFETCH(QString, user);
    TdmIbAcesso::ServicoConexao().setBancoSelecionado(entrada(selecionado));
    // the settings file names other places: the service wins
    SessaoTeste s(SessaoTeste::iniPadrao() + "USER=MONO:u.fdb\n");
    TdmIbAcesso *a = s.acesso();
    QCOMPARE(a->connLogin->paramValue(QStringLiteral("Database")), login);
    QCOMPARE(a->connUser->paramValue(QStringLiteral("Database")), user);
    QCOMPARE(a->connLogin->DriverName, QStringLiteral("DevartFirebird"));
    QCOMPARE(a->connUser->paramValue(QStringLiteral("Password")), s.sistema()->Senha);
}

void TestAcessoServico::semEntradaSelecionadaNadaEConfigurado()
{
    SessaoTeste s;
    TdmIbAcesso *a = s.acesso();
    QVERIFY(a->connLogin->DriverName.isEmpty());
    QVERIFY(a->connLogin->Params.isEmpty());
    QVERIFY(a->connUser->Params.isEmpty());
}

void TestAcessoServico::antesDeConectarUsaOBancoDeAcessoDaEmpresa()
{
    TdmIbAcesso::ServicoConexao().setBancoSelecionado(entrada(8));
    SessaoTeste s;
    TdmIbAcesso *a = s.acesso();
    a->connLogin->setParamValue(QStringLiteral("Database"), QStringLiteral("outro.fdb"));
    // the connection runs its hook before every attempt to open
    QVERIFY(a->connLogin->OnBeforeConnect);
    // The hook is called by hand here and must put the access entry's path and password back over
    // the Database set just above.
    a->connLogin->OnBeforeConnect(a->connLogin);
    QCOMPARE(a->connLogin->paramValue(QStringLiteral("Database")), QStringLiteral("srv1:/dados/acesso.fdb"));
    QCOMPARE(a->connLogin->paramValue(QStringLiteral("Password")), QStringLiteral("pw-ac"));
}

QTEST_MAIN(TestAcessoServico)
#include "tst_acesso_servico.moc"
