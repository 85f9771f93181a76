#pragma once

#include "components/FMdiChild.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QScrollArea;
class TParamItem;
class TParametro;
class TVXButton;

namespace Ui {
class TfrmParametrosFormulario;
}

// Shows the system parameters declared for one window, one row each, with
// a text search over the rows; "&Gravar" saves every row and closes.
class TfrmParametrosFormulario : public TfMdiChild {
    Q_OBJECT
public:
    // nomeFormulario: the upper-cased component name of the window whose
    // parameters are shown.
    TfrmParametrosFormulario(QWidget *owner, const QString &nomeFormulario);
    ~TfrmParametrosFormulario() override;

    QString NomeFormulario;
    QList<TParamItem *> Itens;
    bool FiltroAplicado = false;
    QList<TParametro *> ListaParametros;

    void MontarItens();

    void btnGravarClick();
    void btPesquisarClick();
    void VXButton1Click();

    TVXButton *btnGravar;
    QLineEdit *edPesq;
    TVXButton *btPesquisar;
    QComboBox *cbTipoPesq;
    TVXButton *VXButton1;
    QScrollArea *scParametros;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter in the search field runs the search.
    bool edPesqKeyPress(QEvent *event);
    QString TextoPesquisado(const TParamItem *item) const;
    void RolarParaOTopo();
    void UsarImagensPadrao();

    Ui::TfrmParametrosFormulario *ui;
    bool m_listaObtida = false;
};
