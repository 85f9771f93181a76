#include "platform/db/DataSetProvider.h"

#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Firebird's SQL type codes (the low bit only says "nullable").
enum : int {
    SqlText = 452,
    SqlVarying = 448,
    SqlShort = 500,
    SqlLong = 496,
    SqlInt64 = 580,
    SqlFloat = 482,
    SqlDouble = 480,
    SqlTimestamp = 510,
    SqlBlob = 520,
    SqlTime = 560,
    SqlDate = 570,
    SqlBoolean = 32764
};

TFieldType typeFromMeta(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::LongLong:
        return ftLargeint;
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftString;
    }
}

TFieldDef defOf(const QSqlField &f)
{
    TFieldDef def;
    def.Name = f.name();
    def.Origin = f.tableName();
    def.Required = f.requiredStatus() == QSqlField::Required;
    const int scale = f.precision();
    switch (f.typeID() & ~1) {
    case SqlShort:
        def.DataType = scale > 0 ? ftBCD : ftSmallint;
        break;
    case SqlLong:
        def.DataType = scale > 0 ? ftBCD : ftInteger;
        break;
    case SqlInt64:
        def.DataType = scale > 0 ? ftBCD : ftLargeint;
        break;
    case SqlFloat:
    case SqlDouble:
        def.DataType = ftFloat;
        break;
    case SqlText:
    case SqlVarying:
        def.DataType = ftString;
        def.Size = f.length() / 4; // the connection speaks UTF-8: up to 4 bytes a character
        break;
    case SqlDate:
        def.DataType = ftDate;
        break;
    case SqlTime:
        def.DataType = ftTime;
        break;
    case SqlTimestamp:
        def.DataType = ftDateTime;
        break;
    case SqlBlob:
        def.DataType = scale > 0 ? ftMemo : ftBlob; // text blobs carry their character set here
        break;
    case SqlBoolean:
        def.DataType = ftBoolean;
        break;
    default:
        def.DataType = typeFromMeta(f);
        break;
    }
    if (def.DataType == ftBCD)
        def.Precision = scale;
    return def;
}

QString quoteName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString unquote(const QString &name)
{
    if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) && name.size() >= 2)
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toUpper();
}

QMetaType metaTypeOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
        return QMetaType::fromType<int>();
    case ftLargeint:
        return QMetaType::fromType<qlonglong>();
    case ftBoolean:
        return QMetaType::fromType<bool>();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QMetaType::fromType<double>();
    case ftDate:
        return QMetaType::fromType<QDate>();
    case ftTime:
        return QMetaType::fromType<QTime>();
    case ftDateTime:
        return QMetaType::fromType<QDateTime>();
    case ftBlob:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

QVariant bindable(const QVariant &value, TFieldType type)
{
    if (value.isNull())
        return QVariant(metaTypeOf(type));
    // Texts go as their UTF-8 bytes: the driver would cut a QString at a NUL.
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return value;
}

// One statement of an apply: text with "?" markers and the values in order.
struct Statement {
    QString sql;
    QVariantList values;
    bool oneRow = false;
};

class StatementWriter {
public:
    StatementWriter(const TFieldDefs &defs, const QString &table) : m_defs(defs), m_table(table)
    {
        bool anyOrigin = false;
        for (int i = 0; i < defs.Count(); ++i)
            anyOrigin = anyOrigin || !defs[i].Origin.isEmpty();
        const QString bare = unquote(table);
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef &d = defs[i];
            const bool ours = d.DataType != ftDataSet
                && (!anyOrigin || d.Origin.compare(bare, Qt::CaseInsensitive) == 0);
            m_update << (ours && d.ProviderFlags.testFlag(pfInUpdate));
            // a new record needs its key even where the key is not updatable
            m_insert << (ours && (d.ProviderFlags & (pfInUpdate | pfInKey)));
            m_where << (ours && (d.ProviderFlags & (pfInKey | pfInWhere)) && d.DataType != ftMemo
                        && d.DataType != ftBlob);
        }
    }

    Statement insert(const TPacketRow &row) const
    {
        Statement s;
        QStringList names, marks;
        for (int i = 0; i < m_defs.Count(); ++i) {
            if (!m_insert[i] || row.values.value(i).isNull())
                continue;
            names << quoteName(m_defs[i].Name);
            marks << QStringLiteral("?");
            s.values << bindable(row.values[i], m_defs[i].DataType);
        }
        s.sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        return s;
    }

    Statement update(const TPacketRow &before, const TPacketRow &after) const
    {
        Statement s;
        QStringList sets;
        for (int i = 0; i < m_defs.Count(); ++i) {
            const bool assigned = after.assigned.isEmpty() || (i < after.assigned.size() && after.assigned.testBit(i));
            if (!m_update[i] || !assigned)
                continue;
            sets << quoteName(m_defs[i].Name) + QStringLiteral(" = ?");
            s.values << bindable(after.values.value(i), m_defs[i].DataType);
        }
        if (sets.isEmpty())
            return s;
        s.sql = QStringLiteral("UPDATE %1 SET %2").arg(m_table, sets.join(QStringLiteral(", ")));
        addWhere(s, before);
        return s;
    }

    Statement remove(const TPacketRow &row) const
    {
        Statement s;
        s.sql = QStringLiteral("DELETE FROM %1").arg(m_table);
        addWhere(s, row);
        return s;
    }

private:
    void addWhere(Statement &s, const TPacketRow &row) const
    {
        QStringList conditions;
        for (int i = 0; i < m_defs.Count(); ++i) {
            if (!m_where[i])
                continue;
            const QVariant v = row.values.value(i);
            if (v.isNull()) {
                conditions << quoteName(m_defs[i].Name) + QStringLiteral(" IS NULL");
            } else {
                conditions << quoteName(m_defs[i].Name) + QStringLiteral(" = ?");
                s.values << bindable(v, m_defs[i].DataType);
            }
        }
        if (conditions.isEmpty())
            throw EDatabaseError(QStringLiteral("Não foi possível localizar o registro: nenhum campo chave foi definido."));
        s.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        s.oneRow = true;
    }

    const TFieldDefs &m_defs;
    QString m_table;
    QVector<bool> m_insert;
    QVector<bool> m_update;
    QVector<bool> m_where;
};

void run(TCRSQLConnection &connection, QSqlDatabase &db, const Statement &s)
{
    if (s.sql.isEmpty())
        return;
    QSqlQuery q(db);
    if (!q.prepare(s.sql))
        connection.raiseError(q.lastError());
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    if (!q.exec())
        connection.raiseError(q.lastError());
    if (s.oneRow && q.numRowsAffected() != 1)
        throw EDatabaseError(q.numRowsAffected() == 0
                                 ? QStringLiteral("O registro não foi encontrado ou foi alterado por outro usuário.")
                                 : QStringLiteral("Mais de um registro corresponde ao registro alterado."));
}

} // namespace

TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}

TSQLQuery &TDataSetProvider::query() const
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("%1: a propriedade DataSet do provider não foi informada").arg(objectName()));
    return *m_dataSet;
}

QStringList TDataSetProvider::ParamNames() const
{
    QStringList names;
    TParams &params = query().Params();
    for (int i = 0; i < params.Count(); ++i)
        names << params[i].Name();
    return names;
}

TFieldDefs TDataSetProvider::fieldDefsOf(const QSqlRecord &record)
{
    TFieldDefs defs;
    QVector<TFieldDef> items;
    items.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        items << defOf(record.field(i));
    defs.setItems(std::move(items));
    return defs;
}

TDataPacket TDataSetProvider::GetData(const TParams &params)
{
    TSQLQuery &q = query();
    for (int i = 0; i < params.Count(); ++i)
        if (TParam *p = q.Params().FindParam(params[i].Name()))
            p->setValue(params[i].Value());
    q.Open();
    TDataPacket packet;
    packet.fieldDefs = fieldDefsOf(q.FieldDefs());
    QVector<QVector<QVariant>> rows = q.takeRows();
    q.Close();

    // Text blobs arrive as bytes and CHAR columns padded to their byte length.
    QVector<int> memos, chars;
    const QSqlRecord &record = q.FieldDefs();
    for (int i = 0; i < packet.fieldDefs.Count(); ++i) {
        if (packet.fieldDefs[i].DataType == ftMemo)
            memos << i;
        else if ((record.field(i).typeID() & ~1) == SqlText)
            chars << i;
    }
    packet.rows.reserve(rows.size());
    for (QVector<QVariant> &values : rows) {
        for (int i : std::as_const(memos))
            if (!values[i].isNull())
                values[i] = QString::fromUtf8(values[i].toByteArray());
        for (int i : std::as_const(chars)) {
            const int size = packet.fieldDefs[i].Size;
            if (!values[i].isNull() && size > 0 && values[i].toString().size() > size)
                values[i] = values[i].toString().left(size);
        }
        packet.rows << TPacketRow{std::move(values), usUnmodified, QBitArray()};
    }
    return packet;
}

QString TDataSetProvider::tableName() const
{
    if (!UpdateTableName.isEmpty())
        return UpdateTableName;
    // The first FROM outside parentheses, quotes and comments names the table.
    const QString sql = query().SQL.join(QLatin1Char('\n'));
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = sql.indexOf(c, i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c.isLetter() && (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_')))) {
            static const QRegularExpression from(
                QStringLiteral("^FROM\\s+(\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$]*)"),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = from.match(QStringView(sql).mid(i));
            if (m.hasMatch())
                return m.captured(1);
        }
    }
    return QString();
}

void TDataSetProvider::ApplyUpdates(const TDataPacket &delta)
{
    TSQLQuery &q = query();
    if (!q.SQLConnection)
        throw EDatabaseError(QStringLiteral("%1: a propriedade SQLConnection não foi informada.").arg(q.objectName()));
    const QString table = tableName();
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("Não foi possível determinar a tabela a atualizar."));
    const StatementWriter writer(delta.fieldDefs, table);

    TCRSQLConnection &connection = *q.SQLConnection;
    QSqlDatabase db = connection.database();
    if (!db.transaction())
        connection.raiseError(db.lastError());
    try {
        for (qsizetype i = 0; i < delta.rows.size(); ++i) {
            const TPacketRow &row = delta.rows[i];
            switch (row.status) {
            case usInserted:
                run(connection, db, writer.insert(row));
                break;
            case usDeleted:
                run(connection, db, writer.remove(row));
                break;
            case usUnmodified:
                // a before-row: the changed row follows it
                if (i + 1 < delta.rows.size() && delta.rows[i + 1].status == usModified) {
                    run(connection, db, writer.update(row, delta.rows[i + 1]));
                    ++i;
                }
                break;
            case usModified:
                break;
            }
        }
        if (!db.commit())
            connection.raiseError(db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
}
