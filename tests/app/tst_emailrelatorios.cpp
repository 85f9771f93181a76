#include "../session/SessaoTeste.h"
#include "app/EmailRelatorios.h"
#include "mail/FEnviarEmailPadrao.h"
#include "reports/EmailRelatorio.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The report runner's e-mail export reaches the standard e-mail window and
// the desktop's mail client through the program's registration.
class TestEmailRelatorios : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegistrarEmailRelatorios(); }
    void janelaPadraoRecebeAssuntoCorpoEAnexo();
    void clienteEmailRecebeAMensagemSemDestinatario();
};

void TestEmailRelatorios::janelaPadraoRecebeAssuntoCorpoEAnexo()
{
    SessaoTeste sessao;
    const QString pdf = sessao.folder.filePath(QStringLiteral("export-1.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    QString assunto, anexo, corpo;
    bool janelaNormal = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<TfrmEnviarEmailPadrao *>(QApplication::activeModalWidget()));
        auto *janela = qobject_cast<TfrmEnviarEmailPadrao *>(QApplication::activeModalWidget());
        assunto = janela->edAssunto->text();
        anexo = janela->feArquivo->text();
        corpo = janela->edMensagem->toPlainText();
        janelaNormal = janela->isWindow();
        janela->bitFecharClick();
    });
    QWidget dono;
    const bool entregue = EmailRelatorio::JanelaPadrao()(&dono, {QStringLiteral("Enviar Relatório"),
                                                                 QStringLiteral("Relatório em Anexo..."), pdf});
    QVERIFY(entregue);
    QCOMPARE(assunto, QString("Enviar Relatório"));
    QCOMPARE(anexo, pdf);
    QCOMPARE(corpo.trimmed(), QString("Relatório em Anexo..."));
    QVERIFY(janelaNormal);
}

void TestEmailRelatorios::clienteEmailRecebeAMensagemSemDestinatario()
{
    TestFolder pasta;
    const QString programa = pasta.filePath(QStringLiteral("cliente-email"));
    QFile f(programa);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/calls.txt\"; done\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SessaoTeste sessao(SessaoTeste::iniPadrao() + "[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
    const QString pdf = sessao.folder.filePath(QStringLiteral("export-2.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);

    const bool entregue = EmailRelatorio::ClienteEmail()(
        nullptr, {QStringLiteral("Relatorio de vendas"), QStringLiteral("<p>ANA</p>"), pdf});

    // the client reads the attachment later: the files stay
    QVERIFY(!entregue);
    QVERIFY(QFile::exists(pdf));
    QFile chamadas(pasta.filePath(QStringLiteral("calls.txt")));
    QVERIFY(chamadas.open(QIODevice::ReadOnly));
    const QStringList argumentos = QString::fromUtf8(chamadas.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(argumentos, (QStringList{"--utf8", "--subject", "Relatorio de vendas", "--body", "ANA", "--attach", pdf}));
}

QTEST_MAIN(TestEmailRelatorios)
#include "tst_emailrelatorios.moc"
