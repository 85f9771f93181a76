/*
 * Runs SQL straight through the Firebird C client API. The constructor attaches and opens one
 * read-only, read-committed, no-wait transaction that lives until destruction. prepared caches
 * each statement text with its descriptor areas, and execute binds parameters. select fetches rows
 * on the shared transaction, while write runs in a wait transaction of its own. Columns are
 * redescribed as VARYING text and parameters sent as TEXT, so the server does every conversion,
 * and a failing status becomes std::runtime_error through check.
 */
#include "RawFloor.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// An error status has status[0] == 1 and a nonzero code in status[1]; fb_interpret advances cursor
// through the vector, and each message is appended after what.
void check(const ISC_STATUS *status, const char *what)
{
    if (status[0] == 1 && status[1]) {
        char line[512];
        std::string text = what;
        const ISC_STATUS *cursor = status;
        while (fb_interpret(line, sizeof line, &cursor) > 0)
            text += std::string(": ") + line;
        throw std::runtime_error(text);
    }
}

// The buffer owns a zeroed XSQLDA with room for n variables; sqln tells the client how many slots
// it may fill.
std::unique_ptr<char[]> sqlda(short n)
{
    auto buffer = std::make_unique<char[]>(XSQLDA_LENGTH(n));
    std::memset(buffer.get(), 0, XSQLDA_LENGTH(n));
    auto *da = reinterpret_cast<XSQLDA *>(buffer.get());
    da->version = SQLDA_VERSION1;
    da->sqln = n;
    return buffer;
}

XSQLDA *da(const std::unique_ptr<char[]> &buffer)
{
    return reinterpret_cast<XSQLDA *>(buffer.get());
}

} // namespace

// The output XSQLVARs point into columns and nulls, so these vectors must keep their size once
// prepared has filled them.
struct RawFloor::Prepared {
    isc_stmt_handle handle = 0;
    std::unique_ptr<char[]> in;
    std::unique_ptr<char[]> out;
    QVector<QByteArray> columns; // output buffers (varying text)
    QVector<short> nulls;
    QVector<QByteArray> names;
};

RawFloor::RawFloor(const QString &location, const QString &user, const QString &password)
{
    // Each item is a tag, one length byte, then the value, so each value's length has to fit in
    // one byte.
    QByteArray dpb(1, char(isc_dpb_version1));
    auto add = [&dpb](char item, const QByteArray &v) {
        dpb += item;
        dpb += char(v.size());
        dpb += v;
    };
    add(isc_dpb_user_name, user.toUtf8());
    add(isc_dpb_password, password.toUtf8());
    add(isc_dpb_lc_ctype, "UTF8");
    ISC_STATUS_ARRAY status;
    const QByteArray path = location.toUtf8();
    isc_attach_database(status, short(path.size()), path.constData(), &m_db, short(dpb.size()), dpb.constData());
    check(status, "attach");
    static char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_nowait};
    isc_start_transaction(status, &m_read, 1, &m_db, short(sizeof readOnly), readOnly);
    check(status, "start read transaction");
}

// Cached statements are dropped before the read transaction commits and the database detaches;
// check is not called, so these statuses are not inspected.
RawFloor::~RawFloor()
{
    ISC_STATUS_ARRAY status;
    for (const auto &p : std::as_const(m_statements))
        isc_dsql_free_statement(status, &p->handle, DSQL_drop);
    m_statements.clear();
    isc_commit_transaction(status, &m_read);
    isc_detach_database(status, &m_db);
}

// Returns the cached statement for this exact text, or prepares it. The first describe fills at
// most 32 slots; when sqld reports more, a fresh area of that size is described again. For
// example, 40 columns gives sqld = 40 > 32, so a 40-slot area is made. The tr handle is used only
// on the first prepare of a text.
RawFloor::Prepared &RawFloor::prepared(const QByteArray &sql, isc_tr_handle *tr)
{
    if (auto found = m_statements.value(sql))
        return *found;
    auto p = std::make_shared<Prepared>();
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, &m_db, &p->handle);
    check(status, "allocate");
    p->out = sqlda(32);
    isc_dsql_prepare(status, tr, &p->handle, 0, sql.constData(), 3, da(p->out));
    check(status, sql.constData());
    if (da(p->out)->sqld > 32) {
        p->out = sqlda(da(p->out)->sqld);
        isc_dsql_describe(status, &p->handle, 1, da(p->out));
        check(status, "describe");
    }
    p->in = sqlda(32);
    isc_dsql_describe_bind(status, &p->handle, 1, da(p->in));
    check(status, "describe bind");
    XSQLDA *out = da(p->out);
    p->columns.resize(out->sqld);
    p->nulls.resize(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        p->names << QByteArray(v.aliasname, v.aliasname_length);
        // every column as text: the server converts it
        const short length = short(qMax<short>(v.sqllen, 64));
        v.sqltype = SQL_VARYING | 1;
        v.sqllen = length;
        v.sqlscale = 0;
        // A VARYING value is a 2-byte length followed by the bytes, hence length + 2.
        p->columns[i] = QByteArray(length + 2, '\0');
        v.sqldata = p->columns[i].data();
        v.sqlind = &p->nulls[i];
    }
    m_statements.insert(sql, p);
    return *p;
}

// Binds params by position as TEXT of their own length. A null QByteArray sets the indicator to
// -1, so that parameter goes as NULL. Params beyond in->sqld are not bound. The indicators are
// read by isc_dsql_execute before it returns.
void RawFloor::execute(Prepared &p, isc_tr_handle *tr, const QVector<QByteArray> &params)
{
    XSQLDA *in = da(p.in);
    QVector<short> nulls(params.size(), 0);
    for (int i = 0; i < in->sqld && i < params.size(); ++i) {
        XSQLVAR &v = in->sqlvar[i];
        v.sqltype = SQL_TEXT | 1;
        v.sqllen = short(params[i].size());
        v.sqlscale = 0;
        v.sqldata = const_cast<char *>(params[i].constData());
        nulls[i] = params[i].isNull() ? -1 : 0;
        v.sqlind = &nulls[i];
    }
    ISC_STATUS_ARRAY status;
    isc_dsql_execute(status, tr, &p.handle, 1, in);
    check(status, "execute");
}

// Rows are copied out of the reused column buffers on each fetch, and a null column stays a
// default QByteArray. The cursor is closed at the end so the cached statement can run again.
RawFloor::Rows RawFloor::select(const QByteArray &sql, const QVector<QByteArray> &params)
{
    Prepared &p = prepared(sql, &m_read);
    execute(p, &m_read, params);
    Rows rows;
    rows.names = p.names;
    ISC_STATUS_ARRAY status;
    while (isc_dsql_fetch(status, &p.handle, 1, da(p.out)) == 0) {
        QVector<QByteArray> row(p.columns.size());
        for (int i = 0; i < p.columns.size(); ++i) {
            if (p.nulls[i] < 0)
                continue;
            short length = 0;
            std::memcpy(&length, p.columns[i].constData(), sizeof length);
            row[i] = QByteArray(p.columns[i].constData() + 2, length);
        }
        rows.values << row;
    }
    check(status, "fetch");
    isc_dsql_free_statement(status, &p.handle, DSQL_close);
    check(status, "close");
    return rows;
}

// On any exception from prepare or execute, the transaction is rolled back and the exception
// rethrown; otherwise it is committed.
void RawFloor::write(const QByteArray &sql, const QVector<QByteArray> &params)
{
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    static char readWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    isc_start_transaction(status, &tr, 1, &m_db, short(sizeof readWrite), readWrite);
    check(status, "start write transaction");
    try {
        execute(prepared(sql, &tr), &tr, params);
    } catch (...) {
        isc_rollback_transaction(status, &tr);
        throw;
    }
    isc_commit_transaction(status, &tr);
    check(status, "commit");
}
