/*
 * Main window holding the MDI area. On construction it creates and configures the session's
 * connections and data modules and registers itself as the main form. On the first show that the
 * program requests itself, it fills the screen and asks for the operator's login. Without a login
 * the application quits; otherwise it opens TfrmExpedora, and closing that window ends the
 * application.
 */
#include "app/FPrincExpedora.h"

#include "app/FExpedora.h"
#include "app/LoginOperador.h"
#include "platform/ui/ErrorDisplay.h"
#include "session/Sistema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMdiArea>
#include <QScreen>
#include <QShowEvent>

TfrmPrinc::TfrmPrinc(QWidget *parent) : QMainWindow(parent), m_area(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmPrinc"));
    setWindowTitle(QStringLiteral("Zenvik - Expedora"));
    setGeometry(509, 314, 830, 487);
    QFont f = font();
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    setFont(f);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_area);
    ErrorDisplay::guarded([this] { FormCreate(); });
}

void TfrmPrinc::FormCreate()
{
    TSistema *s = Sistema();
    s->CriarConexoes();
    s->ConfigurarConexoes();
    s->CriarDataModules();
    s->FormPrincipal = this;
}

void TfrmPrinc::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs only once, and skips shows that the window system sends spontaneously, such as a
    // restore after minimising.
    if (m_mostrada || event->spontaneous())
        return;
    m_mostrada = true;
    ErrorDisplay::guarded([this] { FormShow(); });
}

void TfrmPrinc::FormShow()
{
    // without a window manager the maximised state alone does not resize
    if (QScreen *tela = screen())
        setGeometry(tela->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    if (!LoginOperador::Entrar(this)) {
        // nobody logged in: the desk does not open
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    frmExpedora = TfMdiChild::Criar<TfrmExpedora>(this, QStringLiteral("Expedora.exe"));
    frmExpedora->OnClose = [this](TfMdiChild *sender, TfMdiChild::TCloseAction &action) {
        FrmExpedoraClose(sender, action);
    };
    frmExpedora->setFocus();
}

void TfrmPrinc::FrmExpedoraClose(TfMdiChild *sender, TfMdiChild::TCloseAction &action)
{
    Q_UNUSED(sender);
    if (frmExpedora) {
        // detach every grid from its data before the window goes away
        for (QAbstractItemView *grade : frmExpedora->findChildren<QAbstractItemView *>())
            grade->setModel(nullptr);
        // destroyed once its own close processing is over
        action = TfMdiChild::TCloseAction::caFree;
    }
    // Closing the desk window always ends the application, whether or not the window was still
    // set.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
