#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace rpt {

// Draws Code 128, EAN-13, QR, DataMatrix and PDF417 symbols through libzint. Throws
// std::invalid_argument with zint's reason when the data does not fit the
// symbology (an EAN-13 of letters, say).
class BarcodeRenderer {
public:
    static bool isKnownType(const QString &type);
    // The type names a layout may use, as the designer offers them.
    static const QStringList &types();
    // QR, DataMatrix and PDF417: no human-readable line under them.
    static bool isTwoDimensional(const QString &type);
    static QImage render(const QString &type, const QString &data);
};

} // namespace rpt
