/*
 * Converts values between QVariant and the XSQLVAR buffers of the Firebird C API. readValue turns
 * a described output column into a QVariant, reading blobs whole through the ValueContext.
 * writeValue fills an input XSQLVAR, rewriting its sqltype, sqllen and sqldata to the form it
 * actually sends and pointing sqldata into the caller's storage, which must stay alive and
 * unchanged until the statement has run. Blobs are created in the context's transaction before
 * that run, and text goes through the context's TextEncoding.
 */
#include "platform/db/firebird/FbValues.h"

#include "platform/core/Exception.h"
#include "platform/db/Decimal.h"
#include "platform/db/firebird/FbError.h"

#include <QDateTime>
#include <cmath>
#include <cstring>

namespace Fb {

namespace {

constexpr int CharsetOctets = 1;
constexpr qint64 JulianDayOfBaseDate = 2400001; // 17 Nov 1858, day 0 of ISC_DATE
constexpr int SegmentSize = 32 * 1024;

// Ten to the n by repeated multiplication; an n of 0 or below gives 1.
qint64 powerOfTen(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Firebird scales are zero or negative, so the digits after the point, -scale, go to TDecimal: raw
// 12345 with scale -2 becomes TDecimal(12345, 2).
QVariant scaledValue(qint64 raw, short scale)
{
    if (scale == 0)
        return QVariant(qlonglong(raw));
    return TDecimal::variant(TDecimal(raw, -scale));
}

QByteArrayView columnName(const XSQLVAR &var)
{
    return QByteArrayView(var.aliasname, var.aliasname_length);
}

[[noreturn]] void overflow()
{
    throw EDatabaseError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation"),
                         QStringLiteral("-303"));
}

// ISC_DATE counts days from the base date, so the base date itself is 0 and the day before it -1.
ISC_DATE iscDate(const QDate &d)
{
    return ISC_DATE(d.toJulianDay() - JulianDayOfBaseDate);
}

// ISC_TIME counts tenths of a millisecond: 13:30:00.250 is 48600250 ms, stored as 486002500.
ISC_TIME iscTime(const QTime &t)
{
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

QDate qDate(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + JulianDayOfBaseDate);
}

// Dividing by 10 drops the sub-millisecond digit QTime cannot hold.
QTime qTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// The suite writes dates as dd/mm/yyyy; the server would read that as mm/dd.
QDateTime parseDateTime(const QString &text)
{
    // QDateTime::fromString must match the whole text, so each form is tried in turn, and the
    // dd/MM forms come first: text beginning 05/03/ is day 5 of month 3. No match gives an invalid
    // QDateTime, which callers test.
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss.zzz", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",
                                          "dd/MM/yyyy", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"};
    const QString t = text.trimmed();
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// A double goes through the decimal the user wrote (its shortest form), so
// it rounds as the dataset rounds it: half away from zero at the column's scale.
qint64 scaledFromDouble(double value, short scale)
{
    try {
        return TDecimal::fromDouble(value, -scale).scaled();
    } catch (const EConvertError &) {
        overflow();
    }
}

qint64 scaledFromValue(const QVariant &value, short scale)
{
    // A decimal is rescaled exactly to the column's digits; when rescaled returns false, overflow
    // is raised.
    if (TDecimal::isDecimal(value)) {
        TDecimal exact;
        if (!value.value<TDecimal>().rescaled(-scale, exact))
            overflow();
        return exact.scaled();
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool: {
        // Integers are multiplied out in 128 bits so the range test sees the true product: 7 at
        // scale -2 gives 700, while a product beyond qint64 raises overflow.
        const __int128 v = __int128(value.toLongLong()) * powerOfTen(-scale);
        if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
            overflow();
        return qint64(v);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        TDecimal exact;
        // Exact decimal text is tried first; only text it rejects goes through double, with its
        // rounding, and text no double reads raises a conversion error.
        if (TDecimal::fromString(value.toString(), exact, -scale))
            return exact.scaled();
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return scaledFromDouble(d, scale);
        throw EDatabaseError(QStringLiteral("conversion error from string \"%1\"").arg(value.toString()),
                             QStringLiteral("-413"));
    }
    default:
        break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw EDatabaseError(QStringLiteral("conversion error from \"%1\"").arg(value.toString()), QStringLiteral("-413"));
    return scaledFromDouble(d, scale);
}

// Textual form of a value for text and blob parameters: dates in ISO form, flags as true/false,
// anything else through QVariant::toString as UTF-8.
QByteArray bytesOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    default:
        return value.toString().toUtf8();
    }
}

bool booleanOf(const QVariant &value)
{
    // Text is true only for TRUE, S, 1, T or Y, in any case and with blanks around; every other
    // text, FALSE and empty included, is false.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString t = value.toString().trimmed().toUpper();
        return t == QLatin1String("TRUE") || t == QLatin1String("S") || t == QLatin1String("1")
            || t == QLatin1String("T") || t == QLatin1String("Y");
    }
    return value.toBool();
}

// Sends value as type with the null flag bit set and sqldata pointing into storage, so storage
// must not be resized or freed until the statement has run.
template <typename T> void store(XSQLVAR &var, QByteArray &storage, short type, const T &value)
{
    storage.resize(sizeof(T));
    std::memcpy(storage.data(), &value, sizeof(T));
    var.sqltype = short(type | 1);
    var.sqllen = short(sizeof(T));
    var.sqldata = storage.data();
}

// The bytes of a text parameter in the character set the server expects
// for it (the described one); bytes given as bytes go as they are.
QByteArray textBytes(const QVariant &value, int charset, const ValueContext &context)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    const QByteArray plain = bytesOf(value);
    if (value.typeId() != QMetaType::QString)
        return plain; // numbers, dates and flags are plain ASCII
    // Strings are encoded in the described character set; characters it cannot hold raise.
    return context.text->encode(value.toString(), charset);
}

// A CHAR is padded with blanks to its length in bytes; it holds at most as
// many characters (not UTF-16 units) as it was declared with.
QString cutToCharacters(QString text, int characters)
{
    // Counts code points: a surrogate pair advances two units but counts as one character, so at a
    // count of 3, ab😀c keeps ab😀. This also drops padding: a CHAR(3) in UTF8 arrives as 12 bytes,
    // decoded to 3 characters and 9 blanks.
    if (text.size() <= characters)
        return text;
    qsizetype at = 0;
    for (int n = 0; n < characters && at < text.size(); ++n)
        at += (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) ? 2 : 1;
    text.truncate(at);
    return text;
}

void storeText(XSQLVAR &var, QByteArray &storage, const QByteArray &bytes)
{
    // sqllen is a short, so 32767 bytes is the most it can describe.
    if (bytes.size() > 32767)
        throw EDatabaseError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                            "string right truncation"),
                             QStringLiteral("-303"));
    storage = bytes;
    // The parameter is sent as CHAR of exactly these bytes, whatever was described; the server
    // converts it to the column's type.
    var.sqltype = SQL_TEXT | 1;
    var.sqllen = short(bytes.size());
    var.sqlscale = 0;
    var.sqldata = storage.data();
}

} // namespace

QByteArray ValueContext::read(const ISC_QUAD &id) const
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD blobId = id;
    isc_open_blob2(status, db, tr, &blob, &blobId, 0, nullptr);
    check(status);
    QByteArray out;
    char buffer[SegmentSize];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof buffer, buffer);
        // isc_segstr_eof ends the blob; isc_segment only says the segment was longer than the
        // buffer, and its remaining bytes come with the next call.
        if (rc == isc_segstr_eof)
            break;
        if (rc != 0 && rc != isc_segment) {
            // The error is taken from status before isc_close_blob reuses that array.
            const EFbError error = errorOf(status);
            isc_close_blob(status, &blob);
            throw error;
        }
        out.append(buffer, got);
    }
    isc_close_blob(status, &blob);
    check(status);
    return out;
}

// Creates a blob in the context's transaction and writes it in 32 KiB segments, which fit the
// unsigned short length: 70000 bytes go as 32768, 32768 and 4464. Empty bytes give a blob with no
// segments.
ISC_QUAD ValueContext::write(const QByteArray &bytes) const
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(status, db, tr, &blob, &id, 0, nullptr);
    check(status);
    for (qsizetype at = 0; at < bytes.size(); at += SegmentSize) {
        const auto length = static_cast<unsigned short>(qMin<qsizetype>(SegmentSize, bytes.size() - at));
        if (isc_put_segment(status, &blob, length, bytes.constData() + at)) {
            const EFbError error = errorOf(status);
            // isc_cancel_blob discards the half-written blob instead of closing it.
            isc_cancel_blob(status, &blob);
            throw error;
        }
    }
    isc_close_blob(status, &blob);
    check(status);
    return id;
}

// The low bit of sqltype is the nullable flag; SqlType holds the type without it.
TColumnInfo describe(const XSQLVAR &var)
{
    TColumnInfo c;
    c.Name = QString::fromUtf8(var.aliasname, var.aliasname_length);
    c.Relation = QString::fromUtf8(var.relname, var.relname_length);
    c.SqlType = short(var.sqltype & ~1);
    c.SubType = var.sqlsubtype;
    c.Scale = var.sqlscale;
    c.Length = var.sqllen;
    c.Nullable = (var.sqltype & 1) != 0;
    return c;
}

QVariant readValue(const XSQLVAR &var, const ValueContext &context)
{
    // The indicator is read only for a nullable column with sqlind set; a negative one means NULL.
    if ((var.sqltype & 1) && var.sqlind && *var.sqlind < 0)
        return QVariant();
    const char *data = var.sqldata;
    switch (var.sqltype & ~1) {
    case SQL_TEXT: {
        // The low byte of sqlsubtype is the column's character set id; OCTETS text comes back as
        // raw bytes, not decoded.
        if ((var.sqlsubtype & 0xFF) == CharsetOctets)
            return QByteArray(data, var.sqllen);
        // Decoding takes all sqllen bytes, blanks included, and cutting to the declared character
        // count removes the blanks beyond it.
        return cutToCharacters(context.text->decode(data, var.sqllen, var.sqlsubtype & 0xFF, columnName(var)),
                               describe(var).Characters());
    }
    case SQL_VARYING: {
        short length = 0;
        // A VARCHAR buffer starts with its byte length as a 2-byte short, the text following.
        std::memcpy(&length, data, sizeof length);
        if ((var.sqlsubtype & 0xFF) == CharsetOctets)
            return QByteArray(data + 2, length);
        return context.text->decode(data + 2, length, var.sqlsubtype & 0xFF, columnName(var));
    }
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, data, sizeof v);
        // Unscaled SHORT and LONG come back as int; a scale makes them decimals.
        return var.sqlscale ? scaledValue(v, var.sqlscale) : QVariant(int(v));
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, sizeof v);
        return var.sqlscale ? scaledValue(v, var.sqlscale) : QVariant(int(v));
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, sizeof v);
        return scaledValue(v, var.sqlscale);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(double(v));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(v);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(QDateTime(qDate(v.timestamp_date), qTime(v.timestamp_time)));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(qDate(v));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(qTime(v));
    }
    case SQL_BOOLEAN: {
        const auto v = static_cast<unsigned char>(*data);
        return QVariant(v != 0);
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        const QByteArray bytes = context.read(id);
        // a text blob's character set is given in its scale
        if (var.sqlsubtype == 1)
            return context.text->decode(bytes.constData(), bytes.size(), var.sqlscale & 0xFF, columnName(var));
        // Only subtype 1 is text; any other blob returns its bytes.
        return bytes;
    }
    case SQL_NULL:
        return QVariant();
    default:
        throw EDatabaseError(QStringLiteral("Tipo de dado %1 da coluna %2 não suportado")
                                 .arg(var.sqltype & ~1)
                                 .arg(QString::fromUtf8(var.aliasname, var.aliasname_length)));
    }
}

void writeValue(XSQLVAR &var, const QVariant &value, QByteArray &storage, const ValueContext &context)
{
    const short type = short(var.sqltype & ~1);
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        storeText(var, storage, textBytes(value, var.sqlsubtype & 0xFF, context));
        return;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Every integer column receives an INT64 scaled to the column's scale; the server converts
        // it to the column's type.
        store(var, storage, SQL_INT64, ISC_INT64(scaledFromValue(value, var.sqlscale)));
        return;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        bool ok = false;
        const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                              : value.toDouble(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("conversion error from string \"%1\"").arg(value.toString()),
                                 QStringLiteral("-413"));
        store(var, storage, SQL_DOUBLE, d);
        // Every float column receives a double, and a double carries no scale.
        var.sqlscale = 0;
        return;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        QDateTime dt;
        QTime time;
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            dt = value.toDateTime();
            break;
        case QMetaType::QDate:
            dt = value.toDate().startOfDay();
            break;
        case QMetaType::QTime:
            time = value.toTime();
            // A time alone is paired with the base date, which iscDate turns into day 0.
            dt = QDateTime(QDate(1858, 11, 17), time);
            break;
        default:
            dt = parseDateTime(value.toString());
            // Only a TIME column also accepts HH:mm:ss or HH:mm text.
            if (!dt.isValid() && type == SQL_TYPE_TIME) {
                time = QTime::fromString(value.toString().trimmed(), QStringLiteral("HH:mm:ss"));
                if (!time.isValid())
                    time = QTime::fromString(value.toString().trimmed(), QStringLiteral("HH:mm"));
                if (time.isValid())
                    dt = QDateTime(QDate(1858, 11, 17), time);
            }
            if (!dt.isValid()) {
                // Let the server read forms of its own ('NOW', 'TODAY', 31.12.2024).
                storeText(var, storage, bytesOf(value));
                return;
            }
        }
        if (type == SQL_TYPE_DATE)
            store(var, storage, SQL_TYPE_DATE, iscDate(dt.date()));
        else if (type == SQL_TYPE_TIME)
            store(var, storage, SQL_TYPE_TIME, iscTime(dt.time()));
        else
            store(var, storage, SQL_TIMESTAMP, ISC_TIMESTAMP{iscDate(dt.date()), iscTime(dt.time())});
        return;
    }
    case SQL_BOOLEAN:
        store(var, storage, SQL_BOOLEAN, static_cast<unsigned char>(booleanOf(value) ? 1 : 0));
        return;
    case SQL_BLOB:
        // The blob is written now, in the context's transaction, and only its id is bound; a text
        // blob (subtype 1) is encoded in the character set held in its scale.
        store(var, storage, SQL_BLOB,
              context.write(var.sqlsubtype == 1 ? textBytes(value, var.sqlscale & 0xFF, context) : bytesOf(value)));
        return;
    case SQL_NULL:
        // A parameter described as SQL_NULL gets a one-byte zero buffer typed SQL_NULL with the
        // null flag.
        store(var, storage, SQL_NULL, char(0));
        return;
    default:
        throw EDatabaseError(QStringLiteral("Tipo de parâmetro %1 não suportado").arg(type));
    }
}

} // namespace Fb
