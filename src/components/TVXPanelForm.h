#pragma once

#include "components/TFormConfig.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class TVXDesignPanel;
class TVXPanelWindow;

// Shows a panel of a window's layout as a modal dialog of its own, with the
// window settings of its FormConfig (or those stored on the panel).
class TVXPanelForm : public QObject {
    Q_OBJECT
public:
    enum class TCloseAction { caNone, caHide, caFree, caMinimize };
    using TNotifyEvent = std::function<void(QObject *sender)>;
    using TCloseEvent = std::function<void(QObject *sender, TCloseAction &action)>;
    using TCloseQueryEvent = std::function<void(QObject *sender, bool &canClose)>;
    using TKeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;
    using TKeyPressEvent = std::function<void(QObject *sender, QChar &key)>;

    explicit TVXPanelForm(QObject *owner = nullptr);
    ~TVXPanelForm() override;

    int FormWidth = 0;
    int FormHeight = 0;
    TFormConfig FormConfig;

    TVXDesignPanel *Panel() const { return m_panel; }
    // Takes the panel (named after this form, hidden until shown) and the
    // window settings stored on it.
    void setPanel(TVXDesignPanel *panel);

    // Window events, handed to the window each time it is shown. OnCreate
    // runs before the first showing, OnDestroy when the window goes.
    TNotifyEvent OnActivate, OnCreate, OnDestroy, OnDeactivate, OnHide, OnShow, OnResize;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Key events and key preview act on the window directly.
    void setOnKeyDown(TKeyEvent handler);
    void setOnKeyPress(TKeyPressEvent handler);
    void setOnKeyUp(TKeyEvent handler);
    void setKeyPreview(bool on);
    bool KeyPreview() const;

    // Shows the panel in its window, modally; returns the modal result.
    int Mostrar();
    // Ends the showing with a modal result (a button's ModalResult).
    void Fechar(int resultado);
    QDialog *Form() const;
    // The client size the window takes: the panel's, or FormWidth x FormHeight.
    QSize TamanhoCliente() const;

private:
    void LerConfiguracaoDoPainel();
    void AplicarConfiguracao();
    void Posicionar();
    void NomearPainel();

    QPointer<TVXDesignPanel> m_panel;
    TVXPanelWindow *m_window;
    bool m_criado = false;
    bool m_destruindo = false;
};
