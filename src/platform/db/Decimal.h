#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// An exact fixed-point number: a 64-bit integer scaled by 10^-scale, as
// Firebird keeps NUMERIC and DECIMAL values. Sums and comparisons are exact;
// toDouble converts on request.
class TDecimal {
public:
    TDecimal() = default;
    TDecimal(qint64 scaled, int scale) : m_scaled(scaled), m_scale(scale) {}

    // Rounded half away from zero to the given number of decimals.
    static TDecimal fromDouble(double value, int scale);
    // A plain decimal text ("-12.5", " 7 ", "0,25"); false when it is not one
    // or does not fit. Keeps the text's decimals unless scale asks for others
    // (rounded half away from zero then).
    static bool fromString(const QString &text, TDecimal &out, int scale = -1);

    qint64 scaled() const { return m_scaled; }
    int scale() const { return m_scale; }
    double toDouble() const;
    // The nearest whole number (half away from zero).
    qint64 rounded() const;
    // "-12.3400": every decimal of the scale, a dot as separator.
    QString toString() const;
    // Without the zeros that end the decimals, with the given separator.
    QString toShortString(QChar decimalPoint) const;
    // The same value with another number of decimals; false on overflow.
    bool rescaled(int scale, TDecimal &out) const;

    int compare(const TDecimal &other) const;
    bool operator==(const TDecimal &other) const { return compare(other) == 0; }
    bool operator<(const TDecimal &other) const { return compare(other) < 0; }
    TDecimal operator+(const TDecimal &other) const;

    // Wraps a value in a QVariant whose toDouble, toString and toLongLong work.
    static QVariant variant(const TDecimal &value);
    static bool isDecimal(const QVariant &value);
    static int metaTypeId();

private:
    qint64 m_scaled = 0;
    int m_scale = 0;
};

Q_DECLARE_METATYPE(TDecimal)
