#pragma once

#include "components/FMdiChild.h"
#include "support/ClienteTickets.h"

#include <QJsonObject>
#include <QPointer>
#include <memory>

class Job;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAnexosTicket;
class TClientDataSet;
class TdmIbAcesso;
class TPainelAnexos;
class TVXPanelForm;

namespace Ui {
class TfrmCadRedmine;
}

// "Cadastro de Ticket": a user of the customer company sends a support
// ticket to the maker's ticket server, with the requester (full name and a
// validated e-mail kept in the user's record), the calling window's
// picture, the program version and attachments. One ticket per opening.
class TfrmCadRedmine : public TfMdiChild {
    Q_OBJECT
public:
    static constexpr int IdUsuario = 54;
    static constexpr int IdProjeto = 124;
    static constexpr int IdTipo = 40;

    TfrmCadRedmine(QWidget *owner, const QString &classeJanela, const QString &usuario, const QString &codEmpresa);
    ~TfrmCadRedmine() override;

    // ticket fields
    TClientDataSet *cdsTarefa = nullptr;
    TAnexosTicket *Anexos = nullptr;
    QLineEdit *dbTitulo = nullptr;
    QPlainTextEdit *dbDescricao = nullptr;
    // requester
    QGroupBox *gbSolicitante = nullptr;
    QLineEdit *edNomeCompleto = nullptr;
    QLineEdit *edEmailUsuario = nullptr;
    QPushButton *btAtuCadSolicitante = nullptr;
    TPainelAnexos *pnAnexos = nullptr;
    QCheckBox *cbEnviarImgTela = nullptr;
    QPushButton *bitFechar = nullptr;
    QPushButton *btAddTarefaRedmine = nullptr;
    // requester dialog
    TVXPanelForm *pfDadosUsuario = nullptr;
    QLineEdit *edNomeSolicitante = nullptr;
    QLineEdit *edSobrenomeSolicitante = nullptr;
    QLineEdit *edEmailSolicitante = nullptr;
    QPushButton *btGravarDadosSolicitante = nullptr;
    QPushButton *btFecharCadSolicitante = nullptr;
    // code dialog
    TVXPanelForm *pfValidarEmail = nullptr;
    QLabel *lbEmailValidacao = nullptr;
    QLineEdit *edCodValidacaoEmail = nullptr;
    QPushButton *btValidarEmail = nullptr;
    QPushButton *btFecharValidarEmail = nullptr;

    bool EmailValidado = false;
    int IdSolicitante() const { return m_idSolicitante; }
    const QString &ArquivoImagem() const { return m_arquivoImagem; }

    void CapturarTela();
    void CarregarSolicitante();
    // Makes sure the e-mail has a ticket user, then saves the requester and
    // closes the requester dialog (a job when anything changed).
    void GravarSolicitante(const QString &email);
    void NovaTarefa();
    bool ValidarTarefa();
    QString MontarDescricao(const QString &texto) const;
    QJsonObject MontarJsonTarefa() const;
    // Uploads the attachments and creates the issue, as a job.
    void CriarTarefa(const TClienteTickets &cliente);

    void bitFecharClick();
    void btAddTarefaRedmineClick();
    void btAtuCadSolicitanteClick();
    void pfDadosUsuarioShow();
    void btGravarDadosSolicitanteClick();
    void btFecharCadSolicitanteClick();
    void pfValidarEmailShow();
    void btValidarEmailClick();
    void btFecharValidarEmailClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction &action) override;

private:
    void MontarJanela();
    void MontarDialogos();
    void AbrirDadosSolicitante();
    void SolicitarCodigo(const QString &email, const QString &nome);
    void HabilitarEnvio(bool sim);
    // Sending waits for the requester's lookup, so that the watcher is not left out.
    void AtualizarEnvio();
    void GravarRegistro(const QString &nomeCompleto, const QString &email);
    void LerEdicao();

    QString m_usuario;
    QString m_codEmpresa;
    QString m_caminhoTela;
    QString m_nomeCompleto;
    QString m_email;
    QString m_emailValidacao;
    int m_idSolicitante = 0;
    bool m_envioLiberado = false;
    QPointer<Job> m_buscaSolicitante;
    QString m_arquivoImagem;
    QWidget *m_dono = nullptr;
    TdmIbAcesso *m_acesso = nullptr;
    std::unique_ptr<Ui::TfrmCadRedmine> ui;
};
