#pragma once

#include "components/FMdiChild.h"
#include "support/ClienteTickets.h"
#include "support/DelegateCores.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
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
    void PesquisarTickets();
    QJsonObject BuscarTicket(int id);
    void CarregarTicket(const QJsonObject &issue);
    void RecarregarTicket(int id);
    static QDateTime ConverterData(const QString &texto);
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
    void CriarTabelas();
    void MontarJanela();
    void MontarDialogos();
    TClienteTickets &Cliente();
    int IdAtual() const;

    QString m_usuario;
    QString m_codEmpresa;
    std::unique_ptr<TClienteTickets> m_cliente;
    std::unique_ptr<Ui::TfrmPesqRedmine> ui;
};
