/*
 * Turns a stored layout into the working one, writes it back, keeps the host's datasets and
 * functions, and runs preparation. Loading resolves a layout's base layouts one after another and
 * merges each over its base. Saving writes only the overrides when the base is unchanged.
 * prepare() and the beginPrepare()/continuePrepare() pair share m_preparer and m_prepared: a
 * result appears only once a preparer finishes.
 */
#include "reports/engine/Report.h"

#include "reports/engine/LayoutError.h"
#include "reports/engine/LayoutMerger.h"
#include "reports/engine/LayoutReader.h"
#include "reports/engine/LayoutWriter.h"

#include <QFileInfo>

namespace rpt {

void Report::load(const QByteArray &xml)
{
    QStringList chain;
    std::optional<Layout> base;
    // Everything is parsed and merged before any member changes, so a throw leaves the previous
    // layout in place.
    Layout layout = loadWithBases(xml, chain, &base);
    cancelPrepare();  // it reads the layout being replaced
    m_layout = std::move(layout);
    m_base = std::move(base);
    m_baseName = m_base ? QFileInfo(m_layout.base).fileName() : QString();
}

Layout Report::loadWithBases(const QByteArray &xml, QStringList &chain, std::optional<Layout> *baseOut) const
{
    Layout layout;
    try {
        layout = LayoutReader::read(xml);
    } catch (const LayoutError &e) {
        if (chain.isEmpty())
            throw;
        // Errors inside a base name the base being read; errors in the top layout pass through
        // unchanged.
        throw LayoutError(QStringLiteral("Layout base \"%1\": %2").arg(chain.last(), e.message()));
    }
    if (layout.base.isEmpty())
        return layout;
    const QString baseName = QFileInfo(layout.base).fileName();
    // The chain holds base names only, so a cycle shows one step late: A with base B, B with base
    // A gives chain [B, A], then B again, reported as "B -> A -> B".
    if (chain.contains(baseName, Qt::CaseInsensitive))
        throw LayoutError(QStringLiteral("Herança circular de layouts: %1 -> %2").arg(chain.join(QStringLiteral(" -> ")), baseName));
    // No loader and an empty answer both count as a missing base.
    const QByteArray baseXml = m_templateLoader ? m_templateLoader(baseName) : QByteArray();
    if (baseXml.isEmpty())
        throw LayoutError(QStringLiteral("O layout base \"%1\" não foi encontrado").arg(baseName));
    chain.append(baseName);
    // Only the direct base is handed out; it already carries its own bases merged in.
    const Layout base = loadWithBases(baseXml, chain);
    if (baseOut)
        *baseOut = base;
    return LayoutMerger::merge(base, layout);
}

QByteArray Report::save() const
{
    // a layout still over the base it was loaded with keeps only its own part;
    // one given another base (or none) has nothing to leave out
    const bool sameBase = m_base && !m_layout.base.isEmpty() && QFileInfo(m_layout.base).fileName() == m_baseName;
    const QByteArray xml = LayoutWriter::write(sameBase ? LayoutMerger::overrides(*m_base, m_layout) : m_layout);
    try {
        LayoutReader::read(xml);
    } catch (const LayoutError &e) {
        throw LayoutError(QStringLiteral("O layout não foi gravado porque não poderia ser aberto de novo. %1").arg(e.message()));
    }
    return xml;
}

void Report::clear()
{
    cancelPrepare();
    m_layout = Layout();
    m_base.reset();
    m_baseName.clear();
    m_prepared.reset();
}

void Report::addDataSource(DataSource *source)
{
    // A source with the same name is replaced, not duplicated.
    removeDataSource(source->name());
    m_sources.append(source);
}

void Report::removeDataSource(const QString &name)
{
    m_sources.removeIf([&](DataSource *s) { return s->name() == name; });
}

DataSource *Report::dataSource(const QString &name) const
{
    for (DataSource *s : m_sources)
        if (s->name() == name)
            return s;
    return nullptr;
}

void Report::registerFunction(const UserFunction &function)
{
    m_functions.removeIf([&](const UserFunction &f) { return f.name == function.name; });
    m_functions.append(function);
}

void Report::setVariable(const QString &name, const QString &expression)
{
    const int i = m_layout.variableIndex(name);
    if (i >= 0)
        m_layout.variables[i].expression = expression;
    else
        m_layout.variables.append({name, expression});
}

const PreparedReport &Report::prepare()
{
    beginPrepare();
    while (!continuePrepare(QDeadlineTimer::Forever)) {
    }
    return *m_prepared;
}

void Report::beginPrepare()
{
    m_preparer.reset();
    m_prepared.reset();
    auto preparer = std::make_unique<ReportPreparer>(m_layout, m_sources, m_functions, m_options);
    // start() runs before the assignment, so if it throws no preparation is left under way.
    preparer->start();
    m_preparer = std::move(preparer);
}

bool Report::continuePrepare(QDeadlineTimer deadline)
{
    // Without a preparer, done means a result already exists.
    if (!m_preparer)
        return m_prepared != nullptr;
    try {
        if (!m_preparer->step(deadline))
            return false;
    } catch (...) {
        // Dropping the preparer makes isPreparing() false before the error reaches the caller.
        m_preparer.reset();
        throw;
    }
    m_prepared = m_preparer->result();
    m_preparer.reset();
    return true;
}

} // namespace rpt
