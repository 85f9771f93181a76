#pragma once

#include "platform/db/DataPacket.h"

#include <QMetaType>
#include <memory>
#include <vector>

class TClientDataSet;

// One record of a dataset, with what the change log needs to know about it.
struct TRecord {
    QVector<QVariant> values;
    // Values when the first unapplied change was made (modified and deleted records).
    QVector<QVariant> original;
    // Fields assigned since then (modified records); empty means all.
    QBitArray assigned;
    TUpdateStatus status = usUnmodified;
    bool logged = false; // carries an unapplied change
    bool alive = true;   // false once removed for good
    quint64 changeOrder = 0;
};

// The records and structure shared by a dataset and its clone cursors. Each
// cursor keeps its own order and filter over them; the version tells cursors
// when another one changed the records under them.
class TRecordStore {
public:
    TFieldDefs defs;
    std::vector<TRecord> records;
    quint64 version = 0;
    quint64 nextChange = 1;
    std::vector<TClientDataSet *> cursors;

    int changeCount() const;
    // A record that takes the given values as an unapplied change.
    void markChanged(TRecord &record);
    void touch(TClientDataSet *by);
    void clearLog();
};

using TRecordStorePtr = std::shared_ptr<TRecordStore>;
Q_DECLARE_METATYPE(TRecordStorePtr)
