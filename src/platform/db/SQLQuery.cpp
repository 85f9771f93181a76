/*
 * Turns the SQL lines into a parsed statement and parameter list, binds one value per parameter
 * occurrence and runs it through the connection. Open buffers every row, while OpenOnDemand keeps
 * a cursor that Next and FetchMore read in batches. The parse is cached against the exact lines it
 * came from, so Params, ParamByName and each run share it. Each way of running calls Close first,
 * so the query holds at most one result or cursor.
 */
#include "platform/db/SQLQuery.h"

#include "platform/core/Exception.h"
#include "platform/db/ParamTypeCheck.h"
#include "platform/db/SQLConnection.h"


TSQLQuery::TSQLQuery(QObject *owner) : QObject(owner) {}

TSQLQuery::~TSQLQuery() = default;

void TSQLQuery::syncParams()
{
    // Compared line by line: windows assign the same lines again before each
    // run, and joining them every time would cost more than the lookup.
    if (SQL == m_parsedFrom && !m_parsed.text.isNull())
        return;
    // Reached only when the lines differ from the last parse or nothing was parsed yet; rebuild
    // then keeps the values of parameters whose names remain.
    m_parsed = parseNamedParameters(SQL.join(QLatin1Char('\n')));
    m_parsedFrom = SQL;
    m_params.rebuild(m_parsed.names);
}

TParams &TSQLQuery::Params()
{
    syncParams();
    return m_params;
}

TParam &TSQLQuery::ParamByName(const QString &name)
{
    syncParams();
    if (TParam *p = m_params.FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("%1: Parâmetro '%2' não encontrado").arg(objectName(), name));
}

QVector<QVariant> TSQLQuery::boundValues()
{
    // Checked before any parsing, so a query without a connection fails here and does no other
    // work.
    if (!SQLConnection)
        throw EDatabaseError(QStringLiteral("%1: a propriedade SQLConnection não foi informada.").arg(objectName()));
    syncParams();
    QVector<QVariant> values;
    values.reserve(m_parsed.occurrences.size());
    // One value per occurrence, in order. For "A = :X or B = :X" the names are [X], but two copies
    // of X's value are bound.
    for (const QString &name : std::as_const(m_parsed.occurrences))
        values << m_params.FindParam(name)->Value();
    return values;
}

TParamFilter TSQLQuery::paramFilter(bool select) const
{
    const bool emptyWhenOversized = select && EmptyOnOversizedText;
    // The flag is captured by value. The filter returns false only for a select with
    // EmptyOnOversizedText set whose values fail checkParamTypes.
    return [emptyWhenOversized](const TColumns &inputs, QVector<QVariant> &bound) {
        return checkParamTypes(inputs, bound) || !emptyWhenOversized;
    };
}

TStatementResult TSQLQuery::run(bool select)
{
    const QVector<QVariant> values = boundValues();
    return SQLConnection->Execute(m_parsed.text, values, select, paramFilter(select));
}

void TSQLQuery::Open()
{
    Close();
    // Runs before the parameters are bound, so any text it assembles is the text that gets parsed.
    DoBeforeOpen();
    TStatementResult result = run(true);
    m_record = std::move(result.columns);
    m_rows = std::move(result.rows);
    m_row = 0;
    m_active = true;
}

void TSQLQuery::OpenOnDemand(int firstRows, int batch)
{
    Close();
    DoBeforeOpen();
    const QVector<QVariant> values = boundValues();
    m_cursor = SQLConnection->OpenCursor(m_parsed.text, values, paramFilter(true));
    m_record = m_cursor->columns();
    // Both counts are at least 1, so OpenOnDemand(0, 0) reads one row now and one row per later
    // read.
    m_batch = qMax(1, batch);
    m_row = 0;
    m_active = true;
    FetchMore(qMax(1, firstRows));
}

bool TSQLQuery::CanFetchMore() const
{
    return m_active && m_cursor && !m_cursor->atEnd();
}

int TSQLQuery::FetchMore(int count)
{
    if (!CanFetchMore())
        return 0;
    int fetched = 0;
    try {
        fetched = m_cursor->fetch(count, m_rows);
    } catch (...) {
        // A failed read drops the cursor, so CanFetchMore turns false and the same error is not
        // raised again.
        m_cursor.reset();
        throw;
    }
    if (m_cursor->atEnd())
        m_cursor.reset();
    return fetched;
}

void TSQLQuery::Close()
{
    m_cursor.reset();
    m_active = false;
    m_rows.clear();
    m_row = 0;
}

int TSQLQuery::ExecSQL()
{
    Close();
    return run(false).rowsAffected;
}

void TSQLQuery::Next()
{
    // On the last held row with more rows on the server, a batch is read first so the step lands
    // on a new row. If no row came, m_row passes the end and Eof turns true.
    if (m_row + 1 >= m_rows.size() && CanFetchMore())
        FetchMore(m_batch);
    if (m_row < m_rows.size())
        ++m_row;
}

TField TSQLQuery::Fields(int index) const
{
    if (!m_active || m_row >= m_rows.size() || index < 0 || index >= m_record.count())
        throw EDatabaseError(QStringLiteral("%1: nenhum registro corrente").arg(objectName()));
    return TField(m_record.fieldName(index), m_rows[m_row][index]);
}

TField TSQLQuery::FieldByName(const QString &name) const
{
    const int index = m_record.indexOf(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), name));
    return Fields(index);
}

QVector<QVector<QVariant>> TSQLQuery::takeRows()
{
    // The query stays active and any cursor stays open, but no rows are held.
    QVector<QVector<QVariant>> rows = std::move(m_rows);
    m_rows.clear();
    m_row = 0;
    return rows;
}
