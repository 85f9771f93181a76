/*
 * GUI tests of the standard e-mail send window. They cover building the address list by hand, by
 * kind and through search dialogs, the order of the send checks, SMTP delivery through the
 * progress dialog to a local server or to peers that stall or drop the connection, hand-off to an
 * external mail program, cancelling and closing mid-send, and the rich-text editor buttons. init
 * builds a fresh test session holding the clients, supplier and representative of Registros, and
 * clears the recorded message boxes. cleanup drops the session only after every background job has
 * ended. Modal dialogs are driven from zero-delay timers queued before the call that opens them,
 * because that call does not return while the dialog is open.
 */
#include "../session/SessaoTeste.h"
#include "MisbehavingPeer.h"
#include "PeerSmtp.h"
#include "ServidorSmtp.h"
#include "StallMeter.h"
#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"
#include "mail/EditorHtml.h"
#include "mail/FEnviarEmailPadrao.h"
#include "mail/OleOutLook.h"
#include "platform/core/Job.h"
#include "platform/db/ClientDataSet.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QComboBox>
#include <QInputDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

const QStringList Registros = {
    "insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (1, 'CALCADOS A', 'Compras@CalcadosA.com.br')",
    "insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (2, 'CALCADOS B', '')",
    "insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (3, 'CALCADOS C', null)",
    "insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (4, 'CALCADOS D', 'compras@calcadosa.com.br')",
    "insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (1, 'COUROS', 'vendas@couros.com.br')",
    "insert into REPRESENTANTE (COD_RE, NOME_RE, E_MAIL_RE) values (1, 'JOAO', 'joao@repr.com.br')",
};

// Keeps only the texts of the recorded message boxes, in the order they were shown.
QStringList Mensagens()
{
    QStringList t;
    for (const auto &m : MessageBox::recorded())
        t << m.text;
    return t;
}

// Shows the send dialog and, once it is up, runs the look inside it.
void NoDialogo(TfrmEnviarEmailPadrao &f, const std::function<void()> &olhar)
{
    // The timer fires inside the event loop that VXButton7Click runs, so the look happens while
    // the dialog is open. QTRY_VERIFY first waits until the form is visible.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(f.pfEnviarEmail->Form()->isVisible());
        olhar();
        f.VXButton6Click();
    });
    f.VXButton7Click();
}

} // namespace

class TestEnviarEmailGui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A new session for each test, so parameters written with GravarParametro and lines
        // appended to Parametros.ini do not carry over into the next test.
        m_sessao = std::make_unique<SessaoTeste>(SessaoTeste::iniPadrao(), Registros);
        MessageBox::clearRecorded();
    }
    void cleanup()
    {
        // The session is reset only after Job reports every worker finished and none active, so no
        // worker from a cancelled send is still running when the session goes.
        QVERIFY(Job::waitForAll(5000));
        QTRY_COMPARE(Job::activeWorks(), 0);
        m_sessao.reset();
    }

    void enderecosSemRepeticao();
    void todosPorTipo();
    void manual();
    void umPorPesquisa_data();
    void umPorPesquisa();
    void validacaoNaOrdem_data();
    void validacaoNaOrdem();
    void envioSmtpPeloDialogo();
    void erroDeConfiguracaoRestauraOBotao();
    void clienteDeEmailDizQueEntregou_data();
    void clienteDeEmailDizQueEntregou();
    void semClienteDeEmailDizComoEnviar();
    void envioNaoPrendeAJanela_data();
    void envioNaoPrendeAJanela();
    void servidorQueFechaNoMeio();
    void fecharDuranteOEnvio_data();
    void fecharDuranteOEnvio();
    void comandosDoEditor();

private:
    std::unique_ptr<SessaoTeste> m_sessao;
};

void TestEnviarEmailGui::enderecosSemRepeticao()
{
    TfrmEnviarEmailPadrao f;
    // Two spellings of one address, an empty one and a different one. The result is two
    // lower-cased entries: the repeated address is kept once and the empty one is dropped.
    f.AdicionarEndereco("Ana@Cliente.com.br", "Manual");
    f.AdicionarEndereco("ana@cliente.com.br", "Cliente");
    f.AdicionarEndereco("", "Manual");
    f.AdicionarEndereco("bruno@cliente.com.br", "Manual");
    QCOMPARE(f.Enderecos(), (QStringList{"ana@cliente.com.br", "bruno@cliente.com.br"}));
    QCOMPARE(f.cdsEnderecos->RecordCount(), 2);
    // Each press removes one record, so the count goes from 2 to 1 to 0.
    f.btExcluirEnderecoClick();
    QCOMPARE(f.cdsEnderecos->RecordCount(), 1);
    f.btExcluirEnderecoClick();
    f.btExcluirEnderecoClick(); // empty list: nothing happens
    QCOMPARE(f.cdsEnderecos->RecordCount(), 0);
}

void TestEnviarEmailGui::todosPorTipo()
{
    TfrmEnviarEmailPadrao f;
    // With cbTodos checked, a kind button adds every address of that table without opening a
    // search dialog, and it unchecks the box. That is why the box is set again before each press.
    f.cbTodos->setChecked(true);
    f.btClienteClick();
    QVERIFY(!f.cbTodos->isChecked());
    f.cbTodos->setChecked(true);
    f.btFornecedorClick();
    f.cbTodos->setChecked(true);
    f.btRepresentanteClick();
    // The expected list is in alphabetical order, not in the order the buttons were pressed. The
    // client addresses of rows 1 and 4 have become one entry, and the empty and null addresses are
    // absent.
    QCOMPARE(f.Enderecos(), (QStringList{"compras@calcadosa.com.br", "joao@repr.com.br", "vendas@couros.com.br"}));
}

void TestEnviarEmailGui::manual()
{
    TfrmEnviarEmailPadrao f;
    QString titulo, rotulo;
    // Each call queues the dialog answer before clicking, because the click opens a modal
    // QInputDialog and only returns after it is accepted.
    auto responder = [&](const QString &resposta) {
        QTimer::singleShot(0, [&, resposta] {
            QTRY_VERIFY(qobject_cast<QInputDialog *>(QApplication::activeModalWidget()));
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            titulo = d->windowTitle();
            rotulo = d->labelText();
            d->setTextValue(resposta);
            d->accept();
        });
        f.findChild<QPushButton *>("btManual")->click();
    };
    responder("Novo@Cliente.com.br");
    QCOMPARE(titulo, QString("Digite o Email"));
    QCOMPARE(rotulo, QString("Email"));
    // A blank answer adds nothing, so only the first address remains, lower-cased and with the
    // kind Manual.
    responder("   ");
    QCOMPARE(f.Enderecos(), QStringList{"novo@cliente.com.br"});
    QCOMPARE(f.cdsEnderecos->FieldByName("TIPO")->AsString(), QString("Manual"));
}

void TestEnviarEmailGui::umPorPesquisa_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("endereco");
    // campo is the search-field index for the generic finder. The client finder does not use it,
    // hence -1.
    QTest::newRow("cliente") << "Cliente" << "Procura por Clientes" << -1 << "calcados d" << "compras@calcadosa.com.br";
    QTest::newRow("fornecedor") << "Fornecedor" << "Procura por Fornecedor" << 1 << "couros" << "vendas@couros.com.br";
    QTest::newRow("representante") << "Representante" << "Pesquisa por Representante" << 0 << "joao" << "joao@repr.com.br";
}

// The search window opens, the user finds one record and confirms it: its
// address joins the list with the kind.
void TestEnviarEmailGui::umPorPesquisa()
{
    QFETCH(QString, tipo);
    QFETCH(QString, titulo);
    QFETCH(int, campo);
    QFETCH(QString, texto);
    QFETCH(QString, endereco);
    TfrmEnviarEmailPadrao f;
    QString tituloVisto;
    QTimer::singleShot(0, [&] {
        // Waits for a modal window other than the send window, then fills whichever finder opened.
        // Accepting it after the search picks the record that was found.
        QTRY_VERIFY(QApplication::activeModalWidget() && QApplication::activeModalWidget() != &f);
        auto *janela = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        tituloVisto = janela->windowTitle();
        if (auto *c = qobject_cast<TfrmFindCliente *>(janela)) {
            c->edtNome->setText(texto);
            c->btnProcuraClick();
        } else if (auto *g = qobject_cast<TfrmFind *>(janela)) {
            g->cboProcura->setCurrentIndex(campo);
            g->edtProcura->setText(texto);
            g->btnProcuraClick();
        }
        janela->done(QDialog::Accepted);
    });
    f.findChild<QPushButton *>("bt" + tipo)->click();
    QCOMPARE(tituloVisto, titulo);
    QCOMPARE(f.Enderecos(), QStringList{endereco});
    QCOMPARE(f.cdsEnderecos->FieldByName("TIPO")->AsString(), tipo);
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestEnviarEmailGui::validacaoNaOrdem_data()
{
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("endereco");
    QTest::addColumn<QString>("assunto");
    QTest::addColumn<QString>("aviso");
    // The checks run in order (password, address, subject), and only the first one that fails is
    // reported. A password made only of spaces counts as missing.
    QTest::newRow("tudo vazio") << "  " << "" << "" << "Informe a Senha do SMTP.";
    QTest::newRow("sem endereço") << "x" << "" << "" << "O campo Enviar Para deve ser preenchido!";
    QTest::newRow("sem assunto") << "x" << "a@b.com" << "" << "O campo Assunto deve ser preenchido!";
    QTest::newRow("completo") << "x" << "a@b.com" << "Oi" << "";
}

void TestEnviarEmailGui::validacaoNaOrdem()
{
    QFETCH(QString, senha);
    QFETCH(QString, endereco);
    QFETCH(QString, assunto);
    QFETCH(QString, aviso);
    TfrmEnviarEmailPadrao f;
    f.edSenha->setText(senha);
    f.AdicionarEndereco(endereco, "Manual");
    f.edAssunto->setText(assunto);
    // ValidarEnvio is true only when no warning is expected, and in that case no message box at
    // all is recorded.
    QCOMPARE(f.ValidarEnvio(), aviso.isEmpty());
    QCOMPARE(Mensagens(), aviso.isEmpty() ? QStringList{} : QStringList{aviso});
    if (!aviso.isEmpty())
        QCOMPARE(MessageBox::recorded().first().title, QString("Alerta"));
}

void TestEnviarEmailGui::envioSmtpPeloDialogo()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
    // Authentication is off and a password is stored; the window must show that password in
    // edSenha when it opens.
    TSistema *s = Sistema();
    s->GravarParametro("SMTP", "HOST", "127.0.0.1");
    s->GravarParametro("SMTP", "PORTA", QString::number(servidor.porta()));
    s->GravarParametro("SMTP", "AUTENTICAR", "0");
    s->GravarParametro("SMTP", "SENHA", "guardada");
    s->GravarParametro("SMTP", "EMAIL_REMETENTE", "expedicao@fabrica.com.br");
    TfrmEnviarEmailPadrao f;
    f.show();
    QCOMPARE(f.windowTitle(), QString("Enviar Email"));
    QCOMPARE(f.edSenha->text(), QString("guardada"));
    f.edAssunto->setText("Enviar Relatório");
    f.EscreverMensagem("<p>Relatório em Anexo...</p>");
    f.AdicionarEndereco("a@cliente.com.br", "Manual");
    f.AdicionarEndereco("b@cliente.com.br", "Manual");
    QStringList estados; // the button while each log line appears
    connect(f.mmLog, &QPlainTextEdit::textChanged, this,
            [&] {
                estados << f.btnEnviar->text() + (f.btnEnviar->isEnabled() ? "+" : "-");
                if (estados.size() == 2) { // a second press while sending starts nothing
                    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
                    f.EnviarEmails();
                }
            });
    QString titulo;
    NoDialogo(f, [&] {
        titulo = f.pfEnviarEmail->Form()->windowTitle();
        // The click starts the send and returns at once. The window stays in Enviando until both
        // messages are through, which may take up to 30 s.
        QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
        QVERIFY(f.Enviando());
        QTRY_VERIFY_WITH_TIMEOUT(!f.Enviando(), 30000);
    });
    QCOMPARE(titulo, QString("Envio de Email"));
    // The first log line is skipped. Each address then gets a sending line and a success line, in
    // the order the addresses were added.
    QCOMPARE(f.mmLog->toPlainText().split('\n').mid(1),
             (QStringList{"   Enviando email para a@cliente.com.br", "   Email enviado com sucesso para a@cliente.com.br",
                          "   Enviando email para b@cliente.com.br", "   Email enviado com sucesso for b@cliente.com.br"}
                  .replaceInStrings(" for ", " para ")));
    QVERIFY(!estados.isEmpty());
    // Every log change happened while the button read Aguarde... and was disabled, including after
    // the second press. Afterwards the button's text and state are restored.
    for (const QString &e : estados)
        QCOMPARE(e, QString("Aguarde...-"));
    QCOMPARE(f.btnEnviar->text(), QString("Enviar Emails"));
    QVERIFY(f.btnEnviar->isEnabled());
    QCOMPARE(servidor.mensagens().size(), 2);
    QCOMPARE(servidor.mensagens()[0]["assunto"].toString(), QString("Enviar Relatório"));
}

void TestEnviarEmailGui::erroDeConfiguracaoRestauraOBotao()
{
    // A port that is not a number makes the send fail before any Enviando line: exactly one
    // critical box naming PORTA, and the button is restored.
    Sistema()->GravarParametro("SMTP", "PORTA", "vinte e cinco");
    TfrmEnviarEmailPadrao f;
    f.edSenha->setText("x");
    f.edAssunto->setText("Oi");
    f.AdicionarEndereco("a@cliente.com.br", "Manual");
    NoDialogo(f, [&] { QTest::mouseClick(f.btnEnviar, Qt::LeftButton); });
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().icon, QMessageBox::Critical);
    QVERIFY(Mensagens().first().contains("PORTA"));
    QCOMPARE(f.btnEnviar->text(), QString("Enviar Emails"));
    QVERIFY(f.btnEnviar->isEnabled());
    QVERIFY(!f.mmLog->toPlainText().contains("Enviando"));
}

namespace {

// A mail client that takes every message.
void ClienteDeEmailFalso(SessaoTeste &sessao)
{
    // The fake program is a shell script that exits with 0, made executable and named by
    // ClienteEmail in a group appended to the session's settings file.
    const QString programa = sessao.folder.filePath("thunderbird");
    QFile p(programa);
    p.open(QIODevice::WriteOnly);
    p.write("#!/bin/sh\nexit 0\n");
    p.close();
    p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile ini(sessao.folder.filePath("Parametros.ini"));
    ini.open(QIODevice::Append);
    ini.write("[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
}

void PrepararEnvio(TfrmEnviarEmailPadrao &f, const QStringList &enderecos)
{
    f.edSenha->setText("x");
    f.edAssunto->setText("Oi");
    for (const QString &e : enderecos)
        f.AdicionarEndereco(e, "Manual");
}

// The SMTP group pointing at a local port.
void Smtp(int porta)
{
    // No SENHA is written here; PrepararEnvio puts the password straight into edSenha.
    TSistema *s = Sistema();
    s->GravarParametro("SMTP", "HOST", "127.0.0.1");
    s->GravarParametro("SMTP", "PORTA", QString::number(porta));
    s->GravarParametro("SMTP", "AUTENTICAR", "0");
    s->GravarParametro("SMTP", "EMAIL_REMETENTE", "expedicao@fabrica.com.br");
}

} // namespace

void TestEnviarEmailGui::clienteDeEmailDizQueEntregou_data()
{
    QTest::addColumn<QStringList>("enderecos");
    QTest::addColumn<bool>("arquivoBloqueado");
    QTest::addColumn<QString>("mensagem");
    // %1 stands for the path from TOleOutLook::ArquivoErros. Messages are compared as prefixes,
    // because in the last row the write error text follows.
    QTest::newRow("todas") << QStringList{"a@cliente.com.br", "b@cliente.com.br"} << false
                           << "2 mensagens entregues ao programa de e-mail para revisão e envio.";
    QTest::newRow("uma com erro") << QStringList{"a@cliente.com.br", "invalido"} << false
                                  << "1 mensagem entregue ao programa de e-mail para revisão e envio.\n"
                                     "Não entregues: invalido.\nA lista foi gravada em \"%1\".";
    QTest::newRow("lista de erros não gravada") << QStringList{"a@cliente.com.br", "invalido"} << true
                                                << "1 mensagem entregue ao programa de e-mail para revisão e envio.\n"
                                                   "Não entregues: invalido.\nNão foi possível gravar a lista em \"%1\": ";
}

// The messages go to the mail client for review: the window says so (it
// cannot know what the user will send), and a list of failures it could
// not write is reported, not lost.
void TestEnviarEmailGui::clienteDeEmailDizQueEntregou()
{
    QFETCH(QStringList, enderecos);
    QFETCH(bool, arquivoBloqueado);
    QFETCH(QString, mensagem);
    ClienteDeEmailFalso(*m_sessao);
    // A folder created at the path of the failure list makes writing that list fail, so the
    // failure has to be reported in the message.
    if (arquivoBloqueado)
        QVERIFY(QDir().mkpath(TOleOutLook::ArquivoErros()));
    TfrmEnviarEmailPadrao f;
    PrepararEnvio(f, enderecos);
    f.rbOutlook->setChecked(true);
    f.EnviarEmails();
    QCOMPARE(MessageBox::recorded().size(), 1);
    const QString esperado = mensagem.contains("%1") ? mensagem.arg(TOleOutLook::ArquivoErros()) : mensagem;
    QVERIFY2(Mensagens().first().startsWith(esperado), qPrintable(Mensagens().first()));
    // The icon is Information only when both messages were handed over. Any undelivered address
    // turns it into a warning.
    QCOMPARE(MessageBox::recorded().first().icon, enderecos.size() == 2 && !enderecos.contains("invalido")
                                                      ? QMessageBox::Information
                                                      : QMessageBox::Warning);
    QVERIFY(!f.Enviando());
}

void TestEnviarEmailGui::semClienteDeEmailDizComoEnviar()
{
    QFile ini(m_sessao->folder.filePath("Parametros.ini"));
    ini.open(QIODevice::Append);
    // Points the mail program at a path that does not exist.
    ini.write("[EMAIL]\nClienteEmail=/opt/nao-existe/thunderbird\n");
    ini.close();
    TfrmEnviarEmailPadrao f;
    PrepararEnvio(f, {"a@cliente.com.br"});
    f.rbOutlook->setChecked(true);
    NoDialogo(f, [&] { QTest::mouseClick(f.btnEnviar, Qt::LeftButton); });
    QCOMPARE(MessageBox::recorded().size(), 1);
    const QString texto = Mensagens().first();
    QVERIFY2(texto.contains("Nenhum programa de e-mail foi encontrado") && texto.contains("/opt/nao-existe/thunderbird") &&
                 texto.contains("Enviar direto via SMTP"),
             qPrintable(texto));
    // The message names the missing program and how to send instead. It carries no text from the
    // failed process launch.
    QVERIFY(!texto.contains("execvp"));
    QVERIFY(f.btnEnviar->isEnabled());
}

void TestEnviarEmailGui::envioNaoPrendeAJanela_data()
{
    QTest::addColumn<int>("peer");
    QTest::addColumn<bool>("porEsc");
    // Values 0 and 1 select the MisbehavingPeer modes Silent and Trickle. Value 2 uses PeerSmtp,
    // which reads the whole message and then stops answering.
    QTest::newRow("calado, Esc") << 0 << true;
    QTest::newRow("calado, Cancelar") << 0 << false;
    QTest::newRow("um byte por segundo, Esc") << 1 << true;
    QTest::newRow("calado após os dados, Cancelar") << 2 << false;
}

// While the relay stalls the window keeps serving its events, shows which
// address goes, and Esc or "Cancelar" stops the transfer; the message under
// way is never reported as sent.
void TestEnviarEmailGui::envioNaoPrendeAJanela()
{
    QFETCH(int, peer);
    QFETCH(bool, porEsc);
    std::unique_ptr<MisbehavingPeer> mudo;
    std::unique_ptr<PeerSmtp> smtp;
    if (peer == 2) {
        smtp = std::make_unique<PeerSmtp>(QStringList{}, PeerSmtp::AposDados::Calar);
        Smtp(smtp->porta());
    } else {
        mudo = std::make_unique<MisbehavingPeer>(peer == 0 ? MisbehavingPeer::Mode::Silent : MisbehavingPeer::Mode::Trickle);
        Smtp(mudo->port());
    }
    TfrmEnviarEmailPadrao f;
    f.show();
    PrepararEnvio(f, {"a@cliente.com.br", "b@cliente.com.br"});
    qint64 pior = -1, cancelamento = -1;
    QString andamento;
    NoDialogo(f, [&] {
        QDialog *dialogo = f.pfEnviarEmail->Form();
        QApplication::setActiveWindow(dialogo);
        // Focus is placed in the log inside the active dialog, so the Esc key press goes to a
        // widget of the send window.
        f.mmLog->setFocus();
        StallMeter medidor;
        QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
        QVERIFY(f.Enviando());
        QVERIFY(f.btCancelarEnvio->isVisible());
        QCOMPARE(f.btnEnviar->text(), QString("Aguarde..."));
        // Waits long enough for the peer to stall. andamento then records where the send is stuck,
        // and pior holds the longestGapMs value measured up to that moment.
        QTest::qWait(1500);
        andamento = f.lbAndamento->text();
        pior = medidor.longestGapMs();
        QElapsedTimer relogio;
        relogio.start();
        if (porEsc)
            QTest::keyClick(f.mmLog, Qt::Key_Escape);
        else
            QTest::mouseClick(f.btCancelarEnvio, Qt::LeftButton);
        QVERIFY(!f.Enviando()); // the window is free at once
        QVERIFY(dialogo->isVisible()); // Esc stops the send, not the dialog
        // Cancelling must leave no active job within 2 s. cancelamento is the time from the key
        // press or click until that point.
        QTRY_COMPARE_WITH_TIMEOUT(Job::activeWorks(), 0, 2000);
        cancelamento = relogio.elapsed();
    });
    QVERIFY2(pior >= 0 && pior < 1000, qPrintable(QString::number(pior)));
    QVERIFY2(cancelamento >= 0 && cancelamento < 2000, qPrintable(QString::number(cancelamento)));
    // With PeerSmtp the first message's data went through completely, so progress reads 100% for
    // address 1 of 2. The other peers never get past connecting.
    if (peer == 2)
        QCOMPARE(andamento, QString("Enviando para a@cliente.com.br (1 de 2) - 100%"));
    else
        QCOMPARE(andamento, QString("Conectando ao servidor SMTP..."));
    const QString log = f.mmLog->toPlainText();
    // The log ends with the cancel line and reports neither success nor failure for the
    // interrupted message.
    QVERIFY2(log.endsWith("   Envio cancelado."), qPrintable(log));
    QVERIFY2(!log.contains("sucesso") && !log.contains("Falha"), qPrintable(log));
    QCOMPARE(f.btnEnviar->text(), QString("Enviar Emails"));
    QVERIFY(f.btnEnviar->isEnabled());
    QVERIFY(f.edSenha->isEnabled());
    QVERIFY(!f.btCancelarEnvio->isVisible());
    QVERIFY(MessageBox::recorded().isEmpty());
}

// A relay that drops the connection mid-answer: the error once, after the
// job, and the window as it was.
void TestEnviarEmailGui::servidorQueFechaNoMeio()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::CloseMidAnswer, "220 relay ESMTP pronto\r\n");
    Smtp(peer.port());
    TfrmEnviarEmailPadrao f;
    PrepararEnvio(f, {"a@cliente.com.br"});
    NoDialogo(f, [&] {
        QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.Enviando(), 10000);
    });
    // Exactly one critical box and no success line; the button is enabled again.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().icon, QMessageBox::Critical);
    QVERIFY(!f.mmLog->toPlainText().contains("sucesso"));
    QVERIFY(f.btnEnviar->isEnabled());
}

void TestEnviarEmailGui::fecharDuranteOEnvio_data()
{
    QTest::addColumn<bool>("janelaInteira");
    QTest::newRow("diálogo de envio fechado") << false;
    QTest::newRow("janela destruída") << true;
}

// Closing mid-send cancels it: no crash, no worker left, no message box
// over another window.
void TestEnviarEmailGui::fecharDuranteOEnvio()
{
    QFETCH(bool, janelaInteira);
    MisbehavingPeer peer(MisbehavingPeer::Mode::Trickle);
    Smtp(peer.port());
    // Created on the heap so the timer can delete it while VXButton7Click is still running in the
    // janelaInteira case. In that case f is set to null and the code after VXButton7Click does not
    // touch it.
    auto *f = new TfrmEnviarEmailPadrao;
    f->show();
    PrepararEnvio(*f, {"a@cliente.com.br"});
    bool cancelado = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(f->pfEnviarEmail->Form()->isVisible());
        QTest::mouseClick(f->btnEnviar, Qt::LeftButton);
        QVERIFY(f->Enviando());
        QTest::qWait(300);
        if (janelaInteira) {
            // The dialog is ended first, then the whole window is destroyed in the middle of the
            // send.
            f->pfEnviarEmail->Form()->done(QDialog::Rejected);
            delete f;
            f = nullptr;
            return;
        }
        f->pfEnviarEmail->Form()->close();
        // Closing only the dialog must already have cancelled the send.
        cancelado = !f->Enviando();
    });
    f->VXButton7Click();
    if (!janelaInteira) {
        QVERIFY(cancelado);
        QVERIFY(!f->pfEnviarEmail->Form()->isVisible());
        delete f;
    }
    // Waits for every worker, then pauses briefly so that a late queued message box would be
    // recorded before the check that there is none.
    QVERIFY(Job::waitForAll(3000));
    QTRY_COMPARE_WITH_TIMEOUT(Job::activeWorks(), 0, 2000);
    QTest::qWait(50);
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestEnviarEmailGui::comandosDoEditor()
{
    TfrmEnviarEmailPadrao f;
    f.show();
    f.EscreverMensagem("<p>palavra</p>");
    auto selecionarTudo = [&] {
        QTextCursor c = f.edMensagem->textCursor();
        c.select(QTextCursor::Document);
        f.edMensagem->setTextCursor(c);
    };
    auto clicar = [&](const char *nome) { f.findChild<QToolButton *>(nome)->click(); };
    selecionarTudo();
    clicar("btNegrito");
    QVERIFY2(f.MensagemHtml().contains("font-weight:700"), qPrintable(f.MensagemHtml()));
    clicar("btNegrito");
    QVERIFY(!f.MensagemHtml().contains("font-weight:700"));
    clicar("btItalico");
    QVERIFY(f.MensagemHtml().contains("font-style:italic"));
    // EscolherCor holds a replaceable chooser. An invalid QColor must leave the text without any
    // colour.
    TEditorHtml::EscolherCor() = [](QWidget *) { return QColor(); };
    clicar("btCor");
    QVERIFY(!f.MensagemHtml().contains("color:"));
    TEditorHtml::EscolherCor() = [](QWidget *) { return QColor("#ff0000"); };
    clicar("btCor");
    QVERIFY(f.MensagemHtml().contains("color:#ff0000"));
    // Index 4 gives 24 pt. Setting the index does not emit activated, so the signal is emitted by
    // hand.
    f.ComboSize->setCurrentIndex(4);
    emit f.ComboSize->activated(4);
    QVERIFY2(f.MensagemHtml().contains("font-size:24pt"), qPrintable(f.MensagemHtml()));
    clicar("btCentro");
    QVERIFY(f.MensagemHtml().contains("align=\"center\""));
    clicar("btNumeracao");
    QVERIFY(f.MensagemHtml().contains("<ol"));
    clicar("btNumeracao");
    QVERIFY(!f.MensagemHtml().contains("<ol"));
    clicar("btMarcadores");
    QVERIFY(f.MensagemHtml().contains("<ul"));
    TEditorHtml::InformarLink() = [](QWidget *) { return QStringLiteral("https://fabrica.com.br"); };
    clicar("btHiperlink");
    QVERIFY(f.MensagemHtml().contains("href=\"https://fabrica.com.br\""));
    // The cursor moves to the end so the two images and the line are added after the text, and the
    // undo then removes only the line.
    QTextCursor fim = f.edMensagem->textCursor();
    fim.movePosition(QTextCursor::End);
    f.edMensagem->setTextCursor(fim);
    TEditorHtml::EscolherImagem() = [](QWidget *) { return QStringLiteral("/tmp/logo empresa.jpg"); };
    clicar("btImagem");
    clicar("btImagem");
    QCOMPARE(f.MensagemHtml().count("src=\"/tmp/logo empresa.jpg\""), 2);
    clicar("btLinha");
    QVERIFY(f.MensagemHtml().contains("<hr"));
    clicar("btDesfazer");
    QVERIFY(!f.MensagemHtml().contains("<hr"));
    // MensagemHtml gives the body content without a body element.
    QVERIFY(!f.MensagemHtml().contains("<body"));
}

QTEST_MAIN(TestEnviarEmailGui)
#include "tst_enviaremail_gui.moc"
