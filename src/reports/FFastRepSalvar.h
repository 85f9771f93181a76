#pragma once

#include "components/FMdiChild.h"

#include <memory>

class TVXButton;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
namespace Ui {
class TfrmFastRepSalvar;
}

// Asked when a designed layout is saved: overwrite it (0), create a new one
// (1) or cancel (2). It closes only through "OK".
class TfrmFastRepSalvar : public TfMdiChild {
    Q_OBJECT
public:
    explicit TfrmFastRepSalvar(QWidget *owner);
    ~TfrmFastRepSalvar() override;

    int Opcao() const { return m_opcao; }
    int ItemSelecionado() const;
    void setItemSelecionado(int item);

    QGroupBox *rgSalvar;
    TVXButton *btSalvar;

    void btSalvarClick();

protected:
    void FormCreate() override;
    void FormClose(TCloseAction &action) override;

private:
    std::unique_ptr<Ui::TfrmFastRepSalvar> ui;
    QButtonGroup *m_itens;
    bool m_podeFechar = false;
    int m_opcao = 0;
};
