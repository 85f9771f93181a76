/*
 * Limits the description edit to the stored column size. On OK, it refuses a description that is
 * already in the layouts dataset given by setRepForm. The other button closes with the Abort
 * result.
 */
#include "reports/FFastRepSaveAs.h"

#include "components/TVXButton.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/ui/Mensagens.h"
#include "reports/ImagensJanela.h"
#include "ui_FFastRepSaveAs.h"

#include <QDialog>

TfrmFastRepSaveAs::TfrmFastRepSaveAs(QWidget *owner) : TfMdiChild(owner), ui(new Ui::TfrmFastRepSaveAs)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFastRepSaveAs")); // the base named itself first
    GroupBox1 = ui->GroupBox1;
    edDesc = ui->edDesc;
    BitBtn1 = ui->BitBtn1;
    BitBtn2 = ui->BitBtn2;
    // the column holds 255 characters: a longer text would be cut on storing
    edDesc->setMaxLength(TamanhoDescricao);
    UsarImagensPadrao(this, {BitBtn1, BitBtn2});

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmFastRepSaveAs::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        ModalResult = 3; // Abort
        close();
    });
}

TfrmFastRepSaveAs::~TfrmFastRepSaveAs() { FormDestroy(); }

bool TfrmFastRepSaveAs::DescricaoExiste(const QString &descricao) const
{
    // Without a dataset, or with a closed one, every description is accepted.
    if (!m_repForm || !m_repForm->Active())
        return false;
    TDataField *campo = m_repForm->FindField(QStringLiteral("DESCRICAO_RP"));
    // Reads each row by position, so the dataset's current record does not move. A dataset without
    // DESCRICAO_RP finds no duplicate.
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
        // Result 0 leaves the window open for another description.
        ModalResult = 0;
        return;
    }
    ModalResult = QDialog::Accepted;
    close();
}
