#pragma once

#include "platform/db/firebird/FbStatement.h"
#include "platform/db/firebird/FbText.h"
#include "platform/db/firebird/FbTransaction.h"

#include <QHash>
#include <QString>
#include <ibase.h>
#include <list>
#include <memory>

namespace Fb {

// One attachment to a database through the client library (a server
// "host[/port]:path" or a local file for the embedded engine), in the
// connection character set of its options. It keeps the shared read-only transaction of the
// connection's reads and a bounded cache of prepared statements, the least
// recently used dropped first.
class Attachment {
public:
    struct Options {
        QString location;
        QString user;
        QString password;
        QString role;
        unsigned short dialect = 3;
        TextEncoding encoding;
        // Seconds to wait for a server to answer the attach (0: the system's own).
        int connectTimeout = 0;
    };

    explicit Attachment(const Options &options);
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    isc_db_handle *handle() { return &m_handle; }
    unsigned short dialect() const { return m_dialect; }
    const TextEncoding &encoding() const { return m_encoding; }

    // The read-only read committed transaction, started on first use and
    // kept open until the attachment closes.
    isc_tr_handle *readTransaction();

    // The statement prepared for text, from the cache or prepared now within
    // the transaction tr.
    std::shared_ptr<Statement> prepared(const QString &text, isc_tr_handle *tr);
    // Drops every cached statement (before a change of metadata, which a
    // prepared statement would otherwise keep in use).
    void forgetStatements();
    // Ends the read transaction; the next read starts a fresh one.
    void endReadTransaction();
    int cachedStatements() const { return int(m_lru.size()); }

    static constexpr int CacheSize = 64;
    static constexpr int RecentByIdentity = 4;

private:
    isc_db_handle m_handle = 0;
    unsigned short m_dialect;
    TextEncoding m_encoding;
    std::unique_ptr<Transaction> m_read;
    std::list<std::shared_ptr<Statement>> m_lru; // most recent first
    QHash<QString, std::list<std::shared_ptr<Statement>>::iterator> m_byText;
};

} // namespace Fb
