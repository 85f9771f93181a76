/*
 * Converts query result columns into field definitions and hands a query's rows to client datasets
 * in packets, through GetData and GetNextPacket, closing the query once its last row is handed
 * over. ApplyUpdates turns a change packet back into SQL. StatementWriter decides once which
 * fields each statement may use and builds the statement text, and run executes each statement and
 * checks its row count. Every statement of one packet runs in one transaction, which is rolled
 * back when any of them throws.
 */
#include "platform/db/DataSetProvider.h"

#include "platform/core/Exception.h"
#include "platform/db/FieldValues.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QRegularExpression>
#include <ibase.h>

namespace {

// Scaled integers become ftBCD, with the scale's magnitude as precision: a SQL_LONG with scale -2
// gives ftBCD with precision 2. Text columns take their character count as size and become ftBlob
// under character set 1. Any type not listed falls back to ftString.
TFieldDef defOf(const TColumnInfo &c)
{
    TFieldDef def;
    def.Name = c.Name;
    def.Origin = c.Relation;
    def.Required = !c.Nullable;
    switch (c.SqlType) {
    case SQL_SHORT:
        def.DataType = c.Scale < 0 ? ftBCD : ftSmallint;
        break;
    case SQL_LONG:
        def.DataType = c.Scale < 0 ? ftBCD : ftInteger;
        break;
    case SQL_INT64:
        def.DataType = c.Scale < 0 ? ftBCD : ftLargeint;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        def.DataType = ftFloat;
        break;
    case SQL_TEXT:
    case SQL_VARYING:
        def.DataType = c.CharacterSet() == 1 ? ftBlob : ftString;
        def.Size = c.Characters();
        break;
    case SQL_TYPE_DATE:
        def.DataType = ftDate;
        break;
    case SQL_TYPE_TIME:
        def.DataType = ftTime;
        break;
    case SQL_TIMESTAMP:
        def.DataType = ftDateTime;
        break;
    case SQL_BLOB:
        def.DataType = c.IsTextBlob() ? ftMemo : ftBlob;
        break;
    case SQL_BOOLEAN:
        def.DataType = ftBoolean;
        break;
    default:
        def.DataType = ftString;
        break;
    }
    if (def.DataType == ftBCD)
        def.Precision = -c.Scale;
    return def;
}

// An identifier stays bare only when it is upper-case letters, digits, "_" or "$", starting with a
// letter or "_". Any other name is quoted, with inner quotes doubled, so Cliente gives "Cliente"
// and a"b gives "a""b", and its case is kept.
QString quoteName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Reverses quoteName so a name can be compared with field origins. A quoted name loses its quotes
// and has its doubled quotes halved. An unquoted name is upper-cased, as Firebird stores unquoted
// identifiers.
QString unquote(const QString &name)
{
    if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) && name.size() >= 2)
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toUpper();
}

// One statement of an apply: text with "?" markers and the values in order.
struct Statement {
    QString sql;
    QVector<QVariant> values;
    bool oneRow = false;
};

// Holds one flag per field index for VALUES, SET and WHERE, then builds each statement from those
// flags and a row's values. It keeps the definitions by reference, so they must outlive the
// writer.
class StatementWriter {
public:
    StatementWriter(const TFieldDefs &defs, const QString &table) : m_defs(defs), m_table(table)
    {
        // When no definition carries an origin, every field counts as the table's own. Otherwise
        // only fields whose origin matches the unquoted table name count. A nested dataset field
        // never counts.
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

    // Uses the writable, non-null fields in field order, each with one marker and one bound value.
    // When no field qualifies, the statement becomes INSERT ... DEFAULT VALUES.
    Statement insert(const TPacketRow &row) const
    {
        Statement s;
        QStringList names, marks;
        for (int i = 0; i < m_defs.Count(); ++i) {
            if (!m_insert[i] || FieldValues::isNull(row.values.value(i)))
                continue;
            names << quoteName(m_defs[i].Name);
            marks << QStringLiteral("?");
            s.values << row.values[i];
        }
        s.sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        return s;
    }

    // The SET takes the new values from after, while the WHERE takes the values from before. A row
    // changed by another user since it was read therefore matches nothing, and run reports it.
    Statement update(const TPacketRow &before, const TPacketRow &after) const
    {
        Statement s;
        QStringList sets;
        for (int i = 0; i < m_defs.Count(); ++i) {
            // An empty assigned array means every field was assigned. Otherwise bit i decides, and
            // a field past the array's end counts as unassigned. With bits 0,1,0, only field 1 is
            // set.
            const bool assigned = after.assigned.isEmpty() || (i < after.assigned.size() && after.assigned.testBit(i));
            if (!m_update[i] || !assigned)
                continue;
            sets << quoteName(m_defs[i].Name) + QStringLiteral(" = ?");
            s.values << after.values.value(i);
        }
        // With nothing to set, sql stays empty and run skips the statement.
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
    // The bound values are appended after any SET values, so markers and values stay in the same
    // order. A null becomes IS NULL, because "= ?" with a null parameter never matches.
    void addWhere(Statement &s, const TPacketRow &row) const
    {
        QStringList conditions;
        for (int i = 0; i < m_defs.Count(); ++i) {
            if (!m_where[i])
                continue;
            const QVariant v = row.values.value(i);
            if (FieldValues::isNull(v)) {
                conditions << quoteName(m_defs[i].Name) + QStringLiteral(" IS NULL");
            } else {
                conditions << quoteName(m_defs[i].Name) + QStringLiteral(" = ?");
                s.values << v;
            }
        }
        // A statement without conditions would touch every row of the table, so it is refused.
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

// An empty statement does nothing. For a row-locating statement, 0 affected rows means the row is
// gone or its compared values changed, and more than 1 means the conditions did not single it out.
// Both throw, which makes ApplyUpdates roll back.
void run(TCRSQLConnection &connection, const Statement &s)
{
    if (s.sql.isEmpty())
        return;
    const int affected = connection.Execute(s.sql, s.values, false).rowsAffected;
    if (s.oneRow && affected != 1)
        throw EDatabaseError(affected == 0
                                 ? QStringLiteral("O registro não foi encontrado ou foi alterado por outro usuário.")
                                 : QStringLiteral("Mais de um registro corresponde ao registro alterado."));
}

} // namespace

TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}

// Every operation that needs the query comes through here. A query never set, or already destroyed
// (the QPointer is then null), raises an error naming the provider.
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

TFieldDefs TDataSetProvider::fieldDefsOf(const TColumns &record)
{
    TFieldDefs defs;
    QVector<TFieldDef> items;
    items.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        items << defOf(record[i]);
    defs.setItems(std::move(items));
    return defs;
}

// Only parameters the query declares, matched by name, receive values; the rest are ignored. The
// field definitions are read before takePacketRows, which may close the query.
TDataPacket TDataSetProvider::GetData(const TParams &params, int packetRecords)
{
    TSQLQuery &q = query();
    for (int i = 0; i < params.Count(); ++i)
        if (TParam *p = q.Params().FindParam(params[i].Name()))
            p->setValue(params[i].Value());
    if (packetRecords > 0)
        q.OpenOnDemand(packetRecords, packetRecords);
    else
        q.Open();
    TDataPacket packet;
    packet.fieldDefs = fieldDefsOf(q.FieldDefs());
    packet.rows = takePacketRows();
    return packet;
}

// Gives false instead of throwing when no query is set.
bool TDataSetProvider::HasMoreRows() const
{
    return m_dataSet && m_dataSet->CanFetchMore();
}

QVector<TPacketRow> TDataSetProvider::GetNextPacket(int count)
{
    TSQLQuery &q = query();
    if (!q.CanFetchMore())
        return {};
    q.FetchMore(count);
    return takePacketRows();
}

void TDataSetProvider::CloseCursor()
{
    if (m_dataSet)
        m_dataSet->Close();
}

// Moves the rows fetched so far out of the query and closes it once nothing more can be fetched.
// Each row is marked unmodified, with an empty assigned array.
QVector<TPacketRow> TDataSetProvider::takePacketRows()
{
    TSQLQuery &q = query();
    QVector<QVector<QVariant>> rows = q.takeRows();
    if (!q.CanFetchMore())
        q.Close();
    QVector<TPacketRow> packet;
    packet.reserve(rows.size());
    for (QVector<QVariant> &values : rows)
        packet << TPacketRow{std::move(values), usUnmodified, QBitArray()};
    return packet;
}

// When no UpdateTableName is set, the SQL is scanned character by character. Quoted spans are
// skipped whole, and parentheses track depth so a FROM inside a subquery is ignored. At each word
// start at depth 0, the regex tries FROM followed by a name, which is returned as written, quotes
// included. An unclosed quote ends the scan, and finding nothing gives an empty name.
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

// Rows are applied in packet order. Inserts and deletes stand alone. An update consumes a
// before-row and the modified row right after it. A lone unmodified row and a modified row with no
// before-row are skipped.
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
    connection.StartTransaction();
    try {
        for (qsizetype i = 0; i < delta.rows.size(); ++i) {
            const TPacketRow &row = delta.rows[i];
            switch (row.status) {
            case usInserted:
                run(connection, writer.insert(row));
                break;
            case usDeleted:
                run(connection, writer.remove(row));
                break;
            case usUnmodified:
                // a before-row: the changed row follows it
                if (i + 1 < delta.rows.size() && delta.rows[i + 1].status == usModified) {
                    run(connection, writer.update(row, delta.rows[i + 1]));
                    ++i;
                }
                break;
            case usModified:
                break;
            }
        }
    } catch (...) {
        // Any failure, from the database or not, undoes every statement already run for this
        // packet and is rethrown unchanged.
        connection.Rollback();
        throw;
    }
    // A refused commit rolls the transaction back before it raises.
    connection.Commit();
}
