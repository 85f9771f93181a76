/*
 * Loads one golden test case folder into the report engine. load reads every CSV into in-memory
 * data sources and registers the test functions. It then sends template loading to base/, fixes
 * the locale, clock and time limit, loads layout.xml and finally applies variables.txt. file is
 * the single read path and returns an empty array when a file cannot be opened. The case owns its
 * data sources in m_sources, while the report is given raw pointers to them.
 */
#include "GoldenCase.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

GoldenCase::GoldenCase(const QString &folder) : m_dir(folder) {}

QString GoldenCase::dataFolder()
{
    // The environment variable overrides the compile-time source directory; when it is unset the
    // built-in default is used.
    return qEnvironmentVariable("EXPEDORA_SOURCE_DIR", QStringLiteral(EXPEDORA_SOURCE_DIR)) +
           QStringLiteral("/tests/reports/data");
}

QStringList GoldenCase::all()
{
    return QDir(dataFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray GoldenCase::file(const QString &name) const
{
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void GoldenCase::registerTestFunctions(rpt::Report &report)
{
    report.registerFunction({QStringLiteral("SubstituiCaracterString"),
                             QStringLiteral("function SubstituiCaracterString(xValor, xCaracter, xSubstituto: String): string"),
                             QStringLiteral("Substitui um caractere por outro caractere dentro da String"),
                             QStringLiteral("ZPX - Funções"), [](const QVariantList &a) {
                                 // Missing arguments become empty strings through value(); every
                                 // occurrence is replaced, e.g. ("a-b-c", "-", "/") gives "a/b/c".
                                 return QVariant(a.value(0).toString().replace(a.value(1).toString(), a.value(2).toString()));
                             }});
    report.registerFunction({QStringLiteral("Falha"), QStringLiteral("function Falha(x: String): string"),
                             QStringLiteral("Sempre falha"), QStringLiteral("Testes"),
                             [](const QVariantList &a) -> QVariant {
                                 // Throws on every call with the first argument in the message,
                                 // e.g. Falha('x') fails with "falha pedida: x".
                                 throw Exception(QStringLiteral("falha pedida: %1").arg(a.value(0).toString()));
                             }});
}

namespace {

QVariant parseValue(const QString &text, const QString &type)
{
    // An empty cell becomes a null QVariant whatever its type; bad int or double text gives 0, a
    // bad date an invalid QDate, and unknown types keep the text.
    if (text.isEmpty())
        return {};
    if (type == QLatin1String("int"))
        return text.toLongLong();
    if (type == QLatin1String("double"))
        return text.toDouble();
    if (type == QLatin1String("date"))
        return QDate::fromString(text, Qt::ISODate);
    return text;
}

} // namespace

void GoldenCase::load()
{
    // Sorted by name, so data sources are added in a fixed order.
    const QStringList csvs = m_dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    for (const QString &csv : csvs) {
        QString content = QString::fromUtf8(file(csv));
        // Blank lines, including the one after a trailing newline, are dropped; the first
        // remaining line is the header.
        QStringList lines = content.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList names, types;
        // "ID:int;NAME:string" gives names ID, NAME and types int, string; a field without ':'
        // gets an empty type and stays text.
        for (const QString &h : lines.takeFirst().trimmed().split(QLatin1Char(';'))) {
            names.append(h.section(QLatin1Char(':'), 0, 0));
            types.append(h.section(QLatin1Char(':'), 1, 1));
        }
        // chopped(4) strips ".csv", so orders.csv becomes the source "orders".
        auto source = std::make_unique<rpt::MemoryDataSource>(csv.chopped(4), names);
        for (const QString &line : lines) {
            const QStringList cells = line.trimmed().split(QLatin1Char(';'));
            QVariantList row;
            // Each row gets exactly names.size() values: short lines are padded with nulls and
            // extra cells are ignored.
            for (int i = 0; i < names.size(); ++i)
                row.append(parseValue(cells.value(i), types[i]));
            source->appendRow(row);
        }
        // The report holds a non-owning pointer; m_sources keeps the source alive as long as the
        // case.
        m_report.addDataSource(source.get());
        m_sources.push_back(std::move(source));
    }
    registerTestFunctions(m_report);
    // Captures this, so the loader relies on the case outliving the report's use of it.
    m_report.setTemplateLoader([this](const QString &name) { return file(QStringLiteral("base/") + name); });
    m_report.options().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    m_report.options().now = QDateTime(QDate(2026, 1, 15), QTime(10, 30, 0));
    m_report.options().timeLimitMs = 300;
    m_report.load(file(QStringLiteral("layout.xml")));
    // Each line splits at its first '=', so "X=a=b" sets X to "a=b".
    if (has(QStringLiteral("variables.txt"))) {
        m_report.clearVariables();
        for (const QString &line : QString::fromUtf8(file(QStringLiteral("variables.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            m_report.setVariable(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
}
