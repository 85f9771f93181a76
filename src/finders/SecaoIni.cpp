/*
 * Rewrites one section of an INI-style file. The file is decoded as UTF-8, or else as Latin-1, and
 * split on its own line ending. The section's key lines are replaced, or the section is appended
 * if missing. The file is written back with the same encoding, byte order mark and line ending
 * through QSaveFile.
 */
#include "finders/SecaoIni.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool ehCabecalho(const QString &linha, QString *nome = nullptr)
{
    // The name is the text between '[' and the first ']', trimmed: "[ SMTP ] ; x" gives SMTP.
    const QString t = linha.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.contains(QLatin1Char(']')))
        return false;
    if (nome)
        *nome = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
    return true;
}

bool ehChave(const QString &linha)
{
    const QString t = linha.trimmed();
    // Lines starting with ';' or '#' are comments even when they contain '='.
    return !t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))
           && t.contains(QLatin1Char('='));
}

} // namespace

void RegravarSecaoIni(const QString &arquivo, const QString &secao, const QVector<QPair<QString, QString>> &chaves)
{
    QByteArray bruto;
    QFile entrada(arquivo);
    if (entrada.exists()) {
        if (!entrada.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler o arquivo %1.").arg(arquivo));
        bruto = entrada.readAll();
    }
    // the file keeps its encoding (older workstations write Windows-1252)
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bruto);
    // Any bytes that are not valid UTF-8 make the whole file be read, and later written, as
    // Latin-1.
    const bool latin1 = utf8.hasError();
    if (latin1)
        texto = QString::fromLatin1(bruto);
    const bool bom = texto.startsWith(QChar(0xFEFF));
    if (bom)
        texto.remove(0, 1);
    const QString fimLinha = texto.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList linhas = texto.split(fimLinha);
    // A final line ending leaves an empty last piece. It is dropped here and put back by the join
    // below.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();

    QStringList novas;
    for (const auto &c : chaves)
        novas << c.first + QLatin1Char('=') + c.second;

    qsizetype inicio = -1;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QString nome;
        if (ehCabecalho(linhas[i], &nome) && nome.compare(secao, Qt::CaseInsensitive) == 0) {
            inicio = i;
            break;
        }
    }
    // A missing file or section gets the section appended, after a blank line when the file ends
    // in text.
    if (inicio < 0) {
        if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty())
            linhas << QString();
        linhas << QLatin1Char('[') + secao + QLatin1Char(']') << novas;
    } else {
        qsizetype fim = inicio + 1;
        while (fim < linhas.size() && !ehCabecalho(linhas[fim]))
            ++fim;
        // the section's keys go; its comments stay
        qsizetype insercao = inicio + 1;
        // Lines are removed from the end backwards so that earlier indexes stay valid. The end is
        // then found again because the section has shrunk.
        for (qsizetype i = fim - 1; i > inicio; --i)
            if (ehChave(linhas[i]))
                linhas.removeAt(i);
        fim = inicio + 1;
        while (fim < linhas.size() && !ehCabecalho(linhas[fim]))
            ++fim;
        // The new keys go after the section's last non-blank line, so blank lines before the next
        // section stay where they were.
        insercao = fim;
        while (insercao > inicio + 1 && linhas[insercao - 1].trimmed().isEmpty())
            --insercao;
        for (qsizetype i = 0; i < novas.size(); ++i)
            linhas.insert(insercao + i, novas[i]);
    }

    QString saida = (bom ? QString(QChar(0xFEFF)) : QString()) + linhas.join(fimLinha) + fimLinha;
    QSaveFile arquivoNovo(arquivo);
    if (!arquivoNovo.open(QIODevice::WriteOnly)
        || arquivoNovo.write(latin1 ? saida.toLatin1() : saida.toUtf8()) < 0 || !arquivoNovo.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}
