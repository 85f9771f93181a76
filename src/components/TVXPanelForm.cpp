/*
 * Shows a design panel inside a dialog of its own. The panel form owns one parentless
 * TVXPanelWindow, which passes window, close and key events to the form's handler callbacks.
 * setPanel reads the window settings from the panel's dynamic properties. On each call, Mostrar
 * runs OnCreate on the first call only, moves the panel into the window, turns the settings into
 * flags, size and opacity, centres the window and runs it modally. A close asks OnCloseQuery and
 * then OnClose before exec returns the stored result; destroying the panel also deletes the form.
 */
#include "components/TVXPanelForm.h"

#include "components/TVXDesignPanel.h"
#include "platform/ui/ErrorDisplay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QScreen>
#include <QVBoxLayout>

// The window a panel form shows its panel in; it hands its events to the
// panel form's handlers.
class TVXPanelWindow : public QDialog {
public:
    // Without a parent the dialog is a top-level window, and the form's destructor deletes it. The
    // zero-margin layout lets the panel fill the client area.
    explicit TVXPanelWindow(TVXPanelForm *dono) : QDialog(nullptr), m_dono(dono)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Removes the application-wide filter that key preview may have installed; a removal with no
    // matching install is ignored.
    ~TVXPanelWindow() override { qApp->removeEventFilter(this); }

    TVXPanelForm::TKeyEvent OnKeyDown, OnKeyUp;
    TVXPanelForm::TKeyPressEvent OnKeyPress;
    // When true, keys reach the handlers through the application filter before the focused control
    // sees them.
    bool KeyPreview = false;

    // Closes with a modal result, through the same questions as the close box.
    void fechar(int resultado)
    {
        // Kept for closeEvent, which passes it to done.
        m_resultado = resultado;
        close();
    }

    void setKeyPreview(bool on)
    {
        KeyPreview = on;
        // Removing first means the filter is installed at most once, whatever the earlier state.
        qApp->removeEventFilter(this);
        if (on)
            qApp->installEventFilter(this);
    }

protected:
    bool event(QEvent *e) override
    {
        // Activation changes are reported as OnActivate and OnDeactivate before the dialog's own
        // processing.
        if (e->type() == QEvent::WindowActivate)
            disparar(m_dono->OnActivate);
        else if (e->type() == QEvent::WindowDeactivate)
            disparar(m_dono->OnDeactivate);
        return QDialog::event(e);
    }
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // Spontaneous shows and hides come from the window system, such as minimising and
        // restoring, so only those the program causes fire OnShow and OnHide.
        if (!e->spontaneous())
            disparar(m_dono->OnShow);
    }
    void hideEvent(QHideEvent *e) override
    {
        QDialog::hideEvent(e);
        if (!e->spontaneous())
            disparar(m_dono->OnHide);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QDialog::resizeEvent(e);
        disparar(m_dono->OnResize);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // Closing runs in two steps: OnCloseQuery can veto by clearing podeFechar, and only if it
        // allows does OnClose get to choose an action, which starts as caHide.
        bool podeFechar = true;
        if (m_dono->OnCloseQuery)
            ErrorDisplay::guarded([&] { m_dono->OnCloseQuery(m_dono, podeFechar); });
        TVXPanelForm::TCloseAction acao = TVXPanelForm::TCloseAction::caHide;
        if (podeFechar && m_dono->OnClose)
            ErrorDisplay::guarded([&] { m_dono->OnClose(m_dono, acao); });
        // The pending result is taken and reset before the veto check, so a refused close throws
        // away the value Fechar set, and a later close from the close box returns Rejected.
        const int resultado = m_resultado;
        m_resultado = QDialog::Rejected;
        // caNone keeps the window open just as a veto does; any other action, caHide included,
        // accepts and ends exec with the result.
        if (!podeFechar || acao == TVXPanelForm::TCloseAction::caNone) {
            e->ignore();
            return;
        }
        e->accept();
        done(resultado);
    }
    void reject() override
    {
        // Escape closes through the same questions as the close box
        close();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Without preview, the handlers hear keys that reach the window unhandled. With preview,
        // the filter has already called them, and calling them again here would report each key
        // twice.
        if (!KeyPreview && tecla(e))
            return;
        QDialog::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (!KeyPreview && teclaSolta(e))
            return;
        QDialog::keyReleaseEvent(e);
    }
    // Installed on the application, this filter sees every key event in every window; isAncestorOf
    // limits it to widgets inside this dialog, and all other events pass untouched.
    bool eventFilter(QObject *alvo, QEvent *e) override
    {
        // key preview: the window sees the keys of its controls first
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !alvo->isWidgetType()
            || !isAncestorOf(static_cast<QWidget *>(alvo)))
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // Returning true swallows the key so the control never receives it; false lets it go on
        // after the handlers have run.
        return e->type() == QEvent::KeyPress ? tecla(k) : teclaSolta(k);
    }

private:
    void disparar(const TVXPanelForm::TNotifyEvent &evento)
    {
        // A handler runs only when one is set.
        if (evento)
            ErrorDisplay::guarded([&] { evento(m_dono); });
    }
    // True when a handler consumed the key.
    bool tecla(QKeyEvent *e)
    {
        int key = e->key();
        if (OnKeyDown)
            ErrorDisplay::guarded([&] { OnKeyDown(m_dono, key, e->modifiers()); });
        // If key reads 0 after OnKeyDown, the key counts as consumed and OnKeyPress is not called.
        if (key == 0)
            return true;
        // OnKeyPress gets only the first character of the key's text, and only for keys that
        // produce text; a null character after the call consumes the key.
        if (OnKeyPress && !e->text().isEmpty()) {
            QChar c = e->text().at(0);
            ErrorDisplay::guarded([&] { OnKeyPress(m_dono, c); });
            if (c.isNull())
                return true;
        }
        return false;
    }
    bool teclaSolta(QKeyEvent *e)
    {
        int key = e->key();
        if (OnKeyUp)
            ErrorDisplay::guarded([&] { OnKeyUp(m_dono, key, e->modifiers()); });
        // A release is consumed the same way, when key reads 0 after OnKeyUp.
        return key == 0;
    }

    TVXPanelForm *m_dono;
    // Stays Rejected unless Fechar sets another value for the close in progress.
    int m_resultado = QDialog::Rejected;
};

namespace {

// An enumerator stored by name on the panel ("bsSingle"), or the default.
template <typename E>
E LerEnum(const QVariant &valor, std::initializer_list<std::pair<const char *, E>> nomes, E padrao)
{
    // Matching ignores case and surrounding blanks, so " BSSINGLE " reads as bsSingle; an unknown
    // name returns padrao.
    const QString texto = valor.toString().trimmed();
    for (const auto &[nome, e] : nomes)
        if (texto.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return e;
    return padrao;
}

} // namespace

TVXPanelForm::TVXPanelForm(QObject *owner) : QObject(owner), m_window(new TVXPanelWindow(this))
{
    FormConfig.TransparentColorValue = QApplication::palette().color(QPalette::Button);
    // Renaming the form renames its panel, so the panel is always named after the form plus
    // "_Panel".
    connect(this, &QObject::objectNameChanged, this, [this] { NomearPainel(); });
}

TVXPanelForm::~TVXPanelForm()
{
    // Together, the flag and the disconnect stop a panel destroyed during teardown from scheduling
    // deleteLater on a form that is already going.
    m_destruindo = true;
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    if (OnDestroy)
        ErrorDisplay::guarded([this] { OnDestroy(this); });
    // The window has no Qt parent, so it is deleted here; once Mostrar has moved the panel into
    // it, the panel goes with it.
    delete m_window;
}

void TVXPanelForm::setPanel(TVXDesignPanel *panel)
{
    // Dropping the old panel's connections means its later destruction no longer deletes this
    // form.
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (!panel)
        return;
    NomearPainel();
    // The properties are read only here, so changing them on the panel later has no effect unless
    // setPanel is called again.
    LerConfiguracaoDoPainel();
    // shown only inside its own window
    panel->hide();
    // The panel's destruction takes the form with it, deferred through deleteLater; the flag makes
    // this happen at most once.
    connect(panel, &QObject::destroyed, this, [this] {
        if (!m_destruindo) {
            m_destruindo = true;
            deleteLater();
        }
    });
}

void TVXPanelForm::NomearPainel()
{
    // For example, a form named "Cliente" names its panel "Cliente_Panel".
    if (m_panel)
        m_panel->setObjectName(objectName() + QStringLiteral("_Panel"));
}

void TVXPanelForm::LerConfiguracaoDoPainel()
{
    auto valor = [this](const char *nome) { return m_panel->property(nome); };
    // Each setting changes only when its property exists, so settings with no property keep their
    // current values.
    if (valor("Caption").isValid())
        FormConfig.Caption = valor("Caption").toString();
    if (valor("AlphaBlend").isValid())
        FormConfig.AlphaBlend = valor("AlphaBlend").toBool();
    // Clamped into 0..255: a stored 300 becomes 255 and -5 becomes 0.
    if (valor("AlphaBlendValue").isValid())
        FormConfig.AlphaBlendValue = qBound(0, valor("AlphaBlendValue").toInt(), 255);
    if (valor("BorderStyle").isValid())
        FormConfig.BorderStyle = LerEnum<TFormBorderStyle>(
            valor("BorderStyle"),
            {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}, {"bsDialog", bsDialog},
             {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}},
            FormConfig.BorderStyle);
    if (valor("Position").isValid())
        FormConfig.Position = LerEnum<TPosition>(
            valor("Position"),
            {{"poDesigned", poDesigned}, {"poDefault", poDefault}, {"poDefaultPosOnly", poDefaultPosOnly},
             {"poDefaultSizeOnly", poDefaultSizeOnly}, {"poScreenCenter", poScreenCenter},
             {"poDesktopCenter", poDesktopCenter}, {"poMainFormCenter", poMainFormCenter},
             {"poOwnerFormCenter", poOwnerFormCenter}},
            FormConfig.Position);
    if (valor("FormStyle").isValid())
        FormConfig.FormStyle = LerEnum<TFormStyle>(
            valor("FormStyle"),
            {{"fsNormal", fsNormal}, {"fsMDIChild", fsMDIChild}, {"fsMDIForm", fsMDIForm}, {"fsStayOnTop", fsStayOnTop}},
            FormConfig.FormStyle);
    if (valor("BorderIcons").isValid()) {
        // Starts empty, so a stored BorderIcons replaces the current set, and unknown names add no
        // bits: "biSystemMenu,biFoo" gives only biSystemMenu.
        TBorderIcons icones;
        for (const QString &nome : valor("BorderIcons").toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            icones |= LerEnum<TBorderIcon>(nome,
                                           {{"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize},
                                            {"biMaximize", biMaximize}, {"biHelp", biHelp}},
                                           TBorderIcon(0));
        FormConfig.BorderIcons = icones;
    }
    // These sizes are used only when the panel has no width (see TamanhoCliente).
    if (valor("FormWidth").isValid())
        FormWidth = valor("FormWidth").toInt();
    if (valor("FormHeight").isValid())
        FormHeight = valor("FormHeight").toInt();
}

// The key handlers are stored on the window, which is what calls them.
void TVXPanelForm::setOnKeyDown(TKeyEvent handler) { m_window->OnKeyDown = std::move(handler); }
void TVXPanelForm::setOnKeyPress(TKeyPressEvent handler) { m_window->OnKeyPress = std::move(handler); }
void TVXPanelForm::setOnKeyUp(TKeyEvent handler) { m_window->OnKeyUp = std::move(handler); }
void TVXPanelForm::setKeyPreview(bool on) { m_window->setKeyPreview(on); }
bool TVXPanelForm::KeyPreview() const { return m_window->KeyPreview; }

QDialog *TVXPanelForm::Form() const { return m_window; }

QSize TVXPanelForm::TamanhoCliente() const
{
    // A panel at least one pixel wide gives the client size; otherwise the stored FormWidth and
    // FormHeight are used.
    if (m_panel && m_panel->width() >= 1)
        return m_panel->size();
    return QSize(FormWidth, FormHeight);
}

void TVXPanelForm::AplicarConfiguracao()
{
    const TFormConfig &c = FormConfig;
    Qt::WindowFlags flags = Qt::Dialog;
    // The base is Qt::Dialog; bsNone removes the frame, and both tool-window styles replace the
    // base with Qt::Tool.
    switch (c.BorderStyle) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    if (c.BorderStyle != bsNone) {
        // With CustomizeWindowHint only the hints set below appear, so without biSystemMenu there
        // is no close button.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // a dialog border carries no minimise or maximise button
        const bool semBotoes = c.BorderStyle == bsDialog || c.BorderStyle == bsToolWindow
                               || c.BorderStyle == bsSizeToolWin;
        if (c.BorderIcons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Minimise and maximise also need biSystemMenu, and never appear on dialog or tool
        // borders.
        if ((c.BorderIcons & biSystemMenu) && (c.BorderIcons & biMinimize) && !semBotoes)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((c.BorderIcons & biSystemMenu) && (c.BorderIcons & biMaximize) && !semBotoes)
            flags |= Qt::WindowMaximizeButtonHint;
        if (c.BorderIcons & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (c.FormStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    m_window->setWindowFlags(flags);
    m_window->setWindowTitle(c.Caption);
    // An AlphaBlendValue of 128 gives an opacity of about 0.50; without AlphaBlend the window is
    // opaque.
    m_window->setWindowOpacity(c.AlphaBlend ? c.AlphaBlendValue / 255.0 : 1.0);

    const QSize cliente = TamanhoCliente();
    const bool redimensionavel = c.BorderStyle == bsSizeable || c.BorderStyle == bsSizeToolWin;
    // Limits left by an earlier call are cleared first, because setFixedSize pins both limits;
    // without this, a change to a sizeable border would keep the old fixed size.
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Sizeable borders take the client size only as a starting size; every other border is fixed
    // at it.
    if (redimensionavel)
        m_window->resize(cliente);
    else
        m_window->setFixedSize(cliente);
}

void TVXPanelForm::Posicionar()
{
    QWidget *referencia = nullptr;
    switch (FormConfig.Position) {
    case poMainFormCenter:
    case poOwnerFormCenter:
        // Main-form and owner centring both use the active window, but never this dialog itself;
        // with no other active window, the screen is used instead.
        referencia = QApplication::activeWindow();
        if (referencia == m_window)
            referencia = nullptr;
        [[fallthrough]];
    case poScreenCenter:
    case poDesktopCenter: {
        QRect area = referencia ? referencia->frameGeometry() : QRect();
        // With no reference window, or an empty frame, the window is centred on the primary
        // screen's available area.
        if (!area.isValid()) {
            QScreen *tela = QApplication::primaryScreen();
            area = tela ? tela->availableGeometry() : QRect();
        }
        QRect janela = m_window->frameGeometry();
        janela.moveCenter(area.center());
        m_window->move(janela.topLeft());
        break;
    }
    default:
        break; // the system places it
    }
}

int TVXPanelForm::Mostrar()
{
    // OnCreate runs once, on the first show, not when the form is built.
    if (!m_criado) {
        m_criado = true;
        if (OnCreate)
            ErrorDisplay::guarded([this] { OnCreate(this); });
    }
    // The panel is moved into the window on the first show, or again if something has given it
    // another parent, and each move also adds it to the layout.
    if (m_panel && m_panel->parentWidget() != m_window) {
        m_panel->setParent(m_window);
        m_window->layout()->addWidget(m_panel);
    }
    // Applied on every show, so changes to FormConfig between shows take effect.
    AplicarConfiguracao();
    if (m_panel)
        m_panel->show();
    m_window->winId(); // the native window knows its frame, which centring needs
    // Comes after AplicarConfiguracao, so centring uses the final size.
    Posicionar();
    // Blocks in a local event loop until closeEvent calls done, then returns the result given to
    // Fechar, or Rejected.
    return m_window->exec();
}

// Goes through closeEvent, so OnCloseQuery can still refuse it.
void TVXPanelForm::Fechar(int resultado) { m_window->fechar(resultado); }
