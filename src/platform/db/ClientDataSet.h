#pragma once

#include "platform/db/DataField.h"
#include "platform/db/DataPacket.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/IndexDef.h"
#include "platform/db/RecordStore.h"
#include "platform/db/SQLParams.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class TDataSetProvider;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// An in-memory dataset with a change log. Records come from a provider (or
// from CreateDataSet, or from a data packet), are edited in place, and every
// unapplied change is kept with its update status until ApplyUpdates writes
// it back through the provider, MergeChangeLog accepts it or CancelUpdates
// drops it. Order (IndexFieldNames / IndexName) and Filter belong to the
// cursor; clone cursors share the records. Nested dataset fields hold detail
// records that a detail dataset shows for the master's current record.
class TClientDataSet : public QObject {
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TClientDataSet *)>;

    explicit TClientDataSet(QObject *owner = nullptr);
    ~TClientDataSet() override;

    // --- structure
    TFieldDefs &FieldDefs() { return m_fieldDefs; }
    // Opens an empty dataset with the structure of FieldDefs.
    void CreateDataSet();
    int FieldCount() const { return int(m_fields.size()); }
    TDataField *Fields(int index) const;
    // Throws EDatabaseError when there is no field of that name.
    TDataField *FieldByName(const QString &name) const;
    TDataField *FindField(const QString &name) const;

    // --- opening and data
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool active);
    void Open();
    void Close();
    const QString &ProviderName() const { return m_providerName; }
    void setProviderName(const QString &name) { m_providerName = name; }
    // A provider linked directly (otherwise ProviderName is looked up among
    // the objects of this dataset's owner).
    void setProvider(TDataSetProvider *provider);
    TDataSetProvider *Provider() const;
    TParams &Params() { return m_params; }
    // Takes the parameter list of the provider's query (values survive).
    void FetchParams();
    // Records asked of the provider at a time: -1 reads them all on Open;
    // a positive number reads that many and the next packet when the cursor
    // passes the last record read or a view asks for more (GetNextPacket).
    // What needs every record (Last, Locate, FindKey, an order, a filter,
    // appending, clones) reads the rest first; RecordCount counts the
    // records read so far.
    int PacketRecords = -1;
    bool CanFetchMore() const { return m_moreRows && Active(); }
    // Reads the next packet; returns how many records came.
    int GetNextPacket();
    // Reads every remaining record.
    void FetchAll();
    // Gives up the records not read yet and releases the provider's
    // cursor; the records read stay (a chosen row is always among them).
    void StopFetching();
    // Replaces structure and records by those of the packet and opens.
    void setData(TDataPacket packet);
    // Current records (the change log merged in).
    TDataPacket Data() const;
    // A copy of the change log, in the order the changes were made.
    TDataPacket Delta() const;
    // Writes the change log back through the provider and merges it.
    // Errors reach the caller and leave the change log as it was.
    virtual int ApplyUpdates(int maxErrors = 0);

    // --- state and cursor
    TDataSetState State() const { return m_state; }
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    int RecNo() const;
    void setRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // keyFields separated by ";"; values: one value or a QVariantList.
    bool Locate(const QString &keyFields, const QVariant &values, TLocateOptions options = {});
    // Looks the values up in the fields of the current index.
    bool FindKey(const QVariantList &values);

    // --- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Removes every record (and the change log), keeping structure and settings.
    void EmptyDataSet();

    // --- change log
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    void MergeChangeLog();
    void CancelUpdates();

    // --- order and filter
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &fields);
    TIndexDefs &IndexDefs() { return m_indexDefs; }
    const QString &IndexName() const { return m_indexName; }
    void setIndexName(const QString &name);
    const QString &Filter() const { return m_filterText; }
    void setFilter(const QString &expression);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);

    // --- clones and nesting
    // Shares the records of source; reset drops its order and filter.
    void CloneCursor(TClientDataSet *source, bool reset = false);
    // Makes this dataset show the nested records of a master's dataset field.
    void setDataSetField(TDataField *field);
    TDataField *DataSetField() const { return m_masterField; }

    // --- views
    void DisableControls() { ++m_disabled; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }
    // Field value and display text of a row of the current order, without moving.
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;

    // --- events (sender is the dataset)
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, OnNewRecord, OnStateChange;

    // --- used by fields and by the record store
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, const QVariant &value);
    QVariant fieldOldValue(int index) const;
    bool fieldAssigned(int index) const;
    void storeChangedElsewhere();

Q_SIGNALS:
    // Rows appeared, vanished or moved, or the dataset opened or closed.
    void layoutReset();
    // Values of one row (of the current order) changed.
    void rowChanged(int row);
    void currentRowChanged(int row);
    // Records read later go at the end: rows first..last of the current order.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();

protected:
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoAfterEdit();
    virtual void DoAfterInsert();
    virtual void DoAfterPost();
    virtual void DoAfterCancel();

private:
    struct SortKey {
        int field;
        bool descending;
        bool caseInsensitive;
    };

    void setStore(TRecordStorePtr store);
    void openStore();
    void buildFields();
    void setState(TDataSetState state);
    void checkActive() const;
    void checkBrowseMode();
    void ensureView() const;
    void rebuildView() const;
    TFieldDefs packetDefs() const;
    bool visible(const TRecord &record) const;
    int compareRecords(int a, int b) const;
    size_t sortedPosition(int record) const;
    void placeRecord(int record);
    void applyOrder();
    void applyFilter();
    void moveTo(int pos);
    int currentRecord() const;
    void changedOwnRecords();
    void notifyDetails();
    void notifyLayout();
    TRecordStorePtr nestedStore(int field);
    QVector<int> fieldIndexes(const QString &names) const;
    int readPacket(int count);
    void appendFetched(QVector<TPacketRow> rows);
    void stopFetching();

    TFieldDefs m_fieldDefs;
    TRecordStorePtr m_store;
    std::vector<std::unique_ptr<TDataField>> m_fields;
    TDataSetState m_state = dsInactive;

    mutable std::vector<int> m_view; // record numbers in the current order
    mutable int m_pos = -1;
    mutable quint64 m_viewVersion = 0;
    mutable int m_peek = -1; // record read instead of the current one (views)
    bool m_eof = true;
    bool m_bof = true;

    QVector<QVariant> m_buffer;
    QBitArray m_bufferAssigned;

    QString m_indexFieldNames;
    QString m_indexName;
    TIndexDefs m_indexDefs;
    std::vector<SortKey> m_sort;

    QString m_filterText;
    bool m_filtered = false;
    TFilterExpression m_filter;

    QString m_providerName;
    QPointer<TDataSetProvider> m_provider;
    TParams m_params;

    TDataField *m_masterField = nullptr;
    QPointer<TClientDataSet> m_master;
    std::vector<QPointer<TClientDataSet>> m_details;

    int m_disabled = 0;
    bool m_moreRows = false; // the provider still holds records of this opening
};
