#pragma once

#include <QByteArray>
#include <ibase.h>

namespace Fb {

// One transaction of an attachment, started with the given parameter block.
// Commit is checked: when the server refuses it (a commit trigger raised, a
// deferred constraint failed) the transaction is rolled back and the error
// raised, so no transaction stays open with its locks. A transaction still
// active when destroyed is rolled back.
class Transaction {
public:
    Transaction(isc_db_handle *db, const QByteArray &tpb);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    isc_tr_handle *handle() { return &m_handle; }
    bool active() const { return m_handle != 0; }
    void commit();
    // Ends the transaction, ignoring errors (the link may be gone already).
    void rollback() noexcept;

private:
    isc_tr_handle m_handle = 0;
};

// Parameter blocks of the two kinds of transaction the layer uses.
namespace Tpb {
// Read-only read committed (record version): never waits, never holds back
// garbage collection, so it can stay open as long as the attachment.
QByteArray readOnly();
// Read-write with the isolation and lock handling of the connection:
// isolation "ReadCommited" (default) or "RepeatableRead"/"Snapshot", wait on
// locks or not, and a lock time-out in seconds (0: wait as long as needed).
QByteArray readWrite(const QString &isolation, bool waitOnLocks, int lockTimeoutSeconds);
} // namespace Tpb

} // namespace Fb
