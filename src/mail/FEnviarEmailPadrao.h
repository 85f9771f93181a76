#pragma once

#include "mail/MensagemMime.h"

#include <QDialog>
#include <memory>

class Job;
class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTextEdit;
class TClientDataSet;
class TVXPanelForm;

namespace Ui {
class TfrmEnviarEmailPadrao;
}

// The suite's standard window for mailing one HTML message (and one file)
// to a list of addresses, each getting its own message, over SMTP or
// through the desktop's mail client.
class TfrmEnviarEmailPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEnviarEmailPadrao(QWidget *owner = nullptr);
    ~TfrmEnviarEmailPadrao() override;

    void EscreverMensagem(const QString &html);
    QString MensagemHtml() const;
    void AdicionarEndereco(const QString &endereco, const QString &tipo);
    void AdicionarTodos(const QString &tipo);
    bool ValidarEnvio();
    void EnviarEmails();
    void EnviarPorSmtp();
    void EnviarPorOutlook();
    void RegistrarLog(const QString &linha);

    void FormCreate();
    void FormShow();
    void bitFecharClick();
    void btClienteClick();
    void btFornecedorClick();
    void btRepresentanteClick();
    void btManualClick();
    void btExcluirEnderecoClick();
    void VXButton7Click();
    void btnEnviarClick();
    void VXButton6Click();
    // Stops a send under way; the message being sent is not sent.
    void btCancelarEnvioClick();
    // Whether a send is under way.
    bool Enviando() const;

    QTabWidget *pcPrincipal;
    QCheckBox *cbTodos;
    QTableView *dbgEnderecos;
    QLineEdit *edAssunto;
    QTextEdit *edMensagem;
    QComboBox *combofont;
    QComboBox *ComboSize;
    QLineEdit *feArquivo;
    TClientDataSet *cdsEnderecos;
    TClientDataSet *cdsEmail;
    TVXPanelForm *pfEnviarEmail;
    QRadioButton *rbSmtp;
    QRadioButton *rbOutlook;
    QLineEdit *edSenha;
    QPlainTextEdit *mmLog;
    QPushButton *btnEnviar;
    QPushButton *btCancelarEnvio;
    QLabel *lbAndamento;

    // The addresses in list order.
    QStringList Enderecos() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmEnviarEmailPadrao> ui;
    // "Selecionar Todos..." ticked: adds every address of the kind, unticks.
    bool TodosMarcado(const QString &tipo);
    void Executar(const std::function<void()> &acao);
    void IniciarEnvio();
    void TerminarEnvio();
    // The step of a send on the status line, or a line of the log.
    void MostrarAndamento(const QString &passo, qint64 feito, qint64 total);
    Job *m_envio = nullptr;
    bool m_mostrado = false;
};
