/*
 * Builds one server database of 600 invoices with two items each. It writes a program folder and a
 * code list for each of four stations, launches four expedora-station processes at once and parses
 * their tab-separated output. The result column of each line picks the check; recorded lines also
 * add to per-station sums and to a per-invoice count. Each invoice scanned by any station must be
 * reported recorded exactly once and match the database rows. Refusals must equal scans minus
 * distinct invoices.
 */
#include "NotasGeradas.h"
#include "ServidorTeste.h"
#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace ServidorTeste;
using namespace NotasGeradas;

// Four dispatch stations, each a separate process running the real scan
// window, scan overlapping invoices in different orders into one database on
// the server. Whatever the interleaving, every invoice ends with exactly one
// shipment row, each extra scan is refused (already shipped, or the key
// violation of a lost race shown on the message line), and each
// station's totals are the sums of what it recorded.
class TestStations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void overlappingStationsRecordEachInvoiceOnce();

private:
    // With these values each station's window is offset by 600 * e / 4 = 150 * e and spans 600 * 3
    // / 4 = 450 invoices.
    static constexpr int Notas = 600;
    static constexpr int Itens = 2;
    static constexpr int Estacoes = 4;

    // The invoices a station scans: three in four of them, its own window of
    // the range, shuffled, plus a few scanned twice.
    static QVector<int> notasDaEstacao(int estacao);
    static QString codigo(int nota, int estacao);

    QString m_banco;
};

void TestStations::initTestCase()
{
    if (const QString motivo = motivoParaPular(); !motivo.isEmpty())
        QSKIP(qPrintable(motivo));
    const QByteArray falha = controlar(QStringLiteral("start"));
    QVERIFY2(falha.isEmpty(), falha.constData());
    try {
        m_banco = criarBanco(QStringLiteral("stations-%1.fdb").arg(QCoreApplication::applicationPid()), Notas, Itens);
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestStations::cleanupTestCase()
{
    if (!m_banco.isEmpty())
        QFile::remove(m_banco);
}

// Station e keeps n when (n + 150e) % 600 < 450. For station 1 that gives 1 to 299 and 450 to 600
// (450 + 150 wraps to 0), 450 invoices in all.
QVector<int> TestStations::notasDaEstacao(int estacao)
{
    QVector<int> notas;
    for (int n = 1; n <= Notas; ++n)
        if ((n + estacao * Notas / Estacoes) % Notas < Notas * 3 / 4)
            notas << n;
    // Seeded per station, so each station's order and repeats are the same on every run.
    QRandomGenerator gerador(quint32(1000 + estacao));
    std::shuffle(notas.begin(), notas.end(), gerador);
    // Fifty copies of entries at positions 0, 7, …, 343 go in at random positions, giving 500
    // scans per station. Earlier insertions shift elements, so a copied entry may not be the
    // original one at that position, but it is always an invoice already in the list.
    for (int i = 0; i < 50; ++i)
        notas.insert(qsizetype(gerador.bounded(int(notas.size()))), notas[i * 7]);
    return notas;
}

QString TestStations::codigo(int nota, int estacao)
{
    // Spreads the three code kinds over invoices and stations, so one invoice is read through
    // different codes at different stations; for example, invoice 5 at station 1 gives 6 % 3 = 0,
    // its document code.
    switch ((nota + estacao) % 3) {
    case 0: return codigoDocumento(nota);
    case 1: return chaveAcesso(nota);
    default: return rastreio(nota);
    }
}

void TestStations::overlappingStationsRecordEachInvoiceOnce()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    // An unset EXPEDORA_BINARY_DIR gives "/bin/expedora-station", which the exists check then
    // reports as not built.
    const QString programa = qEnvironmentVariable("EXPEDORA_BINARY_DIR") + QStringLiteral("/bin/expedora-station");
    QVERIFY2(QFile::exists(programa), qPrintable(programa + QStringLiteral(" not built")));

    QVector<QVector<int>> notas(Estacoes);
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int e = 0; e < Estacoes; ++e) {
        const QString pastaEstacao = pasta.filePath(QStringLiteral("estacao%1").arg(e));
        escreverPastaPrograma(pastaEstacao, m_banco);
        notas[e] = notasDaEstacao(e);
        QStringList codigos;
        for (int n : std::as_const(notas[e]))
            codigos << codigo(n, e);
        QFile lista(pastaEstacao + QStringLiteral("/codigos.txt"));
        QVERIFY(lista.open(QIODevice::WriteOnly));
        lista.write(codigos.join(QLatin1Char('\n')).toUtf8() + '\n');
        lista.close();
        auto p = std::make_unique<QProcess>();
        // stderr is kept out of the parsed lines and is read only for the failure message.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // All four processes start before any is waited on, so their scans overlap in time.
        p->start(programa, {pastaEstacao, lista.fileName()});
        processos.push_back(std::move(p));
    }

    QMap<QString, int> gravadaPor; // invoice -> stations that report recording it
    QSet<int> bipadas;
    int leituras = 0;
    int recusas = 0;
    int corridasPerdidas = 0;
    for (int e = 0; e < Estacoes; ++e) {
        QProcess &p = *processos[size_t(e)];
        // Stations are waited on in order; one that finishes early keeps its output buffered until
        // read.
        QVERIFY2(p.waitForFinished(100000), "a station did not finish in time");
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(QString::fromUtf8(p.readAllStandardError())));
        const QStringList linhas = saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line per scan in list order, plus a final totals line.
        QCOMPARE(linhas.size(), notas[e].size() + 1);

        qint64 somaVolumes = 0;
        qint64 somaPares = 0;
        for (int i = 0; i < notas[e].size(); ++i) {
            const QStringList c = linhas[i].split(QLatin1Char('\t'));
            // Column 2 is the result, 3 the invoice, 4 and 5 its volumes and pairs, 6 and 7 the
            // running totals, and 9 the message line.
            QCOMPARE(c.size(), 10);
            const int n = notas[e][i];
            bipadas << n;
            ++leituras;
            const QString resultado = c[2];
            if (resultado == QLatin1String("recorded")) {
                QCOMPARE(c[3], nota(n));
                QCOMPARE(c[4].toLongLong(), volumes(n));
                QCOMPARE(c[5].toLongLong(), pares(n, Itens));
                somaVolumes += c[4].toLongLong();
                somaPares += c[5].toLongLong();
                // Keyed by the invoice text the station showed, which was just checked to equal
                // nota(n).
                ++gravadaPor[c[3]];
            } else if (resultado == QLatin1String("already-shipped")) {
                QVERIFY2(c[9].startsWith(QStringLiteral("Nota Fiscal 1-%1-1 já EMBARCADA na data ").arg(n)),
                         qPrintable(c[9]));
                ++recusas;
            } else if (resultado == QLatin1String("error-shown")) {
                // two stations raced past the lookup; the key let one insert through
                QVERIFY2(c[9].contains(QStringLiteral("PK_NOTASAI_EMBARQUE")), qPrintable(c[9]));
                ++recusas;
                ++corridasPerdidas;
            } else {
                QFAIL(qPrintable(QStringLiteral("station %1: unexpected scan: %2").arg(e).arg(linhas[i])));
            }
            // the running totals move only with a recording, by what it showed
            QCOMPARE(c[6].toLongLong(), somaVolumes);
            QCOMPARE(c[7].toLongLong(), somaPares);
        }
        QVERIFY2(linhas.constLast().startsWith(QStringLiteral("totals\tvolumes=%1\tpairs=%2\t").arg(somaVolumes).arg(somaPares)),
                 qPrintable(linhas.constLast()));
    }

    QStringList registradas = gravadaPor.keys();
    for (auto it = gravadaPor.cbegin(); it != gravadaPor.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key() + QStringLiteral(" reported recorded more than once")));
    QStringList esperadas;
    for (int n : std::as_const(bipadas))
        esperadas << nota(n);
    esperadas.sort();
    registradas.sort();
    QCOMPARE(registradas, esperadas);
    QCOMPARE(embarques(m_banco), esperadas);
    // Only the first successful scan of an invoice records. Here the windows of stations 0 and 1
    // already cover all 600 invoices, so 4 × 500 = 2000 scans give 1400 refusals.
    QCOMPARE(recusas, leituras - int(bipadas.size()));
    qInfo("%d scans of %d invoices by %d stations; %d lost races shown as key violations", leituras,
          int(bipadas.size()), Estacoes, corridasPerdidas);
}

QTEST_GUILESS_MAIN(TestStations)
#include "tst_stations.moc"
