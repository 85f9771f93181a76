#include "reports/FFastRepSalvar.h"

#include "components/TVXButton.h"
#include "reports/ImagensJanela.h"
#include "ui_FFastRepSalvar.h"

#include <QButtonGroup>
#include <QDialog>

TfrmFastRepSalvar::TfrmFastRepSalvar(QWidget *owner) : TfMdiChild(owner), ui(new Ui::TfrmFastRepSalvar)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFastRepSalvar")); // the base named itself first
    rgSalvar = ui->rgSalvar;
    btSalvar = ui->btSalvar;
    // the items answer by their position
    m_itens = ui->grupoSalvar;
    const QList<QRadioButton *> itens = {ui->rgSalvar_0, ui->rgSalvar_1, ui->rgSalvar_2};
    for (int i = 0; i < itens.size(); ++i)
        m_itens->setId(itens.at(i), i);
    UsarImagensPadrao(this, {btSalvar});
    // ends only through OK: the title bar offers no way out
    BotoesTituloModal = {};
    // the classic size, or what the desktop's font needs to show every item
    setFixedSize(sizeHint().expandedTo(QSize(191, 126)));
    connect(btSalvar, &QPushButton::clicked, this, &TfrmFastRepSalvar::btSalvarClick);
}

TfrmFastRepSalvar::~TfrmFastRepSalvar() { FormDestroy(); }

int TfrmFastRepSalvar::ItemSelecionado() const { return m_itens->checkedId(); }

void TfrmFastRepSalvar::setItemSelecionado(int item)
{
    if (QAbstractButton *b = m_itens->button(item))
        b->setChecked(true);
}

void TfrmFastRepSalvar::FormCreate()
{
    TfMdiChild::FormCreate();
    m_podeFechar = false;
}

void TfrmFastRepSalvar::FormClose(TCloseAction &action)
{
    if (!m_podeFechar) {
        action = TCloseAction::caNone;
        return;
    }
    TfMdiChild::FormClose(action);
}

void TfrmFastRepSalvar::btSalvarClick()
{
    m_podeFechar = true;
    m_opcao = ItemSelecionado();
    ModalResult = QDialog::Accepted;
    close();
}
