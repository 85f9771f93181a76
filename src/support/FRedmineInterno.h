#pragma once

#include "components/FMdiChild.h"

#include "support/ClienteTickets.h"

#include <QJsonObject>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAnexosTicket;
class TClientDataSet;
class JobControl;
class TPainelAnexos;
class TVXPanelForm;

namespace Ui {
class TfrmRedmineInterno;
}

// "Enviar Tarefa Redmine": the maker's own window for filing a task on the
// ticket server from any working window, with a personal API key (from
// [REDMINE] KEY of Parametros.ini or a login), lists read from the server,
// the database location and engine version in the description.
class TfrmRedmineInterno : public TfMdiChild {
    Q_OBJECT
public:
    static constexpr int IdObservador = 17;

    TfrmRedmineInterno(QWidget *owner, const QString &classeJanela);
    ~TfrmRedmineInterno() override;

    TClientDataSet *cdsTarefa = nullptr;
    TAnexosTicket *Anexos = nullptr;
    TClientDataSet *cdsProjetos = nullptr;
    TClientDataSet *cdsProjetoUsuario = nullptr;
    TClientDataSet *cdsTipoProjeto = nullptr;
    TClientDataSet *cdsSituacao = nullptr;
    TClientDataSet *cdsPrioridade = nullptr;
    TClientDataSet *cdsUsuarios = nullptr;
    TClientDataSet *cdsUsuarioProjeto = nullptr;

    QComboBox *cbProjeto = nullptr;
    QComboBox *cbTipo = nullptr;
    QComboBox *cbSituacao = nullptr;
    QComboBox *cbPrioridade = nullptr;
    QComboBox *cbAtribuido = nullptr;
    QComboBox *cbUsuario = nullptr;
    QLineEdit *dbTitulo = nullptr;
    QPlainTextEdit *dbDescricao = nullptr;
    QLineEdit *edCaminhoTela = nullptr;
    QLineEdit *edTicket = nullptr;
    QCheckBox *cbAddImgTela = nullptr;
    QPushButton *btAlterarUsuario = nullptr;
    TPainelAnexos *pnAnexos = nullptr;
    QPushButton *bitFechar = nullptr;
    QPushButton *btAddTarefaRedmine = nullptr;
    // login dialog
    TVXPanelForm *pfLogin = nullptr;
    QLineEdit *edUsuario = nullptr;
    QLineEdit *edSenha = nullptr;
    QPushButton *btLogar = nullptr;
    QPushButton *btFecharLogin = nullptr;

    bool ModoDesenvolvedor = false;
    int IdUsuarioAtual() const { return m_idUsuario; }
    bool TemChave() const;
    const QString &ArquivoImagem() const { return m_arquivoImagem; }

    // The ticket server's answers the lists are filled from.
    struct TRespostas {
        QJsonObject Projetos, Usuario, Prioridades, Membros, Tipos;
    };

    void CapturarTela();
    void CarregarUsuarios(const QByteArray &resposta);
    void CarregarCadastros(const TRespostas &respostas);
    static void AdicionarItem(TClientDataSet *tabela, int id, const QString &texto);
    // Checks the user and password on the ticket server, as a job; on
    // success the user's key and lists are taken and the login dialog closes.
    void Logar(const QString &usuario, const QString &senha);
    void NovaTarefa();
    bool ValidarTarefa();
    QString MontarDescricao(const QString &texto) const;
    QJsonObject MontarJsonTarefa() const;
    void CriarTarefa();

    void bitFecharClick();
    void btAddTarefaRedmineClick();
    void cbProjetoChange();
    void btAlterarUsuarioClick();
    void btLogarClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    struct TAbertura {
        QByteArray Usuarios;
        TRespostas Cadastros;
        bool ComCadastros = false;
    };
    struct TLogin {
        QString Recusa; // the refusal, when the server refused
        int Id = 0;
        QString Chave;
    };
    // The opening requests, all at once, as one job.
    void Abrir();
    void RecarregarCadastros();
    TClienteTickets Cliente();
    static QByteArray LerUsuarios(const QString &url, const JobControl &c);
    static QList<std::function<void()>> LerCadastros(const TClienteTickets &cliente, int projeto, bool comTipos,
                                                     const JobControl &c, TRespostas &r);
    static QJsonObject LerMembros(TClienteTickets cliente, int projeto, const JobControl &c);
    static QJsonObject LerTipos(TClienteTickets cliente, int projeto, const JobControl &c);
    void MontarJanela();
    void MontarLogin();
    TClientDataSet *TabelaLookup(const char *nome, bool extras = false);
    void CarregarProjetos(const QJsonObject &resposta);
    void CarregarProjetosUsuario(const QJsonObject &resposta);
    void CarregarMembros(const QJsonObject &resposta);
    void CarregarTipos(const QJsonObject &resposta);
    void Preencher(QComboBox *combo, TClientDataSet *tabela);
    void Selecionar(QComboBox *combo, int id);
    void LerEdicao();
    void Habilitar(bool sim);

    QString m_classeJanela;
    QString m_arquivoImagem;
    int m_idUsuario = 0;
    QWidget *m_dono = nullptr;
    QString m_chave; // a key from a login lives only here, in memory
    std::unique_ptr<Ui::TfrmRedmineInterno> ui;
};
