#include "reports/DmProgresso.h"

#include "components/TVXImageList.h"

#include <QImage>
#include <QVector>
#include <QPainter>

namespace {

QImage quadro(int percentual)
{
    const int lado = TdmProgresso::LadoQuadro;
    QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF anel(14, 14, lado - 28, lado - 28);
    p.setPen(QPen(QColor(225, 232, 242), 14));
    p.drawEllipse(anel);
    p.setPen(QPen(QColor(0, 101, 202), 14, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are sixteenths of a degree, counter-clockwise from three o'clock
    p.drawArc(anel, 90 * 16, -percentual * 360 * 16 / 100);
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 70, 140));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(percentual));
    return img;
}

} // namespace

TdmProgresso::TdmProgresso(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmProgresso"));
    listaProg = new TVXImageList(this);
    listaProg->setObjectName(QStringLiteral("listaProg"));
    listaProg->setWidth(LadoQuadro);
    listaProg->setHeight(LadoQuadro);
    // drawn once for the program: a display shows up at the start of every
    // long operation and must not hold its window while it draws them
    static const QVector<QImage> quadros = [] {
        QVector<QImage> q;
        for (int i = 0; i < QuantidadeQuadros; ++i)
            q << quadro(qMin(i, 100));
        return q;
    }();
    for (int i = 0; i < QuantidadeQuadros; ++i)
        listaProg->AddImage(QString::number(i), quadros.at(i));
}
