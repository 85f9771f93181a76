#pragma once

#include "reports/engine/DataSource.h"
#include "reports/engine/Layout.h"
#include "reports/engine/PreparedReport.h"
#include "reports/engine/ReportPreparer.h"
#include "reports/engine/UserFunction.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

namespace rpt {

// The engine as a host uses it: a layout loaded from its stored form (with
// its base layouts), the host's datasets, variables and functions, and the
// prepared result that preview, printing and exports read.
class Report {
public:
    // Gives the stored form of a base layout by its file name; empty when
    // there is none.
    using TemplateLoader = std::function<QByteArray(const QString &fileName)>;

    void setTemplateLoader(TemplateLoader loader) { m_templateLoader = std::move(loader); }
    // Throws LayoutError; on failure the report keeps its previous layout.
    void load(const QByteArray &xml);
    // The stored form of the layout: for one that inherits, only what it adds
    // to its base or changes in it. Read back before it is handed over:
    // throws LayoutError with the reader's reason when it could not be.
    QByteArray save() const;
    void clear();

    Layout &layout() { return m_layout; }
    const Layout &layout() const { return m_layout; }
    void setLayout(const Layout &layout)
    {
        cancelPrepare();
        m_layout = layout;
    }

    void addDataSource(DataSource *source);
    void removeDataSource(const QString &name);
    const QList<DataSource *> &dataSources() const { return m_sources; }
    DataSource *dataSource(const QString &name) const;

    void registerFunction(const UserFunction &function);
    const QVector<UserFunction> &functions() const { return m_functions; }

    void clearVariables() { m_layout.variables.clear(); }
    void setVariable(const QString &name, const QString &expression);

    PrepareOptions &options() { return m_options; }

    // Prepares again from the start, dropping the previous result. Throws
    // ExpressionError or LayoutError.
    const PreparedReport &prepare();
    const PreparedReport *prepared() const { return m_prepared.get(); }
    // The same, for work that may outlive the next preparation (an export
    // on a worker thread keeps the pages it writes).
    std::shared_ptr<const PreparedReport> preparedPages() const { return m_prepared; }

    // Preparation a few rows at a time, for a host whose thread must keep
    // serving its windows: beginPrepare() drops the previous result, then
    // continuePrepare() until it says it is done, when prepared() holds the
    // pages. Both throw as prepare() does; after an error nothing is being
    // prepared. Loading another layout, clearing or preparing at once ends
    // a preparation under way.
    void beginPrepare();
    bool continuePrepare(QDeadlineTimer deadline);
    void cancelPrepare() { m_preparer.reset(); }
    bool isPreparing() const { return m_preparer != nullptr; }
    // The pages done so far while preparing (none while they are counted).
    const PreparedReport *pagesSoFar() const { return m_preparer ? m_preparer->pagesSoFar() : nullptr; }
    qint64 progressDone() const { return m_preparer ? m_preparer->progressDone() : 0; }
    qint64 progressTotal() const { return m_preparer ? m_preparer->progressTotal() : 0; }
    // A result prepared elsewhere, e.g. opened from a file.
    void setPrepared(std::unique_ptr<PreparedReport> prepared)
    {
        m_preparer.reset();
        m_prepared = std::move(prepared);
    }

private:
    Layout loadWithBases(const QByteArray &xml, QStringList &chain, std::optional<Layout> *base = nullptr) const;

    Layout m_layout;
    // The base the layout was merged over when loaded, under its file name.
    std::optional<Layout> m_base;
    QString m_baseName;
    TemplateLoader m_templateLoader;
    QList<DataSource *> m_sources;
    QVector<UserFunction> m_functions;
    PrepareOptions m_options;
    std::shared_ptr<PreparedReport> m_prepared;
    std::unique_ptr<ReportPreparer> m_preparer;
};

} // namespace rpt
