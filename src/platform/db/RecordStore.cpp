/*
 * Keeps the change log of the shared record store. Records flagged logged count as unapplied
 * changes, numbered in the order they were first changed; touch bumps the version and tells every
 * other cursor; clearLog accepts all changes, removing deleted records for good.
 */
#include "platform/db/RecordStore.h"

#include "platform/db/ClientDataSet.h"

int TRecordStore::changeCount() const
{
    int n = 0;
    for (const TRecord &r : records)
        if (r.alive && r.logged)
            ++n;
    return n;
}

void TRecordStore::markChanged(TRecord &record)
{
    if (!record.logged) {
        record.logged = true;
        record.changeOrder = nextChange++;
    }
}

void TRecordStore::touch(TClientDataSet *by)
{
    ++version;
    const std::vector<TClientDataSet *> others = cursors;
    for (TClientDataSet *c : others)
        if (c != by)
            c->storeChangedElsewhere();
}

void TRecordStore::clearLog()
{
    for (TRecord &r : records) {
        if (!r.alive || !r.logged)
            continue;
        r.logged = false;
        r.original.clear();
        r.assigned.clear();
        if (r.status != usDeleted)
            r.status = usUnmodified;
        else
            r.alive = false;
    }
}
