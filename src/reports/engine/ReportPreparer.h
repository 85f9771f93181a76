#pragma once

#include "reports/engine/DataSource.h"
#include "reports/engine/Layout.h"
#include "reports/engine/PreparedReport.h"
#include "reports/engine/ScriptEngine.h"
#include "reports/engine/TextMeasurer.h"
#include "reports/engine/UserFunction.h"
#include "reports/engine/ValueFormatter.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace rpt {

struct PrepareOptions {
    int timeLimitMs = ScriptEngine::DefaultTimeLimitMs;
    QLocale locale;
    QDateTime now;  // Date and Time; the current time when invalid
};

// Runs a layout over its datasets and produces the prepared pages: bands in
// order, groups, master-detail, totals, page furniture, stretching, page
// breaks, and a first counting pass when the total page count or a total
// placed before its rows is shown.
//
// The work goes a row at a time, so that a host whose thread must keep
// serving its windows can prepare in slices: start(), then step() until it
// says it is done, then result(). run() does it all at once.
class ReportPreparer : private ArgumentSource {
public:
    ReportPreparer(const Layout &layout, const QList<DataSource *> &sources, const QVector<UserFunction> &functions,
                   PrepareOptions options);
    ~ReportPreparer() override;

    // Throws ExpressionError or LayoutError (both name the object).
    std::unique_ptr<PreparedReport> run();

    // The script and the compiled layout; throws as run() does.
    void start();
    // Goes on until the deadline has passed or the report is done; true
    // when done. Throws as run() does.
    bool step(QDeadlineTimer deadline);
    std::unique_ptr<PreparedReport> result() { return std::move(m_result); }
    // The pages printed so far (none while the pages are only counted).
    const PreparedReport *pagesSoFar() const { return m_printing.get(); }
    // Rows of the outermost data bands done, of every pass planned.
    qint64 progressDone() const { return std::min(m_progressDone, m_progressTotal); }
    qint64 progressTotal() const { return m_progressTotal; }

private:
    struct CompiledObject;
    struct CompiledBand;
    struct Aggregate;
    struct BandInstance;
    struct PageBands;

    // compiling
    void compile();
    void compileBand(const Band &band, const ReportPage &page);
    void checkChains(const Band &band) const;
    Expression compileExpression(const QString &text, const QString &owner, const Band *container);
    int registerAggregate(const AggregateSpec &spec, const Band *container, const QString &owner);
    const Band *defaultAggregateBand(const Band *container) const;
    const Band &printOwner(const Band &band) const;
    bool printsBeforeRows(const Band &owner, const Band &dataBand) const;
    const Band *bandNamed(const QString &name, const QString &owner) const;
    void planBands(const ReportPage &page);
    void bindAggregates();
    // const: walking an empty list through a non-const one would allocate it
    const CompiledBand &compiled(const Band *band) const { return *findCompiled(band); }
    CompiledBand &compiling(const Band *band) { return *findCompiled(band); }
    CompiledBand *findCompiled(const Band *band) const;

    // ArgumentSource
    QVariant fieldValue(int dataset, int field) const override;
    QVariant aggregateValue(int aggregate) const override;

    // traversal, a step at a time
    struct DataBandFrame;
    enum class Phase { Counting, Printing, Done };
    void beginPass(PreparedReport *sink);
    bool passStep();
    void beginPrinting();
    void openReportPage(const ReportPage &page);
    void closeReportPage();
    void enterDataBand(const Band &band);
    void dataBandStep();
    void startRow(DataBandFrame &frame);
    QVector<int> rowsOf(const Band &band);
    QVector<int> detailRows(const CompiledBand &cb);
    void groupKeys(const QVector<const Band *> &groups, QStringList &keys);
    QString groupKey(const Band *group);
    void printGroupFooters(const QVector<const Band *> &groups, int fromLevel);
    const Band *footerOf(const Band *groupHeader) const;
    bool groupFits(const QVector<const Band *> &groups, int level, const Band &dataBand, const QVector<int> &rows,
                   int first);

    // bands
    bool printBand(const Band *band, bool furniture = false);
    bool isVisible(const Expression *visible);
    // The first of the object's style rules whose condition holds; null when none does.
    const StyleRule *matchingRule(const ReportObject &object, const CompiledObject &compiled);
    BandInstance layoutBand(const Band &band);
    void layoutObject(const ReportObject &object, const CompiledObject &compiled, BandInstance &instance);
    QString renderMemo(const CompiledObject &compiled, const ReportObject &object, QVariant *single);
    BandInstance splitOff(BandInstance &instance, double room);
    void place(BandInstance &&instance, double top, double left = 0);  // its primitives move onto the page
    void afterPrinted(const Band &band, const CompiledBand &cb, const BandInstance &instance);
    void afterPlaced(const Band &band, const CompiledBand &cb, bool furniture);
    void printCrossTab(const Band &band, const CompiledBand &cb, BandInstance &&instance);
    void accumulate(const CompiledBand &dataBand);

    // pages
    void startPage();
    void finishPage(bool last);
    void newPage();
    void openColumn();
    void closeColumn();
    void closeColumns();
    void breakFlow();
    double room() const { return m_limit - m_y; }

    const Layout &m_layout;
    QList<DataSource *> m_sources;
    PrepareOptions m_options;
    ScriptEngine m_script;
    TextMeasurer m_measurer;
    ValueFormatter m_formatter;

    QHash<const ReportObject *, std::shared_ptr<CompiledObject>> m_objects;
    QHash<const Band *, std::shared_ptr<CompiledBand>> m_bands;
    // the same by address, sorted: a layout has a handful of bands, found
    // several times a row
    QVector<std::pair<const Band *, CompiledBand *>> m_bandIndex;
    QVector<std::shared_ptr<Aggregate>> m_aggregates;
    QVector<int> m_rows;  // current row of each dataset
    bool m_twoPass = false;
    bool m_aheadTotals = false;  // totals shown before their rows: a counting pass first
    bool m_usesLine = false;  // the row number is handed to the script only when shown
    bool m_scriptUsesPage = false;          // a script function may read Page
    QSet<const Band *> m_pageBands;         // bands whose expressions read Page or TotalPages
    int m_totalPages = 0;
    // detail rows are kept (in the detail band) for master rows below this
    static constexpr qsizetype MaxKeptDetailLists = 250000;

    // where the preparation is
    Phase m_phase = Phase::Done;
    int m_attempt = 0;
    std::unique_ptr<PreparedReport> m_printing;
    std::unique_ptr<PreparedReport> m_result;
    qint64 m_progressDone = 0;
    qint64 m_progressTotal = 0;
    qsizetype m_pageIndex = 0;  // report page of the pass
    qsizetype m_nextBand = -1;  // next band of that page; -1: the page has not started
    std::vector<DataBandFrame> m_frames;  // the data bands being printed, outermost first

    // state of a pass
    PreparedReport *m_sink = nullptr;
    const ReportPage *m_page = nullptr;
    std::unique_ptr<PageBands> m_furniture;
    PreparedPage m_current;
    QVector<Primitive> m_spareItems;  // a placed band's list, emptied, for the next band to fill
    bool m_pageOpen = false;
    int m_pageNumber = 0;
    double m_y = 0;
    double m_bodyTop = 0;  // where bands start below the page header
    double m_limit = 0;
    double m_contentHeight = 0;
    bool m_atTop = true;
    // columns of the page
    int m_column = 0;
    bool m_columnOpen = false;
    bool m_fullWidth = false;  // title and summary: not in a column
    double m_columnTop = 0;
    double m_columnsBottom = 0;
    // the line of a data band in columns being filled across
    struct CellLine {
        const Band *band = nullptr;
        double top = 0;
        double height = 0;
        int column = 0;  // where the next cell goes
    };
    CellLine m_cells;
    int m_groupLevel = 0;
};

} // namespace rpt
