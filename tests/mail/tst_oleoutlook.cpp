/*
 * Tests TOleOutLook, which passes each row of a dataset to an external mail client, by putting an
 * executable shell script in the client's place and reading what the script logged. Each test
 * points the ClienteEmail key under [EMAIL], or PATH, at the script and builds a four-column
 * dataset with Criar. It then calls Enviar or ComporMensagem and polls calls.txt through Chamadas,
 * because the client is started detached and may write later. Tests that change PATH put it back
 * before their checks.
 */
#include "TestFolder.h"
#include "mail/OleOutLook.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A mail client that writes its arguments, one a line, to calls.txt, and
// the process that started it to parents.txt.
QString ProgramaFalso(const TestFolder &pasta, const QString &nome)
{
    // The script is created inside the test folder and finds that folder through dirname "$0", so
    // calls.txt and parents.txt land beside it whatever the working directory is.
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    // Each argument goes on its own line and a "---" line closes the call, so Chamadas can split
    // the file into one entry per run; $PPID goes to parents.txt for clienteIniciadoDesligado.
    f.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/calls.txt\"; done\n"
            "echo --- >> \"$d/calls.txt\"\necho $PPID >> \"$d/parents.txt\"\nexit 0\n");
    f.close();
    // Owner read, write and execute let the file run directly as the configured client or when
    // found on PATH.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return caminho;
}

// An unreadable or absent file gives an empty string, which the polling loops take as nothing
// written yet.
QString Ler(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Builds the four columns TOleOutLook reads and appends one row per address, each with the same
// quoted subject, HTML body and attachment; an empty list leaves a dataset with columns but no
// rows.
void Criar(TClientDataSet &cds, const QStringList &destinos, const QString &anexo)
{
    cds.FieldDefs().Add("DESTINO", ftString, 255);
    cds.FieldDefs().Add("ASSUNTO", ftString, 255);
    cds.FieldDefs().Add("MENSAGEM", ftMemo);
    cds.FieldDefs().Add("ANEXO", ftString, 255);
    cds.CreateDataSet();
    for (const QString &d : destinos) {
        cds.Append();
        cds.FieldByName("DESTINO")->setAsString(d);
        // The single quotes in the subject show how each client gets quoting: thunderbird's
        // argument carries them as ’, while xdg-email gets them unchanged.
        cds.FieldByName("ASSUNTO")->setAsString("Relatório 'mensal'");
        cds.FieldByName("MENSAGEM")->setAsString("<p>Relatório em <b>Anexo</b>...</p>");
        cds.FieldByName("ANEXO")->setAsString(anexo);
        cds.Post();
    }
}

} // namespace

class TestOleOutLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verificacoes_data();
    void verificacoes();
    void thunderbirdRecebeCadaLinhaEErrosVaoParaOArquivo();
    void xdgEmailRecebeTextoEAnexo();
    void clienteIniciadoDesligado();
    void semClienteDeEmail_data();
    void semClienteDeEmail();
    void falhaAoGravarErrosEInformada();
};

// Each row gives the four field names in the order destinatário, assunto, corpo, anexo, plus the
// exact EOleOutLook message expected.
void TestOleOutLook::verificacoes_data()
{
    QTest::addColumn<bool>("semDataSet");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QString>("mensagem");
    const QStringList ok{"DESTINO", "ASSUNTO", "MENSAGEM", "ANEXO"};
    // semDataSet makes DataSet null, so the missing-list message must come before any field check.
    QTest::newRow("sem lista") << true << ok << "Lista de emails não informada.";
    // The anexo name is empty in these rows and no anexo message is expected for it; only a named
    // ANEXO column that does not exist fails, as in the last row.
    QTest::newRow("destinatário") << false << QStringList{"", "ASSUNTO", "MENSAGEM", ""}
                                  << "Nome do campo \"Destinatario\" não informado.";
    QTest::newRow("assunto") << false << QStringList{"DESTINO", "", "MENSAGEM", ""} << "Nome do campo \"Assunto\" não informado.";
    QTest::newRow("corpo") << false << QStringList{"DESTINO", "ASSUNTO", "", ""} << "Nome do campo \"Corpo\" não informado.";
    // A name that is set but is not a column gives "não encontrado" with that name in quotes.
    QTest::newRow("destinatário ausente") << false << QStringList{"PARA", "ASSUNTO", "MENSAGEM", ""}
                                          << "Campo destinatário \"PARA\" não encontrado.";
    QTest::newRow("assunto ausente") << false << QStringList{"DESTINO", "TITULO", "MENSAGEM", ""}
                                     << "Campo assunto \"TITULO\" não encontrado.";
    QTest::newRow("corpo ausente") << false << QStringList{"DESTINO", "ASSUNTO", "TEXTO", ""}
                                   << "Campo corpo \"TEXTO\" não encontrado.";
    QTest::newRow("anexo ausente") << false << QStringList{"DESTINO", "ASSUNTO", "MENSAGEM", "ARQ"}
                                   << "Campo anexo \"ARQ\" não encontrado.";
}

void TestOleOutLook::verificacoes()
{
    QFETCH(bool, semDataSet);
    QFETCH(QStringList, campos);
    QFETCH(QString, mensagem);
    TClientDataSet cds;
    // Criar with no addresses gives columns but no rows, so only checks made before sending can
    // raise.
    Criar(cds, {}, QString());
    TOleOutLook o;
    o.DataSet = semDataSet ? nullptr : &cds;
    o.CampoDestinatario = campos[0];
    o.CampoAssunto = campos[1];
    o.CampoCorpo = campos[2];
    o.CampoAnexo = campos[3];
    try {
        o.Enviar();
        // Reaching here means Enviar returned without throwing, which fails the row.
        QFAIL("no error");
    } catch (const EOleOutLook &e) {
        QCOMPARE(e.message(), mensagem);
    }
}

// The calls the fake client got, once the detached processes wrote them.
QStringList Chamadas(const TestFolder &pasta, int quantas)
{
    // Polls every 20 ms for about 5 s until at least quantas entries exist, then returns what was
    // read, possibly fewer, so callers check the size themselves.
    QStringList chamadas;
    for (int espera = 0; espera < 5000; espera += 20) {
        // SkipEmptyParts drops the empty piece after the last separator: "a\n---\nb\n---\n" gives
        // ["a\n", "b\n"].
        chamadas = Ler(pasta.filePath("calls.txt")).split("---\n", Qt::SkipEmptyParts);
        if (chamadas.size() >= quantas)
            break;
        QTest::qWait(20);
    }
    return chamadas;
}

// Three rows with an unusable address in the middle: two deliveries, that address in Erros and in
// ArquivoErros, and one thunderbird run per valid row with "-compose" and a single comma-separated
// argument.
void TestOleOutLook::thunderbirdRecebeCadaLinhaEErrosVaoParaOArquivo()
{
    TestFolder pasta;
    const QString programa = ProgramaFalso(pasta, "thunderbird");
    // A full path under ClienteEmail selects the script regardless of PATH.
    pasta.writeSettings("[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
    QFile anexo(pasta.filePath("rel.pdf"));
    anexo.open(QIODevice::WriteOnly);
    anexo.write("%PDF");
    anexo.close();
    TClientDataSet cds;
    // The middle address holds a comma and single quotes, the same characters that delimit fields
    // in thunderbird's -compose argument.
    Criar(cds, {"a@cliente.com.br", "x@y.com,',to='intruso@fora.com", "b@cliente.com.br"}, anexo.fileName());
    TOleOutLook o{&cds, "DESTINO", "ASSUNTO", "MENSAGEM", "ANEXO"};
    const TEntregaClienteEmail entrega = o.Enviar();
    QCOMPARE(entrega.Entregues, 2);
    QCOMPARE(entrega.Erros, (QStringList{"x@y.com,',to='intruso@fora.com"}));
    QVERIFY(entrega.FalhaArquivoErros.isEmpty());
    // The error file holds the rejected address followed by a newline.
    QCOMPARE(Ler(TOleOutLook::ArquivoErros()), QString("x@y.com,',to='intruso@fora.com\n"));
    QStringList chamadas = Chamadas(pasta, 2);
    QCOMPARE(chamadas.size(), 2); // the invalid address never reaches the program
    chamadas.sort(); // detached: they may finish in any order
    const QStringList primeira = chamadas[0].split('\n', Qt::SkipEmptyParts);
    QCOMPARE(primeira.size(), 2);
    QCOMPARE(primeira[0], QString("-compose"));
    // The body is passed as message= followed by a file path, not inline.
    QVERIFY(primeira[1].startsWith("to='a@cliente.com.br',subject='Relatório ’mensal’',format=html,message='"));
    // The attachment is given as a fully encoded file URL.
    QVERIFY(primeira[1].endsWith(",attachment='" + QUrl::fromLocalFile(anexo.fileName()).toString(QUrl::FullyEncoded) + "'"));
    // Takes the text between "message='" and the next quote, which is the body file's path.
    const QString corpo = primeira[1].section("message='", 1).section('\'', 0, 0);
    QCOMPARE(Ler(corpo), QString("<p>Relatório em <b>Anexo</b>...</p>"));
    // The body file is not removed by the code under test, so the test deletes it.
    QFile::remove(corpo);
}

// With no ClienteEmail set, an xdg-email found on PATH is used: it gets --utf8, the subject
// unchanged, the body with HTML tags removed, and the recipient last; the empty anexo name means
// no attachment.
void TestOleOutLook::xdgEmailRecebeTextoEAnexo()
{
    TestFolder pasta;
    ProgramaFalso(pasta, "xdg-email");
    const QByteArray path = qgetenv("PATH");
    // Putting the test folder first makes the fake win over any installed xdg-email.
    qputenv("PATH", pasta.path().toUtf8() + ':' + path);
    TClientDataSet cds;
    Criar(cds, {"a@cliente.com.br"}, QString());
    TOleOutLook o{&cds, "DESTINO", "ASSUNTO", "MENSAGEM", QString()};
    const TEntregaClienteEmail entrega = o.Enviar();
    // PATH is restored before the checks because a failing QCOMPARE returns from the slot.
    qputenv("PATH", path);
    QCOMPARE(entrega.Entregues, 1);
    QVERIFY(entrega.Erros.isEmpty());
    // No rejected row means no error file is created.
    QVERIFY(!QFile::exists(TOleOutLook::ArquivoErros()));
    QCOMPARE(Chamadas(pasta, 1),
             QStringList("--utf8\n--subject\nRelatório 'mensal'\n--body\nRelatório em Anexo...\na@cliente.com.br\n"));
}

// The client is not a child of this program: it keeps its compose windows
// when the program ends.
void TestOleOutLook::clienteIniciadoDesligado()
{
    TestFolder pasta;
    const QString programa = ProgramaFalso(pasta, "thunderbird");
    pasta.writeSettings("[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
    // An empty recipient and no attachments still start the client.
    TOleOutLook().ComporMensagem(QString(), "Assunto", "<p>x</p>", {});
    // Waits up to 5 s for the detached script to record its parent.
    QTRY_VERIFY_WITH_TIMEOUT(!Ler(pasta.filePath("parents.txt")).isEmpty(), 5000);
    const qint64 pai = Ler(pasta.filePath("parents.txt")).trimmed().toLongLong();
    // toLongLong gives 0 for unparsable text, so this checks that a real process id was written.
    QVERIFY(pai > 0);
    QVERIFY(pai != QCoreApplication::applicationPid());
}

void TestOleOutLook::semClienteDeEmail_data()
{
    // Without a setting, the message must name both thunderbird and xdg-email; with a configured
    // path that does not exist, it must name that path and the ClienteEmail key.
    QTest::addColumn<bool>("configurado");
    QTest::addColumn<QStringList>("nomes");
    QTest::newRow("nenhum instalado") << false << QStringList{"thunderbird", "xdg-email"};
    QTest::newRow("configurado e ausente") << true << QStringList{"/opt/nao-existe/cliente-email", "ClienteEmail"};
}

// No mail client: a message that says so and names the one expected, not
// the system's "execvp: No such file or directory"; nothing is written.
void TestOleOutLook::semClienteDeEmail()
{
    QFETCH(bool, configurado);
    QFETCH(QStringList, nomes);
    TestFolder pasta;
    if (configurado)
        pasta.writeSettings("[EMAIL]\nClienteEmail=/opt/nao-existe/cliente-email\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", pasta.path().toUtf8()); // no thunderbird nor xdg-email here
    TClientDataSet cds;
    Criar(cds, {"a@cliente.com.br"}, QString());
    TOleOutLook o{&cds, "DESTINO", "ASSUNTO", "MENSAGEM", QString()};
    // If nothing is thrown, mensagem stays empty and the startsWith check below fails.
    QString mensagem;
    try {
        o.Enviar();
    } catch (const EClienteEmailAusente &e) {
        mensagem = e.message();
    }
    QString mensagemCompor;
    try {
        o.ComporMensagem(QString(), "x", "<p>x</p>", {});
    } catch (const EClienteEmailAusente &e) {
        mensagemCompor = e.message();
    }
    qputenv("PATH", path);
    QVERIFY2(mensagem.startsWith("Nenhum programa de e-mail foi encontrado"), qPrintable(mensagem));
    for (const QString &nome : nomes)
        QVERIFY2(mensagem.contains(nome), qPrintable(mensagem));
    // Enviar and ComporMensagem must report the same text.
    QCOMPARE(mensagemCompor, mensagem);
    // Even though no row was delivered, a missing client writes no error file.
    QVERIFY(!QFile::exists(TOleOutLook::ArquivoErros()));
}

// With a folder in place of ArquivoErros, writing the file fails; Enviar still delivers the valid
// row and reports the failure in FalhaArquivoErros instead of throwing.
void TestOleOutLook::falhaAoGravarErrosEInformada()
{
    TestFolder pasta;
    const QString programa = ProgramaFalso(pasta, "thunderbird");
    pasta.writeSettings("[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
    QVERIFY(QDir().mkpath(TOleOutLook::ArquivoErros())); // a folder where the file should go
    TClientDataSet cds;
    // "invalido" is refused like the quoted address in the thunderbird test, so it must go to the
    // error file.
    Criar(cds, {"a@cliente.com.br", "invalido"}, QString());
    TOleOutLook o{&cds, "DESTINO", "ASSUNTO", "MENSAGEM", "ANEXO"};
    const TEntregaClienteEmail entrega = o.Enviar();
    QCOMPARE(entrega.Entregues, 1);
    QCOMPARE(entrega.Erros, QStringList{"invalido"});
    QVERIFY(!entrega.FalhaArquivoErros.isEmpty());
    // Only the valid row reaches the client.
    QCOMPARE(Chamadas(pasta, 1).size(), 1);
}

QTEST_GUILESS_MAIN(TestOleOutLook)
#include "tst_oleoutlook.moc"
