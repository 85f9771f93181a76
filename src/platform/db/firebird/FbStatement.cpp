/*
 * Wraps one prepared DSQL statement. The constructor allocates and prepares it, reads its
 * statement type and describes its outputs and inputs. Output columns point into one buffer owned
 * by the statement, so each fetch overwrites the same storage and currentRow copies the values
 * out. Inputs are bound again on each execute from the described layout. For selects, execute
 * opens a cursor and fetch reads it, with at most one cursor open at a time.
 */
#include "platform/db/firebird/FbStatement.h"

#include "platform/db/FieldValues.h"
#include "platform/db/firebird/FbError.h"
#include "platform/db/firebird/FbValues.h"

#include <cstring>

namespace Fb {

namespace {

constexpr short InitialColumns = 24;

std::unique_ptr<char[]> newSqlda(short columns)
{
    // Zeroed so unused fields start empty; sqln tells the library how many variables it may fill.
    auto buffer = std::make_unique<char[]>(XSQLDA_LENGTH(columns));
    std::memset(buffer.get(), 0, XSQLDA_LENGTH(columns));
    auto *sqlda = reinterpret_cast<XSQLDA *>(buffer.get());
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = columns;
    return buffer;
}

XSQLDA *sqldaOf(const std::unique_ptr<char[]> &buffer)
{
    return reinterpret_cast<XSQLDA *>(buffer.get());
}

qsizetype dataSize(const XSQLVAR &var)
{
    const short type = short(var.sqltype & ~1);
    // A VARCHAR carries a two-byte length before its characters, so VARCHAR(10) needs 12 bytes.
    // Every other type takes at least 1 byte.
    return type == SQL_VARYING ? var.sqllen + 2 : qMax<short>(var.sqllen, 1);
}

int infoInteger(const char *at, int length)
{
    // Info answers give integers as little-endian bytes of the stated length.
    return int(isc_vax_integer(at, short(length)));
}

} // namespace

Statement::Statement(isc_db_handle *db, isc_tr_handle *tr, const QString &text, unsigned short dialect,
                     const TextEncoding &encoding)
    : m_db(db), m_text(text), m_dialect(dialect), m_encoding(encoding)
{
    const QByteArray sql = m_encoding.encodeStatement(text);
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, m_db, &m_handle);
    check(status);
    m_out = newSqlda(InitialColumns);
    // On failure the error is read from status before the free call overwrites it. The allocated
    // handle is then dropped, since the constructor throws.
    if (isc_dsql_prepare(status, tr, &m_handle, 0, sql.constData(), m_dialect, sqldaOf(m_out))) {
        const EFbError error = errorOf(status);
        isc_dsql_free_statement(status, &m_handle, DSQL_drop);
        throw error;
    }

    static const char items[] = {isc_info_sql_stmt_type};
    char answer[16] = {};
    isc_dsql_sql_info(status, &m_handle, sizeof items, items, sizeof answer, answer);
    check(status);
    if (answer[0] == isc_info_sql_stmt_type) {
        // The answer is the item byte, a two-byte length in bytes 1 and 2, and then the type value
        // from byte 3 onward.
        switch (infoInteger(answer + 3, infoInteger(answer + 1, 2))) {
        case isc_info_sql_stmt_select:
            m_kind = Select;
            break;
        case isc_info_sql_stmt_select_for_upd:
            m_kind = SelectForUpdate;
            break;
        case isc_info_sql_stmt_exec_procedure:
            m_kind = ExecProcedure;
            break;
        case isc_info_sql_stmt_ddl:
            m_kind = Ddl;
            break;
        default:
            m_kind = Other;
            break;
        }
    }
    describeOutputs();
    describeInputs();
}

Statement::~Statement()
{
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_drop);
    }
}

void Statement::describeOutputs()
{
    ISC_STATUS_ARRAY status;
    XSQLDA *out = sqldaOf(m_out);
    // The prepare already described up to 24 columns. Only a wider result needs a larger
    // descriptor and a second describe.
    if (out->sqld > out->sqln) {
        m_out = newSqlda(out->sqld);
        out = sqldaOf(m_out);
        isc_dsql_describe(status, &m_handle, SQLDA_VERSION1, out);
        check(status);
    }
    // Each slot is rounded up to 8 bytes so every column's data stays aligned: a VARCHAR(10) needs
    // 12 bytes and takes 16.
    qsizetype total = 0;
    for (int i = 0; i < out->sqld; ++i)
        total += (dataSize(out->sqlvar[i]) + 7) & ~qsizetype(7);
    m_outData = QByteArray(total, Qt::Uninitialized);
    m_outNulls = QVector<short>(out->sqld, 0);
    qsizetype at = 0;
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        m_outputs.append(describe(var));
        // Fetches write straight into these slots and indicators, so m_outData must keep its size
        // while the pointers are in use.
        var.sqldata = m_outData.data() + at;
        var.sqlind = &m_outNulls[i];
        at += (dataSize(var) + 7) & ~qsizetype(7);
    }
}

void Statement::describeInputs()
{
    ISC_STATUS_ARRAY status;
    m_in = newSqlda(InitialColumns);
    isc_dsql_describe_bind(status, &m_handle, SQLDA_VERSION1, sqldaOf(m_in));
    check(status);
    // Same two steps as for outputs: a 24-slot descriptor first, then one of the exact size when
    // the statement has more markers.
    if (sqldaOf(m_in)->sqld > sqldaOf(m_in)->sqln) {
        m_in = newSqlda(sqldaOf(m_in)->sqld);
        isc_dsql_describe_bind(status, &m_handle, SQLDA_VERSION1, sqldaOf(m_in));
        check(status);
    }
    const XSQLDA *in = sqldaOf(m_in);
    for (int i = 0; i < in->sqld; ++i)
        m_inputs.append(describe(in->sqlvar[i]));
}

namespace {

// The described input, pointed at one run's values (kept alive by storage).
struct BoundInput {
    std::unique_ptr<char[]> buffer;
    QVector<QByteArray> storage;
    QVector<short> nulls;
    XSQLDA *sqlda() const { return reinterpret_cast<XSQLDA *>(buffer.get()); }
};

BoundInput bindInput(const std::unique_ptr<char[]> &described, const TColumns &inputs,
                            const QVector<QVariant> &values, const ValueContext &blobs)
{
    const short count = short(inputs.count());
    // Checked before any binding, so a statement with 3 markers given 2 values fails and reports
    // both counts.
    if (values.size() != count)
        throw EDatabaseError(QStringLiteral("O comando espera %1 parâmetros e recebeu %2.").arg(count).arg(values.size()));
    BoundInput b;
    // The described layout is copied here, so m_in stays as described and each run binds from the
    // same types. sqld holds the real count, which can be zero.
    b.buffer = newSqlda(qMax<short>(count, 1));
    XSQLDA *in = b.sqlda();
    std::memcpy(in, sqldaOf(described), XSQLDA_LENGTH(qMax<short>(count, 1)));
    in->sqln = qMax<short>(count, 1);
    in->sqld = count;
    b.storage.resize(count);
    b.nulls = QVector<short>(count, 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR &var = in->sqlvar[i];
        if (FieldValues::isNull(values[i])) {
            // A null still gets a zeroed buffer of the column's size behind sqldata, and its
            // indicator is set to -1.
            b.storage[i] = QByteArray(dataSize(var), '\0');
            var.sqldata = b.storage[i].data();
            b.nulls[i] = -1;
        } else {
            writeValue(var, values[i], b.storage[i], blobs);
        }
        // The low bit of sqltype makes the library read the indicator, for null and non-null
        // values alike.
        var.sqltype = short(var.sqltype | 1);
        var.sqlind = &b.nulls[i];
    }
    return b;
}

} // namespace

Statement::Result Statement::run(isc_tr_handle *tr, const QVector<QVariant> &values)
{
    ISC_STATUS_ARRAY status;
    Result result;
    XSQLDA *out = sqldaOf(m_out);
    // A procedure with outputs returns its single row from execute2 itself, with no cursor to
    // fetch.
    if (m_kind == ExecProcedure && out->sqld > 0) {
        const BoundInput in = bindInput(m_in, m_inputs, values, ValueContext{m_db, tr, &m_encoding});
        isc_dsql_execute2(status, tr, &m_handle, SQLDA_VERSION1, in.sqlda(), out);
        check(status);
        result.rows << currentRow(tr);
        result.rowsAffected = rowsAffected();
        return result;
    }
    execute(tr, values);
    // Statements with no result set report the summed insert, update and delete counts instead.
    if (m_kind != Select && m_kind != SelectForUpdate) {
        result.rowsAffected = rowsAffected();
        return result;
    }
    fetch(tr, -1, result.rows);
    // For a select the count is the number of rows read, which is every row because max is -1.
    result.rowsAffected = int(result.rows.size());
    return result;
}

void Statement::execute(isc_tr_handle *tr, const QVector<QVariant> &values)
{
    // A second execute while a cursor is open is refused: the cursor must first be fetched to the
    // end or closed with closeCursor.
    if (m_cursorOpen)
        throw EDatabaseError(QStringLiteral("O comando já tem um cursor aberto."));
    ISC_STATUS_ARRAY status;
    const BoundInput in = bindInput(m_in, m_inputs, values, ValueContext{m_db, tr, &m_encoding});
    isc_dsql_execute(status, tr, &m_handle, SQLDA_VERSION1, in.sqlda());
    check(status);
    // Only selects leave a cursor open for fetch to read.
    m_cursorOpen = m_kind == Select || m_kind == SelectForUpdate;
}

bool Statement::fetch(isc_tr_handle *tr, int max, QVector<QVector<QVariant>> &rows)
{
    if (!m_cursorOpen)
        return false;
    ISC_STATUS_ARRAY status;
    XSQLDA *out = sqldaOf(m_out);
    try {
        // A negative max reads until the end; any other max reads at most that many rows.
        for (int n = 0; max < 0 || n < max; ++n) {
            const ISC_STATUS rc = isc_dsql_fetch(status, &m_handle, SQLDA_VERSION1, out);
            // A return code of 100 marks the end. DSQL_close closes the cursor but keeps the
            // statement prepared, and false means no rows remain.
            if (rc == 100) {
                m_cursorOpen = false;
                isc_dsql_free_statement(status, &m_handle, DSQL_close);
                check(status);
                return false;
            }
            check(status);
            rows << currentRow(tr);
        }
    } catch (...) {
        // Any failure closes the cursor, so the statement can be executed again.
        closeCursor();
        throw;
    }
    // true means max rows were read and more rows may follow.
    return true;
}

void Statement::closeCursor() noexcept
{
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    ISC_STATUS_ARRAY status;
    // The status is not checked here, which keeps the function noexcept.
    isc_dsql_free_statement(status, &m_handle, DSQL_close);
}

QVector<QVariant> Statement::currentRow(isc_tr_handle *tr)
{
    const ValueContext blobs{m_db, tr, &m_encoding};
    const XSQLDA *out = sqldaOf(m_out);
    QVector<QVariant> row(out->sqld);
    // Values are copied out of the shared output buffer before the next fetch overwrites it.
    for (int c = 0; c < out->sqld; ++c)
        row[c] = readValue(out->sqlvar[c], blobs);
    return row;
}

int Statement::rowsAffected()
{
    ISC_STATUS_ARRAY status;
    static const char items[] = {isc_info_sql_records};
    char answer[64] = {};
    isc_dsql_sql_info(status, &m_handle, sizeof items, items, sizeof answer, answer);
    check(status);
    if (answer[0] != isc_info_sql_records)
        return 0;
    int affected = 0;
    // After the item byte and the two-byte total length, each entry is a count type, a two-byte
    // length and the count itself.
    const char *p = answer + 3;
    const char *end = answer + sizeof answer;
    while (p < end && *p != isc_info_end) {
        const char item = *p++;
        const int length = infoInteger(p, 2);
        p += 2;
        const int value = infoInteger(p, length);
        p += length;
        // Only insert, update and delete counts are summed, so 2 inserted and 1 updated give 3;
        // selected rows are not counted.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count
            || item == isc_info_req_delete_count)
            affected += value;
    }
    return affected;
}

} // namespace Fb
