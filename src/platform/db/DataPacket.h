#pragma once

#include "platform/db/FieldDef.h"

#include <QBitArray>
#include <QVariant>
#include <QVector>

// Update status of a record: of the rows of a dataset and of the rows of a
// change-log copy (a modification there is its before-row, status
// usUnmodified, followed by the changed row, status usModified).
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

struct TPacketRow {
    QVector<QVariant> values;
    TUpdateStatus status = usUnmodified;
    // Fields that carry a value in a changed row; empty means all of them.
    QBitArray assigned;
};

// Structure and rows handed between providers and datasets: the whole data
// of a dataset, or a copy of its change log.
struct TDataPacket {
    TFieldDefs fieldDefs;
    QVector<TPacketRow> rows;
};
