#include "reports/FFastRepSaveAs.h"

#include "components/TVXButton.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/ui/Mensagens.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmFastRepSaveAs::TfrmFastRepSaveAs(QWidget *owner) : TfMdiChild(owner)
{
    setObjectName(QStringLiteral("frmFastRepSaveAs"));
    setWindowTitle(QStringLiteral("Descrição do relatório"));
    resize(600, 96);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    edDesc = new QLineEdit(GroupBox1);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    edDesc->setMinimumWidth(577);
    // the column holds 255 characters: a longer text would be cut on storing
    edDesc->setMaxLength(TamanhoDescricao);
    (new QVBoxLayout(GroupBox1))->addWidget(edDesc);

    BitBtn1 = new TVXButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("Gravar"));
    BitBtn1->setAction(QStringLiteral("GRAVAR"));
    BitBtn2 = new TVXButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("Desistir"));
    BitBtn2->setAction(QStringLiteral("DESISTIR"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(GroupBox1);
    tudo->addLayout(botoes);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmFastRepSaveAs::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        ModalResult = 3; // Abort
        close();
    });
}

TfrmFastRepSaveAs::~TfrmFastRepSaveAs() { FormDestroy(); }

bool TfrmFastRepSaveAs::DescricaoExiste(const QString &descricao) const
{
    if (!m_repForm || !m_repForm->Active())
        return false;
    TDataField *campo = m_repForm->FindField(QStringLiteral("DESCRICAO_RP"));
    for (int r = 0; campo && r < m_repForm->RecordCount(); ++r) {
        if (m_repForm->valueAt(r, campo->Index()).toString() == descricao)
            return true;
    }
    return false;
}

void TfrmFastRepSaveAs::BitBtn1Click()
{
    if (DescricaoExiste(edDesc->text())) {
        Alerta(QStringLiteral("A descrição informada já existe. Informe uma descrição diferente."));
        ModalResult = 0;
        return;
    }
    ModalResult = QDialog::Accepted;
    close();
}
