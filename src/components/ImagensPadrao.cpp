/*
 * Builds the shared 16-pixel button pictures from one fixed table that pairs each action name with
 * a desktop theme icon name and a fallback drawing. CriarImagensPadrao walks the table in order
 * and calls pictureFor for each entry. pictureFor uses the theme icon when the desktop has one and
 * it gives an image. Otherwise it paints a rounded tile in the entry's colour with a white glyph,
 * through drawnPicture and drawGlyph. AcoesImagensPadrao walks the same table, so its names and
 * the list's pictures share positions.
 */
#include "components/ImagensPadrao.h"

#include "components/TVXImageList.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {

// The shape painted on a drawn tile: a letter, a tick, a cross, a plus or minus bar, or an arrow
// facing one of four sides.
enum class Glyph { Letter, Check, Cross, Plus, Minus, Left, Right, Up, Down };

// One table row. Its action name becomes the picture's key in the list, and its position becomes
// the picture's index.
struct StandardPicture {
    const char *action;
    // An empty name skips the theme lookup in pictureFor, so the drawn tile is always used.
    const char *themeIcon; // freedesktop icon name, or empty
    Glyph glyph;
    QRgb colour;
    // Only read for Glyph::Letter. It may be empty; the empty-action row has no letter, so its
    // tile carries no glyph.
    const char *letter; // for Glyph::Letter
};

constexpr QRgb Blue = 0xff2b6cb0;
constexpr QRgb Green = 0xff2f855a;
constexpr QRgb Red = 0xffc53030;
constexpr QRgb Orange = 0xffdd6b20;
constexpr QRgb Grey = 0xff4a5568;
constexpr QRgb Purple = 0xff6b46c1;
constexpr QRgb Teal = 0xff2c7a7b;

// Order matters: layouts may name a picture by its position.
const StandardPicture standardPictures[] = {
    {"GRAVAR", "document-save", Glyph::Check, Green, ""},
    {"DESISTIR", "edit-undo", Glyph::Left, Orange, ""},
    {"NOVO", "document-new", Glyph::Plus, Blue, ""},
    {"ALTERAR", "document-properties", Glyph::Letter, Blue, "A"},
    {"EXCLUIR", "edit-delete", Glyph::Cross, Red, ""},
    {"PESQUISAR", "edit-find", Glyph::Letter, Blue, "P"},
    {"IMPRIMIR", "document-print", Glyph::Letter, Grey, "I"},
    {"FECHAR", "window-close", Glyph::Cross, Red, ""},
    {"OK", "dialog-ok", Glyph::Check, Green, ""},
    {"CANCELAR", "dialog-cancel", Glyph::Cross, Red, ""},
    {"ADD_GRID", "list-add", Glyph::Plus, Green, ""},
    {"EXCLUIR_GRID", "list-remove", Glyph::Minus, Red, ""},
    {"ADD", "list-add", Glyph::Plus, Green, ""},
    {"REMOVER", "list-remove", Glyph::Minus, Red, ""},
    {"MAPA", "", Glyph::Letter, Teal, "M"},
    {"SENHA", "dialog-password", Glyph::Letter, Orange, "S"},
    {"IMAGEM", "image-x-generic", Glyph::Letter, Purple, "I"},
    {"ALTERAR_GRID", "document-properties", Glyph::Letter, Blue, "A"},
    {"INTERNET", "applications-internet", Glyph::Letter, Teal, "W"},
    {"EXPORTAR", "document-send", Glyph::Right, Teal, ""},
    {"GRAVAR_AUX", "document-save-as", Glyph::Check, Teal, ""},
    {"ABRIR_JANELA", "window-new", Glyph::Letter, Blue, "J"},
    {"DUPLICAR", "edit-copy", Glyph::Letter, Blue, "D"},
    {"MARCAR_TODOS", "edit-select-all", Glyph::Check, Blue, ""},
    {"DESMARCAR_TODOS", "", Glyph::Cross, Grey, ""},
    {"LIMPAR", "edit-clear", Glyph::Letter, Orange, "L"},
    {"CONFIG", "preferences-system", Glyph::Letter, Grey, "C"},
    {"ATUALIZAR", "view-refresh", Glyph::Letter, Green, "R"},
    {"EXECUTAR", "system-run", Glyph::Right, Green, ""},
    {"ANTERIOR", "go-previous", Glyph::Left, Blue, ""},
    {"PROXIMA", "go-next", Glyph::Right, Blue, ""},
    {"ACIMA", "go-up", Glyph::Up, Blue, ""},
    {"ABAIXO", "go-down", Glyph::Down, Blue, ""},
    {"SUBSTITUIR", "edit-find-replace", Glyph::Letter, Blue, "S"},
    {"SEGURANCA", "security-high", Glyph::Letter, Green, "S"},
    {"ABRIR", "document-open", Glyph::Letter, Orange, "A"},
    {"LOG", "text-x-generic", Glyph::Letter, Grey, "L"},
    {"ADICIONAR_TODOS", "", Glyph::Plus, Teal, ""},
    {"IMPORTAR", "", Glyph::Left, Teal, ""},
    {"EXCEL", "x-office-spreadsheet", Glyph::Letter, Green, "X"},
    {"REMOVER_TODOS", "", Glyph::Minus, Orange, ""},
    {"MOVER_DIREITA", "go-next", Glyph::Right, Teal, ""},
    {"MOVER_ESQUERDA", "go-previous", Glyph::Left, Teal, ""},
    {"MOVER_ACIMA", "go-up", Glyph::Up, Teal, ""},
    {"MOVER_ABAIXO", "go-down", Glyph::Down, Teal, ""},
    {"VOLTAR", "go-previous", Glyph::Left, Grey, ""},
    {"CLASSIFICAR", "view-sort-ascending", Glyph::Letter, Purple, "Z"},
    {"CALCULADORA", "accessories-calculator", Glyph::Letter, Grey, "="},
    {"EMAIL", "mail-message-new", Glyph::Letter, Blue, "@"},
    {"INTERNET_CONECTAR", "network-wired", Glyph::Letter, Green, "C"},
    {"INTERNET_ENVIAR", "mail-send", Glyph::Up, Green, ""},
    {"BLOQUEAR", "system-lock-screen", Glyph::Letter, Red, "B"},
    {"DESBLOQUEAR", "", Glyph::Letter, Green, "D"},
    {"FILTRO", "", Glyph::Letter, Purple, "F"},
    {"AGRUPAR", "", Glyph::Letter, Purple, "G"},
    {"", "", Glyph::Letter, Grey, ""},
    {"OK2", "dialog-ok", Glyph::Check, Teal, ""},
    {"FECHAR2", "window-close", Glyph::Cross, Orange, ""},
    {"INFO", "dialog-information", Glyph::Letter, Blue, "i"},
    {"ANEXO", "mail-attachment", Glyph::Letter, Grey, "+"},
    {"ZOOM", "zoom-in", Glyph::Plus, Grey, ""},
    {"WHATSAPP", "", Glyph::Letter, Green, "W"},
    {"SENT_MSG", "mail-send", Glyph::Right, Green, ""},
    {"PDF", "application-pdf", Glyph::Letter, Red, "P"},
};

// Both the drawn and the themed pictures are this size, and CriarImagensPadrao gives the same size
// to the list's width and height.
constexpr int PictureSize = 16;

// Draws with the pen the caller set, white and 2 px wide with round ends. Every shape except a
// letter returns early; a letter falls out of the switch to the text drawing below.
void drawGlyph(QPainter &painter, const StandardPicture &picture)
{
    // The tile's centre, (8, 8). The bars and the arrow's rotation are placed around it.
    const QPointF c(PictureSize / 2.0, PictureSize / 2.0);
    QPainterPath arrow;
    switch (picture.glyph) {
    case Glyph::Check:
        painter.drawPolyline(QPolygonF{{4, 8.5}, {7, 11.5}, {12, 4.5}});
        return;
    case Glyph::Cross:
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
        return;
    // A plus is the vertical bar followed by the minus's horizontal bar, through the fallthrough.
    case Glyph::Plus:
        painter.drawLine(QPointF(c.x(), 4), QPointF(c.x(), 12));
        [[fallthrough]];
    case Glyph::Minus:
        painter.drawLine(QPointF(4, c.y()), QPointF(12, c.y()));
        return;
    case Glyph::Left:
    case Glyph::Right:
    case Glyph::Up:
    case Glyph::Down: {
        // one arrow pointing right, turned to the wanted side
        const qreal angle = picture.glyph == Glyph::Right ? 0 : picture.glyph == Glyph::Down ? 90
                          : picture.glyph == Glyph::Left  ? 180 : 270;
        // save and restore keep the translation and rotation from reaching later drawing on the
        // same painter.
        painter.save();
        painter.translate(c);
        painter.rotate(angle);
        painter.drawLine(QPointF(-4, 0), QPointF(4, 0));
        painter.drawPolyline(QPolygonF{{0.5, -3.5}, {4, 0}, {0.5, 3.5}});
        painter.restore();
        return;
    }
    case Glyph::Letter:
        break;
    }
    // The letter uses the painter's font, made bold at 11 pixels, centred in the whole 16 x 16
    // square.
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, PictureSize, PictureSize), Qt::AlignCenter, QString::fromUtf8(picture.letter));
}

// A rounded tile in the action's colour with a white glyph on it.
QImage drawnPicture(const StandardPicture &picture)
{
    // Starts fully transparent, so the corners outside the rounded tile stay see-through.
    QImage image(PictureSize, PictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(picture.colour));
    // The half-pixel inset with a 15-pixel side keeps the antialiased edge inside the 16-pixel
    // image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, PictureSize - 1, PictureSize - 1), 3, 3);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, picture);
    painter.end();
    // Returned non-premultiplied, the same format themedPicture returns, so the list receives one
    // format whichever path made the picture.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A theme icon centred on a transparent square of the list's size.
QImage themedPicture(const QIcon &icon)
{
    // The theme may hand back a pixmap of another size, which is fitted below. A null result tells
    // pictureFor to fall back to drawing.
    const QImage themed = icon.pixmap(PictureSize, PictureSize).toImage();
    if (themed.isNull())
        return {};
    QImage image(PictureSize, PictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the icon's proportions within 16 x 16. For example, a 16 x 12 icon is placed at (0, 2)
    // and leaves a 2-pixel transparent band above and below it.
    const QSize size = themed.size().scaled(PictureSize, PictureSize, Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((PictureSize - size.width()) / 2, (PictureSize - size.height()) / 2), size),
                      themed);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Prefers the theme icon when the row names one, the theme has it, and it gives a non-null image.
// Every other case returns the drawn tile, so each row yields a picture.
QImage pictureFor(const StandardPicture &picture)
{
    const QString themeName = QString::fromLatin1(picture.themeIcon);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) {
        const QImage themed = themedPicture(QIcon::fromTheme(themeName));
        if (!themed.isNull())
            return themed;
    }
    return drawnPicture(picture);
}

} // namespace

// Names in table order, including the empty one, so that a name's index here is the index of its
// picture in CriarImagensPadrao's list.
QStringList AcoesImagensPadrao()
{
    QStringList actions;
    for (const StandardPicture &picture : standardPictures)
        actions.append(QString::fromLatin1(picture.action));
    return actions;
}

// The owner is the list's QObject parent and so its owner. Each row is added under its action
// name, in table order.
TVXImageList *CriarImagensPadrao(QObject *owner)
{
    auto *list = new TVXImageList(owner);
    list->setObjectName(QStringLiteral("imPadrao"));
    list->setWidth(PictureSize);
    list->setHeight(PictureSize);
    for (const StandardPicture &picture : standardPictures)
        list->AddImage(QString::fromLatin1(picture.action), pictureFor(picture), 40);
    return list;
}
