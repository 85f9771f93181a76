/*
 * Builds a server database of three generated invoices and inserts one shipment row for 1-2-1. It
 * then gives CorridaEstorno a factory that opens a new connection on each call, together with that
 * shipment. The returned per-station results must hold exactly one "ok" and mention "1-2-1"
 * somewhere. Afterwards no shipment rows may remain, and the change log must hold two rows, one
 * marked EXCLUIDO. initTestCase starts the server and fills m_banco, which the test and the
 * cleanup both read.
 */
#include "CorridaEstorno.h"
#include "ServidorTeste.h"
#include "platform/db/SQLQuery.h"

#include <QCoreApplication>
#include <QtTest>

using namespace ServidorTeste;

// Two stations on the Firebird server undo the same shipment at the same
// moment: one undo is done and logged, the other is refused and changes
// nothing.
class TestEstornoServidor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void twoStationsUndoOnce();

private:
    QString m_banco;
};

void TestEstornoServidor::initTestCase()
{
    if (const QString motivo = motivoParaPular(); !motivo.isEmpty())
        QSKIP(qPrintable(motivo));
    const QByteArray falha = controlar(QStringLiteral("start"));
    QVERIFY2(falha.isEmpty(), falha.constData());
    m_banco = criarBanco(QStringLiteral("estorno-%1.fdb").arg(QCoreApplication::applicationPid()), 3, 1);
}

void TestEstornoServidor::cleanupTestCase()
{
    if (!m_banco.isEmpty())
        QFile::remove(m_banco);
}

void TestEstornoServidor::twoStationsUndoOnce()
{
    // Opens a connection of its own for each count and returns the first field of the single
    // result row.
    auto contar = [this](const QString &sql) {
        auto c = conectar(m_banco);
        TSQLQuery q;
        q.SQLConnection = c.get();
        q.SQL << sql;
        q.Open();
        return q.Fields(0).AsInteger();
    };
    {
        auto c = conectar(m_banco);
        c->Execute(QStringLiteral("insert into NOTASAI_EMBARQUE values (1, '2', '1', current_timestamp, 'JOAO')"), {},
                   false);
    }
    // Copied so the factory captures the path by value instead of this; each call of the factory
    // yields a separate connection.
    const QString banco = m_banco;
    const QStringList resultados = CorridaEstorno([banco] { return conectar(banco); }, TEmbarque{1, "2", "1"});
    QCOMPARE(resultados.count(QStringLiteral("ok")), 1);
    QVERIFY2(resultados.join(QLatin1Char('|')).contains(QStringLiteral("1-2-1")), qPrintable(resultados.join('|')));
    QCOMPARE(embarques(m_banco), QStringList());
    QCOMPARE(contar(QStringLiteral("select count(*) from LOG_ALTERACOES where CAMPO_LG = 'EXCLUIDO'")), 1);
    // Two log rows in all, of which the EXCLUIDO one is counted above.
    QCOMPARE(contar(QStringLiteral("select count(*) from LOG_ALTERACOES")), 2);
}

QTEST_MAIN(TestEstornoServidor)
#include "tst_estornoservidor.moc"
