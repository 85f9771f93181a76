#pragma once

#include "platform/db/ColumnInfo.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TSQLCursor;

namespace Fb {
class Attachment;
class Transaction;
} // namespace Fb

// What a statement gave back: the description of its result columns, its rows
// (a select's, or the output row of a procedure) and the rows it changed.
struct TStatementResult {
    TColumns columns;
    QVector<QVector<QVariant>> rows;
    int rowsAffected = 0;
    bool changedMetadata = false;
};

// Adjusts the values bound to a statement once its parameter types are known;
// returning false answers the statement with no rows without running it.
using TParamFilter = std::function<bool(const TColumns &inputs, QVector<QVariant> &values)>;

// A database connection that keeps its driver configuration as data (names of
// the driver, its libraries and a Name=Value parameter list, in order) and
// attaches to a Firebird database through the Firebird client library on
// first use, from the parameters Database, User_Name, Password, RoleName and
// SQLDialect. Charset is the connection character set (UTF8 when not given);
// text kept in character set NONE is read and written in the code page
// LegacyCodePage (WIN1252 when not given). ConnectTimeout (seconds, 10 when
// not given) bounds the wait for a server that does not answer.
//
// Transactions:
// - a writing statement runs in a transaction of its own, committed at once
//   (the suite's automatic commit); a commit the server refuses raises its
//   error and leaves nothing open;
// - reads share one read-only read committed transaction, started on first
//   use and kept open: it sees every commit and holds back nothing;
// - between StartTransaction and Commit or Rollback every statement runs in
//   that one read-write transaction instead (applying a dataset's changes,
//   scripts): all of it is written or none.
// Write transactions take their parameters from the connection's: isolation
// from "... TransIsolation" (ReadCommited by default, record version),
// WaitOnLocks (True by default) and a lock time-out in seconds from
// "WaitOnLocksTimeout" or "LockTimeout" when given.
//
// When the link to the server is gone the connection drops its attachment;
// the next statement attaches again, so a workstation survives a server
// restart. A plain read that meets a dead link is run once more on a fresh
// attachment; a statement that may write, or that ran inside the explicit
// transaction, never is: its error is raised.
class TCRSQLConnection : public QObject {
    Q_OBJECT
public:
    explicit TCRSQLConnection(QObject *owner = nullptr);
    ~TCRSQLConnection() override;

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    bool LoginPrompt = true;
    QStringList Params;

    // Value of the first "Name=Value" entry whose name matches without regard to case.
    QString paramValue(const QString &name) const;
    // Replaces the first matching entry or appends a new one.
    void setParamValue(const QString &name, const QString &value);

    // Runs before every attempt to open; may change Params.
    std::function<void(TCRSQLConnection *)> OnBeforeConnect;

    bool Connected() const;
    void Open();
    void Close();

    // The explicit read-write transaction.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement with "?" markers and one value per marker, in the
    // transaction its kind calls for (see above). read says the caller only
    // reads, so the statement may be run again after a lost link. A statement
    // with cache false is prepared for this run only (scripts).
    TStatementResult Execute(const QString &sql, const QVector<QVariant> &values, bool read,
                             const TParamFilter &filter = {}, bool cache = true);

    // Runs a select in the shared read transaction and leaves its rows on
    // the server until the cursor reads them (see TSQLCursor). Inside the
    // explicit transaction, or for a select that must write, the rows are
    // read whole instead.
    std::unique_ptr<TSQLCursor> OpenCursor(const QString &sql, const QVector<QVariant> &values,
                                           const TParamFilter &filter = {});
    // Cursors still holding rows on the server.
    int OpenCursors() const { return int(m_cursors.size()); }

    // Statements prepared and kept for reuse (0 while closed).
    int PreparedStatements() const;

    static constexpr int DefaultConnectTimeout = 10;
    // Seconds an attach waits for a server that does not answer.
    int ConnectTimeout() const;

private:
    friend class TSQLCursor;
    void registerCursor(TSQLCursor *cursor);
    void unregisterCursor(TSQLCursor *cursor);
    // Reads the rest of every open cursor, before its transaction ends.
    void detachCursors() noexcept;
    // mayWrite tells a failure of a statement that may have written.
    std::unique_ptr<TSQLCursor> openCursorOnce(const QString &sql, const QVector<QVariant> &values,
                                               const TParamFilter &filter, bool &mayWrite);
    std::unique_ptr<TSQLCursor> wholeCursor(const QString &sql, const QVector<QVariant> &values,
                                            const TParamFilter &filter, bool read);
    QString textParam(const QString &name, const QString &fallback) const;

    TStatementResult executeOnce(const QString &sql, QVector<QVariant> values, const TParamFilter &filter,
                                 bool cache, bool &wrote);
    QByteArray writeParameters() const;
    QString paramEndingWith(const QString &suffix) const;

    std::unique_ptr<Fb::Attachment> m_attachment;
    std::unique_ptr<Fb::Transaction> m_transaction;
    std::vector<TSQLCursor *> m_cursors;
};
