/*
 * Turns a layout's barcode type name and its data into a QImage through libzint. symbologyOf maps
 * each name to a zint symbology, or to -1 when it does not know the name, and isKnownType,
 * isTwoDimensional and render all go through it. render encodes the data's UTF-8 bytes at scale 1
 * with no human-readable text, then copies zint's RGB bitmap pixel by pixel into an RGB32 image.
 */
#include "reports/engine/BarcodeRenderer.h"

#include <memory>
#include <stdexcept>
#include <zint.h>

namespace rpt {

namespace {

// An empty name counts as code128. The comparisons are case-sensitive, so "QR" gives -1 and counts
// as unknown.
int symbologyOf(const QString &type)
{
    if (type.isEmpty() || type == QLatin1String("code128"))
        return BARCODE_CODE128;
    if (type == QLatin1String("ean13"))
        return BARCODE_EANX;
    if (type == QLatin1String("qr"))
        return BARCODE_QRCODE;
    if (type == QLatin1String("datamatrix"))
        return BARCODE_DATAMATRIX;
    if (type == QLatin1String("pdf417"))
        return BARCODE_PDF417;
    return -1;
}

} // namespace

bool BarcodeRenderer::isKnownType(const QString &type)
{
    return symbologyOf(type) >= 0;
}

const QStringList &BarcodeRenderer::types()
{
    static const QStringList names = {QStringLiteral("code128"), QStringLiteral("ean13"), QStringLiteral("qr"),
                                      QStringLiteral("datamatrix"), QStringLiteral("pdf417")};
    return names;
}

bool BarcodeRenderer::isTwoDimensional(const QString &type)
{
    const int symbology = symbologyOf(type);
    return symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX || symbology == BARCODE_PDF417;
}

QImage BarcodeRenderer::render(const QString &type, const QString &data)
{
    const int symbology = symbologyOf(type);
    if (symbology < 0)
        throw std::invalid_argument(QStringLiteral("tipo de código de barras desconhecido \"%1\"").arg(type).toStdString());
    // Empty data gives a null QImage, not an error, but only after the type check, so an unknown
    // type still throws.
    if (data.isEmpty())
        return {};
    // The deleter hands the symbol back to zint on every exit, the throw on an encode error
    // included.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->show_hrt = 0;  // the text is drawn by the engine, so it stays text in exports
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = 1.0f;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                              int(utf8.size()), 0);
    // Warnings, whose codes are below ZINT_ERROR, still draw; only errors throw, and they carry
    // zint's errtxt.
    if (rc >= ZINT_ERROR)
        throw std::invalid_argument(QString::fromLatin1(symbol->errtxt).toStdString());
    const int w = symbol->bitmap_width;
    const int h = symbol->bitmap_height;
    QImage image(w, h, QImage::Format_RGB32);
    // zint's bitmap holds three bytes per pixel, row after row, so one pointer stepping by 3 walks
    // the whole image.
    const unsigned char *rgb = symbol->bitmap;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x, rgb += 3)
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    return image;
}

} // namespace rpt
