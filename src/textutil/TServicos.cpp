#include "textutil/TServicos.h"

#include "textutil/Documento.h"
#include "textutil/TextoUtil.h"

bool TServicos::Vazio(const QString &text)
{
    return Trim(text).isEmpty();
}

QString TServicos::DesFormataCGCCPF(const QString &text)
{
    return Vazio(text) ? QString() : desFormataCGCCPF(text);
}

QString TServicos::FormataCGCCPF(const QString &text)
{
    return Vazio(text) ? QString() : formataCGCCPF(text);
}
