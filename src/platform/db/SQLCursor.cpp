/*
 * Hands out a select's rows in batches: rows already read wait in m_pending, the rest are fetched
 * from an open server statement in the connection's read transaction. A cursor built with a
 * statement registers with its connection, and release closes the server cursor and unregisters
 * it; release runs at the end of the rows, on a fetch error, on destruction and after detach.
 * detach, called by the connection, reads every remaining row into m_pending and stores an error
 * as text, which fetch raises once pending rows are used up.
 */
#include "platform/db/SQLCursor.h"

#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/firebird/FbAttachment.h"
#include "platform/db/firebird/FbStatement.h"

#include <utility>

TSQLCursor::TSQLCursor(TColumns columns, QVector<QVector<QVariant>> rows)
    : m_columns(std::move(columns)), m_pending(std::move(rows))
{
}

TSQLCursor::TSQLCursor(TCRSQLConnection *connection, TColumns columns, std::shared_ptr<Fb::Statement> statement,
                       QVector<QVector<QVariant>> firstRows)
    : m_connection(connection), m_columns(std::move(columns)), m_statement(std::move(statement)),
      m_pending(std::move(firstRows))
{
    m_connection->registerCursor(this);
}

TSQLCursor::~TSQLCursor()
{
    release();
}

void TSQLCursor::release() noexcept
{
    if (m_statement)
        m_statement->closeCursor();
    m_statement.reset();
    if (m_connection)
        m_connection->unregisterCursor(this);
    m_connection = nullptr;
}

int TSQLCursor::fetch(int max, QVector<QVector<QVariant>> &rows)
{
    int taken = 0;
    if (!m_pending.isEmpty()) {
        // For example, with max 10 and 3 rows pending, the 3 are taken and up to 7 more are
        // fetched; max 0 returns 0 without touching the server.
        taken = max < 0 ? int(m_pending.size()) : qMin(max, int(m_pending.size()));
        // When the caller's list is empty and every pending row is taken, the vector is moved
        // rather than copied.
        if (taken == m_pending.size() && rows.isEmpty()) {
            rows = std::move(m_pending);
            m_pending.clear();
        } else {
            rows.append(m_pending.mid(0, taken));
            m_pending.remove(0, taken);
        }
    }
    if (!m_pending.isEmpty() || (max >= 0 && taken >= max))
        return taken;
    // A failure stored by detach is raised only after every row read before it has been handed
    // out, and only once.
    if (!m_failure.isEmpty()) {
        const QString failure = std::exchange(m_failure, QString());
        throw EDatabaseError(failure);
    }
    if (!m_statement)
        return taken;
    const qsizetype before = rows.size();
    bool more = false;
    try {
        more = m_statement->fetch(m_connection->m_attachment->readTransaction(), max < 0 ? -1 : max - taken, rows);
    } catch (...) {
        release();
        throw;
    }
    if (!more)
        release();
    return taken + int(rows.size() - before);
}

void TSQLCursor::detach() noexcept
{
    if (!m_statement)
        return;
    try {
        m_statement->fetch(m_connection->m_attachment->readTransaction(), -1, m_pending);
    } catch (const std::exception &e) {
        m_failure = QString::fromUtf8(e.what());
    }
    release();
}
