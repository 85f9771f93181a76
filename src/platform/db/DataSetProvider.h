#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/SQLParams.h"
#include "platform/db/SQLQuery.h"

#include <QObject>
#include <QPointer>

// Reads the rows of a query into data packets for client datasets and writes
// a dataset's change log back to the query's table as parameterised INSERT,
// UPDATE and DELETE statements, all in one read-write transaction of the
// connection: either every change is written or none (a refused commit
// included, which leaves no transaction open), and an error reaches the
// caller with the database's own message.
//
// Which fields are written: those read from the table being updated (their
// origin), with pfInUpdate in SET / VALUES and pfInKey or pfInWhere in the
// WHERE (texts of unlimited size are never compared). An update writes only
// the fields assigned in the change; an insert the fields with a value among
// those with pfInUpdate or pfInKey, so that defaults and triggers still apply.
class TDataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit TDataSetProvider(QObject *owner = nullptr);

    TSQLQuery *DataSet() const { return m_dataSet; }
    void setDataSet(TSQLQuery *query) { m_dataSet = query; }
    // Table written by ApplyUpdates; by default the table after the main FROM.
    QString UpdateTableName;

    QStringList ParamNames() const;
    // Opens the query with the given parameter values and hands its rows
    // over: all of them, or the first packetRecords when that is positive,
    // the query left open for GetNextPacket until its last row is handed.
    TDataPacket GetData(const TParams &params = TParams(), int packetRecords = -1);
    bool HasMoreRows() const;
    // The next count rows (all that remain when count < 0).
    QVector<TPacketRow> GetNextPacket(int count);
    // Gives up the rows not yet handed over.
    void CloseCursor();
    void ApplyUpdates(const TDataPacket &delta);

    QString tableName() const;
    static TFieldDefs fieldDefsOf(const TColumns &record);

private:
    TSQLQuery &query() const;
    QVector<TPacketRow> takePacketRows();

    QPointer<TSQLQuery> m_dataSet;
};
