#include "support/CapturaTela.h"

#include "platform/core/AppPaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace CapturaTela {

QString ArquivoImagem()
{
    QDir pasta(AppPaths::executableDir());
    if (!pasta.mkpath(QStringLiteral("IMG_TELA")))
        return QString();
    return pasta.filePath(QStringLiteral("IMG_TELA/ImgForm.jpg"));
}

namespace {

// The window's area on the desktop and the part of it on some screen.
QRect AreaVisivel(const QRect &area)
{
    QRect visivel;
    for (QScreen *tela : QGuiApplication::screens())
        visivel = visivel.united(area.intersected(tela->geometry()));
    return visivel;
}

// What the screen shows in that area; where the platform cannot read the
// screen (no compositor access, offscreen), the window paints itself.
QImage Copiar(QWidget *janela, const QRect &area, const QRect &visivel)
{
    if (QScreen *tela = QGuiApplication::screenAt(visivel.center())) {
        const QPixmap copia =
            tela->grabWindow(0, visivel.x() - tela->geometry().x(), visivel.y() - tela->geometry().y(),
                             visivel.width(), visivel.height());
        if (!copia.isNull() && copia.size() == visivel.size())
            return copia.toImage();
    }
    const QPixmap pintada = janela->grab();
    const QRect cliente(janela->mapToGlobal(QPoint(0, 0)), janela->size());
    QImage imagem(area.size(), QImage::Format_RGB32);
    imagem.fill(Qt::black);
    QPainter p(&imagem);
    p.drawPixmap(cliente.topLeft() - area.topLeft(), pintada);
    p.end();
    return imagem.copy(visivel.translated(-area.topLeft()));
}

// The window as the user sees it: a top-level window, or a child of the
// work area in its own frame, never the main window around it (whose other
// windows may show data that must not go with a ticket).
QWidget *Moldura(QWidget *janela)
{
    if (janela->isWindow())
        return janela;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela->parentWidget()))
        return sub;
    return janela;
}

QRect AreaNaTela(QWidget *moldura)
{
    if (moldura->isWindow())
        return moldura->frameGeometry();
    return QRect(moldura->mapToGlobal(QPoint(0, 0)), moldura->size());
}

} // namespace

QImage CapturarJanela(QWidget *janela)
{
    if (!janela)
        return QImage();
    QWidget *moldura = Moldura(janela);
    if (!moldura->isVisible())
        return QImage();
    const QRect area = AreaNaTela(moldura);
    const QRect visivel = AreaVisivel(area);
    if (visivel.isEmpty())
        return QImage();
    return Copiar(moldura, area, visivel);
}

QImage Reduzir(const QImage &imagem)
{
    if (imagem.width() <= LarguraMaxima)
        return imagem;
    // nearbyint rounds with the default mode: to nearest, ties to even
    const int altura =
        std::max(1, int(std::nearbyint(double(imagem.height()) * LarguraMaxima / double(imagem.width()))));
    return imagem.scaled(LarguraMaxima, altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage CapturarNaTela(QWidget *janela)
{
    QScreen *tela = janela ? janela->window()->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return QImage();
    const QRect util = tela->availableGeometry();
    QImage imagem(util.size(), QImage::Format_RGB32);
    imagem.fill(Qt::black);
    const QImage parte = CapturarJanela(janela);
    if (!parte.isNull()) {
        const QRect area = AreaVisivel(AreaNaTela(Moldura(janela)));
        QPainter p(&imagem);
        p.drawImage(area.topLeft() - util.topLeft(), parte);
    }
    return imagem;
}

bool Salvar(const QImage &imagem, const QString &arquivo)
{
    if (imagem.isNull() || arquivo.isEmpty())
        return false;
    QFile::remove(arquivo);
    return imagem.save(arquivo, "JPG", QualidadeJpeg);
}

} // namespace CapturaTela
