/*
 * Converts a field's stored QVariant into the type each accessor asks for. FieldText gives the
 * display text. The numeric accessors branch on the stored type, fall back to that text for any
 * other type, and throw EConvertError when it cannot be read. TDecimal values stay exact wherever
 * the target type allows.
 */
#include "platform/db/Field.h"

#include "platform/core/Conversions.h"
#include "platform/core/Exception.h"
#include "platform/db/Decimal.h"

#include <QLocale>
#include <cmath>

namespace FieldText {

// Null gives an empty string. A whole double below 10^15 prints as an integer, so 3.0 gives "3".
// Other doubles use the locale's separator, 15 significant digits and no grouping. Dates and times
// use fixed day-first formats.
QString fromVariant(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (TDecimal::isDecimal(value))
        return value.value<TDecimal>().toShortString(QLocale().decimalPoint().at(0));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(d, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace FieldText

QString TField::AsString() const
{
    return FieldText::fromVariant(m_value);
}

// Decimals and doubles round half away from zero, and integer types convert directly. Any other
// value is read from its text, so "12.5" or "abc" throws.
qint64 TField::AsLargeInt() const
{
    if (m_value.isNull())
        return 0;
    if (TDecimal::isDecimal(m_value))
        return m_value.value<TDecimal>().rounded();
    switch (m_value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qRound64(m_value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return m_value.toLongLong();
    default:
        break;
    }
    const QString text = AsString();
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return v;
}

// Strings go through Conversions::StrToInt; every other value takes AsLargeInt, narrowed to int.
int TField::AsInteger() const
{
    if (m_value.isNull())
        return 0;
    if (m_value.typeId() == QMetaType::QString)
        return Conversions::StrToInt(m_value.toString());
    return int(AsLargeInt());
}

double TField::AsFloat() const
{
    if (m_value.isNull())
        return 0;
    if (TDecimal::isDecimal(m_value))
        return m_value.value<TDecimal>().toDouble();
    bool ok = false;
    const double d = m_value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(AsString()));
    return d;
}

// Always four decimals. A decimal is rescaled with half-away rounding, and a double goes through
// its shortest text, so 2.5 gives 25000 at scale 4. Integers are multiplied by 10^4, and texts are
// parsed directly, so "1,23456" gives 1.2346. An overflow or a failed parse reaches the final
// throw.
TDecimal TField::AsCurrency() const
{
    constexpr int Decimals = 4;
    TDecimal exact;
    if (m_value.isNull())
        return TDecimal(0, Decimals);
    if (TDecimal::isDecimal(m_value)) {
        if (m_value.value<TDecimal>().rescaled(Decimals, exact))
            return exact;
    } else {
        switch (m_value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return TDecimal::fromDouble(m_value.toDouble(), Decimals);
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
            if (TDecimal(m_value.toLongLong(), 0).rescaled(Decimals, exact))
                return exact;
            break;
        default:
            // texts and the rest: read as written, never through a double
            if (TDecimal::fromString(AsString(), exact, Decimals))
                return exact;
            break;
        }
    }
    throw EConvertError(QStringLiteral("'%1' não é um valor monetário válido").arg(AsString()));
}

// Null gives an invalid QDateTime, and a plain date becomes the start of that day in local time.
QDateTime TField::AsDateTime() const
{
    if (m_value.isNull())
        return QDateTime();
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    return m_value.toDateTime();
}
