#include "ServidorSmtp.h"
#include "TestCertificates.h"
#include "TestFolder.h"
#include "mail/EnvioSmtp.h"
#include "mail/ImagensCid.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray Aleatorio(qsizetype tamanho)
{
    QByteArray b(tamanho, Qt::Uninitialized);
    for (qsizetype i = 0; i < tamanho; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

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
    outros.insert(QStringLiteral("HOST"), outros.value(QStringLiteral("HOST"), QStringLiteral("127.0.0.1")));
    if (!outros.contains(QStringLiteral("PORTA")))
        outros.insert(QStringLiteral("PORTA"), QString::number(porta));
    if (!outros.contains(QStringLiteral("AUTENTICAR")))
        outros.insert(QStringLiteral("AUTENTICAR"), QStringLiteral("0"));
    if (!outros.contains(QStringLiteral("EMAIL_REMETENTE")))
        outros.insert(QStringLiteral("EMAIL_REMETENTE"), QStringLiteral("expedicao@fabrica.com.br"));
    return [outros](const QString &nome) { return outros.value(nome); };
}

QByteArray Corpo(const QJsonObject &parte) { return QByteArray::fromBase64(parte[QStringLiteral("corpo")].toString().toLatin1()); }

} // namespace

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

private:
    QStringList m_log;
    TEnvioSmtp::Log log()
    {
        m_log.clear();
        return [this](const QString &l) { m_log << l; };
    }
};

void TestEnvioSmtp::imagensParaCid_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QStringList>("arquivos");
    QTest::newRow("a mesma imagem duas vezes") << R"(<img src="/a/x.jpg"><p>t</p><img src="/a/x.jpg">)"
                                               << R"(<img src="cid:000001"><p>t</p><img src="cid:000002">)"
                                               << QStringList{"/a/x.jpg", "/a/x.jpg"};
    QTest::newRow("duas imagens") << R"(<img src="/a/x.jpg"><img src="/b/y.png">)"
                                  << R"(<img src="cid:000001"><img src="cid:000002">)"
                                  << QStringList{"/a/x.jpg", "/b/y.png"};
    QTest::newRow("url de arquivo e entidade") << R"(<img src="file:///a/b%20c.jpg"><img src="/a/d&amp;e.jpg">)"
                                                << R"(<img src="cid:000001"><img src="cid:000002">)"
                                                << QStringList{"/a/b c.jpg", "/a/d&e.jpg"};
    QTest::newRow("sem aspas duplas não é reconhecida") << R"(<img src='/a/x.jpg'><img src=/a/y.jpg>)"
                                                         << R"(<img src='/a/x.jpg'><img src=/a/y.jpg>)" << QStringList{};
}

void TestEnvioSmtp::imagensParaCid()
{
    QFETCH(QString, html);
    QFETCH(QString, esperado);
    QFETCH(QStringList, arquivos);
    QList<TImagemAnexo> imagens{{QStringLiteral("999999"), QStringLiteral("antiga")}};
    QCOMPARE(TImagensCid::ImagensParaCid(html, imagens), esperado);
    QStringList achados;
    for (int i = 0; i < imagens.size(); ++i) {
        QCOMPARE(imagens[i].ContentId, QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        achados << imagens[i].Arquivo;
    }
    QCOMPARE(achados, arquivos);
}

void TestEnvioSmtp::mensagemCompletaChegaComoMontada()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    const QByteArray anexo = Aleatorio(70000), foto = Aleatorio(5000), logo = Aleatorio(3000);
    const QString arqAnexo = Gravar(pasta, QStringLiteral("Relatório.pdf"), anexo);
    const QString arqFoto = Gravar(pasta, QStringLiteral("foto.jpg"), foto);
    const QString arqLogo = Gravar(pasta, QStringLiteral("logo.jpg"), logo);
    const QString html = QStringLiteral("<p>Olá</p><img src=\"%1\"><img src=\"%2\"><img src=\"%1\">").arg(arqFoto, arqLogo);

    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta(), {{"NOME_REMETENTE", "Expedição Fábrica"}}), QString());
    envio.EnviarPorSmtp({"ana@cliente.com.br", "bruno@cliente.com.br"}, QStringLiteral("Relatório de expedição"), html,
                        QLatin1Char('"') + arqAnexo + QLatin1Char('"'), log());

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
        QVERIFY(m["cabecalhos"].toString().contains("Subject: =?UTF-8?B?"));
        const QJsonArray p = m["partes"].toArray();
        QStringList tipos;
        for (const auto &v : p)
            tipos << v.toObject()["tipo"].toString();
        QCOMPARE(tipos, (QStringList{"multipart/mixed", "application/pdf", "image/jpeg", "image/jpeg", "image/jpeg",
                                     "text/plain", "text/html"}));
        QCOMPARE(Corpo(p[1].toObject()), anexo);
        QCOMPARE(p[1].toObject()["arquivo"].toString(), QString("Relatório.pdf"));
        const QByteArray imagens[] = {foto, logo, foto};
        const QString corpoHtml = QString::fromUtf8(Corpo(p[6].toObject()));
        for (int k = 0; k < 3; ++k) {
            const QJsonObject img = p[2 + k].toObject();
            const QString id = QStringLiteral("%1").arg(k + 1, 6, 10, QLatin1Char('0'));
            QCOMPARE(img["contentId"].toString(), "<" + id + ">");
            QCOMPARE(img["codificacao"].toString(), QString("base64"));
            QVERIFY(img["disposicao"].toString().startsWith("inline"));
            QCOMPARE(Corpo(img), imagens[k]);
            QVERIFY2(corpoHtml.contains("src=\"cid:" + id + "\""), qPrintable(corpoHtml));
        }
        QVERIFY(!corpoHtml.contains(arqFoto));
        QVERIFY(corpoHtml.contains(QStringLiteral("<p>Olá</p>")));
        QCOMPARE(Corpo(p[5].toObject()), QByteArray());
    }
}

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
    QVERIFY2(m_log.value(i + 1).startsWith("   ERRO: ") && m_log.value(i + 1).contains("550"), qPrintable(m_log.join('\n')));
    QVERIFY(m_log.contains("   Email enviado com sucesso para b@cliente.com.br"));
    const auto msgs = servidor.mensagens();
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
        porta = s.porta();
    }
    TestFolder pasta;
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(porta), QString());
    QVERIFY_THROWS_EXCEPTION(ESmtp, envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log()));
    QVERIFY(m_log.isEmpty());
}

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
        envio.ConfigurarSmtp(Parametros(25, {{nome, valor}}), QString());
        QFAIL("no error");
    } catch (const ESmtp &e) {
        QVERIFY2(e.message().contains(nome), qPrintable(e.message()));
    }
}

void TestEnvioSmtp::autenticacao()
{
    ServidorSmtp servidor({"--auth", "usuario:s3nha"});
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
    const auto params = Parametros(servidor.porta(), {{"AUTENTICAR", "1"}, {"USUARIO", "usuario"}});
    TEnvioSmtp errada;
    errada.ConfigurarSmtp(params, "errada");
    QVERIFY_THROWS_EXCEPTION(ESmtp, errada.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log()));
    QVERIFY(m_log.isEmpty());
    QCOMPARE(servidor.mensagens().size(), 0);

    TEnvioSmtp certa;
    certa.ConfigurarSmtp(params, "s3nha");
    certa.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", QString(), log());
    QCOMPARE(servidor.mensagens().size(), 1);
    QVERIFY(servidor.mensagens()[0]["autenticado"].toBool());
}

void TestEnvioSmtp::contaCompartilhadaUsaSenhaDaConfiguracao()
{
    ServidorSmtp servidor({"--auth", "envio@zenvik.com.br:compartilhada"});
    EXIGIR_SERVIDOR(servidor);
    TestFolder pasta;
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
    const auto params = Parametros(servidor.porta(), {{"SSL", "S"}});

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
    QCOMPARE(m_log, (QStringList{"   Enviando email para a@cliente.com.br", "   Email enviado com sucesso para a@cliente.com.br"}));
    QCOMPARE(servidor.mensagens().size(), 1);
    QVERIFY(servidor.mensagens()[0]["tls"].toBool());
}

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
    QVERIFY2(!cabecalhos.contains("\nBcc:", Qt::CaseInsensitive), qPrintable(cabecalhos));
    QCOMPARE(msgs[0]["assunto"].toString(), QString("Oi Bcc: intruso@fora.com"));
}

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
    const QByteArray dados = Aleatorio(20 * 1024 * 1024);
    const QString arquivo = Gravar(pasta, "grande.bin", dados);
    TEnvioSmtp envio;
    envio.ConfigurarSmtp(Parametros(servidor.porta()), QString());
    int chamadas = 0;
    envio.EnviarPorSmtp({"a@cliente.com.br"}, "x", "<p>x</p>", arquivo, log(), [&] { return ++chamadas > 0; });
    QVERIFY(chamadas > 0); // the window gets its turns during a long send
    const auto msgs = servidor.mensagens();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(Corpo(msgs[0]["partes"].toArray()[1].toObject()), dados);
}

QTEST_GUILESS_MAIN(TestEnvioSmtp)
#include "tst_enviosmtp.moc"
