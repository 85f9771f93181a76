#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/db/Decimal.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QtTest>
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

private:
    QVariant writeAndRead(const QString &column, const QVariant &value);
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TCRSQLConnection> m_connection;
};

void TestSqlTypes::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    const QString path = m_folder->createDatabase();
    TestDatabase::exec(path, {"create table T_TIPOS (ID integer not null primary key, N18_4 numeric(18,4), "
                              "N9_2 numeric(9,2), SI smallint, I integer, BI bigint, D double precision, B boolean, "
                              "DT date, TM time, TS timestamp, C char(5), VC varchar(20), BT blob sub_type text, "
                              "BB blob sub_type binary, VO varchar(4) character set octets)"});
    m_connection.reset(TestDatabase::openConnection(path));
}

void TestSqlTypes::cleanupTestCase()
{
    m_connection.reset();
    m_folder.reset();
}

QVariant TestSqlTypes::writeAndRead(const QString &column, const QVariant &value)
{
    TSQLQuery write;
    write.SQLConnection = m_connection.get();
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

    const auto dec = [](qint64 scaled, int scale) { return TDecimal::variant(TDecimal(scaled, scale)); };
    QTest::newRow("numeric(18,4) largest") << "N18_4" << dec(999999999999999999, 4) << dec(999999999999999999, 4);
    QTest::newRow("numeric(18,4) smallest") << "N18_4" << dec(-999999999999999999, 4) << dec(-999999999999999999, 4);
    QTest::newRow("numeric from exact text") << "N18_4" << QVariant("12345678901234.5678") << dec(123456789012345678, 4);
    QTest::newRow("numeric from a double") << "N9_2" << QVariant(0.1 + 0.2) << dec(30, 2);
    QTest::newRow("numeric rounds to its scale") << "N9_2" << dec(12345, 3) << dec(1235, 2);
    QTest::newRow("smallint") << "SI" << QVariant(-32768) << QVariant(-32768);
    QTest::newRow("integer") << "I" << QVariant(2147483647) << QVariant(2147483647);
    QTest::newRow("bigint") << "BI" << QVariant(qlonglong(9223372036854775807LL)) << QVariant(qlonglong(9223372036854775807LL));
    QTest::newRow("double") << "D" << QVariant(1.5e300) << QVariant(1.5e300);
    QTest::newRow("boolean true") << "B" << QVariant(true) << QVariant(true);
    QTest::newRow("boolean false") << "B" << QVariant(false) << QVariant(false);
    QTest::newRow("date") << "DT" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("time with milliseconds") << "TM" << QVariant(QTime(23, 59, 59, 123)) << QVariant(QTime(23, 59, 59, 123));
    const QDateTime moment(QDate(2026, 12, 12), QTime(10, 11, 12, 345));
    QTest::newRow("timestamp with milliseconds") << "TS" << QVariant(moment) << QVariant(moment);
    QTest::newRow("char padded to its length") << "C" << QVariant("ab") << QVariant("ab   ");
    QTest::newRow("char of multi-byte letters") << "C" << QVariant("ÇÃÕÉ") << QVariant("ÇÃÕÉ ");
    QTest::newRow("varchar with NUL inside") << "VC" << QVariant(QString::fromUtf8("a\0b\0c", 5)) << QVariant(QString::fromUtf8("a\0b\0c", 5));
    QString text;
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += QStringLiteral("linha %1 com acentuação ç\n").arg(i);
    QTest::newRow("text blob of 1 MiB") << "BT" << QVariant(text) << QVariant(text);
    QByteArray bytes(1024 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 131 % 256);
    QTest::newRow("binary blob of 1 MiB") << "BB" << QVariant(bytes) << QVariant(bytes);
    QTest::newRow("octets") << "VO" << QVariant(QByteArray("\0\xff\x01", 3)) << QVariant(QByteArray("\0\xff\x01", 3));
    QTest::newRow("null integer") << "I" << QVariant() << QVariant();
    QTest::newRow("null numeric") << "N18_4" << QVariant() << QVariant();
    QTest::newRow("null text") << "VC" << QVariant() << QVariant();
    QTest::newRow("null timestamp") << "TS" << QVariant() << QVariant();
}

void TestSqlTypes::roundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    const QVariant value = writeAndRead(column, written);
    QCOMPARE(value.isNull(), read.isNull());
    if (read.isNull())
        return;
    QCOMPARE(value.typeId(), read.typeId());
    QCOMPARE(value, read);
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
    QCOMPARE((a + b).toString(), QString("0.3000"));
    QVERIFY(a + b == TDecimal(3, 1));
    QCOMPARE(q.FieldByName("A").AsFloat(), 0.1);
    QCOMPARE(q.FieldByName("M").Value().value<TDecimal>().toString(), QString("922337203685477.5807"));
    QCOMPARE(q.FieldByName("M").AsString(), QString("922337203685477") + QLocale().decimalPoint() + "5807");
    QCOMPARE(q.FieldByName("A").AsString(), QString("0") + QLocale().decimalPoint() + "1");
}

QTEST_GUILESS_MAIN(TestSqlTypes)
#include "tst_sqltypes.moc"
