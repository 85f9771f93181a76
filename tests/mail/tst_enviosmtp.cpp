/*
 * Exercises the SMTP sending path end to end against local test servers. Each test configures a
 * TEnvioSmtp through a parameter-reading lambda built by Parametros and sends to one or more
 * addresses. It then checks two things: the log lines gathered by the log() callback, and the
 * messages the server reports as JSON (envelope, headers, parsed mailboxes, MIME tree and decoded
 * bodies). Helpers write random bytes into a TestFolder to serve as attachments and inline images.
 * A few tests drive TMensagemMime and TClienteSmtp directly, or use PeerSmtp and MisbehavingPeer
 * to see the exact commands sent or to stall the exchange.
 */
#include "MisbehavingPeer.h"
#include "PeerSmtp.h"
#include "ServidorSmtp.h"
#include "TestCertificates.h"
#include "TestFolder.h"
#include "mail/EnvioSmtp.h"
#include "mail/ImagensCid.h"
#include "platform/core/Job.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <atomic>
#include <thread>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Returns tamanho bytes drawn one at a time from the global generator, so attachments and images
// are arbitrary binary and any damage in encoding or transfer shows up as a byte mismatch.
QByteArray Aleatorio(qsizetype tamanho)
{
    // Uninitialized allocation is enough because the loop below overwrites every byte.
    QByteArray b(tamanho, Qt::Uninitialized);
    for (qsizetype i = 0; i < tamanho; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Writes dados under nome in the test folder and returns the full path; WriteOnly truncates, so
// writing the same name again replaces the old content, which anexoLidoUmaVezPorLote relies on.
QString Gravar(const TestFolder &pasta, const QString &nome, const QByteArray &dados)
{
    QFile f(pasta.filePath(nome));
    f.open(QIODevice::WriteOnly);
    f.write(dados);
    return f.fileName();
}

// The SMTP group of a test: a server on loopback, the rest as given.
TEnvioSmtp::LerParametro Parametros(int porta, QMap<QString, QString> outros = {})
{
    // HOST keeps a value the caller gave and otherwise falls back to loopback; the other keys are
    // filled only when absent, so an entry given as an empty string (the 'porta vazia' row) is
    // kept rather than replaced by the default.
    outros.insert(QStringLiteral("HOST"), outros.value(QStringLiteral("HOST"), QStringLiteral("127.0.0.1")));
    if (!outros.contains(QStringLiteral("PORTA")))
        outros.insert(QStringLiteral("PORTA"), QString::number(porta));
    if (!outros.contains(QStringLiteral("AUTENTICAR")))
        outros.insert(QStringLiteral("AUTENTICAR"), QStringLiteral("0"));
    if (!outros.contains(QStringLiteral("EMAIL_REMETENTE")))
        outros.insert(QStringLiteral("EMAIL_REMETENTE"), QStringLiteral("expedicao@fabrica.com.br"));
    // The map is captured by value, so the returned reader stays valid after Parametros returns;
    // an unknown name reads as an empty QString.
    return [outros](const QString &nome) { return outros.value(nome); };
}

// Decodes the base64 'corpo' field the server gives for a part; a missing field decodes to an
// empty array, which then fails the byte comparisons.
QByteArray Corpo(const QJsonObject &parte) { return QByteArray::fromBase64(parte[QStringLiteral("corpo")].toString().toLatin1()); }

// The leaves of a received message, without the multipart entries.
QList<QJsonObject> Folhas(const QJsonObject &mensagem)
{
    QList<QJsonObject> folhas;
    // Keeps the server's part order, so in the tests below index 0 is the text/plain leaf and the
    // attachment, when there is one, is the last leaf.
    for (const auto &v : mensagem[QStringLiteral("partes")].toArray())
        if (!v.toObject()[QStringLiteral("multipart")].toBool())
            folhas << v.toObject();
    return folhas;
}

// [[name, address]] of one header as the server's parser read it.
QJsonArray Caixas(const QJsonObject &mensagem, const QString &cabecalho)
{
    // Yields an empty array when the message has no 'caixas' or no such header, so a comparison
    // against the expected mailbox fails instead of crashing.
    return mensagem[QStringLiteral("caixas")].toObject()[cabecalho].toArray();
}

// A content id of the standard's form, id-left@id-right, in angle brackets.
const QRegularExpression FormaContentId(QStringLiteral("^<(\\d{6}@[A-Za-z0-9.-]+)>$"));

} // namespace

// Each slot is one Qt Test case, and each slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestEnvioSmtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void imagensParaCid_data();
    void imagensParaCid();
    void mensagemCompletaChegaComoMontada();
    void enderecoRecusadoNaoParaOsOutros();
    void servidorForaParaAntesDeQualquerMensagem();
    void parametrosNaoNumericos_data();
    void parametrosNaoNumericos();
    void autenticacao();
    void contaCompartilhadaUsaSenhaDaConfiguracao();
    void tlsDesdeOInicioComCertificadoVerificado();
    void startTlsQuandoOferecidoSenaoAvisa();
    void injecaoDeCabecalhoImpossivel_data();
    void injecaoDeCabecalhoImpossivel();
    void anexoAusenteParaAntes();
    void anexoDe20MB();
    void nomeDoRemetenteEUmaSoCaixa_data();
    void nomeDoRemetenteEUmaSoCaixa();
    void nomesEmTodosOsCabecalhos_data();
    void nomesEmTodosOsCabecalhos();
    void semImagensTextoEHtmlAlternativos();
    void anexoLidoUmaVezPorLote();
    void autenticacaoSemTlsRecusada_data();
    void autenticacaoSemTlsRecusada();
    void cancelarNaoDaComoEnviada_data();
    void cancelarNaoDaComoEnviada();
    void andamentoDizEnderecoEQuantos();

private:
    // Lines the sender logged during the latest send; emptied each time log() hands out a new
    // callback.
    QStringList m_log;
    // Clears m_log before returning, so calling log() inline as a send argument starts that send's
    // record from empty; the lambda captures this and must not outlive the test object.
    TEnvioSmtp::Log log()
    {
        m_log.clear();
        return [this](const QString &l) { m_log << l; };
    }
};

// Each row gives an HTML input, the rewritten HTML expected back, and the files the image list
// must end up holding. A file used twice still gets two ids, numbered from 000001 in document
// order. File URLs are percent-decoded and &amp; is unescaped into a local path. Single-quoted or
// unquoted src attributes are left as they are, with no images listed.
void TestEnvioSmtp::imagensParaCid_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QStringList>("arquivos");
    QTest::newRow("a mesma imagem duas vezes") << R"(<img src="/a/x.jpg"><p>t</p><img src="/a/x.jpg">)"
                                               << R"(<img src="cid:000001@lote.fabrica.com.br"><p>t</p><img src="cid:000002@lote.fabrica.com.br">)"
                                               << QStringList{"/a/x.jpg", "/a/x.jpg"};
    QTest::newRow("duas imagens") << R"(<img src="/a/x.jpg"><img src="/b/y.png">)"
                                  << R"(<img src="cid:000001@lote.fabrica.com.br"><img src="cid:000002@lote.fabrica.com.br">)"
                                  << QStringList{"/a/x.jpg", "/b/y.png"};
    QTest::newRow("url de arquivo e entidade") << R"(<img src="file:///a/b%20c.jpg"><img src="/a/d&amp;e.jpg">)"
                                                << R"(<img src="cid:000001@lote.fabrica.com.br"><img src="cid:000002@lote.fabrica.com.br">)"
                                                << QStringList{"/a/b c.jpg", "/a/d&e.jpg"};
    QTest::newRow("sem aspas duplas não é reconhecida") << R"(<img src='/a/x.jpg'><img src=/a/y.jpg>)"
                                                         << R"(<img src='/a/x.jpg'><img src=/a/y.jpg>)" << QStringList{};
}

void TestEnvioSmtp::imagensParaCid()
{
    QFETCH(QString, html);
    QFETCH(QString, esperado);
    QFETCH(QStringList, arquivos);
    // The list starts with a stale entry, so the size checks below also prove ImagensParaCid
    // replaces the list rather than appending to it: two images must give two entries, not three,
    // and the last row must give none.
    QList<TImagemAnexo> imagens{{QStringLiteral("999999@x"), QStringLiteral("antiga")}};
    QCOMPARE(TImagensCid::ImagensParaCid(html, imagens, QStringLiteral("lote.fabrica.com.br")), esperado);
    QStringList achados;
    for (int i = 0; i < imagens.size(); ++i) {
        // Expected id at index i is i+1 padded to six digits, then '@' and the domain passed in;
        // index 1, for example, gives 000002.
        QCOMPARE(imagens[i].ContentId, QStringLiteral("%1@lote.fabrica.com.br").arg(i + 1, 6, 10, QLatin1Char('0')));
        achados << imagens[i].Arquivo;
    }
    QCOMPARE(achados, arquivos);
}

// Sends one HTML message with two distinct images, one of them referenced twice, plus a PDF
// attachment to two addresses. Every header, the MIME tree and every decoded part are then checked
// byte for byte.
void TestEnvioSmtp::mensagemCompletaChegaComoMontada()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    const QByteArray anexo = Aleatorio(70000), foto = Aleatorio(5000), logo = Aleatorio(3000);
    const QString arqAnexo = Gravar(pasta, QStringLiteral("Relatório.pdf"), anexo);
    const QString arqFoto = Gravar(pasta, QStringLiteral("foto.jpg"), foto);
    const QString arqLogo = Gravar(pasta, QStringLiteral("logo.jpg"), logo);
    // %1 appears twice, so the photo is referenced at positions one and three and the message must
    // carry three inline parts, not two.
    const QString html = QStringLiteral("<p>Olá</p><img src=\"%1\"><img src=\"%2\"><img src=\"%1\">").arg(arqFoto, arqLogo);

    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta(), {{"NOME_REMETENTE", "Expedição Fábrica"}}), QString());
    // The attachment path arrives wrapped in double quotes, so the send is expected to strip them
    // before opening the file.
    envio.EnviarPorSmtp({"ana@cliente.com.br", "bruno@cliente.com.br"}, QStringLiteral("Relatório de expedição"), html,
                        QLatin1Char('"') + arqAnexo + QLatin1Char('"'), log());

    // The plain test server offers no TLS, so the batch starts with the plain-text warning, logged
    // once before the first address rather than once per address.
    QCOMPARE(m_log, (QStringList{"   O servidor 127.0.0.1 não oferece TLS: envio sem criptografia.",
                                 "   Enviando email para ana@cliente.com.br",
                                 "   Email enviado com sucesso para ana@cliente.com.br",
                                 "   Enviando email para bruno@cliente.com.br",
                                 "   Email enviado com sucesso para bruno@cliente.com.br"}));
    const auto msgs = servidor.mensagens();
    QCOMPARE(msgs.size(), 2);
    const QStringList destinos{"ana@cliente.com.br", "bruno@cliente.com.br"};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject m = msgs[i];
        QCOMPARE(m["de"].toString(), QString("expedicao@fabrica.com.br"));
        QCOMPARE(m["para"].toArray(), QJsonArray{destinos[i]});
        QCOMPARE(m["to"].toString(), destinos[i]);
        QCOMPARE(m["from"].toString(), QString("Expedição Fábrica <expedicao@fabrica.com.br>"));
        QCOMPARE(m["replyTo"].toString(), QString("expedicao@fabrica.com.br"));
        QCOMPARE(m["assunto"].toString(), QString("Relatório de expedição"));
        // The subject has non-ASCII letters, so it must travel as a base64 encoded word while the
        // parsed 'assunto' still reads back as the original text.
        QVERIFY(m["cabecalhos"].toString().contains("Subject: =?UTF-8?B?"));
        // text and HTML as alternatives (the images beside the HTML), then the attachment
        QCOMPARE(m["estrutura"].toString(),
                 QString("multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,image/jpeg,"
                         "image/jpeg,image/jpeg)),application/pdf)"));
        // Leaves in order: 0 text/plain, 1 text/html, 2 to 4 the images, 5 the attachment.
        const QList<QJsonObject> p = Folhas(m);
        QCOMPARE(QString::fromUtf8(Corpo(p[0])).trimmed(), QString("Olá"));
        QCOMPARE(Corpo(p[5]), anexo);
        QCOMPARE(p[5]["arquivo"].toString(), QString("Relatório.pdf"));
        QVERIFY(p[5]["disposicao"].toString().startsWith("attachment"));
        // Image parts follow the src order in the HTML, repeat included.
        const QByteArray imagens[] = {foto, logo, foto};
        const QString corpoHtml = QString::fromUtf8(Corpo(p[1]));
        QStringList ids;
        for (int k = 0; k < 3; ++k) {
            const QJsonObject img = p[2 + k];
            const auto forma = FormaContentId.match(img["contentId"].toString());
            QVERIFY2(forma.hasMatch(), qPrintable(img["contentId"].toString()));
            const QString id = forma.captured(1);
            // The left part of each id counts from 000001 in the order the images appear in the
            // HTML.
            QVERIFY(id.startsWith(QStringLiteral("%1@").arg(k + 1, 6, 10, QLatin1Char('0'))));
            ids << id;
            QCOMPARE(img["codificacao"].toString(), QString("base64"));
            QVERIFY(img["disposicao"].toString().startsWith("inline"));
            QCOMPARE(Corpo(img), imagens[k]);
            QVERIFY2(corpoHtml.contains("src=\"cid:" + id + "\""), qPrintable(corpoHtml));
        }
        // Three distinct ids show the repeated photo was not collapsed into one part.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
        // The local file path must not leak into the HTML that was sent.
        QVERIFY(!corpoHtml.contains(arqFoto));
        QVERIFY(corpoHtml.contains(QStringLiteral("<p>Olá</p>")));
    }
}

// The server answers the rejected recipient with a 550. The sender must log the failure, put the
// error on the very next line, and carry on with the remaining address.
void TestEnvioSmtp::enderecoRecusadoNaoParaOsOutros()
{
    ServidorSmtp servidor({"--recusar", "recusado@cliente.com.br"});
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    envio.EnviarPorSmtp({"a@cliente.com.br", "recusado@cliente.com.br", "b@cliente.com.br"}, "Assunto", "<p>x</p>",
                        QString(), log());
    QVERIFY(m_log.contains("   Falha no envio para recusado@cliente.com.br"));
    const int i = int(m_log.indexOf("   Falha no envio para recusado@cliente.com.br"));
    // QStringList::value returns an empty string past the end, so a missing error line makes this
    // check fail instead of reading out of range.
    QVERIFY2(m_log.value(i + 1).startsWith("   ERRO: ") && m_log.value(i + 1).contains("550"), qPrintable(m_log.join('\n')));
    QVERIFY(m_log.contains("   Email enviado com sucesso para b@cliente.com.br"));
    const auto msgs = servidor.mensagens();
    // Only the two accepted addresses reach the server, each in its own transaction with a single
    // envelope recipient.
    QCOMPARE(msgs.size(), 2);
    QCOMPARE(msgs[0]["para"].toArray(), QJsonArray{"a@cliente.com.br"});
    QCOMPARE(msgs[1]["para"].toArray(), QJsonArray{"b@cliente.com.br"});
}

void TestEnvioSmtp::servidorForaParaAntesDeQualquerMensagem()
{
    int porta = 0;
    {
        ServidorSmtp s; // a port that was free a moment ago and is closed now
        EXIGIR_SERVIDOR(s);
        // Leaving the block destroys the server, so a connection to this port is expected to be
        // refused.
        porta = s.porta();
    }
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(porta), QString());
    // A connection failure surfaces as ESmtp before any per-address log line, unlike a recipient
    // rejection, which is logged and skipped.
    QVERIFY_THROWS_EXCEPTION(ESmtp, envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log()));
    QVERIFY(m_log.isEmpty());
}

// Each row puts one non-numeric value into a numeric parameter; an empty PORTA counts as invalid
// because Parametros keeps it instead of using the default.
void TestEnvioSmtp::parametrosNaoNumericos_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("valor");
    QTest::newRow("porta") << "PORTA" << "25a";
    QTest::newRow("porta vazia") << "PORTA" << "";
    QTest::newRow("autenticar") << "AUTENTICAR" << "sim";
}

void TestEnvioSmtp::parametrosNaoNumericos()
{
    QFETCH(QString, nome);
    QFETCH(QString, valor);
    TestFolder pasta;
    TEnvioSmtp envio;
    try {
        // The error must come from ConfigurarSmtp itself, before any connection, and must name the
        // offending parameter.
        envio.ConfigurarSmtp(Parametros(25, {{nome, valor}}), QString());
        QFAIL("no error");
    } catch (const ESmtp &e) {
        QVERIFY2(e.message().contains(nome), qPrintable(e.message()));
    }
}

// Logging in goes over STARTTLS, certificate verified.
void TestEnvioSmtp::autenticacao()
{
    // When TestCertificates cannot produce certificates, the test is skipped rather than failed.
    TestCertificates certificados;
    if (!certificados.isValid())
        QSKIP(qPrintable(certificados.error()));
    ServidorSmtp servidor({"--auth", "usuario:s3nha", "--starttls", certificados.trusted().certFile,
                           certificados.trusted().keyFile});
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    // The sender reads the CA file from the [EMAIL] section of the folder's settings and must
    // verify the server's certificate against it.
    pasta.writeSettings("[EMAIL]\nCertificadoCA=" + certificados.trusted().caFile.toUtf8() + "\n");
    const auto params = Parametros(servidor.porta(), {{"AUTENTICAR", "1"}, {"USUARIO", "usuario"}});
    // The second argument of ConfigurarSmtp is the password; a wrong one must throw ESmtp with
    // nothing logged and nothing delivered.
    TEnvioSmtp errada;
    errada.ConfigurarSmtp(params, "errada");
    QVERIFY_THROWS_EXCEPTION(ESmtp, errada.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log()));
    QVERIFY(m_log.isEmpty());
    QCOMPARE(servidor.mensagens().size(), 0);

    TEnvioSmtp certa;
    certa.ConfigurarSmtp(params, "s3nha");
    certa.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log());
    QCOMPARE(servidor.mensagens().size(), 1);
    // The server's JSON flags show the accepted message came after a successful login, inside the
    // TLS session.
    QVERIFY(servidor.mensagens()[0]["autenticado"].toBool());
    QVERIFY(servidor.mensagens()[0]["tls"].toBool());
}

// The account typed in USUARIO matches the shared account in Servico.ini, and the server accepts
// only that file's password. Delivery therefore shows the password from the file replaced the one
// passed to ConfigurarSmtp.
void TestEnvioSmtp::contaCompartilhadaUsaSenhaDaConfiguracao()
{
    TestCertificates certificados;
    if (!certificados.isValid())
        QSKIP(qPrintable(certificados.error()));
    ServidorSmtp servidor({"--auth", "envio@zenvik.com.br:compartilhada", "--starttls", certificados.trusted().certFile,
                           certificados.trusted().keyFile});
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    pasta.writeSettings("[EMAIL]\nCertificadoCA=" + certificados.trusted().caFile.toUtf8() + "\n");
    Gravar(pasta, "Servico.ini", "[ZENVIK]\nContaEmail=envio@zenvik.com.br\nSenhaContaEmail=compartilhada\n");
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta(), {{"AUTENTICAR", "1"}, {"USUARIO", "envio@zenvik.com.br"}}),
                         "digitada");
    envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log());
    QCOMPARE(servidor.mensagens().size(), 1);
}

void TestEnvioSmtp::tlsDesdeOInicioComCertificadoVerificado()
{
    TestCertificates certificados;
    if (!certificados.isValid())
        QSKIP(qPrintable(certificados.error()));
    ServidorSmtp servidor({"--tls", certificados.trusted().certFile, certificados.trusted().keyFile});
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    // SSL=S asks for TLS from the first byte instead of upgrading with STARTTLS.
    const auto params = Parametros(servidor.porta(), {{"SSL", "S"}});

    // The first attempt trusts a CA that did not sign the server's certificate, so the handshake
    // must fail with ESmtp before any message goes out.
    pasta.writeSettings("[EMAIL]\nCertificadoCA=" + certificados.stranger().caFile.toUtf8() + "\n");
    TEnvioSmtp estranho;
    estranho.ConfigurarSmtp(params, QString());
    QVERIFY_THROWS_EXCEPTION(ESmtp, estranho.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log()));
    QCOMPARE(servidor.mensagens().size(), 0);

    pasta.writeSettings("[EMAIL]\nCertificadoCA=" + certificados.trusted().caFile.toUtf8() + "\n");
    TEnvioSmtp confiavel;
    confiavel.ConfigurarSmtp(params, QString());
    confiavel.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log());
    QCOMPARE(m_log.size(), 2); // no plain-text warning
    QCOMPARE(servidor.mensagens().size(), 1);
    QVERIFY(servidor.mensagens()[0]["tls"].toBool());
}

void TestEnvioSmtp::startTlsQuandoOferecidoSenaoAvisa()
{
    TestCertificates certificados;
    if (!certificados.isValid())
        QSKIP(qPrintable(certificados.error()));
    ServidorSmtp servidor({"--starttls", certificados.trusted().certFile, certificados.trusted().keyFile});
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    pasta.writeSettings("[EMAIL]\nCertificadoCA=" + certificados.trusted().caFile.toUtf8() + "\n");
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log());
    // With STARTTLS offered, the log holds only the two per-address lines and no warning, and the
    // server records the message as received under TLS.
    QCOMPARE(m_log, (QStringList{"   Enviando email para a@cliente.com.br", "   Email enviado com sucesso para a@cliente.com.br"}));
    QCOMPARE(servidor.mensagens().size(), 1);
    QVERIFY(servidor.mensagens()[0]["tls"].toBool());
}

// chega says whether the message should reach the server. Line breaks in the subject are expected
// to be flattened. An address with CR/LF, a comma, quotes, or angle brackets with spaces must be
// rejected before it is sent.
void TestEnvioSmtp::injecaoDeCabecalhoImpossivel_data()
{
    QTest::addColumn<QString>("endereco");
    QTest::addColumn<QString>("assunto");
    QTest::addColumn<bool>("chega");
    QTest::newRow("assunto com quebra de linha") << "a@cliente.com.br" << "Oi\r\nBcc: intruso@fora.com" << true;
    QTest::newRow("assunto só com LF") << "a@cliente.com.br" << "Oi\nBcc: intruso@fora.com" << true;
    QTest::newRow("endereço com quebra") << "a@cliente.com.br\r\nBcc: intruso@fora.com" << "Oi" << false;
    QTest::newRow("endereço com vírgula") << "a@cliente.com.br,intruso@fora.com" << "Oi" << false;
    QTest::newRow("endereço com aspas") << "\"a\"@cliente.com.br" << "Oi" << false;
    QTest::newRow("endereço com espaço e sinais") << "a@cliente.com.br> <intruso@fora.com" << "Oi" << false;
}

void TestEnvioSmtp::injecaoDeCabecalhoImpossivel()
{
    QFETCH(QString, endereco);
    QFETCH(QString, assunto);
    QFETCH(bool, chega);
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    envio.EnviarPorSmtp({endereco}, assunto, "<p>x</p>", QString(), log());
    const auto msgs = servidor.mensagens();
    if (!chega) {
        QCOMPARE(msgs.size(), 0);
        QCOMPARE(m_log.value(2), "   Falha no envio para " + endereco);
        QVERIFY(m_log.value(3).contains("Endereço de email inválido"));
        return;
    }
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs[0]["para"].toArray(), QJsonArray{"a@cliente.com.br"});
    const QString cabecalhos = msgs[0]["cabecalhos"].toString();
    // Looking for Bcc: at the start of a line catches an injected header, while the same text
    // inside the folded subject does not match.
    QVERIFY2(!cabecalhos.contains("\nBcc:", Qt::CaseInsensitive), qPrintable(cabecalhos));
    // CRLF and a bare LF both end up as a single space: 'Oi', a line break, then 'Bcc: …' reads
    // back as 'Oi Bcc: …'.
    QCOMPARE(msgs[0]["assunto"].toString(), QString("Oi Bcc: intruso@fora.com"));
}

// A missing file and a directory both throw EMensagemEmail while the message is built, before any
// connection or log line.
void TestEnvioSmtp::anexoAusenteParaAntes()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    QVERIFY_THROWS_EXCEPTION(EMensagemEmail, envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>",
                                                                 pasta.filePath("nao-existe.pdf"), log()));
    QVERIFY_THROWS_EXCEPTION(EMensagemEmail,
                             envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", pasta.path(), log()));
    QVERIFY(m_log.isEmpty());
    QCOMPARE(servidor.mensagens().size(), 0);
}

void TestEnvioSmtp::anexoDe20MB()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    // 20 × 1024 × 1024 = 20971520 random bytes check that a large attachment arrives intact and
    // that progress is reported during the transfer.
    const QByteArray dados = Aleatorio(20 * 1024 * 1024);
    const QString arquivo = Gravar(pasta, "grande.bin", dados);
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    // Holds the largest Enviado seen. It must exceed the raw size, which only holds if progress
    // counts the encoded message, about a third larger because of base64.
    qint64 maisEnviado = 0;
    // Returning true keeps the send going; cancelarNaoDaComoEnviada returns false to cancel.
    envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", arquivo, log(), [&](const TAndamentoEnvio &a) {
        maisEnviado = std::max(maisEnviado, a.Enviado);
        return true;
    });
    QVERIFY(maisEnviado > dados.size()); // the progress follows the message as it goes
    const auto msgs = servidor.mensagens();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(Corpo(Folhas(msgs[0]).last()), dados);
}

// Names full of characters that are special in address headers: commas, parentheses, quotes,
// backslashes, angle brackets, semicolons, colons, dots, text shaped like an encoded word, and
// non-ASCII letters.
void TestEnvioSmtp::nomeDoRemetenteEUmaSoCaixa_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("vírgula e parênteses") << "Fabrica ABC, Ltda (Matriz)";
    QTest::newRow("aspas e barra") << "Joao \"Jota\" Silva \\ Filial";
    QTest::newRow("sinais de endereço") << "Vendas <vendas@outra.com>; Compras:";
    QTest::newRow("ponto") << "J. Silva";
    QTest::newRow("parece palavra codificada") << "=?UTF-8?B?SW50cnVzbw==?=";
    QTest::newRow("acentos e vírgula") << "Expedição, Fábrica (Matriz)";
    QTest::newRow("simples") << "Expedicao Fabrica";
}

// Whatever the sender's name holds, From is exactly one mailbox with that name.
void TestEnvioSmtp::nomeDoRemetenteEUmaSoCaixa()
{
    QFETCH(QString, nome);
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta(), {{"NOME_REMETENTE", nome}}), QString());
    envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log());
    const auto msgs = servidor.mensagens();
    QCOMPARE(msgs.size(), 1);
    // The server's parser must read back exactly one From mailbox with the name unchanged;
    // Reply-To and To carry the bare addresses with an empty name.
    QCOMPARE(Caixas(msgs[0], "From"), (QJsonArray{QJsonArray{nome, "expedicao@fabrica.com.br"}}));
    QCOMPARE(Caixas(msgs[0], "Reply-To"), (QJsonArray{QJsonArray{"", "expedicao@fabrica.com.br"}}));
    QCOMPARE(Caixas(msgs[0], "To"), (QJsonArray{QJsonArray{"", "a@cliente.com.br"}}));
}

// Reuses the same rows, so every tricky name is also tried on To, Cc and Reply-To.
void TestEnvioSmtp::nomesEmTodosOsCabecalhos_data() { nomeDoRemetenteEUmaSoCaixa_data(); }

// The same name on From, To, Cc and Reply-To: one mailbox each, the Cc
// address in the envelope too.
void TestEnvioSmtp::nomesEmTodosOsCabecalhos()
{
    QFETCH(QString, nome);
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    // Builds the MIME message and sends it through TClienteSmtp directly, bypassing TEnvioSmtp, so
    // that names can be set on every address header.
    TConteudoMime conteudo;
    conteudo.Html = QStringLiteral("<p>x</p>");
    TMensagemMime m;
    m.De = {nome, "expedicao@fabrica.com.br"};
    m.Para = {nome, "a@cliente.com.br"};
    m.Copias = {{nome, "c@cliente.com.br"}};
    m.ResponderPara = {nome, "respostas@fabrica.com.br"};
    m.Assunto = "x";
    m.Conteudo = conteudo.Montar();
    // Only host and port are set; every other TConfiguracaoSmtp field keeps its default.
    TConfiguracaoSmtp config;
    config.Host = "127.0.0.1";
    config.Porta = servidor.porta();
    TClienteSmtp cliente(config);
    // Destinatarios must yield both the To and the Cc address, which become the two envelope
    // recipients checked below.
    cliente.Enviar(m.De.Endereco, m.Destinatarios(), m.Montar());
    const auto msgs = servidor.mensagens();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs[0]["para"].toArray(), (QJsonArray{"a@cliente.com.br", "c@cliente.com.br"}));
    const std::pair<const char *, const char *> esperados[] = {{"From", "expedicao@fabrica.com.br"},
                                                               {"To", "a@cliente.com.br"},
                                                               {"Cc", "c@cliente.com.br"},
                                                               {"Reply-To", "respostas@fabrica.com.br"}};
    for (const auto &[cabecalho, endereco] : esperados)
        QCOMPARE(Caixas(msgs[0], cabecalho), (QJsonArray{QJsonArray{nome, endereco}}));
}

void TestEnvioSmtp::semImagensTextoEHtmlAlternativos()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    // With no images there is no multipart/related, so the alternative holds text/plain and
    // text/html directly.
    envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>Relatório em <b>Anexo</b>...</p><p>Linha&nbsp;2<br>Linha 3</p>",
                        QString(), log());
    const auto msgs = servidor.mensagens();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs[0]["estrutura"].toString(), QString("multipart/mixed(multipart/alternative(text/plain,text/html))"));
    // The text part is derived from the HTML: tags dropped, &nbsp; turned into a space, and
    // paragraph ends and <br> turned into CRLF; '<p>Linha&nbsp;2<br>Linha 3</p>', for example,
    // gives 'Linha 2', CRLF, 'Linha 3'.
    QCOMPARE(QString::fromUtf8(Corpo(Folhas(msgs[0])[0])).trimmed(),
             QString("Relatório em Anexo...\r\nLinha 2\r\nLinha 3"));
}

// Every address gets the attachment as it was when the batch started: it is
// read and encoded once, not again for each address.
void TestEnvioSmtp::anexoLidoUmaVezPorLote()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    const QByteArray original = Aleatorio(50000);
    const QString arquivo = Gravar(pasta, "rel.pdf", original);
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    // This callback rewrites the file once the first address succeeds, so a sender that read the
    // file again per address would put the new text in the second message.
    envio.EnviarPorSmtp({"a@cliente.com.br", "b@cliente.com.br"}, "x", "<p>x</p>", arquivo, [&](const QString &l) {
        m_log << l;
        if (l.startsWith("   Email enviado com sucesso")) // the file changes under the batch
            Gravar(pasta, "rel.pdf", "outro conteúdo");
    });
    const auto msgs = servidor.mensagens();
    QCOMPARE(msgs.size(), 2);
    QCOMPARE(Corpo(Folhas(msgs[0]).last()), original);
    QCOMPARE(Corpo(Folhas(msgs[1]).last()), original);
}

void TestEnvioSmtp::autenticacaoSemTlsRecusada_data()
{
    QTest::addColumn<QStringList>("extensoes");
    // One row has a relay advertising only AUTH; in the other, STARTTLS is advertised but, as the
    // row name says, refused.
    QTest::newRow("STARTTLS não oferecido") << QStringList{"AUTH PLAIN LOGIN"};
    QTest::newRow("STARTTLS recusado") << QStringList{"STARTTLS", "AUTH PLAIN LOGIN"};
}

// A relay that does not offer STARTTLS (or refuses it, or a man in the middle
// strips it) never gets the password in the clear.
void TestEnvioSmtp::autenticacaoSemTlsRecusada()
{
    QFETCH(QStringList, extensoes);
    // The peer records the commands it receives, letting the test prove that no AUTH command and
    // no encoded password ever went out.
    PeerSmtp peer(extensoes);
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(peer.porta(), {{"AUTENTICAR", "1"}, {"USUARIO", "usuario"}}), "s3nha");
    try {
        envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log());
        QFAIL("sent without TLS");
    } catch (const ESmtp &e) {
        // The error must mention STARTTLS and the password ('senha'), so the user sees why the
        // send stopped.
        QVERIFY2(e.message().contains("STARTTLS") && e.message().contains("senha"), qPrintable(e.message()));
    }
    QVERIFY(!peer.comandos().isEmpty());
    for (const QString &c : peer.comandos())
        QVERIFY2(!c.startsWith("AUTH", Qt::CaseInsensitive) && !c.contains(QByteArray("s3nha").toBase64()),
                 qPrintable(c));
    QCOMPARE(peer.mensagensRecebidas(), 0);
    QVERIFY(m_log.isEmpty());
}

void TestEnvioSmtp::cancelarNaoDaComoEnviada_data()
{
    // Case 0 goes silent after receiving the data, case 1 never speaks at all, and case 2 trickles
    // one byte per second.
    QTest::addColumn<int>("caso");
    QTest::newRow("servidor calado após os dados") << 0;
    QTest::newRow("servidor calado desde a conexão") << 1;
    QTest::newRow("servidor um byte por segundo") << 2;
}

// Cancelled mid-message: the exchange stops within a second and nothing in
// the log says the message went.
void TestEnvioSmtp::cancelarNaoDaComoEnviada()
{
    QFETCH(int, caso);
    std::unique_ptr<PeerSmtp> smtp;
    std::unique_ptr<MisbehavingPeer> mudo;
    int porta = 0;
    // Case 0 uses an SMTP peer so the received count can be checked afterwards; the other cases
    // use a raw misbehaving peer.
    if (caso == 0) {
        smtp = std::make_unique<PeerSmtp>(QStringList{}, PeerSmtp::AposDados::Calar);
        porta = smtp->porta();
    } else {
        mudo = std::make_unique<MisbehavingPeer>(caso == 1 ? MisbehavingPeer::Mode::Silent
                                                           : MisbehavingPeer::Mode::Trickle);
        porta = mudo->port();
    }
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(porta), QString());
    QElapsedTimer relogio;
    relogio.start();
    std::atomic_bool cancelar{false};
    // A second thread sets the atomic flag after 1500 ms; the progress callback, which the sender
    // keeps calling while it waits, then returns false.
    std::thread cancelador([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        cancelar = true;
    });
    qint64 cancelouEm = 0;
    try {
        envio.EnviarPorSmtp({"a@cliente.com.br", "b@cliente.com.br"}, "x", "<p>x</p>", QString(), log(),
                            [&](const TAndamentoEnvio &) {
                                // Records the first elapsed time at which the callback saw the
                                // flag, proving the callback was still being called while the
                                // server stalled.
                                if (cancelar && !cancelouEm)
                                    cancelouEm = relogio.elapsed();
                                return !cancelar;
                            });
        QFAIL("not cancelled");
    } catch (const EJobCanceled &) {
    }
    const qint64 fim = relogio.elapsed();
    cancelador.join();
    // The whole send, including the 1500 ms wait, must end within 2000 ms of the cancel request,
    // so the sender cannot just wait out network timeouts.
    QVERIFY2(fim < 1500 + 2000, qPrintable(QString::number(fim)));
    QVERIFY(cancelouEm > 0);
    // Neither a success line nor a failure line may appear: the cancellation is reported only
    // through EJobCanceled.
    for (const QString &l : m_log)
        QVERIFY2(!l.contains("sucesso") && !l.contains("Falha"), qPrintable(l));
    if (smtp)
        QCOMPARE(smtp->mensagensRecebidas(), 1); // the data went whole, the server never said it took it
}

// Checks that progress reports carry the current address and its position in the batch, along with
// a total size that covers what was sent.
void TestEnvioSmtp::andamentoDizEnderecoEQuantos()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    const QString arquivo = Gravar(pasta, "rel.pdf", Aleatorio(300000));
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    QStringList vistos;
    envio.EnviarPorSmtp({"a@cliente.com.br", "b@cliente.com.br"}, "x", "<p>x</p>", arquivo, log(),
                        [&](const TAndamentoEnvio &a) {
                            // The second of two addresses, for example, gives 'b@… 2/2';
                            // consecutive repeats are dropped so each phase appears once.
                            const QString v = QStringLiteral("%1 %2/%3").arg(a.Endereco).arg(a.Indice + 1).arg(a.Total);
                            if (vistos.isEmpty() || vistos.last() != v)
                                vistos << v;
                            // Tamanho must be at least Enviado and must exceed the 300000-byte
                            // attachment, since it counts the whole encoded message.
                            if (!a.Endereco.isEmpty() && a.Enviado > 0)
                                [&] { QVERIFY(a.Tamanho >= a.Enviado && a.Tamanho > 300000); }();
                            return true;
                        });
    vistos.removeAll(QStringLiteral(" 1/2")); // the connection check before the first address
    QCOMPARE(vistos, (QStringList{"a@cliente.com.br 1/2", "b@cliente.com.br 2/2"}));
}

// Generates main for the test runner; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestEnvioSmtp)
#include "tst_enviosmtp.moc"
