/*
 * Builds the attachment panel: a grid bound to the attachments dataset, buttons that add and
 * remove attachments through TAnexosTicket, and a panel dialog that lists the attachment names.
 * The dialog refills its list each time it is shown. Choosing a name in it appends an image
 * reference to the description editor. Every button handler is connected through
 * ErrorDisplay::connectGuarded.
 */
#include "support/PainelAnexos.h"

#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetSelectionSync.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "support/AnexosTicket.h"
#include "support/ElementosTicket.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using ElementosTicket::Botao;
using ElementosTicket::Dialogo;

} // namespace

TPainelAnexos::TPainelAnexos(TAnexosTicket *anexos, QPlainTextEdit *descricao, QWidget *parent)
    : QWidget(parent), m_anexos(anexos), m_descricao(descricao)
{
    setObjectName(QStringLiteral("pnAnexos"));
    // A cancelled dialog returns an empty name, which btAddAnexoClick ignores.
    EscolherArquivo = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Adicionar Arquivo")); };

    dbgAnexo = new QTableView(this);
    dbgAnexo->setObjectName(QStringLiteral("dbgAnexo"));
    auto *modelo = new TDataSetTableModel(anexos->cdsAnexo, this);
    dbgAnexo->setModel(modelo);
    // Parented to the panel, so it lives as long as the panel does without a pointer being kept.
    new TDataSetSelectionSync(dbgAnexo->selectionModel(), modelo, this);
    dbgAnexo->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAnexo->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAnexo->verticalHeader()->hide();
    dbgAnexo->horizontalHeader()->setStretchLastSection(true);

    btAddAnexo = Botao(this, "btAddAnexo", QStringLiteral("Adicionar Arquivo"));
    btExcluirAnexo = Botao(this, "btExcluirAnexo", QStringLiteral("Remover Arquivo"));
    btAddImgTxt = Botao(this, "btAddImgTxt", QStringLiteral("Adicionar Imagem na Descrição"));
    auto *botoes = new QVBoxLayout;
    botoes->addWidget(btAddAnexo);
    botoes->addWidget(btExcluirAnexo);
    botoes->addWidget(btAddImgTxt);
    botoes->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dbgAnexo, 1);
    layout->addLayout(botoes);

    // the description-image dialog
    auto *painel = new TVXDesignPanel(this);
    lbxImgTxt = new QListWidget(painel);
    lbxImgTxt->setObjectName(QStringLiteral("lbxImgTxt"));
    btSelecImgTxt = Botao(painel, "btSelecImgTxt", QStringLiteral("Selecionar Imagem"));
    btFecharAddImgTxt = Botao(painel, "btFecharAddImgTxt", QStringLiteral("Fechar"));
    auto *lp = new QVBoxLayout(painel);
    lp->addWidget(lbxImgTxt);
    lp->addLayout(ElementosTicket::LinhaBotoes({}, {btSelecImgTxt, btFecharAddImgTxt}));
    painel->resize(420, 260);
    pfAddImgTxt = Dialogo(this, painel, "pfAddImgTxt", QStringLiteral("Adicionar Imagem na Descrição"));
    // The list is refilled on every opening, so attachments added or removed since the last
    // opening are shown.
    pfAddImgTxt->OnShow = [this](QObject *) { pfAddImgTxtShow(); };

    ErrorDisplay::connectGuarded(btAddAnexo, &QPushButton::clicked, this, &TPainelAnexos::btAddAnexoClick);
    ErrorDisplay::connectGuarded(btExcluirAnexo, &QPushButton::clicked, this, &TPainelAnexos::btExcluirAnexoClick);
    ErrorDisplay::connectGuarded(btAddImgTxt, &QPushButton::clicked, this, &TPainelAnexos::btAddImgTxtClick);
    ErrorDisplay::connectGuarded(btSelecImgTxt, &QPushButton::clicked, this, &TPainelAnexos::btSelecImgTxtClick);
    ErrorDisplay::connectGuarded(btFecharAddImgTxt, &QPushButton::clicked, this, &TPainelAnexos::btFecharAddImgTxtClick);
}

void TPainelAnexos::Habilitar(bool sim)
{
    // Only the panel's three buttons are toggled; the dialog's own buttons keep their state.
    for (QPushButton *b : {btAddAnexo, btExcluirAnexo, btAddImgTxt})
        b->setEnabled(sim);
}

void TPainelAnexos::btAddAnexoClick()
{
    // An empty hook is treated like a cancelled choice: nothing is added.
    const QString arquivo = EscolherArquivo ? EscolherArquivo() : QString();
    if (!arquivo.isEmpty())
        m_anexos->AdicionarAnexo(arquivo);
}

void TPainelAnexos::btExcluirAnexoClick()
{
    // With nothing to remove, no confirmation is asked.
    if (m_anexos->cdsAnexo->IsEmpty())
        return;
    if (Confirmacao(QStringLiteral("Confirma a Exclusão do Arquivo selecionado?"), true))
        m_anexos->cdsAnexo->Delete();
}

void TPainelAnexos::btAddImgTxtClick()
{
    // The dialog would otherwise open with an empty list, so the user gets an alert instead.
    if (m_anexos->cdsAnexo->IsEmpty()) {
        Alerta(QStringLiteral("Não existe arquivos em Anexo."));
        return;
    }
    pfAddImgTxt->Mostrar();
}

void TPainelAnexos::pfAddImgTxtShow()
{
    lbxImgTxt->clear();
    lbxImgTxt->addItems(m_anexos->Nomes());
    // Selects the first name so that Selecionar works without a click; on an empty list no item
    // becomes current.
    lbxImgTxt->setCurrentRow(0);
}

void TPainelAnexos::btSelecImgTxtClick()
{
    if (QListWidgetItem *item = lbxImgTxt->currentItem())
        m_descricao->setPlainText(m_descricao->toPlainText() + QStringLiteral("![](") + item->text()
                                  + QLatin1Char(')'));
    // Closes with 1 whether or not a name was current; the close button closes with 2.
    pfAddImgTxt->Fechar(1);
}

void TPainelAnexos::btFecharAddImgTxtClick() { pfAddImgTxt->Fechar(2); }
