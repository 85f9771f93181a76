#include "TestDatabase.h"
#include "TestFolder.h"
#include "data/DmLog.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"

#include <QtTest>
#include <memory>

namespace {

struct Entrada {
    QString chave, arq, campo, usuario, vrant, vratu;
    QDateTime data;
};

QList<Entrada> entradas(TCRSQLConnection *conexao)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    q.SQL << "select CHAVE_LG, ARQ_LG, CAMPO_LG, USUARIO_LG, DATA_LG, VRANT_LG, VRATU_LG"
          << "from LOG_ALTERACOES order by ID_LG";
    q.Open();
    QList<Entrada> out;
    for (; !q.Eof(); q.Next())
        out << Entrada{q.FieldByName("CHAVE_LG").AsString(), q.FieldByName("ARQ_LG").AsString(),
                       q.FieldByName("CAMPO_LG").AsString(),  q.FieldByName("USUARIO_LG").AsString(),
                       q.FieldByName("VRANT_LG").AsString(),  q.FieldByName("VRATU_LG").AsString(),
                       q.FieldByName("DATA_LG").AsDateTime()};
    return out;
}

} // namespace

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
    m_conexao.reset();
    m_folder.reset();
}

void TestDmLog::writesOneEntryWithServerTime()
{
    TdmLog log(nullptr, "ANA", m_conexao.get());
    QCOMPARE(log.stpGravarLog->SQLConnection, m_conexao.get());
    QCOMPARE(log.stpGravarLog->CommandText(), QString("execute procedure GRAVALOG(?, ?, ?, ?, ?, ?, ?)"));

    const QDateTime antes = log.DataServidor();
    log.GravarLog("EXPEDORA", "PARAM", "DESABILITAR_SOM_MENSAGEM", "N", "S");
    const QDateTime depois = log.DataServidor();

    const QList<Entrada> e = entradas(m_conexao.get());
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0].chave, QString("EXPEDORA"));
    QCOMPARE(e[0].arq, QString("PARAM"));
    QCOMPARE(e[0].campo, QString("DESABILITAR_SOM_MENSAGEM"));
    QCOMPARE(e[0].usuario, QString("ANA"));
    QCOMPARE(e[0].vrant, QString("N"));
    QCOMPARE(e[0].vratu, QString("S"));
    QVERIFY2(antes <= e[0].data && e[0].data <= depois, qPrintable(e[0].data.toString(Qt::ISODateWithMs)));
}

void TestDmLog::cutsKeyUserAndValuesButNotTableAndField()
{
    const QString chave = QString(40, 'K');
    const QString tabela = QString(28, 'T'); // over the 25 the global writer keeps
    const QString campo = QString(45, 'C');  // over the 30 the global writer keeps
    const QString usuario = QString(26, 'U');
    const QString anterior = QString(100, 'a');
    const QString atual = QString(150, 'b');
    TdmLog(nullptr, usuario, m_conexao.get()).GravarLog(chave, tabela, campo, anterior, atual);

    const QList<Entrada> e = entradas(m_conexao.get());
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0].chave, chave.left(30));
    QCOMPARE(e[0].arq, tabela);
    QCOMPARE(e[0].campo, campo);
    QCOMPARE(e[0].usuario, usuario.left(20));
    QCOMPARE(e[0].vrant, anterior);
    QCOMPARE(e[0].vratu, atual.left(100));
}

void TestDmLog::procedureErrorReachesCaller()
{
    // The table name is passed uncut, so one longer than the procedure takes
    // fails in the database, and nothing is written.
    TdmLog log(nullptr, QString(), m_conexao.get());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, log.GravarLog("1", QString(40, 'T'), "CAMPO", "", ""));
    QVERIFY(entradas(m_conexao.get()).isEmpty());
}

QTEST_GUILESS_MAIN(TestDmLog)
#include "tst_dmlog.moc"
