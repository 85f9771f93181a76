#include "platform/db/ParamTypeCheck.h"

#include "platform/core/Exception.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <QVarLengthArray>
#include <ibase.h>

namespace {

constexpr int CharsetUtf8 = 4;

bool isNumericType(short sqltype)
{
    switch (sqltype & ~1) {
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

} // namespace

bool checkParamTypes(QSqlQuery &prepared, const QStringList &occurrences, QVector<QVariant> &values)
{
    bool anyText = false;
    for (const QVariant &v : std::as_const(values))
        if (v.typeId() == QMetaType::QString)
            anyText = true;
    if (!anyText)
        return true;
    const QVariant handle = prepared.result() ? prepared.result()->handle() : QVariant();
    // The Firebird driver hands out the statement handle (an isc_stmt_handle).
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_stmt_handle)))
        return true;
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle *>(handle.constData());
    if (!stmt)
        return true;

    const short count = short(qMax<qsizetype>(1, occurrences.size()));
    QVarLengthArray<char, 4096> buffer(XSQLDA_LENGTH(count));
    auto *sqlda = reinterpret_cast<XSQLDA *>(buffer.data());
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = count;
    sqlda->sqld = 0;
    ISC_STATUS_ARRAY status;
    if (isc_dsql_describe_bind(status, &stmt, SQLDA_VERSION1, sqlda))
        return true;
    bool fits = true;
    for (int i = 0; i < sqlda->sqld && i < occurrences.size(); ++i) {
        const XSQLVAR &var = sqlda->sqlvar[i];
        QVariant &value = values[i];
        if (value.typeId() != QMetaType::QString)
            continue;
        const short type = var.sqltype & ~1;
        if (type == SQL_TEXT || type == SQL_VARYING) {
            // the described length is in bytes: four per character in UTF-8
            const int bytesPerChar = (var.sqlsubtype & 0xFF) == CharsetUtf8 ? 4 : 1;
            if (value.toString().toUcs4().size() > var.sqllen / bytesPerChar)
                fits = false;
            continue;
        }
        if (!isNumericType(var.sqltype))
            continue;
        if (value.toString().trimmed().isEmpty()) {
            value = QVariant();
            continue;
        }
        const bool integral = var.sqlscale == 0 && (var.sqltype & ~1) != SQL_FLOAT && (var.sqltype & ~1) != SQL_DOUBLE;
        const QString text = value.toString();
        if (!isNumberText(text, integral))
            throw EDatabaseError(QStringLiteral("conversion error from string \"%1\"").arg(text), QStringLiteral("-413"));
    }
    return fits;
}
