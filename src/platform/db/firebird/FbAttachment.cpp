/*
 * Attaches to a database with a parameter block built from the options, after checking that a
 * server answers within the connect time-out. It keeps the shared read-only transaction, starting
 * it again whenever it is gone or no longer active. It also keeps a cache of prepared statements
 * as a most-recent-first list, with a hash from text to list position. The destructor drops the
 * cache and the read transaction before it detaches.
 */
#include "platform/db/firebird/FbAttachment.h"

#include "platform/db/firebird/FbError.h"
#include "platform/db/firebird/FbReachability.h"

namespace Fb {

namespace {

// Each text item is its tag, a one-byte length and the bytes, so a value is cut at 255 bytes: a
// 300-byte password is sent as its first 255 bytes.
void addText(QByteArray &dpb, char item, const QByteArray &value)
{
    dpb += item;
    dpb += char(qMin<qsizetype>(value.size(), 255));
    dpb += value.left(255);
}

} // namespace

Attachment::Attachment(const Options &options) : m_dialect(options.dialect), m_encoding(options.encoding)
{
    QByteArray dpb;
    dpb += char(isc_dpb_version1);
    if (!options.user.isEmpty())
        addText(dpb, isc_dpb_user_name, options.user.toUtf8());
    if (!options.password.isEmpty())
        addText(dpb, isc_dpb_password, options.password.toUtf8());
    if (!options.role.isEmpty())
        addText(dpb, isc_dpb_sql_role_name, options.role.toUtf8());
    addText(dpb, isc_dpb_lc_ctype, m_encoding.connectionCharset());
    if (options.connectTimeout > 0) {
        dpb += char(isc_dpb_connect_timeout);
        dpb += char(4);
        // Sent as a four-byte little-endian integer, so 10 seconds becomes the bytes 0A 00 00 00.
        for (int i = 0; i < 4; ++i)
            dpb += char((options.connectTimeout >> (8 * i)) & 0xFF);
    }
    dpb += char(isc_dpb_sql_dialect);
    dpb += char(1);
    dpb += char(m_dialect);

    // Returns at once when there is no time-out or the location is local.
    waitForServer(options.location, options.connectTimeout);
    ISC_STATUS_ARRAY status;
    const QByteArray location = options.location.toUtf8();
    isc_attach_database(status, short(location.size()), location.constData(), &m_handle, short(dpb.size()),
                        dpb.constData());
    if (failed(status)) {
        m_handle = 0;
        raise(status);
    }
}

Attachment::~Attachment()
{
    forgetStatements();
    m_read.reset();
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &m_handle);
    }
}

isc_tr_handle *Attachment::readTransaction()
{
    if (!m_read || !m_read->active())
        m_read = std::make_unique<Transaction>(&m_handle, Tpb::readOnly());
    return m_read->handle();
}

std::shared_ptr<Statement> Attachment::prepared(const QString &text, isc_tr_handle *tr)
{
    // A query runs the very text it ran before (the same shared string), so
    // the few most recent statements are looked at by identity before the
    // whole text is hashed.
    int looked = 0;
    for (auto it = m_lru.begin(); it != m_lru.end() && looked < RecentByIdentity; ++it, ++looked) {
        const QString &cached = (*it)->text();
        // Equal texts held in different strings do not match here; they fall through to the hash
        // lookup below.
        if (cached.constData() == text.constData() && cached.size() == text.size()) {
            if (it != m_lru.begin())
                m_lru.splice(m_lru.begin(), m_lru, it);
            return m_lru.front();
        }
    }
    const auto found = m_byText.constFind(text);
    if (found != m_byText.cend()) {
        // Splicing moves the node to the front without invalidating the iterator stored in
        // m_byText.
        m_lru.splice(m_lru.begin(), m_lru, found.value());
        return m_lru.front();
    }
    auto statement = std::make_shared<Statement>(&m_handle, tr, text, m_dialect, m_encoding);
    m_lru.push_front(statement);
    m_byText.insert(text, m_lru.begin());
    // Past 64 entries the oldest is removed from both the list and the hash. A caller still
    // holding its shared pointer keeps it alive.
    while (int(m_lru.size()) > CacheSize) {
        m_byText.remove(m_lru.back()->text());
        m_lru.pop_back();
    }
    return statement;
}

void Attachment::endReadTransaction()
{
    m_read.reset();
}

void Attachment::forgetStatements()
{
    m_byText.clear();
    m_lru.clear();
}

} // namespace Fb
