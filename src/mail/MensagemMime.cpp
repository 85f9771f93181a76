#include "mail/MensagemMime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QByteArray Fronteira()
{
    return "=_expedora_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

bool AsciiImprimivel(const QString &texto)
{
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// A file name parameter: plain when safe, else RFC 2231 (UTF-8, percent).
QByteArray ParametroNome(const QString &nome)
{
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9._ ()+-]+$"));
    if (simples.match(nome).hasMatch())
        return "filename=\"" + nome.toLatin1() + '"';
    return "filename*=UTF-8''" + nome.toUtf8().toPercentEncoding("._-");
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
    limpo.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    if (AsciiImprimivel(limpo) && !limpo.contains(QLatin1String("=?")))
        return limpo.toLatin1();
    // Encoded words of at most 45 bytes of text each (60 in base64), cut
    // between characters, joined by folding white space.
    QByteArray saida;
    QByteArray pedaco;
    auto fechar = [&] {
        if (pedaco.isEmpty())
            return;
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (int i = 0; i < limpo.size(); ++i) {
        QString caractere(limpo.at(i));
        if (limpo.at(i).isHighSurrogate() && i + 1 < limpo.size())
            caractere += limpo.at(++i);
        const QByteArray bytes = caractere.toUtf8();
        if (pedaco.size() + bytes.size() > 45)
            fechar();
        pedaco += bytes;
    }
    fechar();
    return saida;
}

QByteArray TMensagemMime::Caixa(const QString &nome, const QString &endereco)
{
    ExigirEndereco(endereco);
    const QString n = nome.simplified();
    if (n.isEmpty())
        return endereco.toLatin1();
    static const QRegularExpression atomos(QStringLiteral("^[A-Za-z0-9 !#$%&'*+/=?^_`{|}~.-]+$"));
    QByteArray parteNome;
    if (atomos.match(n).hasMatch() && !n.contains(QLatin1String("=?")))
        parteNome = '"' + n.toLatin1() + '"';
    else
        parteNome = TextoCabecalho(n);
    return parteNome + " <" + endereco.toLatin1() + '>';
}

QByteArray TMensagemMime::LerArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw EMensagemEmail(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                 .arg(caminho, QFileInfo::exists(caminho) ? arquivo.errorString()
                                                                          : QStringLiteral("arquivo não encontrado")));
    return arquivo.readAll();
}

QByteArray TMensagemMime::Base64EmLinhas(const QByteArray &dados)
{
    const QByteArray b64 = dados.toBase64();
    QByteArray saida;
    saida.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        saida += b64.mid(i, 76) + "\r\n";
    return saida;
}

QByteArray TMensagemMime::Montar() const
{
    ExigirEndereco(Destinatario);
    const QByteArray fronteira = Fronteira();
    QByteArray m;
    m += "From: " + Caixa(NomeRemetente, Remetente) + "\r\n";
    m += "To: " + Caixa(QString(), Destinatario) + "\r\n";
    if (!ResponderPara.isEmpty())
        m += "Reply-To: " + Caixa(QString(), ResponderPara) + "\r\n";
    m += "Subject: " + TextoCabecalho(Assunto) + "\r\n";
    m += "Date: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() +
         " +0000\r\n";
    m += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.' +
         QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '@' + Remetente.section(QLatin1Char('@'), 1).toLatin1() +
         ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n";
    m += "Content-Disposition: inline\r\n";
    m += "\r\nThis is a multi-part message in MIME format.\r\n";

    auto parte = [&](const QByteArray &cabecalhos, const QByteArray &corpo) {
        m += "\r\n--" + fronteira + "\r\n" + cabecalhos + "\r\n" + corpo;
    };
    if (!Anexo.isEmpty()) {
        const QByteArray dados = LerArquivo(Anexo);
        const QString nome = QFileInfo(Anexo).fileName();
        const QByteArray tipo = QMimeDatabase().mimeTypeForFile(Anexo).name().toLatin1();
        parte("Content-Type: " + (tipo.isEmpty() ? QByteArray("application/octet-stream") : tipo) + "\r\n" +
                  "Content-Transfer-Encoding: base64\r\n" + "Content-Disposition: attachment; " + ParametroNome(nome) +
                  "\r\n",
              Base64EmLinhas(dados));
    }
    for (const TImagemAnexo &imagem : Imagens) {
        static const QRegularExpression id(QStringLiteral("^[0-9]{1,20}$"));
        if (!id.match(imagem.ContentId).hasMatch())
            throw EMensagemEmail(QStringLiteral("Identificador de imagem inválido: %1").arg(imagem.ContentId));
        parte("Content-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: inline; " +
                  ParametroNome(QFileInfo(imagem.Arquivo).fileName()) + "\r\nContent-ID: <" + imagem.ContentId.toLatin1() +
                  ">\r\n",
              Base64EmLinhas(LerArquivo(imagem.Arquivo)));
    }
    parte("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 7bit\r\n", QByteArray());
    parte("Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
          Base64EmLinhas(Html.toUtf8()));
    m += "\r\n--" + fronteira + "--\r\n";
    return m;
}
