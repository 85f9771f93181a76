#pragma once

#include "platform/db/ColumnInfo.h"
#include "platform/db/firebird/FbText.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <ibase.h>
#include <memory>

namespace Fb {

// One prepared statement of an attachment with its input and output
// descriptions. It is not tied to a transaction: each run names the
// transaction it runs in, so a cached statement serves reads and writes alike.
class Statement {
public:
    enum Kind { Select, SelectForUpdate, ExecProcedure, Ddl, Other };

    Statement(isc_db_handle *db, isc_tr_handle *tr, const QString &text, unsigned short dialect,
              const TextEncoding &encoding);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &text() const { return m_text; }
    Kind kind() const { return m_kind; }
    // Reads without writing: runs in the shared read-only transaction.
    bool isRead() const { return m_kind == Select; }
    const TColumns &inputs() const { return m_inputs; }
    const TColumns &outputs() const { return m_outputs; }

    struct Result {
        QVector<QVector<QVariant>> rows;
        int rowsAffected = 0;
    };
    // Binds one value per input marker and runs in the transaction tr; a
    // select's rows (or a procedure's output row) are read whole and the
    // cursor is closed again.
    Result run(isc_tr_handle *tr, const QVector<QVariant> &values);

    // A select's cursor read piece by piece: execute binds and runs it in tr
    // (the rows stay on the server), fetch appends at most max rows (all of
    // them when max < 0) and returns false once the last row was read, the
    // cursor then closed. A statement with an open cursor serves nobody else.
    void execute(isc_tr_handle *tr, const QVector<QVariant> &values);
    bool fetch(isc_tr_handle *tr, int max, QVector<QVector<QVariant>> &rows);
    void closeCursor() noexcept;

private:
    void describeOutputs();
    void describeInputs();
    int rowsAffected();
    QVector<QVariant> currentRow(isc_tr_handle *tr);

    isc_db_handle *m_db;
    isc_stmt_handle m_handle = 0;
    QString m_text;
    unsigned short m_dialect;
    TextEncoding m_encoding;
    Kind m_kind = Other;
    TColumns m_inputs;
    TColumns m_outputs;
    std::unique_ptr<char[]> m_in;  // XSQLDA as described
    std::unique_ptr<char[]> m_out; // XSQLDA pointing into m_outData
    QByteArray m_outData;
    QVector<short> m_outNulls;
    bool m_cursorOpen = false;
};

} // namespace Fb
