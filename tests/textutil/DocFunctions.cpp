/*
 * Runs one set of assertions over entry points resolved by name. des strips everything but digits
 * in place and returns its argument; desFormataCGCCPF and formataCGCCPF return new text that take
 * copies and frees; CgcCpfValido returns nonzero only for numbers it accepts. complete() is
 * checked first because every later call goes through these pointers.
 */
#include "DocFunctions.h"

void checkDocFunctions(const DocFunctions &f)
{
    QVERIFY(f.complete());

    char masked[] = "11.222.333/0001-81";
    // Same pointer back, with the buffer rewritten to digits only.
    QCOMPARE(f.desFn(masked), masked);
    QCOMPARE(QByteArray(masked), QByteArray("11222333000181"));
    char accented[] = "n\xc2\xba 1.2-3 a\xc3\xa7\xc3\xa3o 4";
    QCOMPARE(QByteArray(f.desFn(accented)), QByteArray("1234"));
    char invalidUtf8[] = "\xff" "1\xc3" "2\xe2\x82" "3";
    QCOMPARE(QByteArray(f.desFn(invalidUtf8)), QByteArray("123"));
    QCOMPARE(f.desFn(nullptr), nullptr);
    // a text with nothing to strip is left untouched, even a constant one
    static const char constant[] = "12345";
    // With nothing to strip, des leaves even read-only text unwritten.
    QCOMPARE(f.desFn(const_cast<char *>(constant)), constant);
    QCOMPARE(f.desFn(const_cast<char *>("")), "");

    QCOMPARE(f.take(f.desFormataFn("111.444.777-35")), QByteArray("11144477735"));
    // A null input gives an empty text, not a null pointer.
    QCOMPARE(f.take(f.desFormataFn(nullptr)), QByteArray(""));

    QCOMPARE(f.take(f.formataFn("11144477735")), QByteArray("111.444.777-35"));
    QCOMPARE(f.take(f.formataFn(" 11222333000181")), QByteArray("11.222.333/0001-81"));
    QCOMPARE(f.take(f.formataFn("1.23")), QByteArray("123"));
    QCOMPARE(f.take(f.formataFn(nullptr)), QByteArray(""));

    QVERIFY(f.validoFn("111.444.777-35") != 0);
    QVERIFY(f.validoFn("11222333000181") != 0);
    // Changing the last digit makes the number invalid.
    QCOMPARE(f.validoFn("111.444.777-36"), 0);
    QCOMPARE(f.validoFn("1122233300018"), 0);
    QCOMPARE(f.validoFn(""), 0);
    QCOMPARE(f.validoFn(nullptr), 0);
}
