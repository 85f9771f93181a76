#pragma once

#include "platform/db/ColumnInfo.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class TCRSQLConnection;
namespace Fb {
class Statement;
}

// The rows of a select read from the server as they are asked for. While
// rows remain, the cursor stays open in the connection's shared read
// transaction; the connection reads the rest into the cursor before anything
// that would end that transaction (a change of metadata, closing), so a
// cursor never holds back a DDL and never loses rows. Destroying it closes it.
class TSQLCursor {
public:
    // A result already read whole (a statement that cannot stay open).
    TSQLCursor(TColumns columns, QVector<QVector<QVariant>> rows);
    // An open cursor of the server, with the rows read from it already.
    TSQLCursor(TCRSQLConnection *connection, TColumns columns, std::shared_ptr<Fb::Statement> statement,
               QVector<QVector<QVariant>> firstRows = {});
    ~TSQLCursor();
    TSQLCursor(const TSQLCursor &) = delete;
    TSQLCursor &operator=(const TSQLCursor &) = delete;

    const TColumns &columns() const { return m_columns; }
    // Appends at most max rows (every remaining row when max < 0) and returns
    // how many; an error of the server reaches the caller.
    int fetch(int max, QVector<QVector<QVariant>> &rows);
    bool atEnd() const { return !m_statement && m_pending.isEmpty() && m_failure.isEmpty(); }
    // Still holding a cursor of the server.
    bool open() const { return m_statement != nullptr; }

private:
    friend class TCRSQLConnection;
    // Reads what remains into memory and lets the server's cursor go.
    void detach() noexcept;
    void release() noexcept;

    TCRSQLConnection *m_connection = nullptr;
    TColumns m_columns;
    std::shared_ptr<Fb::Statement> m_statement;
    QVector<QVector<QVariant>> m_pending; // read already, not yet handed out
    QString m_failure;                    // why the rest could not be read
};
