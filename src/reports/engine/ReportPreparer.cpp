#include "reports/engine/ReportPreparer.h"

#include "reports/engine/BarcodeRenderer.h"
#include "reports/engine/CrossTab.h"
#include "reports/engine/LayoutError.h"
#include "reports/engine/MemoTemplate.h"
#include "reports/engine/PictureLoader.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace rpt {

namespace {

constexpr double TextInset = 0.5;  // mm between a memo's edge and its text
constexpr double Epsilon = 1e-6;
constexpr double BarcodeTextHeight = 3.5;

// orders the index of compiled bands
constexpr auto byAddress = [](const auto &entry, const Band *band) { return std::less<>()(entry.first, band); };

bool isTruthy(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString)
        return !v.toString().isEmpty();
    return v.toBool();
}

} // namespace

struct ReportPreparer::CompiledObject {
    QVector<MemoPart> parts;
    QVector<Expression> expressions;  // one per expression part, in order
    bool blankLiterals = true;        // the literal parts are blanks alone
    qsizetype literalLength = 0;      // letters of the literal parts
    mutable double lineHeight = -1;   // of its font, once measured
    Expression value;                 // barcode, checkbox, picture from a field
    bool hasValue = false;
    Expression visible;
    bool hasVisible = false;
    QVector<Expression> rules;        // the conditions of its style rules, in order
    FontSpec font;                    // as designed: the font lineHeight was measured for
    QImage picture;                   // picture from a file, read once
};

struct ReportPreparer::CompiledBand {
    Expression visible;
    bool hasVisible = false;
    Expression condition;
    bool hasCondition = false;
    DataSource *source = nullptr;
    int dataset = -1;
    QVector<int> masterFields;
    QVector<int> detailFields;
    int masterDataset = -1;
    double cellStep = 0;  // data band in columns: mm from one row's cell to the next
    QVector<int> aheadTotals;  // totals this band shows of the rows printed after it
    // found once rather than by name for every row
    const Band *header = nullptr;       // data band: its header and footer
    const Band *footer = nullptr;
    QVector<const Band *> groups;       // data band: its groups, outermost first
    QVector<const Band *> details;      // data band: the detail bands under it
    const Band *groupFooter = nullptr;  // group header: its footer
    QVector<int> totals;                // data band: the totals its rows add to
    QVector<int> resets;                // the totals that start over once it has printed
    QVector<const CompiledObject *> objects;  // as the band lists its objects
    const ReportObject *crossTab = nullptr;   // its cross-tab, placed by the preparer itself
    const CompiledObject *crossTabCompiled = nullptr;
    DataSource *crossTabSource = nullptr;
    // detail band: its rows by master row, from the pass that counts pages
    // for the pass that prints
    mutable std::vector<std::optional<QVector<int>>> keptRows;
    mutable std::unique_ptr<RowIndex> detailIndex;  // detail band: its rows by the link fields
};

struct ReportPreparer::Aggregate {
    enum Function { Count, Sum, Avg, Min, Max, Other };
    AggregateSpec spec;
    Function function = Other;  // spec.function, known once
    Expression expression;
    const Band *dataBand = nullptr;
    const Band *container = nullptr;
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;
    // A total shown before its rows (group header, title, page header...)
    // is known only once they have printed: each pass records the value every
    // print of its band ends up with, and the next pass shows those.
    bool ahead = false;
    const Band *opener = nullptr;  // the band whose print starts its rows
    QVector<QVariant> recorded;
    QVector<QVariant> shown;
    bool hasShown = false;
    int print = -1;

    void startPass()
    {
        reset();
        print = -1;
        recorded.clear();
    }
    // Called as its band starts to print: the rows that follow are its own.
    void beginPrint()
    {
        closePrint();
        reset();
        recorded.append(QVariant());
        ++print;
    }
    void closePrint()
    {
        if (print >= 0 && print < recorded.size())
            recorded[print] = compute();
    }
    void reset()
    {
        sum = 0;
        count = 0;
        min = max = QVariant();
    }
    QVariant value() const
    {
        if (ahead && hasShown)
            return shown.value(print);
        return compute();
    }
    QVariant compute() const
    {
        switch (function) {
        case Count: return QVariant(double(count));
        case Sum: return sum;
        case Avg: return count ? QVariant(sum / double(count)) : QVariant(0.0);
        case Min: return min;
        default: return max;
        }
    }
};

struct ReportPreparer::BandInstance {
    double height = 0;
    QVector<Primitive> items;  // positions relative to the band's top
};

struct ReportPreparer::PageBands {
    const Band *title = nullptr, *summary = nullptr, *pageHeader = nullptr, *pageFooter = nullptr;
    const Band *columnHeader = nullptr, *columnFooter = nullptr;
};

// A data band being printed: its rows, the row it is at, and how far that
// row has gone (its own band printed, then each of its detail bands).
struct ReportPreparer::DataBandFrame {
    const Band *band = nullptr;
    const CompiledBand *compiled = nullptr;
    QVector<int> rows;
    int row = 0;
    int detail = -1;  // next detail band of the row; -1: the row has not started
    QStringList keys, previousKeys;
    int level0 = 0;
};

ReportPreparer::ReportPreparer(const Layout &layout, const QList<DataSource *> &sources,
                               const QVector<UserFunction> &functions, PrepareOptions options)
    : m_layout(layout), m_sources(sources), m_options(std::move(options)), m_formatter(m_options.locale)
{
    m_script.setTimeLimit(m_options.timeLimitMs);
    // the whole run is bounded too: many expressions each within their own
    // limit must not make a report that never ends
    m_script.setTotalTimeLimit(m_layout.timeLimit * 1000);
    for (const UserFunction &f : functions)
        m_script.registerFunction(f);
    m_rows.fill(0, m_sources.size());
}

ReportPreparer::~ReportPreparer() = default;

std::unique_ptr<PreparedReport> ReportPreparer::run()
{
    start();
    while (!step(QDeadlineTimer::Forever)) {
    }
    return result();
}

void ReportPreparer::start()
{
    const QDateTime now = m_options.now.isValid() ? m_options.now : QDateTime::currentDateTime();
    m_script.setGlobal(QStringLiteral("Date"), now.date().startOfDay());
    m_script.setGlobal(QStringLiteral("Time"), now.time().toString(QStringLiteral("hh:mm:ss")));
    m_script.setGlobal(QStringLiteral("Page"), 1);
    m_script.setGlobal(QStringLiteral("TotalPages"), 0);
    m_script.setGlobal(QStringLiteral("Line"), 0);
    m_script.runScript(m_layout.fullScript());
    compile();
    qint64 rowsPerPass = 0;
    for (const ReportPage &page : m_layout.pages)
        for (const Band &band : page.bands)
            if (band.type == BandType::MasterData) {
                const CompiledBand &cb = compiled(&band);
                rowsPerPass += cb.source ? cb.source->rowCount() : band.rowCount;
            }
    const bool counting = m_twoPass || m_aheadTotals;
    m_progressTotal = rowsPerPass * (counting ? 2 : 1);
    m_progressDone = 0;
    m_attempt = 0;
    if (counting) {
        m_phase = Phase::Counting;
        beginPass(nullptr);
    } else {
        beginPrinting();
    }
}

bool ReportPreparer::step(QDeadlineTimer deadline)
{
    do {
        if (m_phase == Phase::Done)
            return true;
        if (passStep())
            continue;
        if (m_phase == Phase::Counting) {
            m_totalPages = m_pageNumber;
            m_script.setGlobal(QStringLiteral("TotalPages"), m_totalPages);
            beginPrinting();
            continue;
        }
        // Totals shown ahead may change what prints (a band visible by its
        // total, a page total moving rows): the pass that shows them records
        // them again, and runs once more while they differ from what it showed.
        constexpr int MaxPasses = 3;
        const bool settled = std::all_of(m_aggregates.cbegin(), m_aggregates.cend(),
                                         [](const auto &a) { return !a->ahead || a->recorded == a->shown; });
        if (settled || m_attempt == MaxPasses) {
            m_result = std::move(m_printing);
            m_phase = Phase::Done;
            return true;
        }
        m_totalPages = m_pageNumber;
        m_script.setGlobal(QStringLiteral("TotalPages"), m_totalPages);
        beginPrinting();
    } while (!deadline.hasExpired());
    return m_phase == Phase::Done;
}

void ReportPreparer::beginPrinting()
{
    ++m_attempt;
    for (auto &a : m_aggregates)
        if (a->ahead) {
            a->shown = a->recorded;
            a->hasShown = true;
        }
    m_phase = Phase::Printing;
    m_printing = std::make_unique<PreparedReport>();
    beginPass(m_printing.get());
}

// ---- compiling -------------------------------------------------------------

void ReportPreparer::compile()
{
    // the script's helper functions may read them as well
    const QString script = m_layout.fullScript();
    m_usesLine = script.contains(QLatin1String("Line"));
    m_scriptUsesPage = script.contains(QLatin1String("Page"));
    for (const ReportPage &page : m_layout.pages) {
        for (const Band &band : page.bands)
            compileBand(band, page);
        planBands(page);
    }
    bindAggregates();
}

// The bands that print with a data band (its header, footer, groups and
// details) and a group's footer, as the page lists them.
void ReportPreparer::planBands(const ReportPage &page)
{
    for (const Band &band : page.bands) {
        CompiledBand &cb = compiling(&band);
        if (band.type == BandType::GroupHeader) {
            for (const Band &b : page.bands)
                if (b.type == BandType::GroupFooter && b.group == band.name) {
                    cb.groupFooter = &b;
                    break;
                }
        }
        if (!isDataBand(band.type))
            continue;
        const Band *previousData = nullptr;
        QVector<const Band *> pendingGroups;
        for (const Band &b : page.bands) {
            if (b.type == BandType::GroupHeader) {
                if (b.dataBand == band.name)
                    cb.groups.append(&b);
                else if (b.dataBand.isEmpty())
                    pendingGroups.append(&b);
            } else if (isDataBand(b.type)) {
                if (&b == &band)
                    cb.groups += pendingGroups;
                pendingGroups.clear();
                previousData = &b;
            } else if (b.type == BandType::Header && (b.dataBand == band.name)) {
                cb.header = &b;
            } else if (b.type == BandType::Footer &&
                       (b.dataBand == band.name || (b.dataBand.isEmpty() && previousData == &band))) {
                cb.footer = &b;
            }
            if (b.type == BandType::DetailData && b.master == band.name)
                cb.details.append(&b);
        }
        if (!cb.header) {
            // a header without dataBand belongs to the data band right below it
            const Band *last = nullptr;
            for (const Band &b : page.bands) {
                if (&b == &band) {
                    if (last && last->type == BandType::Header && last->dataBand.isEmpty())
                        cb.header = last;
                    break;
                }
                if (b.type != BandType::GroupHeader)
                    last = &b;
            }
        }
    }
}

// Each total is tied to the bands that feed, show and restart it, so that a
// row does not look through every total of the report.
void ReportPreparer::bindAggregates()
{
    for (int i = 0; i < m_aggregates.size(); ++i) {
        const Aggregate &a = *m_aggregates[i];
        if (a.ahead)
            compiling(a.opener).aheadTotals.append(i);
        compiling(a.dataBand).totals.append(i);
        if (a.container && !isDataBand(a.container->type) && !a.ahead)
            compiling(a.container).resets.append(i);
    }
}

ReportPreparer::CompiledBand *ReportPreparer::findCompiled(const Band *band) const
{
    const auto it = std::lower_bound(m_bandIndex.cbegin(), m_bandIndex.cend(), band, byAddress);
    Q_ASSERT(it != m_bandIndex.cend() && it->first == band);
    return it->second;
}

const Band *ReportPreparer::bandNamed(const QString &name, const QString &owner) const
{
    const Band *band = m_layout.findBand(name);
    if (!band)
        throw LayoutError(QStringLiteral("A banda \"%1\" citada por %2 não existe").arg(name, owner));
    return band;
}

// Child bands and detail bands refer to other bands by name; a chain that
// comes back to where it started would print forever.
void ReportPreparer::checkChains(const Band &band) const
{
    for (const auto &[link, what] : {std::pair{&Band::child, "filhas"}, std::pair{&Band::master, "de detalhe"}}) {
        QStringList chain{band.name};
        for (const Band *b = &band; b && !(b->*link).isEmpty();) {
            const QString next = b->*link;
            if (chain.contains(next))
                throw LayoutError(QStringLiteral("Bandas %1 em ciclo: %2 -> %3")
                                      .arg(QLatin1String(what), chain.join(QStringLiteral(" -> ")), next));
            chain.append(next);
            b = bandNamed(next, b->name);
        }
    }
}

void ReportPreparer::compileBand(const Band &band, const ReportPage &page)
{
    checkChains(band);
    auto compiled = std::make_shared<CompiledBand>();
    m_bands.insert(&band, compiled);
    m_bandIndex.insert(std::lower_bound(m_bandIndex.cbegin(), m_bandIndex.cend(), &band, byAddress),
                       std::pair<const Band *, CompiledBand *>{&band, compiled.get()});
    if (!band.visible.trimmed().isEmpty()) {
        compiled->visible = compileExpression(band.visible, band.name, &band);
        compiled->hasVisible = true;
    }
    if (band.type == BandType::GroupHeader) {
        if (band.condition.trimmed().isEmpty())
            throw LayoutError(QStringLiteral("O grupo %1 não tem condição").arg(band.name));
        compiled->condition = compileExpression(band.condition, band.name, &band);
        compiled->hasCondition = true;
    }
    if (band.columns > 1) {
        if (!isDataBand(band.type))
            throw LayoutError(QStringLiteral("A banda %1 tem colunas, mas só bandas de dados as têm").arg(band.name));
        const double room = page.columns > 1 ? page.effectiveColumnWidth() : page.printableWidth();
        const double width = band.columnWidth > 0 ? band.columnWidth
                                                  : (room - (band.columns - 1) * band.columnGap) / band.columns;
        if (width <= 0 || band.columns * width + (band.columns - 1) * band.columnGap > room + 0.01)
            throw LayoutError(QStringLiteral("As %1 colunas da banda %2 não cabem na largura de impressão")
                                  .arg(band.columns)
                                  .arg(band.name));
        compiled->cellStep = width + band.columnGap;
    }
    if (isDataBand(band.type) && !band.dataset.isEmpty()) {
        for (int i = 0; i < m_sources.size(); ++i)
            if (m_sources[i]->name() == band.dataset)
                compiled->dataset = i;
        if (compiled->dataset < 0)
            throw LayoutError(QStringLiteral("O conjunto de dados \"%1\" da banda %2 não existe").arg(band.dataset, band.name));
        compiled->source = m_sources[compiled->dataset];
    }
    if (band.type == BandType::DetailData && !band.master.isEmpty()) {
        const Band *master = bandNamed(band.master, band.name);
        if (band.masterFields.size() != band.detailFields.size())
            throw LayoutError(QStringLiteral("A banda %1 liga %2 campos do mestre a %3 do detalhe")
                                  .arg(band.name)
                                  .arg(band.masterFields.size())
                                  .arg(band.detailFields.size()));
        for (int i = 0; i < m_sources.size(); ++i)
            if (m_sources[i]->name() == master->dataset)
                compiled->masterDataset = i;
        auto resolve = [&](DataSource *source, const QString &field) {
            const int index = source ? source->fieldIndex(field) : -1;
            if (index < 0)
                throw LayoutError(QStringLiteral("O campo \"%1\" da ligação mestre-detalhe da banda %2 não existe")
                                      .arg(field, band.name));
            return index;
        };
        for (const QString &f : band.masterFields)
            compiled->masterFields.append(
                resolve(compiled->masterDataset >= 0 ? m_sources[compiled->masterDataset] : nullptr, f));
        for (const QString &f : band.detailFields)
            compiled->detailFields.append(resolve(compiled->source, f));
    }
    for (const ReportObject &object : band.objects) {
        auto co = std::make_shared<CompiledObject>();
        if (!object.visible.trimmed().isEmpty()) {
            co->visible = compileExpression(object.visible, object.name, &band);
            co->hasVisible = true;
        }
        co->font = object.font;
        for (const StyleRule &rule : object.rules)
            co->rules.append(compileExpression(rule.condition, object.name, &band));
        switch (object.kind) {
        case ObjectKind::Text:
        case ObjectKind::RichText:
            co->parts = splitMemo(object.text);
            for (const MemoPart &part : co->parts)
                if (part.isExpression)
                    co->expressions.append(compileExpression(part.text, object.name, &band));
                else if (co->literalLength += part.text.size(); !part.text.trimmed().isEmpty())
                    co->blankLiterals = false;
            break;
        case ObjectKind::Barcode:
            if (!BarcodeRenderer::isKnownType(object.barcodeType))
                throw LayoutError(QStringLiteral("O código de barras %1 tem um tipo desconhecido \"%2\"")
                                      .arg(object.name, object.barcodeType));
            [[fallthrough]];
        case ObjectKind::CheckBox:
            if (!object.text.trimmed().isEmpty()) {
                co->value = compileExpression(object.text, object.name, &band);
                co->hasValue = true;
            }
            break;
        case ObjectKind::Picture:
            if (!object.file.isEmpty()) {
                try {
                    co->picture = PictureLoader::fromFile(object.file, object.geometry.size());
                } catch (const std::invalid_argument &e) {
                    throw LayoutError(QStringLiteral("Imagem %1 do objeto %2: %3")
                                          .arg(object.file, object.name, QString::fromStdString(e.what())));
                }
            } else if (!object.text.trimmed().isEmpty()) {
                co->value = compileExpression(object.text, object.name, &band);
                co->hasValue = true;
            }
            break;
        case ObjectKind::Line:
        case ObjectKind::Rect:
            break;
        case ObjectKind::CrossTab:
            if (compiled->crossTab)
                throw LayoutError(QStringLiteral("A banda %1 tem mais de uma tabela cruzada").arg(band.name));
            compiled->crossTab = &object;
            compiled->crossTabCompiled = co.get();
            for (DataSource *source : m_sources)
                if (source->name() == object.crossTab.dataset)
                    compiled->crossTabSource = source;
            if (!compiled->crossTabSource)
                throw LayoutError(QStringLiteral("O conjunto de dados \"%1\" da tabela cruzada %2 não existe")
                                      .arg(object.crossTab.dataset, object.name));
            break;
        }
        m_objects.insert(&object, co);
        compiled->objects.append(co.get());
    }
}

Expression ReportPreparer::compileExpression(const QString &text, const QString &owner, const Band *container)
{
    ExpressionTranslator::Resolver resolver;
    resolver.dataset = [this](const QString &name) {
        for (int i = 0; i < m_sources.size(); ++i)
            if (m_sources[i]->name() == name)
                return i;
        return -1;
    };
    resolver.field = [this](int dataset, const QString &field) { return m_sources[dataset]->fieldIndex(field); };
    resolver.aggregate = [this, container, &owner](const AggregateSpec &spec) {
        return registerAggregate(spec, container, owner);
    };
    for (const Variable &v : m_layout.variables)
        resolver.variables.insert(v.name, v.expression);
    ExpressionTranslator translator(resolver);
    try {
        const ExpressionTranslator::Result result = translator.translate(text);
        m_usesLine = m_usesLine || result.javaScript.contains(QLatin1String("Line"));
        if (container && result.javaScript.contains(QLatin1String("Page")))
            m_pageBands.insert(container);
        m_twoPass = m_twoPass || result.usesTotalPages;
        return m_script.compile(result, text, owner);
    } catch (const std::invalid_argument &e) {
        throw ExpressionError(QStringLiteral("Erro na expressão \"%1\" do objeto %2: %3")
                                  .arg(text.left(200), owner, QString::fromStdString(e.what())));
    }
}

const Band *ReportPreparer::defaultAggregateBand(const Band *container) const
{
    if (container->type == BandType::GroupFooter && !container->group.isEmpty()) {
        const Band *header = m_layout.findBand(container->group);
        if (header)
            return defaultAggregateBand(header);
    }
    // the data band the container belongs to, else the next data band below it,
    // else the first data band of its page
    if (isDataBand(container->type))
        return container;
    if (!container->dataBand.isEmpty())
        if (const Band *b = m_layout.findBand(container->dataBand))
            return b;
    for (const ReportPage &page : m_layout.pages) {
        const Band *firstData = nullptr;
        bool seen = false;
        for (const Band &band : page.bands) {
            if (&band == container)
                seen = true;
            if (isDataBand(band.type)) {
                if (seen && container->type != BandType::Footer)
                    return &band;
                if (!firstData)
                    firstData = &band;
            }
        }
        if (seen) {
            if (container->type == BandType::Footer) {
                const Band *previous = nullptr;
                for (const Band &band : page.bands) {
                    if (&band == container)
                        break;
                    if (isDataBand(band.type))
                        previous = &band;
                }
                if (previous)
                    return previous;
            }
            return firstData;
        }
    }
    return nullptr;
}

int ReportPreparer::registerAggregate(const AggregateSpec &spec, const Band *container, const QString &owner)
{
    auto aggregate = std::make_shared<Aggregate>();
    aggregate->spec = spec;
    static const QHash<QString, Aggregate::Function> functions{
        {QStringLiteral("COUNT"), Aggregate::Count}, {QStringLiteral("SUM"), Aggregate::Sum},
        {QStringLiteral("AVG"), Aggregate::Avg},     {QStringLiteral("MIN"), Aggregate::Min},
        {QStringLiteral("MAX"), Aggregate::Max}};
    aggregate->function = functions.value(spec.function, Aggregate::Other);
    aggregate->container = container;
    aggregate->dataBand = spec.band.isEmpty() ? defaultAggregateBand(container) : bandNamed(spec.band, owner);
    if (!aggregate->dataBand)
        throw LayoutError(QStringLiteral("O total %1 do objeto %2 não tem banda de dados").arg(spec.function, owner));
    if (!spec.expression.isEmpty())
        aggregate->expression = compileExpression(spec.expression, owner, container);
    aggregate->opener = &printOwner(*container);
    aggregate->ahead = printsBeforeRows(*aggregate->opener, *aggregate->dataBand);
    m_aheadTotals = m_aheadTotals || aggregate->ahead;
    m_aggregates.append(aggregate);
    return int(m_aggregates.size() - 1);
}

// A child band prints where the band it hangs from does; its totals start
// with that band's print even when the child itself is hidden.
const Band &ReportPreparer::printOwner(const Band &band) const
{
    const Band *owner = &band;
    for (int guard = 0; guard < 1000; ++guard) {
        const Band *parent = nullptr;
        for (const ReportPage &page : m_layout.pages)
            for (const Band &b : page.bands)
                if (b.child == owner->name && &b != owner)
                    parent = &b;
        if (!parent)
            break;
        owner = parent;
    }
    return *owner;
}

// Whether a band (one that is not a child) showing a total of dataBand
// prints before the rows it totals: headers, the title, a master row
// totalling its details. Those totals take a counting pass.
bool ReportPreparer::printsBeforeRows(const Band &owner, const Band &dataBand) const
{
    switch (owner.type) {
    case BandType::ReportTitle:
    case BandType::PageHeader:
    case BandType::ColumnHeader:
    case BandType::Header:
    case BandType::GroupHeader:
        return true;
    case BandType::MasterData:
    case BandType::DetailData:
        for (const Band *b = &dataBand; b && b != &owner && !b->master.isEmpty();) {
            b = m_layout.findBand(b->master);
            if (b == &owner)
                return true;
        }
        return false;
    default:
        return false;
    }
}

QVariant ReportPreparer::fieldValue(int dataset, int field) const
{
    return m_sources[dataset]->value(m_rows[dataset], field);
}

QVariant ReportPreparer::aggregateValue(int aggregate) const
{
    return m_aggregates[aggregate]->value();
}

// ---- traversal -------------------------------------------------------------

void ReportPreparer::beginPass(PreparedReport *sink)
{
    m_sink = sink;
    m_pageNumber = 0;
    m_pageOpen = false;
    for (auto &a : m_aggregates)
        a->startPass();
    m_pageIndex = 0;
    m_nextBand = -1;
    m_frames.clear();
}

// One step of a pass: a row of a data band with the bands around it, the
// start of a data band, or the start or end of a report page. False once the
// pass is over.
bool ReportPreparer::passStep()
{
    if (!m_frames.empty()) {
        dataBandStep();
        return true;
    }
    if (m_pageIndex >= m_layout.pages.size()) {
        for (auto &a : m_aggregates)
            a->closePrint();
        return false;
    }
    const ReportPage &page = m_layout.pages[m_pageIndex];
    if (m_nextBand < 0) {
        openReportPage(page);
        m_nextBand = 0;
        return true;
    }
    while (m_nextBand < page.bands.size() && page.bands[m_nextBand].type != BandType::MasterData)
        ++m_nextBand;
    if (m_nextBand < page.bands.size()) {
        enterDataBand(page.bands[m_nextBand++]);
        return true;
    }
    closeReportPage();
    ++m_pageIndex;
    m_nextBand = -1;
    return true;
}

void ReportPreparer::openReportPage(const ReportPage &page)
{
    m_page = &page;
    m_furniture = std::make_unique<PageBands>();
    for (const Band &band : page.bands) {
        switch (band.type) {
        case BandType::ReportTitle: m_furniture->title = &band; break;
        case BandType::ReportSummary: m_furniture->summary = &band; break;
        case BandType::PageHeader: m_furniture->pageHeader = &band; break;
        case BandType::PageFooter: m_furniture->pageFooter = &band; break;
        case BandType::ColumnHeader: m_furniture->columnHeader = &band; break;
        case BandType::ColumnFooter: m_furniture->columnFooter = &band; break;
        default: break;
        }
    }
    startPage();
    // with columns, the title and the summary take the page's whole width
    m_fullWidth = true;
    if (m_furniture->title)
        printBand(m_furniture->title);
    m_fullWidth = false;
}

void ReportPreparer::closeReportPage()
{
    closeColumns();
    m_fullWidth = true;
    if (m_furniture->summary)
        printBand(m_furniture->summary);
    m_fullWidth = false;
    finishPage(true);
}

QVector<int> ReportPreparer::rowsOf(const Band &band)
{
    const CompiledBand &cb = compiled(&band);
    QVector<int> rows;
    if (!cb.source) {
        for (int i = 0; i < band.rowCount; ++i)
            rows.append(i);
        return rows;
    }
    if (band.type == BandType::DetailData && !cb.masterFields.isEmpty() && cb.masterDataset >= 0)
        return detailRows(cb);
    const int count = cb.source->rowCount();
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(i);
    return rows;
}

// The detail rows of the current master row. The pass that counts pages keeps
// them for the pass that prints, which takes them back: a dataset looks them
// up at a cost, and would do it twice.
QVector<int> ReportPreparer::detailRows(const CompiledBand &cb)
{
    const int masterRow = m_rows[cb.masterDataset];
    const bool keep = masterRow >= 0 && masterRow < MaxKeptDetailLists;
    if (m_sink && keep && size_t(masterRow) < cb.keptRows.size()) {
        if (std::optional<QVector<int>> &kept = cb.keptRows[size_t(masterRow)]) {
            QVector<int> rows = std::move(*kept);
            kept.reset();
            return rows;
        }
    }
    QVariantList values;
    DataSource *master = m_sources[cb.masterDataset];
    for (int f : cb.masterFields)
        values.append(master->value(m_rows[cb.masterDataset], f));
    // the detail is read once per run, not once per master row
    if (!cb.detailIndex)
        cb.detailIndex = std::make_unique<RowIndex>(*cb.source, cb.detailFields);
    QVector<int> rows = cb.detailIndex->rows(values);
    if (!m_sink && keep) {
        if (cb.keptRows.size() <= size_t(masterRow))
            cb.keptRows.resize(std::clamp<size_t>(size_t(master->rowCount()), size_t(masterRow) + 1, MaxKeptDetailLists));
        cb.keptRows[size_t(masterRow)] = rows;
    }
    return rows;
}

// A group's key is its condition's value as text.
QString ReportPreparer::groupKey(const Band *group)
{
    const QVariant value = m_script.evaluate(compiled(group).condition, *this);
    // a text is its own key (the formatter would hand back the same letters)
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return m_formatter.format(value);
}

void ReportPreparer::groupKeys(const QVector<const Band *> &groups, QStringList &keys)
{
    if (groups.isEmpty())
        return;  // (resizing an empty list would allocate it)
    keys.resize(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        keys[i] = groupKey(groups[i]);
}

const Band *ReportPreparer::footerOf(const Band *groupHeader) const
{
    return compiled(groupHeader).groupFooter;
}

void ReportPreparer::printGroupFooters(const QVector<const Band *> &groups, int fromLevel)
{
    for (int level = int(groups.size()) - 1; level >= fromLevel; --level)
        if (const Band *footer = footerOf(groups[level]))
            printBand(footer);
}

void ReportPreparer::enterDataBand(const Band &band)
{
    QVector<int> rows = rowsOf(band);
    if (rows.isEmpty())
        return;
    const CompiledBand &cb = compiled(&band);
    if (cb.header)
        printBand(cb.header);
    DataBandFrame frame;
    frame.band = &band;
    frame.compiled = &cb;
    frame.rows = std::move(rows);
    frame.level0 = m_groupLevel;
    m_frames.push_back(std::move(frame));
}

// The innermost data band goes one step: its next row starts, or the row's
// next detail band starts, or the row ends, or the band ends.
void ReportPreparer::dataBandStep()
{
    DataBandFrame &frame = m_frames.back();
    const CompiledBand &cb = *frame.compiled;
    if (frame.detail < 0) {
        if (frame.row < frame.rows.size()) {
            if (m_frames.size() == 1)
                ++m_progressDone;
            startRow(frame);
            frame.detail = 0;
            return;
        }
        printGroupFooters(cb.groups, 0);
        m_groupLevel = frame.level0;
        m_frames.pop_back();  // frame is gone from here on
        if (cb.footer)
            printBand(cb.footer);
        return;
    }
    if (frame.detail < cb.details.size()) {
        const Band *detail = cb.details[frame.detail++];
        enterDataBand(*detail);  // frame is no longer safe to use
        return;
    }
    frame.keys.swap(frame.previousKeys);
    ++frame.row;
    frame.detail = -1;
}

void ReportPreparer::startRow(DataBandFrame &frame)
{
    const Band &band = *frame.band;
    const CompiledBand &cb = *frame.compiled;
    const QVector<const Band *> &groups = cb.groups;
    const QVector<int> &rows = frame.rows;
    const int i = frame.row;
    if (cb.dataset >= 0)
        m_rows[cb.dataset] = rows[i];
    if (!cb.details.isEmpty() && cb.source)
        cb.source->followRow(rows[i]);  // details nested in this row show its own
    if (m_usesLine)
        m_script.setGlobal(QStringLiteral("Line"), i + 1);
    groupKeys(groups, frame.keys);
    int changed = 0;
    if (i > 0) {
        while (changed < frame.keys.size() && frame.keys[changed] == frame.previousKeys[changed])
            ++changed;
        if (changed < frame.keys.size()) {
            if (cb.dataset >= 0)
                m_rows[cb.dataset] = rows[i - 1];
            printGroupFooters(groups, changed);
            if (cb.dataset >= 0)
                m_rows[cb.dataset] = rows[i];
        }
    }
    for (int level = (i == 0 ? 0 : changed); level < groups.size(); ++level) {
        const Band *g = groups[level];
        openColumn();
        if (g->keepTogether && !m_atTop && !groupFits(groups, level, band, rows, i))
            breakFlow();
        m_groupLevel = frame.level0 + level;
        printBand(g);
    }
    m_groupLevel = frame.level0 + int(groups.size());
    printBand(&band);
}

// Whether the group starting at rows[first] can begin here: the whole group
// (header, its rows, footer) fits in the room left, or it would not fit on
// an empty page either and its header has at least its first row under it.
bool ReportPreparer::groupFits(const QVector<const Band *> &groups, int level, const Band &dataBand,
                               const QVector<int> &rows, int first)
{
    const CompiledBand &cb = compiled(&dataBand);
    const double pageRoom = m_limit - m_bodyTop;
    const QVector<const Band *> outer = groups.mid(0, level + 1);
    QStringList key, current;
    groupKeys(outer, key);
    // the header is measured with the totals of the group it is about to open
    const QVector<int> &ahead = compiled(groups[level]).aheadTotals;
    for (int a : ahead)
        ++m_aggregates[a]->print;
    double need = layoutBand(*groups[level]).height;
    for (int a : ahead)
        --m_aggregates[a]->print;
    const double headerAndFirst = need + layoutBand(dataBand).height;
    for (int j = first; j < rows.size() && need <= pageRoom; ++j) {
        if (cb.dataset >= 0)
            m_rows[cb.dataset] = rows[j];
        if (j > first) {
            groupKeys(outer, current);
            if (current != key)
                break;
        }
        need += layoutBand(dataBand).height;
    }
    if (cb.dataset >= 0)
        m_rows[cb.dataset] = rows[first];
    if (const Band *footer = footerOf(groups[level]))
        need += footer->height;
    if (need <= room() + Epsilon)
        return true;
    if (need <= pageRoom + Epsilon)
        return false;
    return headerAndFirst <= room() + Epsilon;
}

void ReportPreparer::accumulate(const CompiledBand &dataBand)
{
    for (int i : dataBand.totals) {
        Aggregate *a = m_aggregates[i].get();
        if (a->function == Aggregate::Count) {
            ++a->count;
            continue;
        }
        const QVariant v = m_script.evaluate(a->expression, *this);
        const bool extremes = a->function == Aggregate::Min || a->function == Aggregate::Max;
        if (v.metaType().id() == QMetaType::Double && !extremes && !v.isNull()) {
            // the usual sum of a money field: read without conversions
            ++a->count;
            a->sum += *static_cast<const double *>(v.constData());
            continue;
        }
        if (!v.isValid() || v.isNull())
            continue;
        ++a->count;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            a->sum += d;
        if (!extremes)
            continue;  // only the extremes need the values compared
        const auto less = [](const QVariant &x, const QVariant &y) {
            return QVariant::compare(x, y) == QPartialOrdering::Less;
        };
        if (!a->min.isValid() || less(v, a->min))
            a->min = v;
        if (!a->max.isValid() || less(a->max, v))
            a->max = v;
    }
}

// ---- bands -----------------------------------------------------------------

bool ReportPreparer::isVisible(const Expression *visible)
{
    return !visible || isTruthy(m_script.evaluate(*visible, *this));
}

const StyleRule *ReportPreparer::matchingRule(const ReportObject &object, const CompiledObject &co)
{
    for (qsizetype r = 0; r < co.rules.size(); ++r)
        if (isTruthy(m_script.evaluate(co.rules[r], *this)))
            return &object.rules[r];
    return nullptr;
}

bool ReportPreparer::printBand(const Band *band, bool furniture)
{
    const CompiledBand &cb = compiled(band);
    for (int a : cb.aheadTotals)
        m_aggregates[a]->beginPrint();
    if (!isVisible(cb.hasVisible ? &cb.visible : nullptr))
        return false;
    BandInstance instance = layoutBand(*band);
    if (cb.crossTab && !furniture) {
        printCrossTab(*band, cb, std::move(instance));
        afterPlaced(*band, cb, furniture);
        return true;
    }
    // laid out again when it moves to the next page: it shows that page's number
    const auto moveOn = [&] {
        const int page = m_pageNumber;
        breakFlow();
        if (m_pageNumber != page && (m_scriptUsesPage || m_pageBands.contains(band)))
            instance = layoutBand(*band);
    };
    const bool nextCell = !furniture && m_cells.band == band && instance.height <= m_limit - m_cells.top + Epsilon;
    if (!furniture && !nextCell) {
        m_cells = {};  // any other band, or a row with no room beside the others, starts a new line
        openColumn();
        if (band->startNewPage && !m_atTop)
            moveOn();
        while (instance.height > room() + Epsilon) {
            // a band that fits on a page (column) of its own moves there
            // whole; only a taller one is split
            if (band->allowSplit && room() > Epsilon && instance.height > m_limit - m_bodyTop + Epsilon) {
                BandInstance rest = splitOff(instance, room());
                place(std::move(instance), m_y);
                breakFlow();
                instance = std::move(rest);
                continue;
            }
            if (m_atTop)
                break;  // taller than a whole page and not allowed to split: printed cut
            moveOn();
        }
    }
    double top = m_y;
    double left = 0;
    if (nextCell) {
        top = m_cells.top;
        left = m_cells.column * cb.cellStep;
        m_cells.height = std::max(m_cells.height, instance.height);
        m_y = m_cells.top + m_cells.height;
    } else {
        if (!furniture && band->columns > 1)
            m_cells = {band, m_y, instance.height, 0};
        m_y += instance.height;
    }
    if (m_cells.band == band && ++m_cells.column == band->columns)
        m_cells = {};
    if (!furniture)
        m_atTop = false;
    afterPrinted(*band, cb, instance);
    place(std::move(instance), top, left);
    afterPlaced(*band, cb, furniture);
    return true;
}

void ReportPreparer::afterPlaced(const Band &band, const CompiledBand &cb, bool furniture)
{
    // a row counts in the totals of the page it printed on, before its child
    // band may start the next page
    if (isDataBand(band.type))
        accumulate(cb);
    if (!band.child.isEmpty())
        if (const Band *child = m_layout.findBand(band.child); child && child != &band)
            printBand(child, furniture);
}

// A band with a cross-tab: the cross-tab grows with its data from its place
// in the band, going on to the next pages down (column headers again on top)
// and, when wider than the page, again from the first rows on further pages
// for the next columns (row headers again at the left). The band's other
// objects print where designed, those under the cross-tab after its last piece.
void ReportPreparer::printCrossTab(const Band &band, const CompiledBand &cb, BandInstance &&instance)
{
    const ReportObject &object = *cb.crossTab;
    const CompiledObject &co = *cb.crossTabCompiled;
    const bool shown = isVisible(co.hasVisible ? &co.visible : nullptr);
    const CrossTab table(object, *cb.crossTabSource, m_formatter, m_measurer);
    const bool printsTable = shown && !table.isEmpty();
    m_cells = {};
    openColumn();
    if (band.startNewPage && !m_atTop)
        breakFlow();
    // the objects designed under the cross-tab print under it, however far it grew
    const double crossBottom = object.geometry.bottom();
    BandInstance after;
    if (printsTable) {
        QSet<QString> under;
        for (const ReportObject &o : band.objects)
            if (&o != &object && o.geometry.top() >= crossBottom - Epsilon)
                under.insert(o.name);
        after.height = std::max(0.0, instance.height - crossBottom);
        QVector<Primitive> above;
        for (Primitive &p : instance.items) {
            if (under.contains(p.object)) {
                p.rect.translate(0, -crossBottom);
                after.items.append(std::move(p));
            } else {
                above.append(std::move(p));
            }
        }
        instance.items = std::move(above);
    }
    const double first = printsTable ? object.geometry.top() + table.headerHeight() + table.rowHeight() : instance.height;
    if (first > room() + Epsilon && !m_atTop)
        breakFlow();
    const double bandTop = m_y;
    const int bandPage = m_pageNumber, bandColumn = m_column;
    const double bandHeight = instance.height;
    afterPrinted(band, cb, instance);
    place(std::move(instance), bandTop);
    m_atTop = false;
    if (!printsTable) {
        m_y = bandTop + bandHeight;
        return;
    }
    const double width = (m_columnOpen ? m_page->effectiveColumnWidth() : m_page->printableWidth()) - object.geometry.left();
    double top = bandTop + object.geometry.top();
    bool firstPiece = true;
    for (const auto &[firstColumn, endColumn] : table.columnRuns(width)) {
        for (int row = 0; row < table.bodyRows();) {
            if (!firstPiece) {
                breakFlow();
                top = m_y;
            }
            firstPiece = false;
            const int end = row + table.rowsFitting(row, m_limit - top);
            BandInstance piece;
            piece.items = table.piece(row, end, firstColumn, endColumn);
            piece.height = table.headerHeight() + (end - row) * table.rowHeight();
            m_y = top + piece.height;
            m_atTop = false;
            place(std::move(piece), top, object.geometry.left());
            row = end;
        }
    }
    // a cross-tab shorter than designed leaves the objects under it where they were
    if (m_pageNumber == bandPage && m_column == bandColumn)
        m_y = std::max(m_y, bandTop + crossBottom);
    if (after.height > room() + Epsilon)
        breakFlow();
    const double afterHeight = after.height;
    place(std::move(after), m_y);
    m_y += afterHeight;
}

void ReportPreparer::afterPrinted(const Band &band, const CompiledBand &cb, const BandInstance &instance)
{
    for (int i : cb.resets)
        m_aggregates[i]->reset();
    if (band.type == BandType::GroupHeader && m_sink) {
        for (const Primitive &p : instance.items)
            if (p.type == Primitive::Text && !p.text.trimmed().isEmpty()) {
                m_sink->addOutline({p.text.simplified(), m_pageNumber - 1, m_y - instance.height, m_groupLevel});
                break;
            }
    }
}

ReportPreparer::BandInstance ReportPreparer::layoutBand(const Band &band)
{
    BandInstance instance;
    instance.height = band.height;
    // growth of each object, to shift the objects below it
    struct Growth {
        double bottom;  // design bottom
        double left, right;
        double grow;
    };
    QVarLengthArray<Growth, 16> growths;
    if (m_sink) {
        instance.items.swap(m_spareItems);
        instance.items.reserve(band.objects.size());
    }
    const QVector<const CompiledObject *> &compiledObjects = compiled(&band).objects;
    for (qsizetype o = 0; o < band.objects.size(); ++o) {
        const ReportObject &object = band.objects[o];
        if (object.kind == ObjectKind::CrossTab)
            continue;  // placed piece by piece when the band prints
        // the pass that only counts pages needs the heights alone: an object
        // that cannot grow does not change them
        if (!m_sink && !object.stretch)
            continue;
        const CompiledObject &co = *compiledObjects[o];
        if (!isVisible(co.hasVisible ? &co.visible : nullptr))
            continue;
        const StyleRule *rule = co.rules.isEmpty() ? nullptr : matchingRule(object, co);
        if (rule && rule->hide)
            continue;
        const qsizetype first = instance.items.size();
        if (rule)
            layoutObject(styledBy(object, *rule), co, instance);
        else
            layoutObject(object, co, instance);
        double grow = 0;
        if (object.shift) {
            for (const Growth &g : growths)
                if (g.bottom <= object.geometry.top() + Epsilon && g.left < object.geometry.right() &&
                    g.right > object.geometry.left())
                    grow = std::max(grow, g.grow);
            for (qsizetype i = first; i < instance.items.size(); ++i)
                instance.items[i].rect.translate(0, grow);
        }
        double bottom = object.geometry.bottom() + grow;
        for (qsizetype i = first; i < instance.items.size(); ++i)
            bottom = std::max(bottom, instance.items[i].rect.bottom());
        growths.append({object.geometry.bottom(), object.geometry.left(), object.geometry.right(),
                        bottom - object.geometry.bottom()});
        instance.height = std::max(instance.height, bottom);
    }
    return instance;
}

QString ReportPreparer::renderMemo(const CompiledObject &co, const ReportObject &object, QVariant *single)
{
    QString text;
    // text around values: room for it and a few values at once
    if (co.literalLength > 0 && !co.expressions.isEmpty())
        text.reserve(co.literalLength + 16 * co.expressions.size());
    int e = 0;
    int expressionParts = 0;
    QVariant last;
    for (const MemoPart &part : co.parts) {
        if (!part.isExpression) {
            text += part.text;
            continue;
        }
        last = m_script.evaluate(co.expressions[e++], *this);
        ++expressionParts;
        QString shown = m_formatter.format(last, object.formatKind, object.format);
        // values are text: in rich text they must not become markup
        if (object.kind == ObjectKind::RichText)
            shown = shown.toHtmlEscaped();
        if (co.parts.size() == 1)
            text = std::move(shown);
        else
            text += shown;
    }
    if (single && expressionParts == 1 && co.blankLiterals)
        *single = std::move(last);
    return text;
}

void ReportPreparer::layoutObject(const ReportObject &object, const CompiledObject &co, BandInstance &instance)
{
    // made where it stays rather than moved there (nothing else is added to
    // the band until it is done)
    Primitive &p = instance.items.emplaceBack();
    p.rect = object.geometry;
    p.object = object.name;
    p.font = object.font;
    p.hAlign = object.hAlign;
    p.vAlign = object.vAlign;
    p.fill = object.fill;
    p.color = object.frameColor;
    p.penWidth = object.frameWidth;
    switch (object.kind) {
    case ObjectKind::Text: {
        p.type = Primitive::Text;
        QString text = renderMemo(co, object, &p.value);
        const double width = std::max(0.0, object.geometry.width() - 2 * TextInset);
        // most texts are one line that fits: kept as they are, not cut into a list
        QStringList lines;
        if (!m_measurer.fitsOneLine(object.font, text, width, object.wordWrap))
            lines = m_measurer.wrap(object.font, text, width, object.wordWrap);
        // measured once for the designed font; a style rule's font each time
        if (!(object.font == co.font))
            p.lineHeight = m_measurer.lineHeight(object.font);
        else if (co.lineHeight < 0)
            p.lineHeight = co.lineHeight = m_measurer.lineHeight(object.font);
        else
            p.lineHeight = co.lineHeight;
        const double needed = std::max<qsizetype>(1, lines.size()) * p.lineHeight;
        if (object.stretch && needed > p.rect.height())
            p.rect.setHeight(needed);
        else if (!object.stretch && needed > p.rect.height() + Epsilon)
            lines = lines.mid(0, std::max<qsizetype>(1, qsizetype(p.rect.height() / p.lineHeight + Epsilon)));
        p.text = lines.isEmpty() ? std::move(text) : lines.join(QLatin1Char('\n'));
        break;
    }
    case ObjectKind::RichText: {
        p.type = Primitive::RichText;
        p.text = renderMemo(co, object, nullptr);
        if (object.stretch) {
            QTextDocument doc;
            doc.setDefaultFont(TextMeasurer::toQFont(object.font));
            doc.setHtml(p.text);
            // laid out in points: 72 per inch
            doc.setTextWidth(object.geometry.width() / 25.4 * 72.0);
            p.rect.setHeight(std::max(p.rect.height(), doc.size().height() * 25.4 / 72.0));
        }
        break;
    }
    case ObjectKind::Line:
        p.type = Primitive::Line;
        p.penWidth = std::max(0.1, object.frameWidth);
        break;
    case ObjectKind::Rect:
    case ObjectKind::CrossTab:
        p.type = Primitive::Rect;
        break;
    case ObjectKind::CheckBox: {
        p.type = Primitive::Rect;
        p.penWidth = std::max(0.2, object.frameWidth);
        if (co.hasValue && isTruthy(m_script.evaluate(co.value, *this))) {
            Primitive mark;
            mark.type = Primitive::Text;
            mark.rect = object.geometry;
            mark.object = object.name;
            mark.font = object.font;
            mark.hAlign = HAlign::Center;
            mark.vAlign = VAlign::Center;
            mark.text = QStringLiteral("X");
            mark.lineHeight = m_measurer.lineHeight(object.font);
            instance.items.append(mark);
        }
        return;
    }
    case ObjectKind::Barcode: {
        p.type = Primitive::Image;
        const QString data = co.hasValue ? m_formatter.format(m_script.evaluate(co.value, *this)) : QString();
        try {
            p.image = BarcodeRenderer::render(object.barcodeType, data);
        } catch (const std::invalid_argument &e) {
            throw ExpressionError(QStringLiteral("Código de barras do objeto %1 com o valor \"%2\": %3")
                                      .arg(object.name, data.left(80), QString::fromStdString(e.what())));
        }
        const bool linear = !BarcodeRenderer::isTwoDimensional(object.barcodeType);
        if (object.showText && linear && !data.isEmpty() && p.rect.height() > BarcodeTextHeight * 2) {
            Primitive caption;
            caption.type = Primitive::Text;
            caption.object = object.name;
            caption.font = object.font;
            caption.font.size = std::min(object.font.size, 8.0);
            caption.hAlign = HAlign::Center;
            caption.lineHeight = m_measurer.lineHeight(caption.font);
            caption.rect = QRectF(p.rect.left(), p.rect.bottom() - BarcodeTextHeight, p.rect.width(), BarcodeTextHeight);
            caption.text = data;
            caption.value = data;
            p.rect.setHeight(p.rect.height() - BarcodeTextHeight);
            instance.items.append(caption);
            return;
        }
        break;
    }
    case ObjectKind::Picture: {
        p.type = Primitive::Image;
        if (!co.picture.isNull()) {
            p.image = co.picture;
        } else if (co.hasValue) {
            const QVariant v = m_script.evaluate(co.value, *this);
            try {
                if (v.metaType().id() == QMetaType::QByteArray)
                    p.image = PictureLoader::fromData(v.toByteArray(), object.geometry.size());
                else if (!v.toString().isEmpty())
                    p.image = PictureLoader::fromFile(v.toString(), object.geometry.size());
            } catch (const std::invalid_argument &e) {
                throw ExpressionError(QStringLiteral("Imagem do objeto %1: %2").arg(object.name, QString::fromStdString(e.what())));
            }
        }
        break;
    }
    }
}

ReportPreparer::BandInstance ReportPreparer::splitOff(BandInstance &instance, double room)
{
    BandInstance rest;
    QVector<Primitive> kept;
    for (Primitive &p : instance.items) {
        if (p.rect.bottom() <= room + Epsilon) {
            kept.append(p);
            continue;
        }
        if (p.rect.top() >= room - Epsilon) {
            p.rect.translate(0, -room);
            rest.items.append(p);
            continue;
        }
        if (p.type == Primitive::Text && p.lineHeight > 0) {
            const QStringList lines = p.lines();
            const qsizetype fit = qsizetype((room - p.rect.top()) / p.lineHeight + Epsilon);
            if (fit > 0 && fit < lines.size()) {
                Primitive head = p;
                head.text = lines.mid(0, fit).join(QLatin1Char('\n'));
                head.rect.setHeight(fit * p.lineHeight);
                head.value = QVariant();
                kept.append(head);
                Primitive tail = p;
                tail.text = lines.mid(fit).join(QLatin1Char('\n'));
                tail.value = QVariant();
                tail.rect = QRectF(p.rect.left(), 0, p.rect.width(), (lines.size() - fit) * p.lineHeight);
                rest.items.append(tail);
                continue;
            }
        }
        // what cannot be cut moves to the next page whole, unless it already
        // starts at the top: then no page is tall enough and it is printed cut
        if (p.rect.top() <= Epsilon) {
            kept.append(p);
            continue;
        }
        p.rect.moveTop(0);
        rest.items.append(p);
    }
    instance.items = kept;
    instance.height = room;
    for (const Primitive &p : rest.items)
        rest.height = std::max(rest.height, p.rect.bottom());
    return rest;
}

void ReportPreparer::place(BandInstance &&instance, double top, double left)
{
    if (!m_sink)
        return;
    const double column = m_columnOpen ? m_column * (m_page->effectiveColumnWidth() + m_page->columnGap) : 0.0;
    const QPointF origin(m_page->leftMargin + column + left, m_page->topMargin + top);
    for (Primitive &p : instance.items)
        p.rect.translate(origin);
    m_current.items.append(std::move(instance.items));
    instance.items.clear();  // keeps its memory for the next band
    m_spareItems.swap(instance.items);
}

// ---- pages -----------------------------------------------------------------

void ReportPreparer::startPage()
{
    ++m_pageNumber;
    m_pageOpen = true;
    m_script.setGlobal(QStringLiteral("Page"), m_pageNumber);
    m_current.items.clear();  // keeps its memory for the next page
    m_current.width = m_page->width();
    m_current.height = m_page->height();
    m_contentHeight = m_page->height() - m_page->topMargin - m_page->bottomMargin;
    m_limit = m_contentHeight;
    if (m_furniture->pageFooter)
        m_limit -= m_furniture->pageFooter->height;
    if (m_furniture->columnFooter)
        m_limit -= m_furniture->columnFooter->height;
    m_y = 0;
    m_atTop = true;
    m_column = 0;
    m_columnOpen = false;
    m_columnsBottom = 0;
    m_cells = {};
    if (m_furniture->pageHeader && (m_pageNumber > 1 || m_furniture->pageHeader->printOnFirstPage))
        printBand(m_furniture->pageHeader, true);
    if (m_furniture->columnHeader && m_page->columns <= 1)
        printBand(m_furniture->columnHeader, true);
    m_bodyTop = m_y;
    m_columnTop = m_y;
}

void ReportPreparer::finishPage(bool last)
{
    if (!m_pageOpen)
        return;
    if (m_page->columns > 1) {
        closeColumn();
    } else if (m_furniture->columnFooter) {
        m_y = m_limit;
        printBand(m_furniture->columnFooter, true);
    }
    const Band *footer = m_furniture->pageFooter;
    if (footer && (!last || footer->printOnLastPage) && (m_pageNumber > 1 || footer->printOnFirstPage)) {
        m_y = m_contentHeight - footer->height;
        printBand(footer, true);
    }
    if (m_sink)
        m_sink->addPage(m_current);
    m_pageOpen = false;
}

void ReportPreparer::newPage()
{
    finishPage(false);
    startPage();
}

// ---- columns ---------------------------------------------------------------
// On a page with columns the body bands fill a column down, then the next one
// across, then the next page; each column has its own column header and
// footer. The page header and footer, the title and the summary span the page.

void ReportPreparer::openColumn()
{
    if (m_page->columns <= 1 || m_columnOpen || m_fullWidth)
        return;
    if (m_column == 0)
        m_columnTop = m_y;
    m_y = m_columnTop;
    m_columnOpen = true;
    if (m_furniture->columnHeader)
        printBand(m_furniture->columnHeader, true);
    m_bodyTop = m_y;
    // under the title the first column is not the top of a page: a band too
    // tall for the room there still moves on
    if (m_column > 0)
        m_atTop = true;
}

void ReportPreparer::closeColumn()
{
    if (!m_columnOpen)
        return;
    m_columnsBottom = std::max(m_columnsBottom, m_y);
    if (m_furniture->columnFooter) {
        m_y = m_limit;
        printBand(m_furniture->columnFooter, true);
    }
    m_columnOpen = false;
}

// The columns end: what follows starts under the longest one.
void ReportPreparer::closeColumns()
{
    if (!m_columnOpen)
        return;
    closeColumn();
    m_y = m_columnsBottom;
    m_column = 0;
    m_atTop = false;
}

// Where the flow goes when the room runs out: the next column, else the next page.
void ReportPreparer::breakFlow()
{
    if (m_columnOpen && m_column + 1 < m_page->columns) {
        closeColumn();
        ++m_column;
    } else {
        newPage();
    }
    openColumn();
}

} // namespace rpt
