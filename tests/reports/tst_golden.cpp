// Every folder of tests/reports/data prepared and exported as text, against
// its expected text or expected error. EXPEDORA_UPDATE_GOLDEN=1 rewrites the
// expected texts (to be read before committing).
#include "GoldenCase.h"

#include "platform/core/Exception.h"
#include "reports/engine/Exports.h"

#include <QFile>
#include <QtTest>

class TestGolden : public QObject {
    Q_OBJECT

private slots:
    void matchesExpected_data()
    {
        QTest::addColumn<QString>("folder");
        const QStringList cases = GoldenCase::all();
        QVERIFY(!cases.isEmpty());
        for (const QString &c : cases)
            QTest::newRow(qPrintable(c)) << GoldenCase::dataFolder() + QLatin1Char('/') + c;
    }

    void matchesExpected()
    {
        QFETCH(QString, folder);
        GoldenCase golden(folder);
        const bool update = qEnvironmentVariableIsSet("EXPEDORA_UPDATE_GOLDEN");
        QString text;
        QString error;
        try {
            golden.load();
            text = rpt::TextExport::toText(golden.report().prepare());
        } catch (const Exception &e) {
            error = e.message();
        }
        if (golden.has(QStringLiteral("expected-error.txt"))) {
            const QString expected = QString::fromUtf8(golden.file(QStringLiteral("expected-error.txt"))).trimmed();
            QVERIFY2(!error.isEmpty(), "the case was expected to fail");
            QVERIFY2(error.contains(expected), qPrintable(error));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (update) {
            QFile f(folder + QStringLiteral("/expected.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
            return;
        }
        QCOMPARE(text, QString::fromUtf8(golden.file(QStringLiteral("expected.txt"))));
    }
};

QTEST_MAIN(TestGolden)
#include "tst_golden.moc"
