/*
 * Drives one ScanStation against a server database of 40 invoices with two items each. Three
 * invoices are recorded, then the server is stopped or killed. Four scans must then show an error
 * and leave the running totals unchanged. After a restart the same window records the three
 * pending invoices, refuses a repeat as already shipped, and the database holds exactly what was
 * recorded. init starts the server and clears the shipment table before each data row, so both
 * rows begin empty.
 */
#include "ScanStation.h"
#include "NotasGeradas.h"
#include "ServidorTeste.h"
#include "app/FExpedora.h"
#include "platform/core/Exception.h"
#include "platform/core/Localidade.h"
#include "session/Sistema.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ServidorTeste;
using namespace NotasGeradas;

// Wraps a ServidorTeste call that returns empty on success and fails the test with the returned
// text otherwise; the do/while lets it stand as a single statement after an if.
#define SERVIDOR(acao)                                                                                         \
    do {                                                                                                       \
        const QByteArray falha = (acao);                                                                       \
        QVERIFY2(falha.isEmpty(), falha.constData());                                                          \
    } while (false)

// The server dies in the middle of a scanning session and comes back. While
// it is down every scan shows the driver's error on the message line and
// records nothing; once it is back, the same window in the same
// session records again, without recording anything twice.
class TestScanFault : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void scansResumeAfterServerComesBack_data();
    void scansResumeAfterServerComesBack();

private:
    // Items per generated invoice; pares(n, Itens) is only right when it matches the value
    // criarBanco built the database with.
    static constexpr int Itens = 2;
    QString m_banco;
};

void TestScanFault::initTestCase()
{
    if (const QString motivo = motivoParaPular(); !motivo.isEmpty())
        QSKIP(qPrintable(motivo));
    Localidade::AplicarPadrao();
    SERVIDOR(controlar(QStringLiteral("start")));
    try {
        m_banco = criarBanco(QStringLiteral("scanfault-%1.fdb").arg(QCoreApplication::applicationPid()), 40, Itens);
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestScanFault::init()
{
    // a case that failed half-way may have left the server down
    SERVIDOR(controlar(QStringLiteral("start")));
    limparEmbarques(m_banco);
}

void TestScanFault::cleanupTestCase()
{
    if (!m_banco.isEmpty()) {
        // The server is started before removal whether or not it is running; the result is ignored
        // because the test case is already over.
        controlar(QStringLiteral("start"));
        QFile::remove(m_banco);
    }
}

void TestScanFault::scansResumeAfterServerComesBack_data()
{
    QTest::addColumn<bool>("matar");
    QTest::newRow("server stopped") << false;
    QTest::newRow("server killed") << true;
}

void TestScanFault::scansResumeAfterServerComesBack()
{
    QFETCH(bool, matar);
    QTemporaryDir pasta;
    escreverPastaPrograma(pasta.path(), m_banco);
    ScanStation estacao(pasta.path());
    QVERIFY(estacao.iniciar());
    TfrmExpedora *janela = estacao.janela();
    TSistema *sessao = Sistema();

    QStringList gravadas;
    qint64 somaVolumes = 0;
    qint64 somaPares = 0;
    // Each recorded scan adds invoice n's volumes and pairs to the expected sums, so after
    // invoices 1 to 3 the shown volume total must equal volumes(1) + volumes(2) + volumes(3).
    auto deveGravar = [&](int n, const QString &codigo) {
        const ScanStation::Leitura l = estacao.bipar(codigo);
        QCOMPARE(ScanStation::nome(l.resultado), QStringLiteral("recorded"));
        QCOMPARE(l.nota, nota(n));
        somaVolumes += volumes(n);
        somaPares += pares(n, Itens);
        QCOMPARE(l.totalVolumes, somaVolumes);
        QCOMPARE(l.totalPares, somaPares);
        gravadas << l.nota;
    };
    for (int n = 1; n <= 3; ++n)
        deveGravar(n, codigoDocumento(n));

    SERVIDOR(matar ? ServidorTeste::matar() : controlar(QStringLiteral("stop")));
    // Four codes of three kinds, the last one for invoice 1, which is already recorded; with the
    // server gone even that one yields an error rather than already-shipped.
    for (const QString &codigo : {codigoDocumento(4), chaveAcesso(5), rastreio(6), codigoDocumento(1)}) {
        const ScanStation::Leitura l = estacao.bipar(codigo);
        QCOMPARE(ScanStation::nome(l.resultado), QStringLiteral("error-shown"));
        QVERIFY2(!l.detalhe.isEmpty(), "the message line has the driver's text");
        QCOMPARE(l.totalVolumes, somaVolumes);
        QCOMPARE(l.totalPares, somaPares);
    }

    SERVIDOR(controlar(QStringLiteral("start")));
    deveGravar(4, codigoDocumento(4));
    deveGravar(5, chaveAcesso(5));
    deveGravar(6, rastreio(6));
    // Invoice 2 was recorded before the outage, so once the server is back the lookup refuses it
    // and the totals do not move.
    const ScanStation::Leitura repetida = estacao.bipar(codigoDocumento(2));
    QCOMPARE(ScanStation::nome(repetida.resultado), QStringLiteral("already-shipped"));
    QCOMPARE(repetida.totalVolumes, somaVolumes);

    // The recovery happened inside the same window and session objects that existed before the
    // outage.
    QCOMPARE(estacao.janela(), janela);
    QCOMPARE(Sistema(), sessao);
    gravadas.sort();
    // embarques returns sorted keys with repeats kept, so any invoice recorded twice would show up
    // as an extra entry here.
    QCOMPARE(embarques(m_banco), gravadas);
}

QTEST_MAIN(TestScanFault)
#include "tst_scanfault.moc"
