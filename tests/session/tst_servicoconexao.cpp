/*
 * Tests ConectarPeloServico, which asks a zpxtest::Service for the company list and fills in the
 * main database path, the catalogue path and the password. It shows TfrmSelecionarBanco when there
 * is more than one main database to choose from. Exits go to a handler that records the code and
 * message boxes are recorded, so failures can be checked without ending the test process. Dialogs
 * are driven through the exec hook. init sets PATHERROR markers so a test can tell which outputs
 * the call never wrote.
 */
#include "ZPXServiceFixture.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/MessageBox.h"
#include "session/FrmSelecionarBanco.h"
#include "session/ServicoConexao.h"
#include "session/ZPXConnection.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace zpxtest;

namespace {

// The first company of `sampleList()` reduced to the given entries.
QByteArray listWith(const QByteArray &firstCompanyEntries)
{
    // The second company, Norte, always has one main database and no catalogue.
    return "[{\"codigo\":1,\"nome\":\"Sul\",\"bancos\":[" + firstCompanyEntries
         + "]},{\"codigo\":2,\"nome\":\"Norte\",\"bancos\":["
           "{\"id\":20,\"host\":\"srv2:/norte.fdb\",\"password\":\"pw-norte\",\"type\":\"G\",\"description\":\"Norte\"}]}]";
}

const QByteArray Main7 = "{\"id\":7,\"host\":\"srv1:/matriz.fdb\",\"password\":\"pw-matriz\",\"type\":\"G\",\"description\":\"Matriz\"}";
const QByteArray Main8 = "{\"id\":8,\"host\":\"srv1:/filial.fdb\",\"password\":\"pw-filial\",\"type\":\"G\",\"description\":\"Filial\"}";
const QByteArray Catalogue9 = "{\"id\":9,\"host\":\"srv1:/catalogo.fdb\",\"password\":\"x\",\"type\":\"C\",\"description\":\"Cat\"}";

} // namespace

class TestServicoConexao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void singleMainDatabaseNeedsNoChoice();
    void withoutCatalogueTheCatalogueStays();
    void choiceAmongMainDatabasesOfAllCompanies();
    void launcherTakesFirstMainDatabase();
    void cancelledChoiceEndsSilently();
    void failureIsReportedAndEndsTheProgram_data();
    void failureIsReportedAndEndsTheProgram();

private:
    // Builds a fresh client on each call. The short read timeout keeps the failing cases quick.
    void connect(const QString &host);

    QList<int> m_exits;
    int m_dialogs = 0;
    QString m_pathDB, m_pathDBCatalogo, m_senha;
};

void TestServicoConexao::init()
{
    m_exits.clear();
    m_dialogs = 0;
    m_pathDB = QStringLiteral("PATHERROR");
    m_pathDBCatalogo = QStringLiteral("PATHERROR");
    m_senha.clear();
    // Records the exit code instead of ending the process, so a test can assert that an exit was
    // asked for.
    ServicoConexao::setExitHandler([this](int code) { m_exits.append(code); });
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    // The executable name decides whether a choice is offered. launcherTakesFirstMainDatabase
    // switches it to ZPX.EXE.
    AppPaths::setExecutableFileName(QStringLiteral("expedora"));
}

void TestServicoConexao::cleanup()
{
    ServicoConexao::setExitHandler({});
    TfrmSelecionarBanco::setExecHook({});
    MessageBox::stopRecording();
    AppPaths::setExecutableFileName(QString());
}

void TestServicoConexao::connect(const QString &host)
{
    TZPXConnection client;
    client.setReadTimeout(300);
    ConectarPeloServico(client, host, m_pathDB, m_pathDBCatalogo, m_senha);
}

// With a single type G entry no dialog is opened, and the type C entry supplies the catalogue
// path.
void TestServicoConexao::singleMainDatabaseNeedsNoChoice()
{
    Service service;
    service.answerList(listWith(Catalogue9 + "," + Main7));
    TfrmSelecionarBanco::setExecHook([this](TfrmSelecionarBanco &) { ++m_dialogs; return int(QDialog::Accepted); });
    connect(service.host());
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(m_pathDB, QString("srv1:/matriz.fdb"));
    QCOMPARE(m_pathDBCatalogo, QString("srv1:/catalogo.fdb"));
    QCOMPARE(m_senha, QString("pw-matriz"));
    QVERIFY(m_exits.isEmpty());
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestServicoConexao::withoutCatalogueTheCatalogueStays()
{
    Service service;
    service.answerList(listWith(Main7));
    connect(service.host());
    QCOMPARE(m_pathDB, QString("srv1:/matriz.fdb"));
    QCOMPARE(m_pathDBCatalogo, QString("PATHERROR"));
}

void TestServicoConexao::choiceAmongMainDatabasesOfAllCompanies()
{
    Service service;
    service.answerList(listWith(Main7 + "," + Catalogue9 + "," + Main8));
    QStringList listed;
    TfrmSelecionarBanco::setExecHook([&](TfrmSelecionarBanco &dialog) {
        ++m_dialogs;
        dialog.show();
        // The combo lists the main databases of all companies in list order (Matriz, Filial,
        // Norte), so index 2 picks Norte.
        auto *combo = dialog.findChild<QComboBox *>("cbSelecionarEmpresa");
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        combo->setCurrentIndex(2);
        // Clicking Entrar closes the dialog as accepted. The hook returns that result just as a
        // real exec would.
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnEntrar"), Qt::LeftButton);
        return dialog.result();
    });
    connect(service.host());
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(listed, (QStringList{"Matriz", "Filial", "Norte"}));
    QCOMPARE(m_pathDB, QString("srv2:/norte.fdb"));
    QCOMPARE(m_senha, QString("pw-norte"));
    // Norte has no catalogue, so the catalogue path still comes from the first company.
    QCOMPARE(m_pathDBCatalogo, QString("srv1:/catalogo.fdb")); // the first company's
    QVERIFY(m_exits.isEmpty());
}

void TestServicoConexao::launcherTakesFirstMainDatabase()
{
    Service service;
    service.answerList(listWith(Main8 + "," + Main7));
    // Under the launcher's name the first main database (id 8) is taken without asking, even
    // though the hook would reject.
    AppPaths::setExecutableFileName(QStringLiteral("ZPX.EXE"));
    TfrmSelecionarBanco::setExecHook([this](TfrmSelecionarBanco &) { ++m_dialogs; return int(QDialog::Rejected); });
    connect(service.host());
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(m_pathDB, QString("srv1:/filial.fdb"));
    QCOMPARE(m_senha, QString("pw-filial"));
    QVERIFY(m_exits.isEmpty());
}

void TestServicoConexao::cancelledChoiceEndsSilently()
{
    Service service;
    service.answerList(listWith(Main7 + "," + Main8 + "," + Catalogue9));
    TfrmSelecionarBanco::setExecHook([this](TfrmSelecionarBanco &dialog) {
        ++m_dialogs;
        dialog.show();
        // Cancelling exits with code 0, shows no message and leaves every output unwritten.
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnCancelar"), Qt::LeftButton);
        return dialog.result();
    });
    connect(service.host());
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(m_exits, QList<int>{0});
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(m_pathDB, QString("PATHERROR"));
    QCOMPARE(m_pathDBCatalogo, QString("PATHERROR"));
    QCOMPARE(m_senha, QString());
}

void TestServicoConexao::failureIsReportedAndEndsTheProgram_data()
{
    // Each failure must show one critical box titled Falha ao conectar., exit with 0 and leave the
    // outputs unwritten.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("service offline") << "down" << "Não foi possível obter a lista de empresas do servidor de conexões";
    QTest::newRow("undecodable answer") << "garbage" << "Não foi possível obter a lista de empresas do servidor de conexões";
    QTest::newRow("no company") << "empty" << "Não foi possível obter a lista de empresas do servidor de conexões";
    QTest::newRow("first company without main database") << "nomain" << "A empresa Sul não possui banco de dados principal.";
}

void TestServicoConexao::failureIsReportedAndEndsTheProgram()
{
    QFETCH(QString, failure);
    QFETCH(QString, text);
    auto service = std::make_unique<Service>();
    const QString host = service->host();
    // For down, the server is destroyed but its address is kept, so nothing answers there. For
    // nomain, the first company has only a catalogue.
    if (failure == "down")
        service.reset();
    else if (failure == "garbage")
        service->answerBytes("not an encoded answer");
    else if (failure == "empty")
        service->answerList("[]");
    else if (failure == "nomain")
        service->answerList(listWith(Catalogue9));

    connect(host);
    QCOMPARE(MessageBox::recorded().size(), 1);
    const MessageBox::Shown &box = MessageBox::recorded().first();
    QCOMPARE(box.title, QString("Falha ao conectar."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The text is compared by its start only. QVERIFY2 prints the actual text when the check
    // fails.
    QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(m_pathDB, QString("PATHERROR"));
    QCOMPARE(m_senha, QString());
}

QTEST_MAIN(TestServicoConexao)
#include "tst_servicoconexao.moc"
