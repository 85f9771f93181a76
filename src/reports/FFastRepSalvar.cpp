#include "reports/FFastRepSalvar.h"

#include "components/TVXButton.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmFastRepSalvar::TfrmFastRepSalvar(QWidget *owner) : TfMdiChild(owner)
{
    setObjectName(QStringLiteral("frmFastRepSalvar"));
    setWindowTitle(QStringLiteral("Salvar Fast Report"));
    setFixedSize(191, 126);
    rgSalvar = new QGroupBox(QStringLiteral(" Opções para Salvar o Relatório "), this);
    rgSalvar->setObjectName(QStringLiteral("rgSalvar"));
    m_itens = new QButtonGroup(this);
    auto *itens = new QVBoxLayout(rgSalvar);
    const QStringList textos = {QStringLiteral("Salvar Relatório"), QStringLiteral("Criar Novo Relatório"),
                                QStringLiteral("Cancelar")};
    for (int i = 0; i < textos.size(); ++i) {
        auto *r = new QRadioButton(textos.at(i), rgSalvar);
        r->setObjectName(QStringLiteral("rgSalvar_%1").arg(i));
        m_itens->addButton(r, i);
        itens->addWidget(r);
    }
    m_itens->button(0)->setChecked(true);
    btSalvar = new TVXButton(this);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    btSalvar->setText(QStringLiteral("OK"));
    btSalvar->setAction(QStringLiteral("OK2"));
    btSalvar->setDefault(true);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(rgSalvar);
    tudo->addWidget(btSalvar, 0, Qt::AlignRight);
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
