#pragma once

#include <QImage>
#include <QString>

namespace rpt {

// Draws Code 128, EAN-13 and QR symbols through libzint. Throws
// std::invalid_argument with zint's reason when the data does not fit the
// symbology (an EAN-13 of letters, say).
class BarcodeRenderer {
public:
    static bool isKnownType(const QString &type);
    static QImage render(const QString &type, const QString &data);
};

} // namespace rpt
