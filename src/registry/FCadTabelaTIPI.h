#pragma once

#include "components/FMdiChild.h"
#include "components/TVXButton.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TDataSetTableModel;
class TModeloItensTIPI;
class TVXDesignPanel;
class TVXPanelForm;
class TdmTabelaTIPI;

namespace Ui {
class TfrmCadTabelaTIPI;
}

// "Tabela TIPI - NCM": browses the sections and items of the tax
// classification, adds and deletes items, refreshes the table from the
// maker's files; in selection mode it is the NCM lookup edits' search.
class TfrmCadTabelaTIPI : public TfMdiChild {
    Q_OBJECT
public:
    explicit TfrmCadTabelaTIPI(QWidget *owner);
    ~TfrmCadTabelaTIPI() override;

    void DefinirModoSelecao(bool selecao);
    bool ModoSelecao() const { return m_selecao; }
    QString CodigoSelecionado;

    void btAbrirClick();
    void btSelecClick();
    void btInserirClick();
    void btOkClick();
    void btExcluirClick();
    void btAtualizarClick();
    void btGeraArqListaNCMClick();
    void btFecharClick();
    void edFiltroChange();
    void edFiltroTabTipiChange();
    void edCodChange();
    void pgPrincChange(int pagina);

    // Developer mode: Parametros.ini [Desenvolvimento] ModoDesenvolvedor=S.
    static bool ModoDesenvolvedor();

    TdmTabelaTIPI *dm = nullptr;
    QTabWidget *pgPrinc;
    QTableView *dbgSecao, *dbgTabTipi;
    QPlainTextEdit *mmSecao, *mmItem;
    QLineEdit *edFiltro, *edCod, *edFiltroTabTipi, *edCodSecao, *edDescSecao;
    QLineEdit *edNCM, *edDescNCM, *edUNTrib, *edSecaoNovo;
    TVXButton *btAbrir, *btFechar, *btSelec, *btInserir, *btExcluir, *btAtualizar, *btGeraArqListaNCM, *btOk,
        *btFecharNovo;
    QWidget *pnButton;
    TVXDesignPanel *pnlNovo;
    TVXPanelForm *pfNovo;

Q_SIGNALS:
    void Selecionado();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void LigarTela();
    void ColorirItens();
    QString filtroDescricao(const QString &texto) const;

    std::unique_ptr<Ui::TfrmCadTabelaTIPI> ui;
    TDataSetTableModel *m_modeloSecao = nullptr;
    TModeloItensTIPI *m_modeloItens = nullptr;
    bool m_selecao = false;
};

// The window as a modal search for the NCM lookup edits.
class TfrmCadTabelaTIPISelecao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCadTabelaTIPISelecao(QWidget *owner);
    TfrmCadTabelaTIPI *Tela() const { return m_tela; }

private:
    TfrmCadTabelaTIPI *m_tela;
};

void RegistrarTabelaTIPI();
