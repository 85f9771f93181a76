// Every folder of tests/reports/data prepared and exported as text, against
// its expected text or expected error; dialog pages against the controls
// expected by name. EXPEDORA_UPDATE_GOLDEN=1 rewrites the
// expected texts (to be read before committing).
#include "GoldenCase.h"

#include "platform/core/Exception.h"
#include "reports/engine/Exports.h"
#include "reports/engine/ui/ReportDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <QFile>
#include <QtTest>

namespace {

// Each dialog page built as widgets, each control looked up by its name.
QString controlsOf(const rpt::Layout &layout)
{
    QString out;
    for (const rpt::DialogPage &page : layout.dialogs) {
        rpt::ReportDialog dialog(page);
        out += QStringLiteral("%1 \"%2\"\n").arg(dialog.objectName(), dialog.windowTitle());
        for (const rpt::DialogControl &c : page.controls) {
            QWidget *w = dialog.control(c.name);
            QString line = c.name + QLatin1Char(' ') + (w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("(não encontrado)"));
            QString detail;
            if (auto *list = qobject_cast<QListWidget *>(w))
                for (int i = 0; i < list->count(); ++i)
                    detail += (i ? QStringLiteral(",") : QString()) + list->item(i)->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                detail = button->text();
            else if (auto *label = qobject_cast<QLabel *>(w))
                detail = label->text();
            out += line + (detail.isEmpty() ? QString() : QLatin1Char(' ') + detail) + QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace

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
        if (golden.has(QStringLiteral("expected-controls.txt")))
            QCOMPARE(controlsOf(golden.report().layout()),
                     QString::fromUtf8(golden.file(QStringLiteral("expected-controls.txt"))));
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
