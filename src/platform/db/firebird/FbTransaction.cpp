/*
 * Starts, commits and rolls back one transaction through the Firebird C API, and builds the two
 * kinds of transaction parameter block the layer hands to it.
 */
#include "platform/db/firebird/FbTransaction.h"

#include "platform/db/firebird/FbError.h"

#include <QString>

namespace Fb {

Transaction::Transaction(isc_db_handle *db, const QByteArray &tpb)
{
    ISC_STATUS_ARRAY status;
    // The vector of isc_start_multiple: attachment, length and block of each database.
    struct {
        isc_db_handle *db;
        ISC_LONG length;
        const char *tpb;
    } teb{db, ISC_LONG(tpb.size()), tpb.constData()};
    // Count 1: the vector holds only this attachment.
    isc_start_multiple(status, &m_handle, 1, &teb);
    check(status);
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    ISC_STATUS_ARRAY status;
    if (isc_commit_transaction(status, &m_handle) == 0)
        return;
    // The commit's error is taken first; the rollback then releases what the refused commit left
    // held.
    const EFbError error = errorOf(status);
    rollback();
    throw error;
}

void Transaction::rollback() noexcept
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    // On success the API sets m_handle to 0 itself, so a second call returns at once.
    if (isc_rollback_transaction(status, &m_handle))
        m_handle = 0; // the link is gone and the server ends it by itself
}

namespace Tpb {

QByteArray readOnly()
{
    static const char block[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    return QByteArray(block, sizeof block);
}

QByteArray readWrite(const QString &isolation, bool waitOnLocks, int lockTimeoutSeconds)
{
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(isc_tpb_write);
    // Any isolation other than RepeatableRead or Snapshot, empty or misspelt ones included, gives
    // read committed with record versions.
    const QString level = isolation.trimmed();
    if (level.compare(QLatin1String("RepeatableRead"), Qt::CaseInsensitive) == 0
        || level.compare(QLatin1String("Snapshot"), Qt::CaseInsensitive) == 0) {
        tpb += char(isc_tpb_concurrency);
    } else {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    }
    // Without waiting a lock time-out has no meaning, so it is left out.
    if (!waitOnLocks) {
        tpb += char(isc_tpb_nowait);
        return tpb;
    }
    tpb += char(isc_tpb_wait);
    if (lockTimeoutSeconds > 0) {
        tpb += char(isc_tpb_lock_timeout);
        // Length 4, then the seconds least significant byte first: 10 gives 0A 00 00 00.
        tpb += char(4);
        for (int i = 0; i < 4; ++i)
            tpb += char((lockTimeoutSeconds >> (8 * i)) & 0xFF);
    }
    return tpb;
}

} // namespace Tpb

} // namespace Fb
