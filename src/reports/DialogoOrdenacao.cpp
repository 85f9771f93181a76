/*
 * Drives the sort-order controls of a report dialog, which it finds by name: a list of available
 * fields and a list of chosen ones. An order string is built from the chosen fields and can be
 * read back into the lists. That string joins the fields with ';', and a trailing " @DESC" marks a
 * descending sort.
 */
#include "reports/DialogoOrdenacao.h"

#include "reports/engine/ui/ReportDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

namespace {
const QString Decrescente = QStringLiteral("@DESC");
}

TDialogoOrdenacao::TDialogoOrdenacao(rpt::ReportDialog &dialogo)
{
    listDisp = dialogo.control<QListWidget>(QStringLiteral("listDisp"));
    listSelec = dialogo.control<QListWidget>(QStringLiteral("listSelec"));
    cbOrdenarDecrescente = dialogo.control<QCheckBox>(QStringLiteral("cbOrdenarDecrescente"));
    cbListaDB = dialogo.control<QComboBox>(QStringLiteral("cbListaDB"));
    // Without the controls it needs, no handlers are connected, and the optional buttons below are
    // skipped.
    if (!valido())
        return;
    QObject::connect(listDisp, &QListWidget::itemDoubleClicked, listDisp, [this] { Mover(listDisp, listSelec); });
    QObject::connect(listSelec, &QListWidget::itemDoubleClicked, listSelec, [this] { Mover(listSelec, listDisp); });
    if (auto *up = dialogo.control<QAbstractButton>(QStringLiteral("sbUp")))
        QObject::connect(up, &QAbstractButton::clicked, up, [this] { Deslocar(-1); });
    if (auto *down = dialogo.control<QAbstractButton>(QStringLiteral("sbDown")))
        QObject::connect(down, &QAbstractButton::clicked, down, [this] { Deslocar(1); });
    if (auto *ordenar = dialogo.control<QAbstractButton>(QStringLiteral("sbOrdenarCamposDisp")))
        QObject::connect(ordenar, &QAbstractButton::clicked, ordenar, [this] { listDisp->sortItems(); });
}

QStringList TDialogoOrdenacao::Campos(const QString &ordem)
{
    QString resto = ordem;
    // The marker is removed wherever it appears, e.g. "NOME; CIDADE @DESC" gives NOME and CIDADE.
    resto.remove(Decrescente);
    QStringList campos;
    for (const QString &c : resto.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            campos << c.trimmed();
    return campos;
}

void TDialogoOrdenacao::Preencher(const QStringList &campos, const QString &ordem)
{
    listDisp->clear();
    listSelec->clear();
    listDisp->addItems(campos);
    if (cbOrdenarDecrescente)
        cbOrdenarDecrescente->setChecked(ordem.contains(Decrescente));
    for (const QString &c : Campos(ordem)) {
        listSelec->addItem(c);
        // The match is exact but ignores case, so a chosen field also leaves the available list
        // when its case differs.
        for (QListWidgetItem *item : listDisp->findItems(c, Qt::MatchFixedString))
            delete item;
    }
}

QString TDialogoOrdenacao::Ordem() const
{
    QStringList campos;
    for (int i = 0; i < listSelec->count(); ++i)
        if (listSelec->item(i)->text() != Decrescente)
            campos << listSelec->item(i)->text();
    // With no fields chosen the order is empty, even if descending is checked.
    if (campos.isEmpty())
        return {};
    QString ordem = campos.join(QLatin1Char(';'));
    if (cbOrdenarDecrescente && cbOrdenarDecrescente->isChecked())
        ordem += QLatin1Char(' ') + Decrescente;
    return ordem;
}

void TDialogoOrdenacao::Mover(QListWidget *de, QListWidget *para)
{
    QListWidgetItem *item = de->currentItem();
    if (!item)
        return;
    // takeItem hands the item over, so it moves to the other list rather than being copied.
    para->addItem(de->takeItem(de->row(item)));
}

void TDialogoOrdenacao::Deslocar(int passo)
{
    const int linha = listSelec->currentRow();
    const int destino = linha + passo;
    // Moves within bounds only, e.g. moving the first row up does nothing.
    if (linha < 0 || destino < 0 || destino >= listSelec->count())
        return;
    listSelec->insertItem(destino, listSelec->takeItem(linha));
    // The moved row stays selected, so repeated clicks keep moving the same field.
    listSelec->setCurrentRow(destino);
}
