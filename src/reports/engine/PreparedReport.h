#pragma once

#include "reports/engine/PreparedPage.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>

namespace rpt {

// An entry of the preview's outline: a group header and where it printed.
struct OutlineEntry {
    QString text;
    int page = 0;
    double top = 0;  // mm
    int level = 0;
};

// The pages of a prepared report. They live in a temporary file and only the
// few last read are kept decoded, so a report of thousands of pages needs
// little memory.
class PreparedReport {
public:
    PreparedReport();
    ~PreparedReport();
    PreparedReport(const PreparedReport &) = delete;
    PreparedReport &operator=(const PreparedReport &) = delete;

    void addPage(const PreparedPage &page);
    int pageCount() const { return int(m_offsets.size()); }
    // Throws Exception when the cache file cannot be read back.
    std::shared_ptr<const PreparedPage> page(int index) const;

    void addOutline(const OutlineEntry &entry) { m_outline.append(entry); }
    const QList<OutlineEntry> &outline() const { return m_outline; }

    static constexpr int DecodedPagesKept = 16;
    int decodedPages() const { return int(m_decoded.size()); }

    // The same pages read through a file handle and a cache of their own, so
    // that another thread (an export) can read them while this one goes on
    // showing them. Made on the thread that prepared the pages; keeps them.
    static std::unique_ptr<PreparedReport> reader(std::shared_ptr<const PreparedReport> pages);
    // Called with the page's index before each page is read; it may throw
    // to stop the reading (a cancelled export).
    void setReadHook(std::function<void(int page)> hook) { m_readHook = std::move(hook); }

private:
    struct ReaderTag {};
    explicit PreparedReport(ReaderTag);

    mutable std::unique_ptr<QFile> m_file;
    std::shared_ptr<const PreparedReport> m_source;  // a reader's pages
    QString m_readerFileName;
    std::function<void(int)> m_readHook;
    QVector<qint64> m_offsets;
    qint64 m_end = 0;      // where the next page goes
    QByteArray m_encoded;  // the page being written, kept to reuse its memory
    QList<OutlineEntry> m_outline;
    mutable QHash<int, std::shared_ptr<const PreparedPage>> m_decoded;
    mutable QList<int> m_recent;
};

} // namespace rpt
