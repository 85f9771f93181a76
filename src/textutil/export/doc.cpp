// C entry points of the taxpayer-number routines, for programs that are not
// built with Qt: UTF-8 in, UTF-8 out.
#include "expedora/doc.h"

#include "textutil/Documento.h"

#include <cstdlib>
#include <cstring>

namespace {

QString fromC(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A copy the caller owns and frees with expedora_doc_free.
char *toC(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    char *copy = static_cast<char *>(std::malloc(size_t(utf8.size()) + 1));
    if (copy)
        std::memcpy(copy, utf8.constData(), size_t(utf8.size()) + 1);
    return copy;
}

// The callers are not C++: no exception (allocation failure included) may
// cross into them. A routine that cannot finish answers null or 0.
template <typename Result, typename Work>
Result semExcecao(Result onFailure, Work work) noexcept
{
    try {
        return work();
    } catch (...) {
        return onFailure;
    }
}

} // namespace

extern "C" {

char *des(char *text)
{
    if (!text)
        return nullptr;
    return semExcecao<char *>(nullptr, [text] {
        // Digits are single bytes in UTF-8, so the result always fits in
        // place. A text that is all digits already is not written to at all
        // (it may be a constant).
        const QByteArray digits = desFormataCGCCPF(fromC(text)).toLatin1();
        if (size_t(digits.size()) < std::strlen(text))
            std::memcpy(text, digits.constData(), size_t(digits.size()) + 1);
        return text;
    });
}

char *desFormataCGCCPF(const char *text)
{
    return semExcecao<char *>(nullptr, [text] { return toC(desFormataCGCCPF(fromC(text))); });
}

char *formataCGCCPF(const char *text)
{
    return semExcecao<char *>(nullptr, [text] { return toC(formataCGCCPF(fromC(text))); });
}

int CgcCpfValido(const char *text)
{
    return semExcecao(0, [text] { return CgcCpfValido(fromC(text)) ? 1 : 0; });
}

void expedora_doc_free(char *text)
{
    std::free(text);
}

} // extern "C"
