#pragma once

#include "finders/JanelaPesquisa.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class TClientDataSet;
class TCRSQLConnection;
class TDataSetProvider;
class TDataSetTableModel;
class TSQLQuery;
class TVXButton;
class TVXComboBox;
class TVXComboEditPesq;
class TVXEdit;
struct TFiltrosCliente;

namespace Ui {
class TfrmFindCliente;
}

// The customer finder: eighteen filters, the number of matching customers and
// their list; the chosen customer's code and name go back to the caller.
class TfrmFindCliente : public TJanelaPesquisa {
    Q_OBJECT
public:
    explicit TfrmFindCliente(QWidget *owner = nullptr);
    // With a connection of the caller's; "Atualizar" is offered.
    TfrmFindCliente(QWidget *owner, TCRSQLConnection *conexao);
    ~TfrmFindCliente() override;

    void DesabilitarAtualizar(bool desabilitar);

    int Codigo = 0;
    QString Nome;
    bool Escolhido = false;
    // The clause the list is sorted by.
    QString Ordem;

    // Company codes whose installations start in the CNPJ filter, and those
    // whose users search only their own representative's customers
    // (settings [FIND_CLIENTE] EMPRESAS_FOCO_CNPJ and EMPRESAS_REPRES_USUARIO,
    // codes separated by commas).
    static QStringList EmpresasFocoCnpj();
    static QStringList EmpresasRepresUsuario();

    // Opens the registry consultation (set by the program once it has it).
    static std::function<void(QWidget *owner, const QString &cgc, int codigo)> &AbrirConsultaCadastro();

    // The statements of a search: the count and the list.
    static QStringList InstrucaoContagem(const QStringList &criterios);
    static QStringList InstrucaoLista(const QStringList &criterios, const QString &ordem);

    void btnProcuraClick();
    void btnClearClick();
    void btAtualizarClick();
    void CopiarLinhaParaFiltros();
    TFiltrosCliente Filtros() const;
    void done(int resultado) override;

    TVXComboBox *cbBloqueioCliente;
    TVXComboEditPesq *edtRepres, *edtPreposto, *edtGerente, *edtGrEcon, *epTipo;
    QLineEdit *cboRepres, *cboPreposto, *cboGerente, *cboGrEcon, *edTipoCli;
    QLineEdit *edtCidade, *edtBairro, *edtCodigo, *edtNome, *edtFantas, *edtCnpj, *edtPais, *edtEmail, *edtIdentif;
    QLineEdit *dtAlteracao, *meCep;
    QComboBox *cboUF, *cboPais, *cbTipoIn;
    QCheckBox *ckbSubProc;
    TVXButton *btnClear, *btAtualizar, *btnClose, *btnOK, *btnProcura;
    TVXEdit *edtNumReg;
    QTableView *dbgProcura;
    TClientDataSet *cdsUF;
    TClientDataSet *cdsPais;
    TSQLQuery *sqlRepresUsuario;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose(int resultado);
    void ConfigurarFiltros();
    void LimparFiltros();
    void Contar(const QStringList &criterios, const TFiltrosCliente &f);
    void Listar(const QStringList &criterios);
    void AjustarCampos();
    void AtualizarBotaoAtualizar();
    void edtPaisChange();
    void cboPaisChange();
    // False (and the user told) when the change date holds something that
    // is not a date.
    bool DataAlteracaoLegivel();

    // The representative the access rules fix for this user (0: none). The
    // edit shows it; every search applies it.
    int m_represFixo = 0;

    Ui::TfrmFindCliente *ui;
    TDataSetTableModel *m_modelo;
    bool m_atualizarDesabilitado = true;
    bool m_mostrada = false;
    bool m_copiando = false;
    QVector<QPair<QString, QVariant>> m_parametros;
};
