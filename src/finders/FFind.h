#pragma once

#include "finders/ConfiguracaoPesquisa.h"
#include "finders/JanelaPesquisa.h"
#include "finders/MontagemPesquisa.h"

#include <QList>
#include <QPointer>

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
class TVXEdit;
class TdmAcesso;

namespace Ui {
class TfrmFind;
}

// Presentation templates: datasets whose fields lend their display settings
// to the result fields of the same name (entries may be null).
using TArrCDS = QList<TClientDataSet *>;

// The suite's all-purpose search window: a configuration names the
// searchable fields and the base statement; the user picks a field, types a
// text, searches and chooses a row. A lookup edit opens it with a search code
// of the built-in catalogue in edtCodPesquisa.
class TfrmFind : public TJanelaPesquisa {
    Q_OBJECT
public:
    // connection null: the session's main connection.
    explicit TfrmFind(QWidget *owner = nullptr, TCRSQLConnection *conexao = nullptr);
    ~TfrmFind() override;

    // Settings a caller may change before showing.
    bool PesquisarAoMostrar = false;
    bool CondicaoExistente = false;
    int CampoInicial = -1;

    // Results of a window closed with OK on a non-empty result.
    QString CodigoTexto;
    int Codigo = -1;
    QString Descricao;

    void Configurar(const TArrStr &configuracao);
    void DefinirApresentacao(const TArrCDS &modelos);
    void CarregarPesquisaPadrao();
    const TArrStr &Configuracao() const { return m_configuracao; }
    const TArrFields &Campos() const { return m_campos; }

    void btnProcuraClick();
    void btAtualizarClick();
    // The statement that counts the rows of a search's statement.
    static QStringList InstrucaoContagem(const QStringList &linhas);
    // Opens the registry consultation for a supplier (set by the program
    // once that window exists).
    static std::function<void(QWidget *owner, const QString &cnpj, int codigo)> &AbrirConsultaCadastro();

    QComboBox *cboProcura;
    QCheckBox *cbProcura;
    QLineEdit *edtProcura;
    TVXButton *btnProcura;
    QTableView *dbgProcura;
    TVXEdit *edtTotReg;
    QLineEdit *edtCodPesquisa;
    TVXButton *btAtualizar;
    TVXButton *btnOk;
    TVXButton *btnClose;

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *event) override;
    // Runs first when the window is shown: a window built on the finder
    // configures its search here from what its caller wrote into it.
    virtual void PrepararPesquisa() {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose(int resultado);
    void AplicarFiliais(TPesquisaPadrao &padrao);
    void AplicarApresentacao();
    void ContarRegistros(const TMontagemPesquisa &m);
    void edtProcuraChange();
    void dbgProcuraTitleClick(int coluna);
    const TCampoPesquisa *CampoSelecionado() const;

    Ui::TfrmFind *ui;
    TDataSetTableModel *m_modelo;
    TArrStr m_configuracao;
    TArrFields m_campos;
    TArrCDS m_modelos;
    QPointer<TdmAcesso> m_acesso;
    // the connection searches used before switching to the access database
    TCRSQLConnection *m_conexaoPrincipal = nullptr;
    bool m_mostrada = false;
};
