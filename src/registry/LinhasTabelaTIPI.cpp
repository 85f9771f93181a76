/*
 * Turns the raw bytes of the NCM files into lines and each line into a record. Records are
 * returned as optionals, so a caller can skip any line that does not fit.
 */
#include "registry/LinhasTabelaTIPI.h"

#include "textutil/Documento.h"

namespace LinhasTabelaTIPI {

QStringList Decodificar(const QByteArray &conteudo)
{
    QString texto = QString::fromUtf8(conteudo);
    // Any replacement character after UTF-8 decoding means the bytes are re-read as Latin-1.
    if (texto.contains(QChar::ReplacementCharacter))
        texto = QString::fromLatin1(conteudo);
    // CRLF is converted before lone CR, so "a\r\nb\rc" splits into three lines, not four.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // Only one trailing empty line, left by a final line end, is dropped.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

std::optional<TItemLista> LerItemLista(const QString &linha)
{
    // Splits at the first semicolon only, so semicolons inside the description are kept.
    const qsizetype sep = linha.indexOf(QLatin1Char(';'));
    if (sep < 0)
        return std::nullopt;
    TItemLista item;
    item.Codigo = desFormataCGCCPF(linha.left(sep));
    item.Descricao = linha.mid(sep + 1);
    item.Descricao.remove(QLatin1Char('"'));
    if (item.Descricao.isEmpty() || (item.Codigo.size() != 4 && item.Codigo.size() != 8))
        return std::nullopt;
    // The code length decides the kind: 4 digits for a section, 8 for an item.
    item.Tipo = item.Codigo.size() == 4 ? QStringLiteral("S") : QStringLiteral("I");
    return item;
}

std::optional<TUnidade> LerUnidade(const QString &linha)
{
    const QStringList partes = linha.split(QLatin1Char(';'));
    // Extra fields after the third are ignored.
    if (partes.size() <= 2)
        return std::nullopt;
    TUnidade u{partes.at(0).trimmed(), partes.at(1).trimmed(), partes.at(2).trimmed()};
    if (u.Ncm.isEmpty() || u.Ncm.size() > 8 || u.Unidade.isEmpty())
        return std::nullopt;
    return u;
}

} // namespace LinhasTabelaTIPI
