#pragma once

#include "components/FMdiChild.h"
#include "support/ClienteTickets.h"
#include "support/DelegateCores.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TClientDataSet;
class TDataSetTableModel;
class TVXPanelForm;
class JobControl;

namespace Ui {
class TfrmPesqRedmine;
}

// "Consultar Ticket": the tickets this company's user sent, read from the
// maker's ticket server, with their notes and attachments; a note or a file
// can be added to one.
class TfrmPesqRedmine : public TfMdiChild {
    Q_OBJECT
public:
    static constexpr int IdProjeto = 124;

    TfrmPesqRedmine(QWidget *owner, const QString &usuario, const QString &codEmpresa);
    ~TfrmPesqRedmine() override;

    TClientDataSet *cdsRedmine = nullptr;
    TClientDataSet *cdsNotas = nullptr;
    TClientDataSet *cdsAnexos = nullptr;
    QLineEdit *ceIdRedmine = nullptr;
    QLineEdit *edAssuntoDescricao = nullptr;
    QComboBox *cbAssuntoDescricao = nullptr;
    QDateEdit *dtCriacaoIni = nullptr;
    QDateEdit *dtCriacaoFim = nullptr;
    QComboBox *cbSituacoes = nullptr;
    QPushButton *btPesq = nullptr;
    QTableView *dbgRedmine = nullptr;
    QPushButton *bitFechar = nullptr;
    QPushButton *btAbrirDadosRedmine = nullptr;
    // detail dialog
    TVXPanelForm *pfDadosRedmine = nullptr;
    QTableView *dbgNotas = nullptr;
    QPlainTextEdit *mmNota = nullptr;
    QPushButton *btAddNotas = nullptr;
    QPushButton *btAnexos = nullptr;
    QPushButton *btFecharDadosRedmine = nullptr;
    // note dialog
    TVXPanelForm *pfAddNotas = nullptr;
    QPlainTextEdit *mmAddNota = nullptr;
    QPushButton *btGravarNota = nullptr;
    QPushButton *btFecharAddNotas = nullptr;
    // attachments dialog
    TVXPanelForm *pfAnexos = nullptr;
    QTableView *dbgAnexos = nullptr;
    QPushButton *btBaixarAnexo = nullptr;
    QPushButton *btAddAnexo = nullptr;
    QPushButton *btFecharAnexos = nullptr;

    // Chooses the file to attach (a file dialog; tests replace it).
    std::function<QString()> EscolherArquivo;
    // Hands a downloaded attachment to the desktop (tests replace it).
    std::function<void(const QString &arquivo)> AbrirArquivo;

    // The search filters after the fixed query, in the server's terms.
    TConsulta MontarFiltros() const;
    // Runs the search as a job: the list, then the details of its tickets,
    // BuscasSimultaneas at a time.
    void PesquisarTickets();
    static constexpr int BuscasSimultaneas = 4;
    static QJsonObject BuscarTicket(TClienteTickets cliente, int id);
    void CarregarTicket(const QJsonObject &issue);
    // Loads a ticket read again and keeps it selected in the new order.
    void RecarregarTicket(int id, const QJsonObject &issue);
    static QDateTime ConverterData(const QString &texto);
    // Starts sending the note (false: a warning stopped it).
    bool GravarNota();
    void AnexarArquivo();
    // Colours of a grid cell: selected, or by the ticket's status.
    using TCores = TCoresCelula;
    std::optional<TCores> CoresCelula(int linha, bool selecionada) const;

    void btPesqClick();
    void btAbrirDadosRedmineClick();
    void btAddNotasClick();
    void btGravarNotaClick();
    void btAnexosClick();
    void btBaixarAnexoClick();
    void bitFecharClick();

protected:
    void FormShow() override;

private:
    // What a search brought: the tickets in the list's order up to the
    // first that could not be read, and that error.
    struct TTicketsBuscados {
        QList<QJsonObject> Issues;
        std::exception_ptr Erro;
    };
    static TTicketsBuscados BuscarTickets(TClienteTickets cliente, const TConsulta &consulta, const JobControl &c);
    void MostrarTickets(const TTicketsBuscados &r);
    // A PUT of the ticket (the body may upload first) and its reading again, as a job.
    void AlterarTicket(QWidget *janela, QWidget *botao, int id, std::function<QJsonObject(TClienteTickets &)> corpo,
                       std::function<void()> depois = {});
    void EntregarAnexo(const QString &arquivo);
    void CriarTabelas();
    void MontarJanela();
    void MontarDialogos();
    // A copy of the ticket server's client for a job (raises when the
    // server is not configured).
    TClienteTickets Cliente();
    int IdAtual() const;

    QString m_usuario;
    QString m_codEmpresa;
    std::unique_ptr<Ui::TfrmPesqRedmine> ui;
};
