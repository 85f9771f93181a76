/*
 * Appends each page, encoded by PageCodec, to a temporary file, noting where it starts in
 * m_offsets; m_end is where the next one goes. page() reads the bytes between one offset and the
 * next, decodes them, and keeps up to DecodedPagesKept pages in m_decoded, with m_recent holding
 * the order they were last read. A reader made by reader() shares the file by name, opens its own
 * handle on first use, and keeps the original alive through m_source.
 */
#include "reports/engine/PreparedReport.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageCodec.h"

#include <QDir>
#include <QTemporaryFile>

namespace rpt {

// The file is only named here; it is created and opened by the first addPage.
PreparedReport::PreparedReport()
    : m_file(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/expedora-report-XXXXXX.pages")))
{
}

PreparedReport::PreparedReport(ReaderTag) {}

PreparedReport::~PreparedReport() = default;

std::unique_ptr<PreparedReport> PreparedReport::reader(std::shared_ptr<const PreparedReport> pages)
{
    std::unique_ptr<PreparedReport> reader(new PreparedReport(ReaderTag()));
    if (pages->m_file->isOpen())
        pages->m_file->flush();  // what it wrote must be in the file for the other handle
    // the handle is made by the thread that reads
    reader->m_readerFileName = pages->m_file->fileName();
    // The offsets, end and outline are copied as they stand now, so pages added afterwards are not
    // seen by this reader.
    reader->m_offsets = pages->m_offsets;
    reader->m_end = pages->m_end;
    reader->m_outline = pages->m_outline;
    reader->m_source = std::move(pages);
    return reader;
}

void PreparedReport::addPage(const PreparedPage &page)
{
    Q_ASSERT(!m_source);  // a reader only reads
    // The cast is needed because only the writing instance holds a QTemporaryFile, which is what
    // creates the file on open.
    if (!m_file->isOpen() && !static_cast<QTemporaryFile &>(*m_file).open())
        throw Exception(QStringLiteral("Não foi possível criar o arquivo temporário das páginas do relatório: %1")
                            .arg(m_file->errorString()));
    // encoded in memory and written at once: the file is not buffered
    m_encoded.resize(0);
    PageCodec::encode(page, m_encoded);
    // The seek comes before every write because page() on this same object may have moved the file
    // position by reading.
    if (!m_file->seek(m_end) || m_file->write(m_encoded) != m_encoded.size())
        throw Exception(QStringLiteral("Não foi possível gravar as páginas do relatório em %1 (disco cheio?)")
                            .arg(m_file->fileName()));
    m_offsets.append(m_end);
    m_end += m_encoded.size();
}

std::shared_ptr<const PreparedPage> PreparedReport::page(int index) const
{
    // An index out of range gives an empty default page rather than an error.
    if (index < 0 || index >= m_offsets.size())
        return std::make_shared<PreparedPage>();
    // The hook runs before the cache lookup, so it is called for cached pages too.
    if (m_readHook)
        m_readHook(index);
    // value() gives a null pointer when the page is not cached.
    if (auto hit = m_decoded.value(index)) {
        m_recent.removeOne(index);
        m_recent.append(index);
        return hit;
    }
    auto page = std::make_shared<PreparedPage>();
    if (!m_file)
        m_file = std::make_unique<QFile>(m_readerFileName);
    if (!m_file->isOpen() && !m_file->open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler as páginas do relatório em %1: %2")
                            .arg(m_file->fileName(), m_file->errorString()));
    m_file->seek(m_offsets[index]);
    // A page ends where the next one starts; the last one ends at m_end.
    const qint64 end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_end;
    const QByteArray encoded = m_file->read(end - m_offsets[index]);
    if (!PageCodec::decode(encoded, *page))
        throw Exception(QStringLiteral("Não foi possível ler a página %1 do relatório preparado").arg(index + 1));
    m_decoded.insert(index, page);
    m_recent.append(index);
    // Drops the least recently read pages: with 16 kept, reading a 17th distinct page evicts the
    // one read longest ago.
    while (m_recent.size() > DecodedPagesKept)
        m_decoded.remove(m_recent.takeFirst());
    return page;
}

} // namespace rpt
