/*
 * Tests TdmLog, a log writer given an explicit user and connection instead of the session's. It
 * runs GRAVALOG with the server's time, cuts the key, user and values to fixed widths but passes
 * table and field whole, and lets a database error reach the caller. init gives each test its own
 * folder with a freshly created database and connection, and cleanup closes the connection before
 * removing the folder.
 */
#include "AuditoriaTeste.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "data/DmLog.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLStoredProc.h"

#include <QtTest>
#include <memory>

class TestDmLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void writesOneEntryWithServerTime();
    void cutsKeyUserAndValuesButNotTableAndField();
    void procedureErrorReachesCaller();

private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TCRSQLConnection> m_conexao;
};

void TestDmLog::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_conexao.reset(TestDatabase::openConnection(m_folder->createDatabase()));
}

void TestDmLog::cleanup()
{
    // The connection is dropped before the folder that holds its database.
    m_conexao.reset();
    m_folder.reset();
}

void TestDmLog::writesOneEntryWithServerTime()
{
    TdmLog log(nullptr, "ANA", m_conexao.get());
    QCOMPARE(log.stpGravarLog->SQLConnection, m_conexao.get());
    QCOMPARE(log.stpGravarLog->CommandText(), QString("execute procedure GRAVALOG(?, ?, ?, ?, ?, ?, ?)"));

    // Reading the server time before and after the call brackets the entry, so the stored time
    // must come from the server within that span.
    const QDateTime antes = log.DataServidor();
    log.GravarLog("EXPEDORA", "PARAM", "DESABILITAR_SOM_MENSAGEM", "N", "S");
    const QDateTime depois = log.DataServidor();

    QCOMPARE(entradasLog(m_conexao.get()), QStringList{"EXPEDORA|PARAM|DESABILITAR_SOM_MENSAGEM|ANA|N|S"});
    const QDateTime data = datasLog(m_conexao.get()).value(0);
    QVERIFY2(antes <= data && data <= depois, qPrintable(data.toString(Qt::ISODateWithMs)));
}

void TestDmLog::cutsKeyUserAndValuesButNotTableAndField()
{
    const QString tabela(28, 'T'); // over the 25 the global writer keeps
    const QString campo(45, 'C');  // over the 30 the global writer keeps
    // A key of 40 becomes 30 and a user of 26 becomes 20; the old value of 100 is kept whole and a
    // new value of 150 becomes 100, while the table and field keep every character.
    TdmLog(nullptr, QString(26, 'U'), m_conexao.get())
        .GravarLog(QString(40, 'K'), tabela, campo, QString(100, 'a'), QString(150, 'b'));

    const QStringList esperado{QStringList{QString(30, 'K'), tabela, campo, QString(20, 'U'), QString(100, 'a'),
                                           QString(100, 'b')}
                                   .join('|')};
    QCOMPARE(entradasLog(m_conexao.get()), esperado);
}

void TestDmLog::procedureErrorReachesCaller()
{
    // The table name is passed uncut, so one longer than the procedure takes
    // fails in the database, and nothing is written.
    TdmLog log(nullptr, QString(), m_conexao.get());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, log.GravarLog("1", QString(40, 'T'), "CAMPO", "", ""));
    QVERIFY(entradasLog(m_conexao.get()).isEmpty());
}

QTEST_GUILESS_MAIN(TestDmLog)
#include "tst_dmlog.moc"
