/*
 * Builds mail messages as CRLF byte arrays. TConteudoMime::Montar nests the text parts, the inline
 * images and the attachment into multipart entities, reading and base64-encoding each file.
 * TMensagemMime::Montar then puts checked and encoded headers in front of that prebuilt content.
 * The anonymous helpers do the encodings: random boundaries, RFC 2047 words, RFC 2231 file names,
 * quoted display names and base64 wrapped at 76 columns. An unreadable file, an invalid address or
 * an invalid content id raises EMensagemEmail, so no partial message comes back.
 */
#include "mail/MensagemMime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

QByteArray Fronteira()
{
    // Base64 lines never contain '_', so the "=_" prefix cannot occur inside an encoded body. Each
    // call is fresh, so nested multiparts get different boundaries.
    return "=_expedora_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

bool AsciiImprimivel(const QString &texto)
{
    // Tab, CR, LF and anything past '~', such as accented letters, make the text not plain.
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// A file name parameter: plain when safe, else RFC 2231 (UTF-8, percent).
QByteArray ParametroNome(const QString &nome)
{
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9._ ()+-]+$"));
    // "nota fiscal.pdf" gives filename="nota fiscal.pdf". "relatório.pdf" fails the pattern and
    // gives filename*=UTF-8''rel%C3%B3rio.pdf.
    if (simples.match(nome).hasMatch())
        return "filename=\"" + nome.toLatin1() + '"';
    return "filename*=UTF-8''" + nome.toUtf8().toPercentEncoding("._-");
}

// RFC 2047 encoded words of at most 45 bytes of text each (60 in base64),
// cut between characters, joined by folding white space.
QByteArray PalavrasCodificadas(const QString &texto)
{
    QByteArray saida;
    QByteArray pedaco;
    auto fechar = [&] {
        if (pedaco.isEmpty())
            return;
        if (!saida.isEmpty())
            saida += "\r\n ";
        // Each chunk is base64'd on its own; words after the first start on a continuation line
        // (CRLF plus a space).
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (int i = 0; i < texto.size(); ++i) {
        QString caractere(texto.at(i));
        // A surrogate pair is taken as one character, so its four UTF-8 bytes are never split
        // between two encoded words.
        if (texto.at(i).isHighSurrogate() && i + 1 < texto.size())
            caractere += texto.at(++i);
        const QByteArray bytes = caractere.toUtf8();
        // The test runs before appending: a chunk holding 44 bytes closes before a 2-byte
        // character, so no word exceeds the limit.
        if (pedaco.size() + bytes.size() > 45)
            fechar();
        pedaco += bytes;
    }
    fechar();
    return saida;
}

// A display name: plain atoms when it has nothing special; a quoted string
// (backslash before quote and backslash) for other ASCII, so that commas,
// parentheses or angle brackets stay part of the name; encoded words for
// the rest.
QByteArray NomeExibicao(const QString &nome)
{
    static const QRegularExpression atomos(QStringLiteral("^[A-Za-z0-9!#$%&'*+/?^_`{|}~ -]+$"));
    // readers decode "=?...?=" even inside quotes: such a name is encoded
    if (!AsciiImprimivel(nome) || nome.contains(QLatin1String("=?")))
        return PalavrasCodificadas(nome);
    if (atomos.match(nome).hasMatch())
        return nome.toLatin1();
    QByteArray citado = nome.toLatin1();
    // Backslashes are doubled first, so the ones added before quotes are not doubled again: a"b\c
    // becomes "a\"b\\c".
    citado.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + citado + '"';
}

QByteArray LerArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    // Directories and missing paths fail the isFile test before any open. The error says "not
    // found" only when nothing exists at the path; otherwise it carries the open error.
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw EMensagemEmail(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                 .arg(caminho, QFileInfo::exists(caminho) ? arquivo.errorString()
                                                                          : QStringLiteral("arquivo não encontrado")));
    return arquivo.readAll();
}

QByteArray Base64EmLinhas(const QByteArray &dados)
{
    const QByteArray b64 = dados.toBase64();
    QByteArray saida;
    // Reserves two bytes of CRLF for each full 76-character line, plus one more for the last line.
    saida.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    // A 100-character base64 string becomes a 76-character line and a 24-character line, each
    // ended by CRLF. Empty data gives empty output.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        saida += b64.mid(i, 76) + "\r\n";
    return saida;
}

// Text parts travel with CRLF line ends, UTF-8, in base64.
QByteArray ParteTexto(const char *tipo, const QString &texto)
{
    QString crlf = texto;
    // CRLF and lone CR both become LF first. Then every LF becomes CRLF, so "a\r\nb\rc" ends as
    // "a\r\nb\r\nc" with nothing doubled.
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return QByteArray("Content-Type: ") + tipo + "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           Base64EmLinhas(crlf.toUtf8());
}

// A multipart entity of the given subtype holding the given entities.
QByteArray Multiparte(const char *subtipo, const QList<QByteArray> &partes)
{
    const QByteArray fronteira = Fronteira();
    // The subtype argument may carry parameters, as in the related; type="text/html" call below.
    QByteArray m = QByteArray("Content-Type: multipart/") + subtipo + "; boundary=\"" + fronteira + "\"\r\n\r\n";
    for (const QByteArray &parte : partes)
        m += "--" + fronteira + "\r\n" + parte + "\r\n";
    m += "--" + fronteira + "--\r\n";
    return m;
}

} // namespace

bool TMensagemMime::EnderecoValido(const QString &endereco)
{
    // Dot-atom local part and a host name: no blanks, quotes, commas, angle
    // brackets or line breaks; not starting with "-" (a program's option).
    static const QRegularExpression forma(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return endereco.size() <= 254 && !endereco.startsWith(QLatin1Char('-')) && forma.match(endereco).hasMatch();
}

void TMensagemMime::ExigirEndereco(const QString &endereco)
{
    if (!EnderecoValido(endereco))
        throw EMensagemEmail(QStringLiteral("Endereço de email inválido: %1").arg(endereco.simplified()));
}

QByteArray TMensagemMime::TextoCabecalho(const QString &texto)
{
    QString limpo = texto;
    // Runs of CR, LF and tab become one space before the ASCII test, so "Olá\r\nmundo" becomes
    // "Olá mundo" and is then encoded.
    limpo.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    // ASCII text containing "=?" is still encoded, so readers cannot take it for an encoded word.
    if (AsciiImprimivel(limpo) && !limpo.contains(QLatin1String("=?")))
        return limpo.toLatin1();
    return PalavrasCodificadas(limpo);
}

QByteArray TMensagemMime::Caixa(const TCaixaPostal &caixa)
{
    ExigirEndereco(caixa.Endereco);
    // Latin-1 loses nothing here because ExigirEndereco accepts ASCII addresses only.
    const QByteArray endereco = caixa.Endereco.toLatin1();
    // A name made only of blanks simplifies to empty and gives the bare address.
    const QString nome = caixa.Nome.simplified();
    if (nome.isEmpty())
        return endereco;
    return NomeExibicao(nome) + " <" + endereco + '>';
}

QStringList TMensagemMime::Destinatarios() const
{
    // To comes first, then each Cc; From and Reply-To are not recipients.
    QStringList lista{Para.Endereco};
    for (const TCaixaPostal &c : Copias)
        lista << c.Endereco;
    return lista;
}

QString TConteudoMime::TextoDoHtml(const QString &html)
{
    QString texto = QTextDocumentFragment::fromHtml(html).toPlainText();
    // Removing these placeholders keeps the plain alternative free of the marks that images leave
    // in the converted text.
    texto.remove(QChar::ObjectReplacementCharacter); // images
    texto.replace(QChar::Nbsp, QLatin1Char(' '));
    // The separators become LF, which ParteTexto later turns into CRLF.
    texto.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return texto.trimmed();
}

QByteArray TConteudoMime::Montar() const
{
    // Every id is checked before its file is read. An id that passes cannot hold '>', blanks or
    // line breaks, so it cannot end the Content-ID brackets or start a header.
    static const QRegularExpression contentId(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*$"));
    QByteArray html = ParteTexto("text/html", Html);
    if (!Imagens.isEmpty()) {
        QList<QByteArray> relacionadas{html};
        for (const TImagemAnexo &imagem : Imagens) {
            if (!contentId.match(imagem.ContentId).hasMatch())
                throw EMensagemEmail(QStringLiteral("Identificador de imagem inválido: %1").arg(imagem.ContentId));
            relacionadas << "Content-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: inline; " +
                                ParametroNome(QFileInfo(imagem.Arquivo).fileName()) + "\r\nContent-ID: <" +
                                imagem.ContentId.toLatin1() + ">\r\n\r\n" + Base64EmLinhas(LerArquivo(imagem.Arquivo));
        }
        // The HTML part comes first in the related entity, followed by the images it references.
        html = Multiparte("related; type=\"text/html\"", relacionadas);
    }
    // Plain text goes before the HTML: readers show the last alternative they support.
    QList<QByteArray> partes{Multiparte("alternative", {ParteTexto("text/plain", TextoDoHtml(Html)), html})};
    if (!Anexo.isEmpty()) {
        const QByteArray dados = LerArquivo(Anexo);
        // The type comes from the file's name and content; an empty name falls back to
        // application/octet-stream.
        const QByteArray tipo = QMimeDatabase().mimeTypeForFile(Anexo).name().toLatin1();
        partes << "Content-Type: " + (tipo.isEmpty() ? QByteArray("application/octet-stream") : tipo) +
                      "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " +
                      ParametroNome(QFileInfo(Anexo).fileName()) + "\r\n\r\n" + Base64EmLinhas(dados);
    }
    return Multiparte("mixed", partes);
}

QByteArray TMensagemMime::Montar() const
{
    QByteArray m;
    // Caixa raises for any invalid address, so no header is built for a bad mailbox.
    m += "From: " + Caixa(De) + "\r\n";
    m += "To: " + Caixa(Para) + "\r\n";
    if (!Copias.isEmpty()) {
        QList<QByteArray> copias;
        for (const TCaixaPostal &c : Copias)
            copias << Caixa(c);
        // Cc mailboxes are comma-separated, each on its own folded continuation line.
        m += "Cc: " + copias.join(",\r\n ") + "\r\n";
    }
    // Only the address decides: a name with an empty address adds no Reply-To.
    if (!ResponderPara.Endereco.isEmpty())
        m += "Reply-To: " + Caixa(ResponderPara) + "\r\n";
    m += "Subject: " + TextoCabecalho(Assunto) + "\r\n";
    m += "Date: " +
         QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() +
         " +0000\r\n";
    // Random hex plus the current milliseconds plus the sender's domain, which Caixa(De) has
    // already validated above.
    m += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.' +
         QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '@' +
         De.Endereco.section(QLatin1Char('@'), 1).toLatin1() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    // The content brings its own Content-Type header, so it continues the header block directly.
    return m + Conteudo;
}
