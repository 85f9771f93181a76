/*
 * Checks how IniFile reads settings text: section and key lookups that ignore case, CRLF and LF
 * line ends, trimmed values, the first of several equal keys winning, integers that fall back to a
 * default, and oversized or broken input. Every test except the last builds the reader from
 * in-memory text with fromText. The last one opens a path that does not exist.
 */
#include "platform/core/IniFile.h"

#include <QtTest>

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWithoutRegardToCase();
    void firstOccurrenceWinsAndValuesAreTrimmed();
    void integersFallBackToDefault_data();
    void integersFallBackToDefault();
    void garbageNeverBreaksTheReader();
    void missingFileHasNoKeys();
};

void TestIniFile::readsWithoutRegardToCase()
{
    // Section and key differ in case from the later lookups, CRLF and LF lines are mixed, and the
    // trailing space after DevartFireBird must be trimmed away.
    const IniFile ini = IniFile::fromText("[Banco]\r\nBanco = DevartFireBird \r\n[paths]\nDB=srv:c:\\dados\\base.fdb\n");
    QCOMPARE(ini.readString("BANCO", "banco", "ERRO"), QString("DevartFireBird"));
    QCOMPARE(ini.readString("Paths", "db", "X"), QString("srv:c:\\dados\\base.fdb"));
    QCOMPARE(ini.readString("Paths", "DB_FABRICA", "PATHERROR"), QString("PATHERROR"));
}

void TestIniFile::firstOccurrenceWinsAndValuesAreTrimmed()
{
    // The text holds k three times: k=1, K=2 (same key in another case) and k=4 under [a], a
    // repeat of [A]. Only "1" may come back, so the first occurrence wins across repeated
    // sections, and the "; k=3" line is not read as a key.
    const IniFile ini = IniFile::fromText("[A]\nk=1\nK=2\n; k=3\n[a]\nk=4\nother=x=y\n[TiposNSai]\n1=Venda\n 2 = Troca \n");
    QCOMPARE(ini.readString("A", "k", ""), QString("1"));
    // The value splits only at the first '=', so "other=x=y" keeps "x=y".
    QCOMPARE(ini.readString("A", "other", ""), QString("x=y"));
    // Section values come back as name=value pairs, trimmed on both sides of the '=' (" 2 = Troca
    // " gives "2=Troca").
    QCOMPARE(ini.readSectionValues("tiposnsai"), (QStringList{"1=Venda", "2=Troca"}));
}

void TestIniFile::integersFallBackToDefault_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    // Only a whole decimal number in int range or a 0x hex number parses ("0x10" gives 16).
    // Decimals, text, empty values and 99999999999 all give the default 99.
    QTest::newRow("number") << QByteArray("42") << 42;
    QTest::newRow("negative") << QByteArray("-7") << -7;
    QTest::newRow("text") << QByteArray("abc") << 99;
    QTest::newRow("decimal") << QByteArray("1.5") << 99;
    QTest::newRow("empty") << QByteArray("") << 99;
    QTest::newRow("overflow") << QByteArray("99999999999") << 99;
    QTest::newRow("hex") << QByteArray("0x10") << 16;
}

void TestIniFile::integersFallBackToDefault()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    const IniFile ini = IniFile::fromText("[S]\nk=" + value + "\n");
    QCOMPARE(ini.readInteger("S", "k", 99), expected);
}

void TestIniFile::garbageNeverBreaksTheReader()
{
    const char head[] = "\xff\xfe\x00[Banco\n=novalue\n[Banco]\nBanco=";
    // sizeof minus one keeps the embedded \x00 and drops only the terminator. Building the array
    // from a plain C string would stop at the NUL.
    QByteArray content(head, sizeof(head) - 1);
    content += QByteArray(100000, 'x');
    content += "\n\x01\x02\x03\n[\n]\n";
    const IniFile ini = IniFile::fromText(content);
    // The 100000-character value comes back cut to MaxValueLength. The unclosed "[Banco" and the
    // key-less "=novalue" line before it do not stop the later [Banco] section from being read.
    QCOMPARE(ini.readString("Banco", "Banco", "ERRO").size(), IniFile::MaxValueLength);
}

void TestIniFile::missingFileHasNoKeys()
{
    // A missing file is expected to raise nothing and to give only defaults and no sections.
    const IniFile ini(QStringLiteral("/nonexistent/Parametros.ini"));
    QCOMPARE(ini.readString("Banco", "Banco", "ERRO"), QString("ERRO"));
    QVERIFY(ini.sections().isEmpty());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
