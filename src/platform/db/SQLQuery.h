#pragma once

#include "platform/db/ColumnInfo.h"
#include "platform/db/SQLCursor.h"
#include "platform/db/Field.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLParams.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>

// A statement given as lines of SQL text with named parameters (":NAME").
// Open runs a select in the connection's shared read transaction and keeps
// its rows; the cursor is closed at once. OpenOnDemand reads only the first
// rows and leaves the cursor open for FetchMore (Next reads on by itself);
// Close, a new Open and ExecSQL close it. ExecSQL runs any other statement,
// which commits on its own (see TCRSQLConnection for the transactions).
class TSQLQuery : public QObject {
    Q_OBJECT
public:
    explicit TSQLQuery(QObject *owner = nullptr);
    ~TSQLQuery() override;

    QStringList SQL;
    TCRSQLConnection *SQLConnection = nullptr;
    // A lookup by exact value can find nothing when a text parameter is
    // longer than its column; with this set, Open returns no rows instead of
    // the server's truncation error.
    bool EmptyOnOversizedText = false;

    // Parameters of the current text (rebuilt when the text changed).
    TParams &Params();
    TParam &ParamByName(const QString &name);

    void Open();
    // Opens with at most firstRows rows read; later reads take batch rows.
    void OpenOnDemand(int firstRows, int batch);
    // Rows remain on the server.
    bool CanFetchMore() const;
    // Reads at most count more rows (every remaining row when count < 0)
    // after those held; returns how many came.
    int FetchMore(int count);
    void Close();
    bool Active() const { return m_active; }
    // Runs a statement that returns no rows; returns the number of rows affected.
    int ExecSQL();

    bool Eof() const { return !m_active || (m_row >= m_rows.size() && !CanFetchMore()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    void First() { m_row = 0; }
    void Next();
    // Rows read so far.
    int RecordCount() const { return int(m_rows.size()); }
    int RecNo() const { return m_row + 1; }

    int FieldCount() const { return m_record.count(); }
    // Field definitions of the last result (names, types, sizes).
    const TColumns &FieldDefs() const { return m_record; }
    bool HasField(const QString &name) const { return m_record.indexOf(name) >= 0; }
    // Throws EDatabaseError when there is no such field or no current row.
    TField FieldByName(const QString &name) const;
    TField Fields(int index) const;

    // Hands the buffered rows over (used by providers to fill datasets).
    QVector<QVector<QVariant>> takeRows();

protected:
    // Runs first thing in Open (queries that assemble their text use it).
    virtual void DoBeforeOpen() {}

private:
    TStatementResult run(bool select);
    QVector<QVariant> boundValues();
    TParamFilter paramFilter(bool select) const;

    TParams m_params;
    QStringList m_parsedFrom; // the lines m_parsed was made from
    ParsedStatement m_parsed;
    void syncParams();

    bool m_active = false;
    TColumns m_record;
    QVector<QVector<QVariant>> m_rows;
    int m_row = 0;
    std::unique_ptr<TSQLCursor> m_cursor;
    int m_batch = 0;
};
