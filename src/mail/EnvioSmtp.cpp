/*
 * Reads the SMTP settings through a caller-supplied reader into the object's configuration, sender
 * address and sender name, then sends one MIME message per address over a single connection.
 * ConfigurarSmtp must run before EnviarPorSmtp, which uses m_config, m_remetente and
 * m_nomeRemetente as they were left. EnviarPorSmtp checks the sender and the attachment, builds
 * the shared content once with its images turned into inline parts, connects, and then wraps that
 * content in each address's own headers. One TAndamentoEnvio is updated both by the client's byte
 * progress and by the address loop, and each update goes to the caller's Andamento callback.
 */
#include "mail/EnvioSmtp.h"

#include "mail/ImagensCid.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Conversions.h"
#include "platform/core/Job.h"
#include "platform/core/IniFile.h"
#include "support/ServicosZenvik.h"

#include <QDir>
#include <QFileInfo>
#include <curl/curl.h>

namespace {

// Parses the trimmed text as a 64-bit number and then checks the int range, so "587" gives 587
// while "99999999999" or "abc" raises ESmtp naming the parameter.
int Inteiro(const QString &nome, const QString &valor)
{
    qint64 numero = 0;
    if (!Conversions::tryStrToInt(valor.trimmed(), numero) || numero < INT_MIN || numero > INT_MAX)
        throw ESmtp(QStringLiteral("'%1' não é um número inteiro válido (parâmetro %2 do grupo SMTP).").arg(valor, nome));
    return int(numero);
}

long VersaoTls(const QString &versao)
{
    // "3" asked for TLS 1.0; SSL 2 ("2") is broken and no longer spoken, so
    // it gets the library's default, as do empty, "2.3" and unknown values.
    return versao.trimmed() == QLatin1String("3") ? long(CURL_SSLVERSION_TLSv1_0) : 0L;
}

} // namespace

void TEnvioSmtp::ConfigurarSmtp(const LerParametro &ler, const QString &senhaDigitada)
{
    TConfiguracaoSmtp c;
    c.Host = ler(QStringLiteral("HOST")).trimmed();
    c.Porta = Inteiro(QStringLiteral("PORTA"), ler(QStringLiteral("PORTA")));
    c.Usuario = ler(QStringLiteral("USUARIO")).trimmed();
    // Only the exact text "S" turns on implicit TLS: the value is not trimmed, so "s" or " S"
    // leave it off.
    c.TlsImplicito = ler(QStringLiteral("SSL")) == QLatin1String("S");
    // Any non-zero number turns on authentication, e.g. "2"; "0" turns it off.
    c.Autenticar = Inteiro(QStringLiteral("AUTENTICAR"), ler(QStringLiteral("AUTENTICAR"))) != 0;
    c.VersaoTls = VersaoTls(ler(QStringLiteral("VERSAO_SSL")));
    c.Senha = senhaDigitada;
    // When the trimmed user matches the stored account ignoring case, the stored secret replaces
    // the typed password; an empty stored account never matches.
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    const QString conta = servicos.SegredoOpcional(TServicosZenvik::ContaEmail).trimmed();
    if (!conta.isEmpty() && c.Usuario.compare(conta, Qt::CaseInsensitive) == 0)
        c.Senha = servicos.Segredo(TServicosZenvik::SenhaContaEmail);
    // The CA file comes from the EMAIL group of the settings file and is resolved against the
    // executable's folder; when the setting is blank, CertificadoCA keeps its default.
    const QString ca =
        IniFile(AppPaths::settingsFile()).readString(QStringLiteral("EMAIL"), QStringLiteral("CertificadoCA"), QString());
    if (!ca.trimmed().isEmpty())
        c.CertificadoCA = QDir(AppPaths::executableDir()).filePath(ca.trimmed());
    // The configuration is assigned only after every read has succeeded, so if Inteiro throws, the
    // object keeps its earlier settings.
    m_config = c;
    m_remetente = ler(QStringLiteral("EMAIL_REMETENTE")).trimmed();
    m_nomeRemetente = ler(QStringLiteral("NOME_REMETENTE"));
}

void TEnvioSmtp::EnviarPorSmtp(const QStringList &enderecos, const QString &assunto, const QString &html,
                               const QString &anexo, const Log &log, const Andamento &andamento) const
{
    // The sender is checked before anything else, and the MIME error is turned into ESmtp naming
    // EMAIL_REMETENTE.
    try {
        TMensagemMime::ExigirEndereco(m_remetente);
    } catch (const EMensagemEmail &e) {
        throw ESmtp(QStringLiteral("Remetente do grupo SMTP (EMAIL_REMETENTE) inválido: %1").arg(m_remetente));
    }
    // Quotes are stripped, so "\"C:\\a b.pdf\"" becomes C:\a b.pdf; a missing or unreadable file
    // stops the batch before connecting.
    QString arquivoAnexo = anexo;
    arquivoAnexo.remove(QLatin1Char('"'));
    arquivoAnexo = arquivoAnexo.trimmed();
    if (!arquivoAnexo.isEmpty()) {
        const QFileInfo info(arquivoAnexo);
        if (!info.isFile() || !info.isReadable())
            throw EMensagemEmail(QStringLiteral("Não foi possível ler o anexo %1.").arg(arquivoAnexo));
    }
    TAndamentoEnvio situacao;
    situacao.Total = int(enderecos.size());
    // With no callback, the batch always continues.
    auto seguir = [&] { return !andamento || andamento(situacao); };
    TClienteSmtp cliente(m_config);
    cliente.setProgresso([&](qint64 enviado, qint64 tamanho) {
        situacao.Enviado = enviado;
        situacao.Tamanho = tamanho;
        return seguir();
    });

    // An image that cannot be read fails every address alike: each one
    // logs it, as when the message was built per address.
    TConteudoMime conteudo;
    // Images referenced by the HTML are collected into conteudo.Imagens and the HTML is rewritten
    // to refer to them; this is done once for the whole batch.
    conteudo.Html = TImagensCid::ImagensParaCid(html, conteudo.Imagens, TImagensCid::IdDireitaUnico(m_remetente));
    conteudo.Anexo = arquivoAnexo;
    QByteArray corpo;
    QString erroConteudo;
    try {
        corpo = conteudo.Montar();
    } catch (const EMensagemEmail &e) {
        erroConteudo = e.message();
    }

    // Connects once before the loop; a failure here propagates and no address is tried.
    cliente.Conectar();
    if (!cliente.UsouTls())
        log(QStringLiteral("   O servidor %1 não oferece TLS: envio sem criptografia.").arg(m_config.Host));
    for (const QString &endereco : enderecos) {
        situacao.Endereco = endereco;
        // Byte counts are reset so the previous message's totals do not show for the new address.
        situacao.Enviado = situacao.Tamanho = 0;
        // Cancellation is checked before each address, as well as during the transfer through the
        // progress callback.
        if (!seguir())
            throw EJobCanceled();
        log(QStringLiteral("   Enviando email para ") + endereco);
        try {
            if (!erroConteudo.isEmpty())
                throw EMensagemEmail(erroConteudo);
            // Only the headers differ per address; the body bytes in corpo are shared, and replies
            // go to the sender.
            TMensagemMime m;
            m.De = {m_nomeRemetente, m_remetente};
            m.Para = {QString(), endereco};
            m.ResponderPara = {QString(), m_remetente};
            m.Assunto = assunto;
            m.Conteudo = corpo;
            cliente.Enviar(m_remetente, m.Destinatarios(), m.Montar());
            log(QStringLiteral("   Email enviado com sucesso para ") + endereco);
        } catch (const EJobCanceled &) {
            throw;
        } catch (const Exception &e) {
            log(QStringLiteral("   Falha no envio para ") + endereco);
            log(QStringLiteral("   ERRO: ") + e.message());
        }
        // Indice advances whether the address succeeded or failed.
        ++situacao.Indice;
    }
}
