#pragma once

#include "platform/core/Exception.h"

#include <ibase.h>

// A failure reported by the Firebird client library: the text of the whole
// status vector, its SQLCODE (also given as the native code, as text) and the
// first GDS code, which tells the cause exactly.
class EFbError : public EDatabaseError {
public:
    EFbError(QString message, int sqlCode, ISC_STATUS gdsCode);
    int SQLCode() const { return m_sqlCode; }
    ISC_STATUS GDSCode() const { return m_gdsCode; }
    // The link to the database is gone (server stopped, network cut,
    // database shut down): the attachment is dead and must be reopened.
    bool ConnectionLost() const;
    // A statement tried to write inside a read-only transaction.
    bool ReadOnlyTransaction() const { return m_gdsCode == isc_read_only_trans; }

private:
    int m_sqlCode;
    ISC_STATUS m_gdsCode;
};

namespace Fb {

// True when the call that filled status failed.
inline bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

EFbError errorOf(const ISC_STATUS *status);
[[noreturn]] void raise(const ISC_STATUS *status);
// Raises when the call that filled status failed.
inline void check(const ISC_STATUS *status)
{
    if (failed(status))
        raise(status);
}

} // namespace Fb
