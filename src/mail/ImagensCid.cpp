/*
 * Rewrites an HTML body so that its images point to inline MIME parts, and reports which files
 * those parts must carry. ImagensParaCid walks the double-quoted src values in order and skips
 * empty values and values that are already cid references. It numbers the others, resolves each to
 * a local path through ArquivoDoSrc and swaps it for a cid reference. IdDireitaUnico builds the
 * shared right side of those ids.
 */
#include "mail/ImagensCid.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

QString TImagensCid::ArquivoDoSrc(const QString &valor)
{
    QString texto = valor;
    if (texto.contains(QLatin1Char('&')))
        texto = QTextDocumentFragment::fromHtml(texto).toPlainText();
    if (texto.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(texto).toLocalFile();
    return texto;
}

QString TImagensCid::IdDireitaUnico(const QString &remetente)
{
    const QString dominio = remetente.section(QLatin1Char('@'), 1);
    // Random 64-bit hex, a dot, then everything after the first '@'. An address with no domain
    // part uses the placeholder domain, so the id always has a right side.
    return QString::number(QRandomGenerator::global()->generate64(), 16) + QLatin1Char('.') +
           (dominio.isEmpty() ? QStringLiteral("expedora.invalid") : dominio);
}

QString TImagensCid::ImagensParaCid(const QString &html, QList<TImagemAnexo> &imagens, const QString &idDireita)
{
    imagens.clear();
    static const QRegularExpression src(QStringLiteral("src=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    QString resultado = html;
    auto it = src.globalMatch(html);
    while (it.hasNext()) {
        const QString valor = it.next().captured(1);
        if (valor.isEmpty() || valor.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
            continue;
        const QString id = QStringLiteral("%1@%2").arg(imagens.size() + 1, 6, 10, QLatin1Char('0')).arg(idDireita);
        imagens.append({id, ArquivoDoSrc(valor)});
        // The first occurrence still naming the file: earlier ones already
        // became "cid:" references, so a repeated image gets its own id.
        const qsizetype pos = resultado.indexOf(QLatin1Char('"') + valor + QLatin1Char('"'));
        if (pos >= 0)
            resultado.replace(pos + 1, valor.size(), QStringLiteral("cid:") + id);
    }
    return resultado;
}
