#include "components/FFormJanelaMinimizada.h"

#include "components/TVXImage.h"
#include "platform/ui/Mensagens.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace {

QImage fundo(const QColor &topo, const QColor &base)
{
    QImage img(TfrmFormJanelaMinimizada::LarguraCliente, TfrmFormJanelaMinimizada::AlturaCliente,
               QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, topo);
    g.setColorAt(1, base);
    p.fillRect(img.rect(), g);
    return img;
}

QImage simboloFechar()
{
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5));
    p.drawLine(7, 7, 17, 17);
    p.drawLine(17, 7, 7, 17);
    return img;
}

} // namespace

QColor corDoValor(unsigned valor)
{
    return QColor(valor & 0xff, (valor >> 8) & 0xff, (valor >> 16) & 0xff);
}

TfrmFormJanelaMinimizada::TfrmFormJanelaMinimizada(QMdiArea *area, QMdiSubWindow *janela, const QRect &limites)
    : m_janela(janela), m_limites(limites)
{
    setObjectName(QStringLiteral("frmFormJanelaMinimizada"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(LarguraCliente, AlturaCliente);

    imgFundo = new TVXImage(this);
    imgFundo->setObjectName(QStringLiteral("imgFundo"));
    imgFundo->setStretch(true);
    lbLegenda = new QLabel(this);
    lbLegenda->setObjectName(QStringLiteral("lbLegenda"));
    lbLegenda->setAutoFillBackground(true);
    QFont f = lbLegenda->font();
    f.setBold(true);
    lbLegenda->setFont(f);
    lbLegenda->setGeometry(6, 8, LarguraCliente - 40, AlturaCliente - 16);
    VXImage1 = new TVXImage(this);
    VXImage1->setObjectName(QStringLiteral("VXImage1"));
    VXImage1->setGeometry(LarguraCliente - 30, (AlturaCliente - 24) / 2, 24, 24);
    VXImage1->setPicture(simboloFechar());
    imgTrigger = new TVXImage(this);
    imgTrigger->setObjectName(QStringLiteral("imgTrigger"));
    imgTrigger->setAttribute(Qt::WA_TranslucentBackground);

    // no caption bar: only the strip itself
    m_propria = area->addSubWindow(this, Qt::SubWindow | Qt::FramelessWindowHint);
    m_propria->setAttribute(Qt::WA_DeleteOnClose, true);
    m_propria->installEventFilter(this);
    setProperty("Tag", TagMarcador);
    m_propria->setProperty("Tag", TagMarcador);
    FormCreate();
}

TfrmFormJanelaMinimizada::~TfrmFormJanelaMinimizada()
{
    // The sub-window is usually being destroyed itself (it owns this strip)
    // and goes on sending events after this object is gone: stop filtering
    // them first. Through the plain parent: the sub-window may already be no
    // more than a QWidget.
    if (QObject *sub = parent())
        sub->removeEventFilter(this);
}

void TfrmFormJanelaMinimizada::FormCreate()
{
    m_fundoNormal = QPixmap::fromImage(fundo(QColor(96, 156, 252), corDoValor(CorNormal)));
    m_fundoRealcado = QPixmap::fromImage(fundo(QColor(40, 120, 250), corDoValor(CorRealcada)));
    m_realcado = true; // so the first call paints the normal state
    Realcar(false);
    imgTrigger->setGeometry(rect());
    imgTrigger->raise();

    for (TVXImage *img : {imgFundo, imgTrigger}) {
        connect(img, &TVXImage::OnMouseEnter, this, [this] { Realcar(true); });
        connect(img, &TVXImage::OnMouseLeave, this, [this] { Realcar(false); });
    }
    connect(imgTrigger, &TVXImage::OnClick, this, [this] { Restaurar(); });
    connect(imgTrigger, &TVXImage::OnDblClick, this, [this] { Restaurar(); });
    // the close symbol is a picture only: clicking it does nothing
}

void TfrmFormJanelaMinimizada::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    imgFundo->setGeometry(rect());
    imgTrigger->setGeometry(rect());
}

void TfrmFormJanelaMinimizada::Realcar(bool realcar)
{
    if (m_realcado == realcar)
        return;
    m_realcado = realcar;
    imgFundo->setPixmap(realcar ? m_fundoRealcado : m_fundoNormal);
    QPalette pal = lbLegenda->palette();
    pal.setColor(QPalette::Window, corDoValor(realcar ? CorRealcada : CorNormal));
    pal.setColor(QPalette::WindowText, Qt::white);
    lbLegenda->setPalette(pal);
}

void TfrmFormJanelaMinimizada::DefinirLegenda(const QString &texto)
{
    m_legenda = texto.size() > MaxLegenda ? texto.left(MaxLegenda) + QStringLiteral("...") : texto;
    lbLegenda->setText(m_legenda);
    setWindowTitle(m_legenda);
}

QString TfrmFormJanelaMinimizada::Legenda() const
{
    return m_legenda;
}

void TfrmFormJanelaMinimizada::Restaurar()
{
    if (m_janela) {
        m_janela->setProperty("Tag", 100);
        m_janela->show();
        m_janela->setGeometry(m_limites);
        m_janela->setProperty("Tag", 0);
        m_janela->setFocus();
        if (QMdiArea *area = m_janela->mdiArea())
            area->setActiveSubWindow(m_janela);
    }
    m_fechando = true;
    QMdiArea *area = m_propria ? m_propria->mdiArea() : nullptr;
    if (m_propria) {
        // taken out of the arrangement at once; freed when control returns
        m_propria->setProperty("Tag", 0);
        m_propria->hide();
        m_propria->deleteLater();
    }
    if (area)
        OrganizarMinimizadas(area);
}

bool TfrmFormJanelaMinimizada::FormCloseQuery()
{
    if (m_fechando || !m_f4Pressionada)
        return true;
    Erro(QStringLiteral("Utilize as opções de Fechar da Tela Minimizada."));
    return false;
}

void TfrmFormJanelaMinimizada::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TfrmFormJanelaMinimizada::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    Restaurar();
}

bool TfrmFormJanelaMinimizada::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: a sub-window being destroyed still sends
    // events (its layout's removal...), and reading the guarded pointer then
    // treats a half-destroyed object as a sub-window. Keys never come then.
    const bool tecla = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (tecla && watched == m_propria) {
        if (event->type() == QEvent::KeyPress) {
            auto *tecla = static_cast<QKeyEvent *>(event);
            if (tecla->key() == Qt::Key_F4) {
                m_f4Pressionada = true;
                // the keyboard's close request (Alt+F4, Ctrl+F4) asks the window to close
                if (tecla->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
                    m_propria->close();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4)
                m_f4Pressionada = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmFormJanelaMinimizada::OrganizarMinimizadas(QMdiArea *area)
{
    if (!area)
        return;
    // from the bottom of the stack up: the placeholder made first stays on top
    const QList<QMdiSubWindow *> janelas = area->subWindowList(QMdiArea::StackingOrder);
    int n = 0;
    for (QMdiSubWindow *sub : janelas) {
        if (sub->property("Tag").toInt() != TagMarcador)
            continue;
        sub->move(1, n * sub->height() + 1);
        ++n;
    }
}
