/*
 * Base of the working windows: each one either joins the main window's MDI area as a sub-window
 * or, when there is no area, runs as its own window through ShowModal. Inicializar runs FormCreate
 * to raise the wait cursor, places the window and puts the support button on its caption. Each
 * non-spontaneous show then runs FormShow, which restores the cursor, clears inputs, fills branch
 * fields and marks the window active. An application-wide event filter turns key presses into
 * FormKeyPress calls, and the title bar's minimise is replaced by a TfrmFormJanelaMinimizada
 * placeholder. Closing goes through OnClose or FormClose, and their action decides whether the
 * window is freed, hidden or minimised.
 */
#include "components/FMdiChild.h"

#include "components/CurrencyEdit.h"
#include "components/FFormJanelaMinimizada.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/Teclas.h"
#include "session/Sistema.h"
#include "ui_FMdiChild.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QAbstractSpinBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTextEdit>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <QToolButton>

namespace {

// A control with this Tag keeps the focus after Enter; FormKeyPress still consumes the key.
constexpr int TagMantemFoco = 88889;

// The caption button's picture: a small round "i" drawn for the suite.
QIcon iconeLogSis()
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0xbf));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
    return QIcon(pix);
}

bool ehMemo(QWidget *w)
{
    return qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

// A branch field is recognised by having a Filial_Autorizada property, whatever its class;
// AtribuirFiliais and FilialPreenchida both rely on this.
bool ehEditFilial(QObject *o)
{
    return o->metaObject()->indexOfProperty("Filial_Autorizada") >= 0;
}

} // namespace

// The owner becomes the parent only as a separate Qt::Window, not as an embedded child. The
// application-wide filter lets eventFilter see the key presses of every descendant.
TfMdiChild::TfMdiChild(QWidget *owner) : QWidget(nullptr), ui(new Ui::TfMdiChild)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fMdiChild"));
    if (owner)
        setParent(owner, Qt::Window);
    CriarMenu();
    qApp->installEventFilter(this);
}

TfMdiChild::~TfMdiChild()
{
    // Closing sends events to other windows (the placeholder's sub-window
    // below) and the sub-window goes on sending them while it is destroyed:
    // a window half gone filters none of them.
    qApp->removeEventFilter(this);
    // The parent here is the sub-window that received this filter in Inicializar.
    if (EhFilhaMdi())
        parent()->removeEventFilter(this);
    // descendants run their own FormDestroy from their destructors: by now
    // only the base part of the window is left
    ErrorDisplay::guarded([this] { TfMdiChild::FormDestroy(); });
    // This balances the wait cursor FormCreate set when the window is destroyed before FormShow
    // restored it.
    if (m_cursorAlterado)
        QApplication::restoreOverrideCursor();
    // The placeholder's sub-window was added to the MDI area, not to this window, so it is deleted
    // here explicitly; otherwise it would outlive the window it stands for.
    if (m_minimizada && m_minimizada->subJanela())
        delete m_minimizada->subJanela(); // the placeholder belongs to this window
    // The active form is cleared only if it still points here, so a window activated since then is
    // left alone. SistemaCriado is checked first so Sistema() is not reached when no session
    // exists.
    if (SistemaCriado() && Sistema()->FormAtivo == this)
        Sistema()->FormAtivo = nullptr;
    delete ui;
}

// One shared set of openers serves every window and is filled once by RegistrarJanelasSuporte; an
// unset opener makes its menu entry do nothing, as AbrirSuporte shows.
TfMdiChild::TAbridoresSuporte &TfMdiChild::Suporte()
{
    static TAbridoresSuporte abridores;
    return abridores;
}

void TfMdiChild::CriarMenu()
{
    pmMenu = new QMenu(this);
    pmMenu->setObjectName(QStringLiteral("pmMenu"));
    auto item = [this](QMenu *menu, const char *nome, const QString &texto) {
        QAction *a = menu->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    Log1 = item(pmMenu, "Log1", QStringLiteral("Log de Alterações"));
    mmParametro = item(pmMenu, "mmParametro", QStringLiteral("Parâmetros da Tela"));
    mmCriarRedmine = item(pmMenu, "mmCriarRedmine", QStringLiteral("Criar Tarefa Redmine"));
    GerenciadordeRelatrios1 = item(pmMenu, "GerenciadordeRelatrios1", QStringLiteral("Gerenciador de Relatórios"));
    QMenu *ticket = new QMenu(QStringLiteral("Ticket"), pmMenu);
    mmTicket = pmMenu->addMenu(ticket);
    mmTicket->setObjectName(QStringLiteral("mmTicket"));
    Criar1 = item(ticket, "Criar1", QStringLiteral("Criar"));
    Consultar1 = item(ticket, "Consultar1", QStringLiteral("Consultar"));

    connect(Log1, &QAction::triggered, this, [this] { AbrirSuporte(Suporte().LogVersoes); });
    connect(mmParametro, &QAction::triggered, this, [this] { AbrirSuporte(Suporte().Parametros); });
    connect(mmCriarRedmine, &QAction::triggered, this, [this] { AbrirSuporte(Suporte().RedmineInterno); });
    connect(Criar1, &QAction::triggered, this, [this] { AbrirSuporte(Suporte().CriarTicket); });
    connect(Consultar1, &QAction::triggered, this, [this] { AbrirSuporte(Suporte().ConsultarTicket); });
    // The report manager entry only records the window's object name as FormularioReport when none
    // is set; it opens nothing itself.
    connect(GerenciadordeRelatrios1, &QAction::triggered, this, [this] {
        if (FormularioReport.isEmpty())
            FormularioReport = objectName();
    });

    // The button starts as a child of this window; Inicializar moves it onto the sub-window so it
    // can sit in the caption.
    cpbLogSis = new QToolButton(this);
    cpbLogSis->setObjectName(QStringLiteral("cpbLogSis"));
    cpbLogSis->setIcon(iconeLogSis());
    cpbLogSis->setAutoRaise(true);
    cpbLogSis->setFocusPolicy(Qt::NoFocus);
    cpbLogSis->setToolTip(QStringLiteral("Suporte"));
    connect(cpbLogSis, &QToolButton::clicked, this, [this] { cpbLogSisClick(); });
}

// Each lambda reads its opener from Suporte() at click time, so registrations made after the
// window was built still apply.
void TfMdiChild::AbrirSuporte(const std::function<void(TfMdiChild *)> &abridor)
{
    if (abridor)
        ErrorDisplay::guarded([&] { abridor(this); });
}

void TfMdiChild::Inicializar(QWidget *owner, const QString &caminhoTela)
{
    // FormCreate runs before the window is placed, so the wait cursor is already up while the
    // sub-window is built.
    ErrorDisplay::guarded([this] { FormCreate(); });
    QMdiArea *area = qobject_cast<QMdiArea *>(owner);
    // The owner may be the MDI area itself or a widget that contains one; with neither, the window
    // stays top-level.
    if (!area && owner)
        area = owner->findChild<QMdiArea *>();
    if (area) {
        const QSize tamanho = size();
        m_subWindow = area->addSubWindow(this, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        // The sub-window is not freed on close by itself; closeEvent decides between freeing,
        // hiding and minimising.
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        m_subWindow->setWindowIcon(windowIcon());
        // single border: the frame keeps the layout's size
        m_subWindow->resize(m_subWindow->sizeHint().expandedTo(tamanho));
        // The window is centred in the viewport; if it is larger, livre is negative and qMax pins
        // it at 0. Example: a 1000x700 viewport and a 600x400 window put it at (200, 150).
        const QSize livre = area->viewport()->size() - m_subWindow->size();
        m_subWindow->move(qMax(0, livre.width() / 2), qMax(0, livre.height() / 2));
        // The button moves onto the sub-window because the caption lies outside this widget's
        // client area.
        cpbLogSis->setParent(m_subWindow);
        m_subWindow->installEventFilter(this);
        m_subWindow->show();
    } else {
        // a window of its own (shown by ShowModal); the button sits in the
        // top-right corner of the client area
        cpbLogSis->raise();
    }
    PosicionarBotaoLegenda();
    cpbLogSis->show();
    // The ticket openers in Suporte.cpp pass this path on.
    CaminhoTela = caminhoTela;
}

// In a sub-window the button goes just left of the caption's minimise button. Example: a 24 px
// title bar with the minimise button at x=400 gives (378, 3, 18, 18). A standalone window gets it
// 2 px inside the top-right corner instead.
void TfMdiChild::PosicionarBotaoLegenda()
{
    const int lado = 18;
    if (m_subWindow) {
        QStyleOptionTitleBar opt;
        opt.initFrom(m_subWindow);
        opt.titleBarFlags = m_subWindow->windowFlags();
        opt.subControls = QStyle::SC_All;
        const int altura = m_subWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, m_subWindow);
        opt.rect = QRect(0, 0, m_subWindow->width(), altura);
        QRect botoes = m_subWindow->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarMinButton,
                                                            m_subWindow);
        // Styles that give no minimise rectangle fall back to three title-bar heights from the
        // right edge: width 600 and height 24 put the rectangle at x=528.
        if (!botoes.isValid())
            botoes = QRect(m_subWindow->width() - 3 * altura, 0, altura, altura);
        cpbLogSis->setGeometry(botoes.left() - lado - 4, qMax(0, (altura - lado) / 2), lado, lado);
    } else {
        cpbLogSis->setGeometry(width() - lado - 2, 2, lado, lado);
    }
    cpbLogSis->raise();
}

void TfMdiChild::AjustarMenu()
{
    bool suporte = false;
    // Only one specific user sees the parameter, task and ticket entries. If reading the session
    // throws before the assignment, suporte stays false and those entries are hidden.
    ErrorDisplay::guarded([&] { suporte = Sistema()->Usuario == QLatin1String("ZENVIK"); });
    mmParametro->setVisible(suporte);
    mmCriarRedmine->setVisible(suporte);
    mmTicket->setVisible(suporte);
}

void TfMdiChild::cpbLogSisClick()
{
    AjustarMenu();
    pmMenu->popup(QCursor::pos());
}

void TfMdiChild::FormCreate()
{
    // This cursor is restored by FormShow, or failing that by the destructor; m_cursorAlterado
    // keeps it from being restored twice.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursorAlterado = true;
    m_emModal = false;
}

void TfMdiChild::FormShow()
{
    if (m_cursorAlterado) {
        QApplication::restoreOverrideCursor();
        m_cursorAlterado = false;
    }
    // Only MDI children have their inputs cleared on each show; standalone windows keep what was
    // typed.
    if (EhFilhaMdi())
        LimparCampos();
    AtribuirFiliais();
    Sistema()->FormAtivo = this;
    // Placeholders are re-stacked on every show, since one may have gone away meanwhile.
    OrganizarMinimizadas();
}

void TfMdiChild::OrganizarMinimizadas()
{
    if (m_subWindow)
        TfrmFormJanelaMinimizada::OrganizarMinimizadas(m_subWindow->mdiArea());
}

// Modal windows, and windows with no sub-window, use the ordinary minimise.
void TfMdiChild::Minimizar()
{
    if (m_emModal || !m_subWindow) {
        showMinimized();
        return;
    }
    // There is at most one placeholder per window: a second request while minimised, or a request
    // for a hidden sub-window, does nothing.
    if (m_minimizada || !m_subWindow->isVisible())
        return;
    QMdiArea *area = m_subWindow->mdiArea();
    if (!area)
        return;
    auto *marcador = new TfrmFormJanelaMinimizada(area, m_subWindow, m_subWindow->geometry());
    m_minimizada = marcador;
    marcador->DefinirLegenda(windowTitle());
    marcador->subJanela()->show();
    OrganizarMinimizadas();
    // Minimizando is true only while the sub-window is being hidden.
    Minimizando = true;
    m_subWindow->hide();
    Minimizando = false;
}

void TfMdiChild::LimparCampos()
{
    for (QObject *o : findChildren<QObject *>()) {
        if (auto *edit = qobject_cast<QLineEdit *>(o)) {
            // plain edits only: not amounts, nor the editors inside spin, date and combo boxes
            if (!qobject_cast<TCurrencyEdit *>(edit) && !qobject_cast<QAbstractSpinBox *>(edit->parent())
                && !qobject_cast<QComboBox *>(edit->parent()))
                edit->clear();
        } else if (auto *texto = qobject_cast<QTextEdit *>(o)) {
            texto->clear();
        } else if (auto *plano = qobject_cast<QPlainTextEdit *>(o)) {
            plano->clear();
        } else if (auto *combo = qobject_cast<QComboBox *>(o)) {
            // On a non-editable combo, setCurrentText only selects an item whose text matches, so
            // an empty text changes the selection only if such an item exists.
            combo->setCurrentText(QString());
        }
    }
}

void TfMdiChild::AtribuirFiliais()
{
    // Every branch field is given the user's allowed branches again on each show.
    for (QObject *o : findChildren<QObject *>())
        if (ehEditFilial(o))
            o->setProperty("Filial_Autorizada", Sistema()->FiliaisUsuario());
}

// Passes when the user has no branch restriction, or when any branch field's trimmed text is
// neither blank nor "0"; otherwise it warns and returns false. Example: fields "" and "0" fail,
// while " 3 " passes.
bool TfMdiChild::FilialPreenchida()
{
    if (Sistema()->FiliaisUsuario().isEmpty())
        return true;
    for (QObject *o : findChildren<QObject *>()) {
        if (!ehEditFilial(o))
            continue;
        const QString texto = o->property("text").toString().trimmed();
        if (!texto.isEmpty() && texto != QLatin1String("0"))
            return true;
    }
    Alerta(QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial."));
    return false;
}

void TfMdiChild::FormClose(TCloseAction &action)
{
    OrganizarMinimizadas();
    // MDI children are freed on close instead of taking the default minimise; standalone windows
    // keep caHide.
    if (EhFilhaMdi())
        action = TCloseAction::caFree;
}

void TfMdiChild::FormKeyPress(QChar &key)
{
    QWidget *ativo = focusWidget();
    if (key == QLatin1Char('\r')) {
        if (auto *grade = qobject_cast<QAbstractItemView *>(ativo)) {
            const QModelIndex atual = grade->currentIndex();
            // A sibling past the last column is invalid, so Enter there leaves the cell as it is.
            // The key is not cleared, so the grid still receives it.
            const QModelIndex proxima = atual.sibling(atual.row(), atual.column() + 1);
            if (proxima.isValid())
                grade->setCurrentIndex(proxima);
            return;
        }
    }
    // Only Enter is handled from here on, and never in memos, where it breaks lines.
    if (key != QLatin1Char('\r') || !ativo || ehMemo(ativo))
        return;
    // While the combo's list is open, Enter belongs to the combo.
    if (auto *combo = qobject_cast<QComboBox *>(ativo); combo && combo->view()->isVisible())
        return;
    // Line edits with a true OnKeyPress property keep the key: it is not cleared and the focus
    // stays.
    if (qobject_cast<QLineEdit *>(ativo) && ativo->property("OnKeyPress").toBool())
        return;
    // A null key tells eventFilter the key was consumed and must not reach the control.
    key = QChar(0);
    if (ativo->property("Tag").toInt() != TagMantemFoco)
        focusNextChild();
}

// Runs a local event loop until closeEvent quits it, then returns ModalResult, which stays 0
// unless something sets it meanwhile. Reparenting as a Qt::Dialog keeps the owner but makes this a
// separate window, and ApplicationModal blocks input to all other windows.
int TfMdiChild::ShowModal()
{
    m_emModal = true;
    QWidget *dono = parentWidget();
    setParent(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | BotoesTituloModal);
    setWindowModality(Qt::ApplicationModal);
    PosicionarBotaoLegenda();
    ModalResult = 0;
    show();
    QEventLoop loop;
    m_loopModal = &loop;
    loop.exec();
    m_loopModal = nullptr;
    return ModalResult;
}

void TfMdiChild::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example after restoring, and they skip
    // FormShow, so inputs are not cleared again.
    if (!event->spontaneous())
        ErrorDisplay::guarded([this] { FormShow(); });
}

void TfMdiChild::closeEvent(QCloseEvent *event)
{
    // This default holds until the handler runs: MDI children minimise and other windows hide.
    // OnClose, when it is set, replaces FormClose entirely.
    TCloseAction action = EhFilhaMdi() ? TCloseAction::caMinimize : TCloseAction::caHide;
    const bool ok = ErrorDisplay::guarded([&] {
        if (OnClose)
            OnClose(this, action);
        else
            FormClose(action);
    });
    // A handler that failed, or one that set caNone, keeps the window open.
    if (!ok || action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    event->accept();
    // The ShowModal loop ends on every accepted close, whatever the action.
    if (m_loopModal)
        m_loopModal->quit();
    if (action == TCloseAction::caFree) {
        // Deleting the sub-window also deletes this widget as its child; the deletion is deferred
        // so the close event can finish first.
        if (m_subWindow)
            m_subWindow->deleteLater();
        else
            deleteLater();
    } else if (action == TCloseAction::caMinimize && m_subWindow) {
        // The close is refused, and the window is hidden behind a placeholder instead.
        event->ignore();
        Minimizar();
    }
}

bool TfMdiChild::event(QEvent *event)
{
    // Standalone windows reposition the button on their own resizes; sub-windows do it through
    // eventFilter.
    if (event->type() == QEvent::Resize && !m_subWindow)
        PosicionarBotaoLegenda();
    return QWidget::event(event);
}

// This window's filter sees every object's events, also those a sub-window
// sends while it is destroyed, when it is no longer a QMdiSubWindow: it is
// recognised as this window's parent, never read through the guarded
// pointer (a downcast of what is by then only a QWidget).
bool TfMdiChild::EhMinhaSubJanela(const QObject *objeto) const
{
    return objeto && !m_subWindow.isNull() && objeto == parent();
}

bool TfMdiChild::eventFilter(QObject *watched, QEvent *event)
{
    // The button follows resizes of the sub-window.
    if (event->type() == QEvent::Resize && EhMinhaSubJanela(watched))
        PosicionarBotaoLegenda();
    if (event->type() == QEvent::WindowStateChange && EhMinhaSubJanela(watched) && !m_emModal) {
        auto *mudanca = static_cast<QWindowStateChangeEvent *>(event);
        auto *sub = static_cast<QWidget *>(watched);
        // isOverride is true for the state restored by overrideWindowState below, so that change
        // is not handled a second time.
        if (!mudanca->isOverride() && (sub->windowState() & Qt::WindowMinimized)) {
            // the title bar's minimise: keep the sub-window as it was and
            // hide it behind a placeholder once the minimise call has returned
            // (it shows the window again as its last step)
            sub->overrideWindowState(mudanca->oldState());
            QTimer::singleShot(0, this, [this] { Minimizar(); });
            return true;
        }
    }
    // Only key presses on widgets are handled here. m_teclaRepassada is the press this filter is
    // re-delivering, and it must pass through untouched.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || event == m_teclaRepassada)
        return false;
    auto *alvo = static_cast<QWidget *>(watched);
    // The filter is application-wide, so keys aimed at other windows are left alone.
    if (alvo != this && !isAncestorOf(alvo))
        return false;
    auto *tecla = static_cast<QKeyEvent *>(event);
    QChar key;
    // Keys that Teclas::EhEnter accepts become '\r', and other keys use their first typed
    // character. Keys without text, such as arrows, are not handled.
    if (Teclas::EhEnter(tecla))
        key = QLatin1Char('\r');
    else if (!tecla->text().isEmpty())
        key = tecla->text().at(0);
    else
        return false;
    const QPointer<TfMdiChild> janela = this; // a handler or a control may close the window on this key
    ErrorDisplay::guarded([&] { FormKeyPress(key); });
    // A cleared key is swallowed; when FormKeyPress closed and deleted the window, the event is
    // just ended.
    if (key.isNull() || !janela)
        return true;
    // A key a control ignores travels up to its parents, each time through
    // this filter again. Deliver it here, parents included, and end the
    // outer delivery, so the window sees each key exactly once whatever the
    // order of presses and releases.
    QKeyEvent *anterior = m_teclaRepassada;
    m_teclaRepassada = tecla;
    QCoreApplication::instance()->notify(alvo, tecla);
    // The previous value is restored only while the window still exists, since it is a member of
    // the window; keeping it lets nested re-deliveries unwind in order.
    if (janela)
        m_teclaRepassada = anterior;
    tecla->accept();
    return true;
}
