/*
 * Checks text values against the parameter types of a prepared statement. A string bound to a
 * numeric parameter must parse as an integer or as a floating number, depending on the parameter's
 * type and scale, or an error is thrown; a blank string there becomes null. A string for a text
 * parameter is measured in code points against the parameter's character length. Non-string values
 * and other parameter types pass untouched.
 */
#include "platform/db/ParamTypeCheck.h"

#include "platform/core/Exception.h"

#include <ibase.h>

namespace {

bool isNumericType(short sqltype)
{
    switch (sqltype) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return true;
    default:
        return false;
    }
}

bool isNumberText(const QString &text, bool integral)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    if (integral)
        t.toLongLong(&ok);
    else
        t.toDouble(&ok);
    return ok;
}

// Characters as the server counts them (a surrogate pair is one), without
// the copy toUcs4 would make on every run.
qsizetype codePoints(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

} // namespace

bool checkParamTypes(const TColumns &inputs, QVector<QVariant> &values)
{
    bool fits = true;
    // Only positions present in both lists are checked; extra values or extra parameters are left
    // as they are.
    for (int i = 0; i < inputs.count() && i < values.size(); ++i) {
        const TColumnInfo &input = inputs[i];
        QVariant &value = values[i];
        if (value.typeId() != QMetaType::QString)
            continue;
        if (input.IsText()) {
            // Too long a text only clears the result; the loop goes on, so a later bad number
            // still throws.
            if (codePoints(value.toString()) > input.Characters())
                fits = false;
            continue;
        }
        if (!isNumericType(input.SqlType))
            continue;
        if (value.toString().trimmed().isEmpty()) {
            value = QVariant();
            continue;
        }
        // For example, "1.5" for a scale-0 integer parameter fails toLongLong and throws, while a
        // non-zero scale or a float type parses it as a double.
        const bool integral = input.Scale == 0 && input.SqlType != SQL_FLOAT && input.SqlType != SQL_DOUBLE;
        const QString text = value.toString();
        if (!isNumberText(text, integral))
            throw EDatabaseError(QStringLiteral("conversion error from string \"%1\"").arg(text), QStringLiteral("-413"));
    }
    return fits;
}
