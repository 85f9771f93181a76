#include "platform/db/firebird/FbError.h"

#include <utility>

EFbError::EFbError(QString message, int sqlCode, ISC_STATUS gdsCode)
    : EDatabaseError(std::move(message), QString::number(sqlCode)), m_sqlCode(sqlCode), m_gdsCode(gdsCode)
{
}

bool EFbError::ConnectionLost() const
{
    // Every broken link comes with SQLCODE -902; the codes name the usual ones
    // for the rare paths that report another SQLCODE.
    if (m_sqlCode == -902)
        return true;
    switch (m_gdsCode) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_conn_lost:
    case isc_lost_db_connection: // a local connection's
    case isc_shutdown:
    case isc_att_shutdown:
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

namespace Fb {

EFbError errorOf(const ISC_STATUS *status)
{
    QString text;
    const ISC_STATUS *cursor = status;
    char line[1024];
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(line);
    }
    const int sqlCode = int(isc_sqlcode(status));
    return EFbError(text.isEmpty() ? QStringLiteral("Erro desconhecido do banco de dados") : text, sqlCode, status[1]);
}

void raise(const ISC_STATUS *status)
{
    throw errorOf(status);
}

} // namespace Fb
