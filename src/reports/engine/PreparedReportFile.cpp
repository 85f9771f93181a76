/*
 * Saves a prepared report to a file and opens it again. The file starts with a fixed marker, then
 * a QDataStream header of format version, machine byte order and page count. Each page follows as
 * a length-prefixed block with a CRC-32, and the outline comes last in a block of its own. open()
 * checks the marker, the header, and each block's checksum and decoding. It then adds the pages
 * one by one to a new PreparedReport, which stores them in a temporary file of its own, and
 * rejects any bytes left after the outline.
 */
#include "reports/engine/PreparedReportFile.h"

#include "platform/core/Exception.h"
#include "reports/engine/Exports.h"
#include "reports/engine/PageCodec.h"

#include <QDataStream>
#include <QFile>
#include <QSysInfo>
#include <zlib.h>

namespace rpt {

namespace {

const QByteArray Magic("EXPEDORA-PREPARED-REPORT\x1a\n", 26);

quint32 checksum(const QByteArray &bytes)
{
    // A standard CRC-32 through zlib, starting from the value crc32 returns for no data.
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

void writeBlock(QDataStream &out, const QByteArray &bytes)
{
    // QDataStream writes the array with its length in front, so the reader knows where the block
    // ends before it checks the sum.
    out << bytes << checksum(bytes);
}

// False when the block is cut short or its checksum does not match.
bool readBlock(QDataStream &in, QByteArray &bytes)
{
    quint32 sum = 0;
    in >> bytes >> sum;
    // Stream status is checked first, since a cut-short block leaves both the bytes and the sum
    // incomplete.
    return in.status() == QDataStream::Ok && sum == checksum(bytes);
}

QByteArray encodeOutline(const QList<OutlineEntry> &outline)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed so that the bytes written do not change with the Qt version the
    // program is built against.
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(outline.size());
    for (const OutlineEntry &e : outline)
        out << e.text << qint32(e.page) << e.top << qint32(e.level);
    return bytes;
}

bool decodeOutline(const QByteArray &bytes, int pageCount, PreparedReport &report)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        OutlineEntry e;
        qint32 page = 0;
        qint32 level = 0;
        in >> e.text >> page >> e.top >> level;
        // An entry pointing outside the report's pages makes the whole outline, and so the file,
        // count as damaged.
        if (page < 0 || page >= pageCount)
            return false;
        e.page = page;
        e.level = level;
        report.addOutline(e);
    }
    // atEnd makes extra bytes after the last entry count as damage too.
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

void PreparedReportFile::save(const PreparedReport &report, const QString &fileName)
{
    writeFileBy(fileName, [&](QIODevice &file) {
        file.write(Magic);
        QDataStream out(&file);
        out.setVersion(QDataStream::Qt_6_4);
        // pages are in the machine's own order (see PageCodec)
        out << Version << quint8(QSysInfo::ByteOrder) << quint32(report.pageCount());
        QByteArray encoded;
        for (int i = 0; i < report.pageCount(); ++i) {
            encoded.resize(0);
            // page() may throw if the temporary page file cannot be read back, and that ends the
            // save.
            PageCodec::encode(*report.page(i), encoded);
            writeBlock(out, encoded);
        }
        writeBlock(out, encodeOutline(report.outline()));
    });
}

std::unique_ptr<PreparedReport> PreparedReportFile::open(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    // The marker is checked before anything else, so a file of another kind gets its own message
    // rather than the damaged one.
    if (file.read(Magic.size()) != Magic)
        throw Exception(QStringLiteral("O arquivo \"%1\" não é um relatório preparado.").arg(fileName));
    const auto damaged = [&] {
        return Exception(QStringLiteral("O arquivo \"%1\" está danificado e não pode ser aberto.").arg(fileName));
    };
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    quint8 byteOrder = 0;
    quint32 pageCount = 0;
    in >> version >> byteOrder >> pageCount;
    if (in.status() != QDataStream::Ok)
        throw damaged();
    // A different format version or byte order gets a message of its own, separate from damage.
    if (version != Version || byteOrder != quint8(QSysInfo::ByteOrder))
        throw Exception(QStringLiteral("O arquivo \"%1\" foi gravado por outra versão do programa e não pode ser aberto.")
                            .arg(fileName));
    auto report = std::make_unique<PreparedReport>();
    QByteArray encoded;
    for (quint32 i = 0; i < pageCount; ++i) {
        PreparedPage page;
        if (!readBlock(in, encoded) || !PageCodec::decode(encoded, page))
            throw damaged();
        // Each page is decoded and then encoded again by addPage into the new report's temporary
        // file, so the opened report reads pages like a freshly prepared one.
        report->addPage(page);
    }
    QByteArray outline;
    // The page count lets the outline check its page numbers; a stream not at its end after the
    // outline means trailing data.
    if (!readBlock(in, outline) || !decodeOutline(outline, int(pageCount), *report) || !in.atEnd())
        throw damaged();
    return report;
}

} // namespace rpt
