/*
 * Shared base of the search dialogs. The constructor chains a query, a provider and a client
 * dataset that reads in packets. PrepararGrade binds a table view to a dataset through a model,
 * and AjustarColunas sizes its columns from the fields. Closing the dialog stops fetching before
 * QDialog ends it, and ComAmpulheta runs long work under a wait cursor.
 */
#include "finders/JanelaPesquisa.h"

#include "components/ImagensPadrao.h"
#include "components/TVXButton.h"
#include "components/TVXImageList.h"
#include "data/DmGlobal.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/DataSetSelectionSync.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

TJanelaPesquisa::TJanelaPesquisa(QWidget *owner) : QDialog(owner)
{
    sqlProcura = new TSQLQuery(this);
    sqlProcura->setObjectName(QStringLiteral("sqlProcura"));
    // The chain: cdsProcura reads its rows through dspProcura, which reads them from sqlProcura.
    dspProcura = new TDataSetProvider(this);
    dspProcura->setObjectName(QStringLiteral("dspProcura"));
    dspProcura->setDataSet(sqlProcura);
    cdsProcura = new TClientDataSet(this);
    cdsProcura->setObjectName(QStringLiteral("cdsProcura"));
    cdsProcura->setProvider(dspProcura);
    cdsProcura->PacketRecords = LinhasPorPacote;
}

void TJanelaPesquisa::done(int resultado)
{
    // the caller reads the chosen row after closing: keep the rows read,
    // give the cursor back
    cdsProcura->StopFetching();
    QDialog::done(resultado);
}

void TJanelaPesquisa::UsarImagensPadrao()
{
    // a window opened without the global module (tests) draws its own
    TVXImageList *imagens = DmGlobal ? DmGlobal->imPadrao : nullptr;
    if (!imagens)
        imagens = CriarImagensPadrao(this);
    for (TVXButton *botao : findChildren<TVXButton *>()) {
        botao->setImageList(imagens);
        // Turned off so that Enter does not press whichever of these buttons has the focus.
        botao->setAutoDefault(false);
    }
}

TDataSetTableModel *TJanelaPesquisa::PrepararGrade(QTableView *grade, TClientDataSet *dataSet)
{
    // The model and the selection sync are parented to the grid and are destroyed with it. A
    // failed fetch while the grid scrolls shows its message as a database error.
    auto *modelo = new TDataSetTableModel(dataSet, grade);
    grade->setModel(modelo);
    QObject::connect(modelo, &TDataSetTableModel::fetchFailed, grade,
                     [](const QString &mensagem) { ErrorDisplay::show(EDatabaseError(mensagem)); });
    new TDataSetSelectionSync(grade->selectionModel(), modelo, grade);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setAlternatingRowColors(true);
    QPalette p = grade->palette();
    p.setColor(QPalette::AlternateBase, CorLinhaPar());
    grade->setPalette(p);
    QFont titulos = grade->horizontalHeader()->font();
    titulos.setBold(true);
    grade->horizontalHeader()->setFont(titulos);
    grade->horizontalHeader()->setSectionsClickable(true);
    // Row height is the font height plus 4 pixels.
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 4);
    return modelo;
}

void TJanelaPesquisa::AjustarColunas(QTableView *grade, TDataSetTableModel *modelo)
{
    TClientDataSet *dataSet = modelo->dataSet();
    modelo->setDataSet(dataSet); // the visible fields may have changed
    const int largura = grade->fontMetrics().averageCharWidth();
    // Widths are counted in average characters. A DisplayWidth of 2 with 7-pixel characters gives
    // max(4, 2) * 7 + 8 = 36 pixels. Columns without a field keep their current width.
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const int campo = modelo->fieldIndex(c);
        if (campo >= 0)
            grade->setColumnWidth(c, std::max(4, dataSet->Fields(campo)->DisplayWidth) * largura + 8);
    }
}

void TJanelaPesquisa::ComAmpulheta(const std::function<void()> &work)
{
    // The override cursor is pushed once and popped once per call, around the guarded work.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ErrorDisplay::guarded(work);
    QApplication::restoreOverrideCursor();
}
