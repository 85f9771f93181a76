#pragma once

#include "components/TVXButton.h"

#include <QStringList>
#include <functional>

class QAction;
class QMenu;

// A button that, after its ordinary click, pops up a menu of ItensPopup.
// With BotaoImpressao it also offers the two print destinations.
class TVXButtonPopup : public TVXButton {
    Q_OBJECT
    Q_PROPERTY(QStringList ItensPopup READ ItensPopup WRITE setItensPopup)
    Q_PROPERTY(bool BotaoImpressao READ BotaoImpressao WRITE setBotaoImpressao)
    Q_PROPERTY(QString MenuItemSelecionado READ MenuItemSelecionado WRITE setMenuItemSelecionado)
public:
    // Sender, the chosen menu item, its position in ItensPopup and its text.
    using TClickPopup = std::function<void(TVXButtonPopup *sender, QAction *menuItem, int posicao,
                                           const QString &legendaMenuItem)>;

    explicit TVXButtonPopup(QWidget *parent = nullptr);

    const QStringList &ItensPopup() const { return m_itens; }
    void setItensPopup(const QStringList &itens) { m_itens = itens; }

    bool BotaoImpressao() const { return m_botaoImpressao; }
    void setBotaoImpressao(bool on) { m_botaoImpressao = on; }

    const QString &MenuItemSelecionado() const { return m_menuItemSelecionado; }
    void setMenuItemSelecionado(const QString &text) { m_menuItemSelecionado = text; }

    // Called when a menu item is chosen; without it a choice does nothing.
    TClickPopup OnClickPopup;

    QMenu *PopupMenu() const { return m_menu; }

private:
    void ShowPopup();
    void RebuildMenu();
    void AddPrintDestinations();
    void MenuItemChosen(QAction *item, int posicao, const QString &entry);

    QStringList m_itens;
    bool m_botaoImpressao = false;
    QString m_menuItemSelecionado;
    QMenu *m_menu;
};
