#include "../session/SessaoTeste.h"
#include "ServidorSmtp.h"
#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"
#include "mail/EditorHtml.h"
#include "mail/FEnviarEmailPadrao.h"
#include "mail/OleOutLook.h"
#include "platform/db/ClientDataSet.h"

#include <QCheckBox>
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
        m_sessao = std::make_unique<SessaoTeste>(SessaoTeste::iniPadrao(), Registros);
        MessageBox::clearRecorded();
    }
    void cleanup() { m_sessao.reset(); }

    void enderecosSemRepeticao();
    void todosPorTipo();
    void manual();
    void umPorPesquisa_data();
    void umPorPesquisa();
    void validacaoNaOrdem_data();
    void validacaoNaOrdem();
    void envioSmtpPeloDialogo();
    void erroDeConfiguracaoRestauraOBotao();
    void clienteDeEmailContaTodasAsLinhas();
    void comandosDoEditor();

private:
    std::unique_ptr<SessaoTeste> m_sessao;
};

void TestEnviarEmailGui::enderecosSemRepeticao()
{
    TfrmEnviarEmailPadrao f;
    f.AdicionarEndereco("Ana@Cliente.com.br", "Manual");
    f.AdicionarEndereco("ana@cliente.com.br", "Cliente");
    f.AdicionarEndereco("", "Manual");
    f.AdicionarEndereco("bruno@cliente.com.br", "Manual");
    QCOMPARE(f.Enderecos(), (QStringList{"ana@cliente.com.br", "bruno@cliente.com.br"}));
    QCOMPARE(f.cdsEnderecos->RecordCount(), 2);
    f.btExcluirEnderecoClick();
    QCOMPARE(f.cdsEnderecos->RecordCount(), 1);
    f.btExcluirEnderecoClick();
    f.btExcluirEnderecoClick(); // empty list: nothing happens
    QCOMPARE(f.cdsEnderecos->RecordCount(), 0);
}

void TestEnviarEmailGui::todosPorTipo()
{
    TfrmEnviarEmailPadrao f;
    f.cbTodos->setChecked(true);
    f.btClienteClick();
    QVERIFY(!f.cbTodos->isChecked());
    f.cbTodos->setChecked(true);
    f.btFornecedorClick();
    f.cbTodos->setChecked(true);
    f.btRepresentanteClick();
    QCOMPARE(f.Enderecos(), (QStringList{"compras@calcadosa.com.br", "joao@repr.com.br", "vendas@couros.com.br"}));
}

void TestEnviarEmailGui::manual()
{
    TfrmEnviarEmailPadrao f;
    QString titulo, rotulo;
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
    QCOMPARE(f.ValidarEnvio(), aviso.isEmpty());
    QCOMPARE(Mensagens(), aviso.isEmpty() ? QStringList{} : QStringList{aviso});
    if (!aviso.isEmpty())
        QCOMPARE(MessageBox::recorded().first().title, QString("Alerta"));
}

void TestEnviarEmailGui::envioSmtpPeloDialogo()
{
    ServidorSmtp servidor;
    EXIGIR_SERVIDOR(servidor);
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
        QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    });
    QCOMPARE(titulo, QString("Envio de Email"));
    QCOMPARE(f.mmLog->toPlainText().split('\n').mid(1),
             (QStringList{"   Enviando email para a@cliente.com.br", "   Email enviado com sucesso para a@cliente.com.br",
                          "   Enviando email para b@cliente.com.br", "   Email enviado com sucesso for b@cliente.com.br"}
                  .replaceInStrings(" for ", " para ")));
    QVERIFY(!estados.isEmpty());
    for (const QString &e : estados)
        QCOMPARE(e, QString("Aguarde...-"));
    QCOMPARE(f.btnEnviar->text(), QString("Enviar Emails"));
    QVERIFY(f.btnEnviar->isEnabled());
    QCOMPARE(servidor.mensagens().size(), 2);
    QCOMPARE(servidor.mensagens()[0]["assunto"].toString(), QString("Enviar Relatório"));
}

void TestEnviarEmailGui::erroDeConfiguracaoRestauraOBotao()
{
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

void TestEnviarEmailGui::clienteDeEmailContaTodasAsLinhas()
{
    const QString programa = m_sessao->folder.filePath("thunderbird");
    QFile p(programa);
    p.open(QIODevice::WriteOnly);
    p.write("#!/bin/sh\ncase \"$*\" in *falha@*) exit 1;; esac\nexit 0\n");
    p.close();
    p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile ini(m_sessao->folder.filePath("Parametros.ini"));
    ini.open(QIODevice::Append);
    ini.write("[EMAIL]\nClienteEmail=" + programa.toUtf8() + "\n");
    ini.close();
    TfrmEnviarEmailPadrao f;
    f.edSenha->setText("x");
    f.edAssunto->setText("Oi");
    f.AdicionarEndereco("a@cliente.com.br", "Manual");
    f.AdicionarEndereco("falha@cliente.com.br", "Manual");
    f.rbOutlook->setChecked(true);
    f.EnviarEmails();
    QCOMPARE(Mensagens(), QStringList{"2 E-mails enviados."});
    QFile erros(TOleOutLook::ArquivoErros());
    QVERIFY(erros.open(QIODevice::ReadOnly));
    QCOMPARE(erros.readAll(), QByteArray("falha@cliente.com.br\n"));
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
    TEditorHtml::EscolherCor() = [](QWidget *) { return QColor(); };
    clicar("btCor");
    QVERIFY(!f.MensagemHtml().contains("color:"));
    TEditorHtml::EscolherCor() = [](QWidget *) { return QColor("#ff0000"); };
    clicar("btCor");
    QVERIFY(f.MensagemHtml().contains("color:#ff0000"));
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
    QVERIFY(!f.MensagemHtml().contains("<body"));
}

QTEST_MAIN(TestEnviarEmailGui)
#include "tst_enviaremail_gui.moc"
