// Taxpayer-number routines on any text, through the Qt and the C entry
// points: they never fail and agree with each other.
#include "expedora/doc.h"
#include "textutil/Documento.h"
#include "textutil/TServicos.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Aborting instead of throwing makes every broken property a crash that the fuzzer records
// together with its input.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool onlyDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // The stripped digits are the reference for the later checks. Stripping the masked form again
    // must give the same digits, so masking neither adds nor drops a digit.
    const QString digits = desFormataCGCCPF(text);
    check(onlyDigits(digits));
    check(desFormataCGCCPF(formataCGCCPF(text)) == digits);
    // A text judged valid must strip to exactly 11 or 14 digits.
    if (CgcCpfValido(text))
        check(digits.size() == 11 || digits.size() == 14);
    // The TServicos wrapper gives an empty string for text that Vazio accepts, and otherwise the
    // same mask as formataCGCCPF.
    check(TServicos::FormataCGCCPF(text) == (TServicos::Vazio(text) ? QString() : formataCGCCPF(text)));

    // The C side sees the text up to its first zero byte.
    const QByteArray cText = bytes.left(qsizetype(std::strlen(bytes.constData())));
    const QString cDigits = desFormataCGCCPF(QString::fromUtf8(cText));
    // des works in place on this writable, zero-terminated copy and must return that same buffer,
    // holding the Qt result as Latin-1.
    std::vector<char> inPlace(cText.constData(), cText.constData() + cText.size() + 1);
    check(des(inPlace.data()) == inPlace.data() && QByteArray(inPlace.data()) == cDigits.toLatin1());
    // The C variants return new buffers that expedora_doc_free releases. Each must equal the Qt
    // routine's result on the same cut-off text.
    char *stripped = desFormataCGCCPF(cText.constData());
    check(stripped && cDigits.toLatin1() == stripped);
    expedora_doc_free(stripped);
    char *masked = formataCGCCPF(cText.constData());
    check(masked && formataCGCCPF(QString::fromUtf8(cText)).toUtf8() == masked);
    expedora_doc_free(masked);
    check((CgcCpfValido(cText.constData()) != 0) == CgcCpfValido(QString::fromUtf8(cText)));
    return 0;
}
