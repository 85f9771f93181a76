#include "components/TVXButtonPopup.h"

#include "platform/ui/ErrorDisplay.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

TVXButtonPopup::TVXButtonPopup(QWidget *parent)
    : TVXButton(parent)
    , m_menu(new QMenu(this))
{
    // queued, so that every handler of the ordinary click runs before the
    // menu is rebuilt and shown
    connect(this, &QAbstractButton::clicked, this, &TVXButtonPopup::ShowPopup, Qt::QueuedConnection);
}

void TVXButtonPopup::ShowPopup()
{
    RebuildMenu();
    m_menu->popup(QCursor::pos());
}

void TVXButtonPopup::RebuildMenu()
{
    m_menu->clear();
    if (m_botaoImpressao)
        AddPrintDestinations();
    for (int i = 0; i < m_itens.size(); ++i) {
        const QString entry = m_itens.at(i);
        QAction *item = m_menu->addAction(entry);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, item, i, entry] { MenuItemChosen(item, i, entry); });
    }
}

void TVXButtonPopup::AddPrintDestinations()
{
    for (const QString &destination : {QStringLiteral("Matricial"), QStringLiteral("Laser")}) {
        if (!m_itens.contains(destination, Qt::CaseInsensitive))
            m_itens.append(destination);
    }
}

void TVXButtonPopup::MenuItemChosen(QAction *item, int posicao, const QString &entry)
{
    if (!OnClickPopup)
        return;
    m_menuItemSelecionado = entry;
    // a handler's failure is shown like any other, not thrown into the event loop
    ErrorDisplay::guarded([&] { OnClickPopup(this, item, posicao, entry); });
}
