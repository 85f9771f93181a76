/*
 * Checks the two routes a report's e-mail export can take: the program's own modal e-mail window,
 * and an external mail client started as a detached process with command-line arguments.
 * initTestCase calls RegistrarEmailRelatorios once, before any test runs. Each test then builds a
 * SessaoTeste, so the settings and a scratch folder exist before EmailRelatorio::JanelaPadrao() or
 * ClienteEmail() is called. The last test empties PATH so that no client can be found, and reads
 * the text of the Exception that is thrown.
 */
#include "../session/SessaoTeste.h"
#include "app/EmailRelatorios.h"
#include "mail/FEnviarEmailPadrao.h"
#include "reports/EmailRelatorio.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The report runner's e-mail export reaches the standard e-mail window and
// the desktop's mail client through the program's registration.
class TestEmailRelatorios : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so every EmailRelatorio call below goes through the
    // program's registration.
    void initTestCase() { RegistrarEmailRelatorios(); }
    void janelaPadraoRecebeAssuntoCorpoEAnexo();
    void clienteEmailRecebeAMensagemSemDestinatario();
    void semClienteDeEmailDizComoUsarAJanelaDoPrograma();
};

void TestEmailRelatorios::janelaPadraoRecebeAssuntoCorpoEAnexo()
{
    SessaoTeste sessao;
    const QString pdf = sessao.folder.filePath(QStringLiteral("export-1.pdf"));
    // An empty file is enough, because only its path is compared with the window's attachment
    // field.
    QFile(pdf).open(QIODevice::WriteOnly);
    QString assunto, anexo, corpo;
    bool janelaNormal = false;
    // The e-mail window is modal, so the call below does not return until the window closes. A
    // zero-delay timer runs this lambda inside that modal loop: it reads the fields and then
    // closes the window so the call can return.
    QTimer::singleShot(0, [&] {
        // QTRY_VERIFY keeps processing events until the modal window is active, up to its default
        // timeout.
        QTRY_VERIFY(qobject_cast<TfrmEnviarEmailPadrao *>(QApplication::activeModalWidget()));
        auto *janela = qobject_cast<TfrmEnviarEmailPadrao *>(QApplication::activeModalWidget());
        assunto = janela->edAssunto->text();
        anexo = janela->feArquivo->text();
        corpo = janela->edMensagem->toPlainText();
        // isWindow() shows the window opens as a top-level window even though an owner widget is
        // passed.
        janelaNormal = janela->isWindow();
        janela->bitFecharClick();
    });
    QWidget dono;
    const bool entregue = EmailRelatorio::JanelaPadrao()(&dono, {QStringLiteral("Enviar Relatório"),
                                                                 QStringLiteral("Relatório em Anexo..."), pdf});
    QVERIFY(entregue);
    QCOMPARE(assunto, QString("Enviar Relatório"));
    QCOMPARE(anexo, pdf);
    // The body is compared trimmed, so whitespace the text field keeps around the text does not
    // fail the check.
    QCOMPARE(corpo.trimmed(), QString("Relatório em Anexo..."));
    QVERIFY(janelaNormal);
}

void TestEmailRelatorios::clienteEmailRecebeAMensagemSemDestinatario()
{
    TestFolder pasta;
    const QString programa = pasta.filePath(QStringLiteral("cliente-email"));
    QFile f(programa);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The fake mail client is a shell script that appends each argument it gets, one per line, to
    // calls.txt beside itself, so the exact command line can be read back.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/calls.txt\"; done\n");
    f.close();
    // The owner's execute bit is needed for the script to be started as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The session's ini gets an [EMAIL] section whose ClienteEmail points at the script, so
    // ClienteEmail() runs it.
    SessaoTeste sessao(SessaoTeste::iniPadrao() + "[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
    const QString pdf = sessao.folder.filePath(QStringLiteral("export-2.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);

    const bool entregue = EmailRelatorio::ClienteEmail()(
        nullptr, {QStringLiteral("Relatorio de vendas"), QStringLiteral("<p>ANA</p>"), pdf});

    // the client reads the attachment later: the files stay
    QVERIFY(!entregue);
    QVERIFY(QFile::exists(pdf));
    QFile chamadas(pasta.filePath(QStringLiteral("calls.txt")));
    QTRY_VERIFY(QFileInfo(chamadas).size() > 0); // the client runs detached
    // Once the first bytes appear, a short wait lets the script write its remaining arguments
    // before the file is read.
    QTest::qWait(100);
    QVERIFY(chamadas.open(QIODevice::ReadOnly));
    const QStringList argumentos = QString::fromUtf8(chamadas.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // No recipient argument is passed, --utf8 comes first, and the HTML body reaches the client as
    // plain "ANA".
    QCOMPARE(argumentos, (QStringList{"--utf8", "--subject", "Relatorio de vendas", "--body", "ANA", "--attach", pdf}));
}

// The report's default way on a desk without a mail client: say so, name
// the client expected and the setting that switches to the program's own
// e-mail window.
void TestEmailRelatorios::semClienteDeEmailDizComoUsarAJanelaDoPrograma()
{
    SessaoTeste sessao;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", sessao.folder.path().toUtf8()); // neither thunderbird nor xdg-email
    QString mensagem;
    // When no client is found the call throws Exception. If nothing is thrown, mensagem stays
    // empty and every check below fails.
    try {
        EmailRelatorio::ClienteEmail()(nullptr, {QStringLiteral("Relatorio"), QStringLiteral("<p>x</p>"), QString()});
    } catch (const Exception &e) {
        mensagem = e.message();
    }
    // PATH is restored before the checks, because a failing QVERIFY2 returns from the test at once
    // and would leave PATH emptied.
    qputenv("PATH", path);
    for (const char *parte : {"Nenhum programa de e-mail foi encontrado", "thunderbird", "xdg-email", "EMAIL_PADRAO",
                              "CONFIG_RELATORIOS"})
        QVERIFY2(mensagem.contains(QLatin1String(parte)), qPrintable(mensagem));
    // The message must not carry the low-level execvp error text.
    QVERIFY(!mensagem.contains("execvp"));
}

QTEST_MAIN(TestEmailRelatorios)
#include "tst_emailrelatorios.moc"
