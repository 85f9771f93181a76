/*
 * Checks that each column type of one table survives a write through a named query parameter and a
 * read back. Every test uses a single row with ID 1 and overwrites it. initTestCase builds a
 * temporary folder, a database in it with the table, and one connection that all tests share;
 * cleanupTestCase releases them. writeAndRead is the common path: an upsert of one column, then a
 * select of that column. The data-driven rows also check the currency conversion of each value
 * read, and further tests cover exact decimal sums, refused out-of-range numerics and empty dates
 * bound as null.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QtTest>
#include <cmath>
#include <memory>

// Every column type the layer knows, written through a parameter and read
// back: values arrive exactly as they were written.
class TestSqlTypes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void decimalsAddUpExactly();
    void numericOutOfRangeIsRefused_data();
    void numericOutOfRangeIsRefused();
    void emptyDateParameterIsNull_data();
    void emptyDateParameterIsNull();

private:
    // Upserts row 1 with only the named column set, so the other columns keep whatever earlier
    // rows wrote. It then reads that column back in a fresh query and returns the raw value.
    QVariant writeAndRead(const QString &column, const QVariant &value);
    // Owns the temporary folder that holds the database file; it is reset after the connection.
    std::unique_ptr<TestFolder> m_folder;
    // The one connection every test shares; it is opened in initTestCase only after the table
    // exists.
    std::unique_ptr<TCRSQLConnection> m_connection;
};

void TestSqlTypes::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    const QString path = m_folder->createDatabase();
    // One column per type under test. The numeric columns differ in precision and scale to test
    // rounding and range, char(5) tests padding, and the octets varchar tests raw bytes.
    TestDatabase::exec(path, {"create table T_TIPOS (ID integer not null primary key, N18_4 numeric(18,4), "
                              "N9_2 numeric(9,2), N18_6 numeric(18,6), N18_0 numeric(18,0), SI smallint, I integer, BI bigint, D double precision, B boolean, "
                              "DT date, TM time, TS timestamp, C char(5), VC varchar(20), BT blob sub_type text, "
                              "BB blob sub_type binary, VO varchar(4) character set octets)"});
    m_connection.reset(TestDatabase::openConnection(path));
}

void TestSqlTypes::cleanupTestCase()
{
    // The connection is released before the folder that holds its database is removed.
    m_connection.reset();
    m_folder.reset();
}

QVariant TestSqlTypes::writeAndRead(const QString &column, const QVariant &value)
{
    TSQLQuery write;
    write.SQLConnection = m_connection.get();
    // update or insert with matching (ID) creates row 1 on the first call and overwrites it on
    // every later call, so all rows of data work on the same record.
    write.SQL << "update or insert into T_TIPOS (ID, " + column + ") values (1, :V) matching (ID)";
    write.ParamByName("V").setValue(value);
    write.ExecSQL();
    TSQLQuery read;
    read.SQLConnection = m_connection.get();
    read.SQL << "select " + column + " from T_TIPOS where ID = 1";
    read.Open();
    return read.Fields(0).Value();
}

void TestSqlTypes::roundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");
    // AsCurrency of the value read: four decimals as text, "error" when it
    // must refuse, empty when the type is no number.
    QTest::addColumn<QString>("currency");

    // Builds a decimal variant from a scaled integer: dec(30, 2) is 0.30 and
    // dec(999999999999999999, 4) is 99999999999999.9999.
    const auto dec = [](qint64 scaled, int scale) { return TDecimal::variant(TDecimal(scaled, scale)); };
    QTest::newRow("numeric(18,4) largest") << "N18_4" << dec(999999999999999999, 4) << dec(999999999999999999, 4) << QString("99999999999999.9999");
    QTest::newRow("numeric(18,4) smallest") << "N18_4" << dec(-999999999999999999, 4) << dec(-999999999999999999, 4) << QString("-99999999999999.9999");
    QTest::newRow("numeric from exact text") << "N18_4" << QVariant("12345678901234.5678") << dec(123456789012345678, 4) << QString("12345678901234.5678");
    // 0.1 + 0.2 is the double 0.30000000000000004, which rounds at the column's two decimals to
    // 0.30.
    QTest::newRow("numeric from a double") << "N9_2" << QVariant(0.1 + 0.2) << dec(30, 2) << QString("0.3000");
    // a double rounds as the number written, as the dataset rounds it
    QTest::newRow("numeric from a double half") << "N9_2" << QVariant(1.005) << dec(101, 2) << QString("1.0100");
    // -2.675 is taken as written and rounds half away from zero to -2.68, although its nearest
    // double has a magnitude just below 2.675.
    QTest::newRow("numeric from a negative double half") << "N9_2" << QVariant(-2.675) << dec(-268, 2) << QString("-2.6800");
    QTest::newRow("numeric from a double in a text") << "N9_2" << QVariant("1.005e0") << dec(101, 2) << QString("1.0100");
    // 1e-300 lies far below the fourth decimal, so it is stored as zero at scale 4 rather than
    // being refused.
    QTest::newRow("numeric from a tiny double") << "N18_4" << QVariant(1e-300) << dec(0, 4) << QString("0.0000");
    // 12.345 written to two decimals: the dropped 5 rounds the last digit up, which gives 12.35.
    QTest::newRow("numeric rounds to its scale") << "N9_2" << dec(12345, 3) << dec(1235, 2) << QString("12.3500");
    // The column keeps 1.234565 whole. Only AsCurrency cuts it to four decimals, and the dropped
    // 65 rounds 1.2345 up to 1.2346.
    QTest::newRow("numeric(18,6) half rounds up to currency") << "N18_6" << dec(1234565, 6) << dec(1234565, 6) << QString("1.2346");
    QTest::newRow("numeric(18,6) negative half rounds away from zero") << "N18_6" << dec(-1234565, 6) << dec(-1234565, 6) << QString("-1.2346");
    // -1.234549 drops 49, which is below half, so the magnitude stays at 1.2345.
    QTest::newRow("numeric(18,6) below half rounds down") << "N18_6" << dec(-1234549, 6) << dec(-1234549, 6) << QString("-1.2345");
    // 922337203685477 times 10^4 still fits under the signed 64-bit maximum 9223372036854775807,
    // but 922337203685478 does not, so this is the last value AsCurrency accepts. A scale-0
    // numeric reads back as a qlonglong, not as a decimal.
    QTest::newRow("numeric(18,0) largest currency (read as an integer)") << "N18_0" << dec(922337203685477, 0) << QVariant(qlonglong(922337203685477)) << QString("922337203685477.0000");
    QTest::newRow("numeric(18,0) beyond currency") << "N18_0" << dec(922337203685478, 0) << QVariant(qlonglong(922337203685478)) << QString("error");
    QTest::newRow("smallint") << "SI" << QVariant(-32768) << QVariant(-32768) << QString("-32768.0000");
    QTest::newRow("integer") << "I" << QVariant(2147483647) << QVariant(2147483647) << QString("2147483647.0000");
    // The largest bigint leaves no room for four more decimal digits, so its currency conversion
    // throws.
    QTest::newRow("bigint") << "BI" << QVariant(qlonglong(9223372036854775807LL)) << QVariant(qlonglong(9223372036854775807LL)) << QString("error");
    QTest::newRow("double") << "D" << QVariant(1.5e300) << QVariant(1.5e300) << QString("error");
    QTest::newRow("double with decimals") << "D" << QVariant(-0.125) << QVariant(-0.125) << QString("-0.1250");
    // Text read from a varchar is parsed with a comma as the decimal separator; 12,34565 rounds at
    // its fifth decimal to 12.3457.
    QTest::newRow("varchar of a number") << "VC" << QVariant("12,34565") << QVariant("12,34565") << QString("12.3457");
    QTest::newRow("varchar of no number") << "VC" << QVariant("12 kg") << QVariant("12 kg") << QString("error");
    QTest::newRow("boolean true") << "B" << QVariant(true) << QVariant(true) << QString("");
    QTest::newRow("boolean false") << "B" << QVariant(false) << QVariant(false) << QString("");
    QTest::newRow("date") << "DT" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29)) << QString("");
    QTest::newRow("time with milliseconds") << "TM" << QVariant(QTime(23, 59, 59, 123)) << QVariant(QTime(23, 59, 59, 123)) << QString("");
    const QDateTime moment(QDate(2026, 12, 12), QTime(10, 11, 12, 345));
    QTest::newRow("timestamp with milliseconds") << "TS" << QVariant(moment) << QVariant(moment) << QString("");
    // char(5) pads the value with spaces to five characters on read.
    QTest::newRow("char padded to its length") << "C" << QVariant("ab") << QVariant("ab   ") << QString("");
    // The four accented letters take more than one byte each in UTF-8 but count as four
    // characters, so one pad space follows.
    QTest::newRow("char of multi-byte letters") << "C" << QVariant("ÇÃÕÉ") << QVariant("ÇÃÕÉ ") << QString("");
    // characters outside the basic plane take two UTF-16 units each
    QTest::newRow("char of characters past the basic plane") << "C" << QVariant("😀😀😀😀😀") << QVariant("😀😀😀😀😀") << QString("");
    // Length counts characters, not UTF-16 units. Five emoji (ten units) fill the column exactly,
    // while a plus one emoji makes two characters, followed by three spaces.
    QTest::newRow("char padded after a character past the basic plane") << "C" << QVariant("a😀") << QVariant("a😀   ") << QString("");
    // An invalid QDate, QDateTime or QTime is written as null and reads back as a bare null
    // QVariant.
    QTest::newRow("empty date is null") << "DT" << QVariant(QDate()) << QVariant() << QString("");
    QTest::newRow("empty timestamp is null") << "TS" << QVariant(QDateTime()) << QVariant() << QString("");
    QTest::newRow("empty time is null") << "TM" << QVariant(QTime()) << QVariant() << QString("");
    // The length-5 constructor keeps the embedded NUL characters, and they must survive the round
    // trip.
    QTest::newRow("varchar with NUL inside") << "VC" << QVariant(QString::fromUtf8("a\0b\0c", 5)) << QVariant(QString::fromUtf8("a\0b\0c", 5)) << QString("");
    QString text;
    // Lines are appended until the text holds at least 1024*1024 UTF-16 units; the accented
    // letters make its UTF-8 form longer still.
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += QStringLiteral("linha %1 com acentuação ç\n").arg(i);
    QTest::newRow("text blob of 1 MiB") << "BT" << QVariant(text) << QVariant(text) << QString("");
    QByteArray bytes(1024 * 1024 + 7, '\0');
    // Since 131 is odd, i * 131 modulo 256 passes through all 256 byte values, zero included, in
    // every run of 256 bytes.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 131 % 256);
    QTest::newRow("binary blob of 1 MiB") << "BB" << QVariant(bytes) << QVariant(bytes) << QString("");
    // Three bytes beginning with a zero; the octets column returns them as a QByteArray, not as
    // text.
    QTest::newRow("octets") << "VO" << QVariant(QByteArray("\0\xff\x01", 3)) << QVariant(QByteArray("\0\xff\x01", 3)) << QString("");
    // A null number still converts to currency, giving zero.
    QTest::newRow("null integer") << "I" << QVariant() << QVariant() << QString("0.0000");
    QTest::newRow("null numeric") << "N18_4" << QVariant() << QVariant() << QString("0.0000");
    QTest::newRow("null text") << "VC" << QVariant() << QVariant() << QString("");
    QTest::newRow("null timestamp") << "TS" << QVariant() << QVariant() << QString("");
}

void TestSqlTypes::roundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    QFETCH(QString, currency);
    const QVariant value = writeAndRead(column, written);
    // Nullness is compared first because an expected null is a bare QVariant with no type of its
    // own to compare.
    QCOMPARE(value.isNull(), read.isNull());
    if (!read.isNull()) {
        // Type ids must match too, so a value that comes back as a different type fails here even
        // when the content looks alike.
        QCOMPARE(value.typeId(), read.typeId());
        QCOMPARE(value, read);
    }
    if (currency.isEmpty())
        return;
    // A standalone field built over the value read gives the conversion without going back to the
    // query.
    const TField field(column, value);
    if (currency == QLatin1String("error")) {
        // Rows marked error must throw EConvertError rather than return a clipped value.
        QVERIFY_THROWS_EXCEPTION(EConvertError, field.AsCurrency());
        return;
    }
    // Currency always carries four decimals, so an integer prints with .0000.
    QCOMPARE(field.AsCurrency().scale(), 4);
    QCOMPARE(field.AsCurrency().toString(), currency);
}

void TestSqlTypes::decimalsAddUpExactly()
{
    TSQLQuery q;
    q.SQLConnection = m_connection.get();
    q.SQL << "select cast(0.1 as numeric(18,4)) A, cast(0.2 as numeric(18,4)) B, "
             "cast(922337203685477.5807 as numeric(18,4)) M from RDB$DATABASE";
    q.Open();
    const TDecimal a = q.FieldByName("A").Value().value<TDecimal>();
    const TDecimal b = q.FieldByName("B").Value().value<TDecimal>();
    // Decimal addition is exact: 0.1000 + 0.2000 prints 0.3000.
    QCOMPARE((a + b).toString(), QString("0.3000"));
    // Equality ignores scale: the scale-4 sum equals 0.3 held as 3 at scale 1.
    QVERIFY(a + b == TDecimal(3, 1));
    QCOMPARE(q.FieldByName("A").AsFloat(), 0.1);
    QCOMPARE(q.FieldByName("M").Value().value<TDecimal>().toString(), QString("922337203685477.5807"));
    // AsString places the locale's decimal point between the integer part and the decimals.
    QCOMPARE(q.FieldByName("M").AsString(), QString("922337203685477") + QLocale().decimalPoint() + "5807");
    // For A, AsString drops the trailing zeros of 0.1000 and gives 0, the point, then 1.
    QCOMPARE(q.FieldByName("A").AsString(), QString("0") + QLocale().decimalPoint() + "1");
}

void TestSqlTypes::numericOutOfRangeIsRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("written");
    // 1e15 at scale 4 needs the scaled integer 1e19, which is above the 64-bit maximum of about
    // 9.22e18.
    QTest::newRow("double past 64 bits at the scale") << "N18_4" << QVariant(1e15);
    QTest::newRow("huge double") << "N18_4" << QVariant(1.5e300);
    // numeric(9,2) leaves seven digits before the point, and 1e8 needs nine.
    QTest::newRow("double past the column's digits") << "N9_2" << QVariant(1e8);
    QTest::newRow("text of a huge double") << "N18_4" << QVariant("1e300");
    QTest::newRow("not a number") << "N18_4" << QVariant(std::nan(""));
}

void TestSqlTypes::numericOutOfRangeIsRefused()
{
    QFETCH(QString, column);
    QFETCH(QVariant, written);
    // Row 1 first holds 7 in the column, so the final read can show that the refused write changed
    // nothing.
    writeAndRead(column, TDecimal::variant(TDecimal(7, 0)));
    // The refusal comes from the write as EDatabaseError, and the row keeps 7.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, writeAndRead(column, written));
    TSQLQuery read;
    read.SQLConnection = m_connection.get();
    read.SQL << "select " + column + " from T_TIPOS where ID = 1";
    read.Open();
    QCOMPARE(read.Fields(0).AsString(), QString("7"));
}

void TestSqlTypes::emptyDateParameterIsNull_data()
{
    QTest::addColumn<QVariant>("empty");
    QTest::newRow("date") << QVariant(QDate());
    QTest::newRow("date-time") << QVariant(QDateTime());
}

void TestSqlTypes::emptyDateParameterIsNull()
{
    QFETCH(QVariant, empty);
    // Row 1 gets a real date, so the row is counted only if the null branch of the criterion is
    // true.
    writeAndRead("DT", QVariant(QDate(2024, 5, 1)));
    // the usual optional criterion: an empty date means no limit
    TSQLQuery q;
    q.SQLConnection = m_connection.get();
    // The same :D appears twice. With an empty date bound as null, cast(:D as date) is null
    // matches row 1, so the count is 1.
    q.SQL << "select count(*) from T_TIPOS where (cast(:D as date) is null or DT = :D)";
    q.ParamByName("D").setValue(empty);
    q.Open();
    QCOMPARE(q.Fields(0).AsInteger(), 1);
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSqlTypes)
#include "tst_sqltypes.moc"
