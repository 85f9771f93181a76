// Every folder of tests/reports/data prepared and exported as text, against
// its expected text or expected error; dialog pages against the controls
// expected by name; where a case has expected-primitives.txt, what the text
// cannot show too (symbols, styles). EXPEDORA_UPDATE_GOLDEN=1 rewrites the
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
        // A real ReportDialog is built from each page, so the check covers the widgets and names
        // the dialog itself creates rather than the page description; its objectName and
        // windowTitle head each page's block.
        rpt::ReportDialog dialog(page);
        out += QStringLiteral("%1 \"%2\"\n").arg(dialog.objectName(), dialog.windowTitle());
        for (const rpt::DialogControl &c : page.controls) {
            QWidget *w = dialog.control(c.name);
            // A control the dialog cannot find is written with a marker instead of stopping the
            // test, so every missing control shows up in the one comparison with
            // expected-controls.txt.
            QString line = c.name + QLatin1Char(' ') + (w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("(não encontrado)"));
            QString detail;
            // Only list, button and label widgets add a detail: the list items joined by commas,
            // or the caption text; any other widget class gives just the control name and class.
            if (auto *list = qobject_cast<QListWidget *>(w))
                for (int i = 0; i < list->count(); ++i)
                    detail += (i ? QStringLiteral(",") : QString()) + list->item(i)->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                detail = button->text();
            else if (auto *label = qobject_cast<QLabel *>(w))
                detail = label->text();
            // An empty detail adds no trailing space, so a label captioned Total gives a line like
            // 'lbTotal QLabel Total' and an unknown control 'x (não encontrado)'.
            out += line + (detail.isEmpty() ? QString() : QLatin1Char(' ') + detail) + QLatin1Char('\n');
        }
    }
    return out;
}

QString number(double mm)
{
    // One decimal place keeps the text stable against floating-point noise: 5 prints as 5.0 and
    // 12.34 as 12.3.
    return QString::number(mm, 'f', 1);
}

// Every primitive of every page with its place, font, colours and picture
// size: what print and the exports draw besides the text.
QString primitivesOf(const rpt::PreparedReport &report)
{
    // The name is looked up by the numeric p.type, so this order has to follow the order of the
    // Primitive type values.
    static const char *types[] = {"text", "line", "rect", "image", "richtext"};
    QString out;
    for (int i = 0; i < report.pageCount(); ++i) {
        // Pages are numbered from 1 in the text, though they are indexed from 0.
        out += QStringLiteral("page %1\n").arg(i + 1);
        for (const rpt::Primitive &p : report.page(i)->items) {
            // Each line starts with the object name, type, place and size in mm, for example
            // 'Memo1 text 10.0,20.0 80.0x5.0'.
            QString line = QStringLiteral("%1 %2 %3,%4 %5x%6").arg(p.object, QLatin1String(types[p.type]), number(p.rect.left()),
                                                                number(p.rect.top()), number(p.rect.width()), number(p.rect.height()));
            // Pictures cannot be compared as text, so only their pixel size is written.
            if (p.type == rpt::Primitive::Image)
                line += QStringLiteral(" %1x%2 px").arg(p.image.width()).arg(p.image.height());
            // Text primitives show their text, font and font colour, and each set flag adds a
            // leading space, so a plain 10 pt font gives '"Total" Arial 10.0 #000000'; other
            // primitives show only their own colour.
            if (p.type == rpt::Primitive::Text || p.type == rpt::Primitive::RichText)
                line += QStringLiteral(" \"%1\" %2 %3%4%5%6 %7").arg(p.text, p.font.family, number(p.font.size),
                                                                   QLatin1String(p.font.bold ? " bold" : ""),
                                                                   QLatin1String(p.font.italic ? " italic" : ""),
                                                                   QLatin1String(p.font.underline ? " underline" : ""),
                                                                   p.font.color.name());
            else
                line += QLatin1Char(' ') + p.color.name();
            // The fill word appears only for a valid colour, so an unfilled primitive's line ends
            // at its colour.
            if (p.fill.isValid())
                line += QStringLiteral(" fill %1").arg(p.fill.name());
            out += line + QLatin1Char('\n');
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
        // With no cases the test would pass with zero rows, so an empty or missing data folder
        // fails here instead.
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
        QString primitives;
        QString error;
        // Load and prepare run inside the try so that a failing case yields its message in error
        // instead of ending the row.
        try {
            golden.load();
            const rpt::PreparedReport &prepared = golden.report().prepare();
            text = rpt::TextExport::toText(prepared);
            if (golden.has(QStringLiteral("expected-primitives.txt")))
                primitives = primitivesOf(prepared);
        } catch (const Exception &e) {
            error = e.message();
        }
        // A case with expected-error.txt must fail with a message containing that file's trimmed
        // text; nothing else is checked for it, not even in update mode.
        if (golden.has(QStringLiteral("expected-error.txt"))) {
            const QString expected = QString::fromUtf8(golden.file(QStringLiteral("expected-error.txt"))).trimmed();
            QVERIFY2(!error.isEmpty(), "the case was expected to fail");
            QVERIFY2(error.contains(expected), qPrintable(error));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The controls are compared before the update branch, so they are never rewritten and are
        // still checked when EXPEDORA_UPDATE_GOLDEN is set.
        if (golden.has(QStringLiteral("expected-controls.txt")))
            QCOMPARE(controlsOf(golden.report().layout()),
                     QString::fromUtf8(golden.file(QStringLiteral("expected-controls.txt"))));
        // Update mode writes expected.txt and, only when primitives were produced,
        // expected-primitives.txt, then returns without comparing, so every non-error row passes.
        if (update) {
            QFile f(folder + QStringLiteral("/expected.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
            if (!primitives.isEmpty()) {
                QFile p(folder + QStringLiteral("/expected-primitives.txt"));
                QVERIFY(p.open(QIODevice::WriteOnly));
                p.write(primitives.toUtf8());
            }
            return;
        }
        QCOMPARE(text, QString::fromUtf8(golden.file(QStringLiteral("expected.txt"))));
        if (golden.has(QStringLiteral("expected-primitives.txt")))
            QCOMPARE(primitives, QString::fromUtf8(golden.file(QStringLiteral("expected-primitives.txt"))));
    }
};

// QTEST_MAIN gives a full application, which the ReportDialog widgets need.
QTEST_MAIN(TestGolden)
#include "tst_golden.moc"
