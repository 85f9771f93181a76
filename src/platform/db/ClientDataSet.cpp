/*
 * An in-memory dataset cursor over a shared TRecordStore: records come from a provider (whole or
 * in packets), from a data packet, from field definitions alone, or from a nested field of a
 * master record, and clones and details can share one store. Each cursor keeps m_view, store
 * indexes filtered and sorted, rebuilt lazily when the store version differs from m_viewVersion;
 * m_pos indexes that view. Edits live in m_buffer during dsEdit/dsInsert, and Post writes them to
 * the record, logging its first change with the original values so Delta, ApplyUpdates,
 * MergeChangeLog and CancelUpdates can work from the log. View signals are held back while
 * m_disabled is nonzero.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/FieldValues.h"

#include <algorithm>

namespace {

// Splits a ';'-separated list, trimming each name and dropping empty ones: "A; ;B;" gives ["A",
// "B"].
QStringList splitNames(const QString &names)
{
    QStringList list;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            list << n.trimmed();
    return list;
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

TClientDataSet::TClientDataSet(QObject *owner) : QObject(owner) {}

// Leaves the master's detail list and the store's cursor list, so neither keeps a pointer to this
// cursor.
TClientDataSet::~TClientDataSet()
{
    setDataSetField(nullptr);
    setStore(nullptr);
}

// ---------------------------------------------------------------- structure

TDataField *TClientDataSet::Fields(int index) const
{
    // The index is checked against the field objects built at opening, not against the field
    // definitions.
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("%1: índice de campo fora dos limites (%2)").arg(objectName()).arg(index));
    return m_fields[size_t(index)].get();
}

// Linear and case-insensitive; the first field with the name wins, and an unknown name gives null
// instead of raising.
TDataField *TClientDataSet::FindField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TDataField *TClientDataSet::FieldByName(const QString &name) const
{
    if (TDataField *f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), name));
}

// Turns "A;B" into field positions in list order; an unknown name raises through FieldByName.
QVector<int> TClientDataSet::fieldIndexes(const QString &names) const
{
    QVector<int> indexes;
    for (const QString &n : splitNames(names))
        indexes << FieldByName(n)->Index();
    return indexes;
}

// Field objects follow m_fieldDefs in definition order. An old field is reused only when both its
// name (case-insensitive) and its data type match; it is moved out of m_fields, so it serves at
// most one definition and a duplicate name gets a new field. Unmatched old fields are dropped with
// the old vector.
void TClientDataSet::buildFields()
{
    std::vector<std::unique_ptr<TDataField>> fields;
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const TFieldDef &def = m_fieldDefs[i];
        // Fields that survive a reopening keep their display settings.
        auto old = std::find_if(m_fields.begin(), m_fields.end(), [&def](const std::unique_ptr<TDataField> &f) {
            return f && f->FieldName().compare(def.Name, Qt::CaseInsensitive) == 0 && f->DataType() == def.DataType;
        });
        if (old != m_fields.end()) {
            (*old)->setDefinition(def, i);
            fields.push_back(std::move(*old));
        } else {
            fields.push_back(std::make_unique<TDataField>(this, def, i));
        }
    }
    m_fields = std::move(fields);
}

// Opens an empty store built from the field definitions set on the dataset, with no provider
// involved; Close runs first, so any pending edit is cancelled.
void TClientDataSet::CreateDataSet()
{
    Close();
    if (m_fieldDefs.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: nenhuma definição de campo informada").arg(objectName()));
    auto store = std::make_shared<TRecordStore>();
    store->defs = m_fieldDefs;
    setStore(store);
    openStore();
    DoAfterOpen();
}

// ---------------------------------------------------------------- opening

void TClientDataSet::setStore(TRecordStorePtr store)
{
    // Every store change leaves the cursor with an empty view and no current record; the caller
    // rebuilds the view afterwards, as openStore does.
    if (m_store) {
        auto &c = m_store->cursors;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    m_store = std::move(store);
    if (m_store)
        m_store->cursors.push_back(this);
    m_view.clear();
    m_pos = -1;
    m_viewVersion = 0;
}

void TClientDataSet::setProvider(TDataSetProvider *provider)
{
    m_provider = provider;
}

TDataSetProvider *TClientDataSet::Provider() const
{
    // A provider set directly is used when no name is set or when its object name matches the
    // name; otherwise the name is looked up case-insensitively among every descendant of the
    // parent, since findChildren is recursive. No parent or no match gives null.
    if (m_providerName.isEmpty() || (m_provider && m_provider->objectName().compare(m_providerName, Qt::CaseInsensitive) == 0))
        return m_provider;
    if (parent())
        for (TDataSetProvider *p : parent()->findChildren<TDataSetProvider *>())
            if (p->objectName().compare(m_providerName, Qt::CaseInsensitive) == 0)
                return p;
    return nullptr;
}

void TClientDataSet::FetchParams()
{
    if (TDataSetProvider *p = Provider())
        m_params.rebuild(p->ParamNames());
}

void TClientDataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Does nothing on an open dataset. A detail takes the nested store of the master's current record;
// any other dataset asks the provider for a packet. BeforeOpen runs before these checks, so it
// runs even when opening then fails.
void TClientDataSet::Open()
{
    if (Active())
        return;
    DoBeforeOpen();
    if (m_masterField) {
        if (!m_master || !m_master->Active())
            throw EDatabaseError(QStringLiteral("%1: o dataset mestre não está aberto").arg(objectName()));
        setStore(m_master->nestedStore(m_masterField->Index()));
    } else {
        TDataSetProvider *provider = Provider();
        if (!provider)
            throw EDatabaseError(QStringLiteral("%1: provider ausente ou pacote de dados não informado").arg(objectName()));
        // an order or a filter needs every record before showing any
        const bool inPackets = PacketRecords > 0 && m_indexFieldNames.isEmpty() && m_indexName.isEmpty()
                               && !m_filtered;
        // -1 asks for every row; in packets the first PacketRecords rows come now. Example:
        // PacketRecords 50 and 120 rows gives 50 now, and Next, MoveBy or setRecNo read more as
        // they reach the end.
        TDataPacket packet = provider->GetData(m_params, inPackets ? PacketRecords : -1);
        m_moreRows = inPackets && provider->HasMoreRows();
        auto store = std::make_shared<TRecordStore>();
        store->defs = std::move(packet.fieldDefs);
        store->records.reserve(size_t(packet.rows.size()));
        for (TPacketRow &row : packet.rows) {
            TRecord r;
            r.values = std::move(row.values);
            store->records.push_back(std::move(r));
        }
        setStore(store);
    }
    openStore();
    DoAfterOpen();
}

// Unlike Open, keeps each row's update status and assigned mask; Close has already stopped any
// pending fetch.
void TClientDataSet::setData(TDataPacket packet)
{
    Close();
    auto store = std::make_shared<TRecordStore>();
    store->defs = std::move(packet.fieldDefs);
    store->records.reserve(size_t(packet.rows.size()));
    for (TPacketRow &row : packet.rows) {
        TRecord r;
        r.values = std::move(row.values);
        r.status = row.status;
        r.assigned = std::move(row.assigned);
        store->records.push_back(std::move(r));
    }
    setStore(store);
    openStore();
    DoAfterOpen();
}

// The last step of every opening: the order is checked before the filter, and on either failure
// the store is detached and the error rethrown, so the dataset stays closed.
void TClientDataSet::openStore()
{
    m_fieldDefs = m_store->defs;
    buildFields();
    try {
        applyOrder();
    } catch (const EDatabaseError &) {
        // A bad index leaves no sort settings behind, so reopening does not fail on it again.
        m_sort.clear();
        m_indexFieldNames.clear();
        m_indexName.clear();
        setStore(nullptr);
        throw;
    }
    try {
        applyFilter();
    } catch (const EDatabaseError &) {
        // opening unfiltered would show (and let edit) every row: stay
        // closed, the filter kept as set so that it can be corrected
        m_filter = TFilterExpression();
        setStore(nullptr);
        throw;
    }
    setState(dsBrowse);
    rebuildView();
    // The first visible record becomes current; an empty view gives no current record and Eof.
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notifyLayout();
    notifyDetails();
    if (!m_disabled)
        emit currentRowChanged(m_pos);
}

// Pending edits are cancelled, not posted; BeforeClose still sees open data, and details close
// before the store is detached.
void TClientDataSet::Close()
{
    if (!Active())
        return;
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    if (BeforeClose)
        BeforeClose(this);
    stopFetching();
    for (const auto &d : m_details)
        if (d)
            d->Close();
    setStore(nullptr);
    setState(dsInactive);
    if (AfterClose)
        AfterClose(this);
    notifyLayout();
}

// The structure with the provider flags and origins the fields carry now.
TFieldDefs TClientDataSet::packetDefs() const
{
    // Copies ProviderFlags, Origin and Required from the field objects back into the definitions
    // by position, so settings made on fields after opening reach the provider.
    TFieldDefs defs = m_fieldDefs;
    for (int i = 0; i < FieldCount() && i < defs.Count(); ++i) {
        defs[i].ProviderFlags = m_fields[size_t(i)]->ProviderFlags;
        defs[i].Origin = m_fields[size_t(i)]->Origin;
        defs[i].Required = m_fields[size_t(i)]->Required;
    }
    return defs;
}

// Every live, non-deleted record in store order, not view order, so the filter does not apply;
// each row is marked unmodified. FetchAll runs first so the packet is complete, which is why const
// is cast away.
TDataPacket TClientDataSet::Data() const
{
    checkActive();
    const_cast<TClientDataSet *>(this)->FetchAll();
    TDataPacket packet;
    packet.fieldDefs = packetDefs();
    for (const TRecord &r : m_store->records)
        if (r.alive && !(r.logged && r.status == usDeleted))
            packet.rows << TPacketRow{r.values, usUnmodified, QBitArray()};
    return packet;
}

// Logged records in the order they were first changed. A modified record gives two rows: its
// original values, then a row holding only the assigned fields, the rest null. Example: fields (A,
// B) with only B set gives [origA, origB] unmodified, then [null, newB] modified with bits 01.
TDataPacket TClientDataSet::Delta() const
{
    checkActive();
    TDataPacket packet;
    packet.fieldDefs = packetDefs();
    std::vector<const TRecord *> changed;
    for (const TRecord &r : m_store->records)
        if (r.alive && r.logged)
            changed.push_back(&r);
    std::sort(changed.begin(), changed.end(),
              [](const TRecord *a, const TRecord *b) { return a->changeOrder < b->changeOrder; });
    for (const TRecord *r : changed) {
        switch (r->status) {
        case usModified: {
            packet.rows << TPacketRow{r->original, usUnmodified, QBitArray()};
            TPacketRow after{QVector<QVariant>(r->values.size()), usModified, r->assigned};
            // An empty mask means every field counts as assigned.
            if (after.assigned.isEmpty())
                after.assigned = QBitArray(int(r->values.size()), true);
            for (int i = 0; i < r->values.size(); ++i)
                if (after.assigned.testBit(i))
                    after.values[i] = r->values[i];
            packet.rows << after;
            break;
        }
        case usInserted:
            packet.rows << TPacketRow{r->values, usInserted, QBitArray()};
            break;
        case usDeleted:
            // A deleted record carries its values from before its first change when an original
            // was kept.
            packet.rows << TPacketRow{r->original.isEmpty() ? r->values : r->original, usDeleted, QBitArray()};
            break;
        case usUnmodified:
            break;
        }
    }
    return packet;
}

// Posts any pending edit, does nothing with an empty log, sends the delta to the provider and
// clears the log only when the provider returns without raising; the result is always 0.
int TClientDataSet::ApplyUpdates(int maxErrors)
{
    Q_UNUSED(maxErrors) // one transaction: any error undoes the whole apply
    checkActive();
    checkBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    TDataSetProvider *provider = Provider();
    if (!provider)
        throw EDatabaseError(QStringLiteral("%1: provider ausente ou pacote de dados não informado").arg(objectName()));
    provider->ApplyUpdates(Delta());
    MergeChangeLog();
    return 0;
}

// ---------------------------------------------------------------- state and cursor

void TClientDataSet::setState(TDataSetState state)
{
    // OnStateChange fires only on a real change of state.
    if (m_state == state)
        return;
    m_state = state;
    if (OnStateChange)
        OnStateChange(this);
}

void TClientDataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: não é possível executar esta operação com o dataset fechado").arg(objectName()));
}

// A pending edit is posted, not cancelled, so navigation and most operations commit the buffer and
// can raise Post's required-field error.
void TClientDataSet::checkBrowseMode()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
}

// Every cursor move passes here: BeforeScroll, then details reload for the new master record
// before views hear of it, then AfterScroll. Callers set Bof and Eof afterwards.
void TClientDataSet::moveTo(int pos)
{
    if (BeforeScroll)
        BeforeScroll(this);
    m_pos = pos;
    notifyDetails();
    if (!m_disabled)
        emit currentRowChanged(m_pos);
    if (AfterScroll)
        AfterScroll(this);
}

void TClientDataSet::First()
{
    checkBrowseMode();
    ensureView();
    moveTo(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

// Reads every pending packet first so that the last record is the true last.
void TClientDataSet::Last()
{
    checkBrowseMode();
    FetchAll();
    ensureView();
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void TClientDataSet::Next()
{
    checkBrowseMode();
    ensureView();
    // At the last loaded record one more packet is read before deciding; with nothing after it Eof
    // is set and the cursor stays on the last record.
    if (m_pos + 1 >= int(m_view.size()) && CanFetchMore()) {
        GetNextPacket();
        ensureView();
    }
    m_bof = false;
    if (m_pos + 1 < int(m_view.size())) {
        moveTo(m_pos + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void TClientDataSet::Prior()
{
    checkBrowseMode();
    ensureView();
    m_eof = false;
    if (m_pos > 0) {
        moveTo(m_pos - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void TClientDataSet::MoveBy(int distance)
{
    checkBrowseMode();
    ensureView();
    // Reads packets until the target is loaded or none remain, then clamps it into the view.
    // Example: 10 records, at position 8, MoveBy(5) gives target 13, last 9: moves to 9 with Eof
    // true.
    while (m_pos + distance >= int(m_view.size()) && CanFetchMore()) {
        GetNextPacket();
        ensureView();
    }
    const int target = m_pos + distance;
    const int last = int(m_view.size()) - 1;
    moveTo(std::clamp(target, last < 0 ? -1 : 0, last));
    m_eof = target > last || m_view.empty();
    m_bof = target < 0 || m_view.empty();
}

bool TClientDataSet::Eof() const
{
    // A closed dataset reads as both Bof and Eof, and so does an empty view.
    if (!Active())
        return true;
    ensureView();
    return m_eof || m_view.empty();
}

bool TClientDataSet::Bof() const
{
    if (!Active())
        return true;
    ensureView();
    return m_bof || m_view.empty();
}

int TClientDataSet::RecNo() const
{
    // One-based; -1 while inserting, since the new record has no place in the view yet, and 0 with
    // no current record.
    if (!Active() || m_state == dsInsert)
        return -1;
    ensureView();
    return m_pos + 1;
}

void TClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    ensureView();
    // Reads packets until recNo is loaded; out-of-range numbers are clamped to the first or last
    // record, and an empty view or the current record itself triggers no scroll events.
    while (recNo > int(m_view.size()) && CanFetchMore()) {
        GetNextPacket();
        ensureView();
    }
    if (m_view.empty() || recNo - 1 == m_pos)
        return;
    moveTo(std::clamp(recNo - 1, 0, int(m_view.size()) - 1));
    m_eof = m_bof = false;
}

int TClientDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    ensureView();
    return int(m_view.size());
}

int TClientDataSet::currentRecord() const
{
    if (!m_store)
        return -1;
    ensureView();
    // Maps the cursor position through the view to a store index, or -1.
    return m_pos >= 0 && m_pos < int(m_view.size()) ? m_view[size_t(m_pos)] : -1;
}

// Reads every row first so records not yet fetched can be found, converts each value to its key
// field's type, then scans the view in order and moves to the first match. A partial key applies
// only when both key and record value are strings; other types compare for equality. No match
// leaves the cursor where it was.
bool TClientDataSet::Locate(const QString &keyFields, const QVariant &values, TLocateOptions options)
{
    checkBrowseMode();
    const QVector<int> fields = fieldIndexes(keyFields);
    // A single field may take a bare value; a list must give exactly one value per field.
    const QVariantList wanted = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (wanted.size() != fields.size())
        throw EDatabaseError(QStringLiteral("%1: número de valores diferente do número de campos em Locate").arg(objectName()));
    FetchAll();
    QVariantList keys;
    const bool partial = options.testFlag(loPartialKey);
    const bool ci = options.testFlag(loCaseInsensitive);
    for (int i = 0; i < fields.size(); ++i) {
        const TFieldType type = m_fieldDefs[fields[i]].DataType;
        try {
            keys << FieldValues::coerce(wanted[i], type);
        } catch (const EConvertError &) {
            return false; // a value the field cannot hold is in no record
        }
    }
    ensureView();
    for (size_t row = 0; row < m_view.size(); ++row) {
        const QVector<QVariant> &rec = m_store->records[size_t(m_view[row])].values;
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant &v = rec[fields[i]];
            if (partial && keys[i].typeId() == QMetaType::QString && v.typeId() == QMetaType::QString)
                match = v.toString().startsWith(keys[i].toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                match = FieldValues::equal(v, keys[i], ci);
        }
        if (match) {
            moveTo(int(row));
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

bool TClientDataSet::FindKey(const QVariantList &values)
{
    // Binary search in the current sort order; fewer values than sort keys match on the leading
    // keys. Example: sort on (City, Name) and values ["Rio"]: the first record whose City equals
    // "Rio" becomes current.
    checkBrowseMode();
    if (m_sort.empty())
        throw EDatabaseError(QStringLiteral("%1: nenhum índice ativo para FindKey").arg(objectName()));
    if (values.size() > int(m_sort.size()))
        throw EDatabaseError(QStringLiteral("%1: mais valores que campos no índice").arg(objectName()));
    FetchAll();
    QVariantList keys;
    for (int i = 0; i < values.size(); ++i) {
        try {
            keys << FieldValues::coerce(values[i], m_fieldDefs[m_sort[size_t(i)].field].DataType);
        } catch (const EConvertError &) {
            return false;
        }
    }
    ensureView();
    auto compareKey = [this, &keys](int record) {
        const QVector<QVariant> &rec = m_store->records[size_t(record)].values;
        for (int i = 0; i < keys.size(); ++i) {
            const SortKey &k = m_sort[size_t(i)];
            int c = FieldValues::compare(rec[k.field], keys[i], k.caseInsensitive);
            if (k.descending)
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    };
    // The value argument is unused: the lambda compares each record with keys, giving the first
    // record not before the key, which must then compare equal.
    const auto it = std::lower_bound(m_view.begin(), m_view.end(), 0,
                                     [&compareKey](int record, int) { return compareKey(record) < 0; });
    if (it == m_view.end() || compareKey(*it) != 0)
        return false;
    moveTo(int(it - m_view.begin()));
    m_eof = m_bof = false;
    return true;
}

// ---------------------------------------------------------------- editing

void TClientDataSet::Append()
{
    // The new record exists only in m_buffer, all null with nothing assigned, until Post; it has
    // no place in the view. Details reload, reading the empty field of the buffer.
    checkBrowseMode();
    FetchAll(); // a new record goes after every record of the opening
    if (BeforeInsert)
        BeforeInsert(this);
    m_buffer = QVector<QVariant>(FieldCount());
    m_bufferAssigned = QBitArray(FieldCount(), false);
    setState(dsInsert);
    if (OnNewRecord)
        OnNewRecord(this);
    notifyDetails();
    DoAfterInsert();
}

void TClientDataSet::Insert()
{
    // Same as Append: Post places the record, so the cursor position does not matter.
    Append();
}

void TClientDataSet::Edit()
{
    // Already editing: nothing. An empty dataset starts an insert instead. The buffer copies the
    // current values, and its assigned bits record only fields set through setFieldValue.
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (IsEmpty()) {
        Append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(this);
    m_buffer = m_store->records[size_t(currentRecord())].values;
    m_bufferAssigned = QBitArray(FieldCount(), false);
    setState(dsEdit);
    DoAfterEdit();
}

void TClientDataSet::setFieldValue(int index, const QVariant &value)
{
    // Only the buffer changes until Post. In edit mode the current row is repainted; an inserted
    // record has no row yet.
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: o dataset não está em modo de edição ou inserção").arg(objectName()));
    TDataField *field = Fields(index);
    if (field->ReadOnly)
        throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser modificado").arg(field->DisplayLabel));
    m_buffer[index] = value;
    m_bufferAssigned.setBit(index);
    if (m_state == dsEdit && !m_disabled)
        emit rowChanged(m_pos);
}

void TClientDataSet::Post()
{
    // BeforePost and the required-field check run first; raising leaves the edit state and buffer
    // in place.
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforePost)
        BeforePost(this);
    for (const auto &f : m_fields)
        if (f->Required && m_buffer[f->Index()].isNull())
            throw EDatabaseError(QStringLiteral("O campo '%1' deve ter um valor").arg(f->DisplayLabel));
    int record;
    if (m_state == dsEdit) {
        record = currentRecord();
        TRecord &rec = m_store->records[size_t(record)];
        // The first change of an unlogged unmodified record keeps its original values and starts
        // an empty assigned mask; a record with another status keeps its status and original.
        if (!rec.logged) {
            if (rec.status == usUnmodified) {
                rec.original = rec.values;
                rec.status = usModified;
                rec.assigned = QBitArray(FieldCount(), false);
            }
            m_store->markChanged(rec);
        }
        // Assigned bits accumulate over posts, so Delta sends every field changed since the last
        // merge; an empty mask, meaning every field, stays empty.
        if (rec.status == usModified && !rec.assigned.isEmpty())
            rec.assigned |= m_bufferAssigned;
        rec.values = std::move(m_buffer);
    } else {
        TRecord rec;
        rec.values = std::move(m_buffer);
        rec.status = usInserted;
        m_store->markChanged(rec);
        m_store->records.push_back(std::move(rec));
        record = int(m_store->records.size()) - 1;
    }
    // Read before setState changes m_state.
    const bool inserted = m_state == dsInsert;
    m_buffer.clear();
    setState(dsBrowse);
    placeRecord(record);
    changedOwnRecords();
    notifyDetails();
    // An insert changes the row count, so views get a full reset; an edit in place needs only its
    // row repainted.
    if (inserted)
        notifyLayout();
    else if (!m_disabled)
        emit rowChanged(m_pos);
    DoAfterPost();
}

void TClientDataSet::Cancel()
{
    // The buffer is discarded and the record was never touched. After an insert, details reload
    // because they pointed at the buffer's nested store.
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    const bool inserting = m_state == dsInsert;
    m_buffer.clear();
    setState(dsBrowse);
    if (inserting)
        notifyDetails();
    if (!m_disabled)
        emit rowChanged(m_pos);
    DoAfterCancel();
}

void TClientDataSet::Delete()
{
    checkActive();
    // During an insert, deleting only cancels it; a pending edit is cancelled first, so its
    // changes are lost, not posted.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (IsEmpty())
        throw EDatabaseError(QStringLiteral("%1: não é possível executar esta operação com o dataset vazio").arg(objectName()));
    if (BeforeDelete)
        BeforeDelete(this);
    TRecord &rec = m_store->records[size_t(currentRecord())];
    if (rec.logged && rec.status == usInserted) {
        // never reached the database: it simply goes away
        rec.alive = false;
        rec.logged = false;
    } else {
        // Otherwise the record stays in the store, logged as deleted with its original kept, so
        // Delta can send it and CancelUpdates restore it; visible() hides it.
        if (!rec.logged)
            rec.original = rec.values;
        m_store->markChanged(rec);
        rec.status = usDeleted;
    }
    // The cursor keeps its index, now on the following record; deleting the last moves to the new
    // last. Example: three records, deleting at 2 leaves position 1.
    m_view.erase(m_view.begin() + m_pos);
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
    m_eof = m_view.empty();
    changedOwnRecords();
    notifyLayout();
    notifyDetails();
    if (!m_disabled)
        emit currentRowChanged(m_pos);
    if (AfterDelete)
        AfterDelete(this);
}

void TClientDataSet::EmptyDataSet()
{
    // Removes the records outright rather than as logged deletions and stops any pending fetch.
    checkActive();
    Cancel();
    stopFetching();
    m_store->records.clear();
    changedOwnRecords();
    m_view.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    notifyLayout();
    notifyDetails();
}

// ---------------------------------------------------------------- change log

int TClientDataSet::ChangeCount() const
{
    return m_store ? m_store->changeCount() : 0;
}

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    // While inserting the status is inserted though the record does not exist yet.
    if (m_state == dsInsert)
        return usInserted;
    const int r = currentRecord();
    return r < 0 ? usUnmodified : m_store->records[size_t(r)].status;
}

void TClientDataSet::MergeChangeLog()
{
    // Accepts every change as the new baseline; the view is rebuilt because visibility depends on
    // the log.
    checkBrowseMode();
    m_store->clearLog();
    changedOwnRecords();
    rebuildView();
    notifyLayout();
}

void TClientDataSet::CancelUpdates()
{
    // Undoes every logged change in the shared store: inserted records die, modified and deleted
    // ones get their original values back as unmodified; clones of the store see it too.
    checkActive();
    Cancel();
    for (TRecord &r : m_store->records) {
        if (!r.alive || !r.logged)
            continue;
        if (r.status == usInserted) {
            r.alive = false;
        } else {
            r.values = r.original;
            r.status = usUnmodified;
        }
        r.logged = false;
        r.original.clear();
        r.assigned.clear();
    }
    changedOwnRecords();
    rebuildView();
    if (m_pos < 0 && !m_view.empty())
        m_pos = 0;
    notifyLayout();
    notifyDetails();
}

// ---------------------------------------------------------------- order and filter

void TClientDataSet::applyOrder()
{
    // Builds the sort keys from the named index, where desc and case-insensitive fields or options
    // apply, or from the field list, all ascending and case-sensitive. An unknown index or field
    // raises and leaves m_sort unchanged; no names gives store order.
    std::vector<SortKey> sort;
    QStringList fields, desc, caseIns;
    bool allDesc = false, allCaseIns = false;
    if (!m_indexName.isEmpty()) {
        const TIndexDef *def = m_indexDefs.Find(m_indexName);
        if (!def)
            throw EDatabaseError(QStringLiteral("%1: Índice '%2' não encontrado").arg(objectName(), m_indexName));
        fields = splitNames(def->Fields);
        desc = splitNames(def->DescFields);
        caseIns = splitNames(def->CaseInsFields);
        allDesc = def->Options.testFlag(ixDescending);
        allCaseIns = def->Options.testFlag(ixCaseInsensitive);
    } else {
        fields = splitNames(m_indexFieldNames);
    }
    for (const QString &name : fields) {
        const int index = m_fieldDefs.IndexOf(name);
        if (index < 0)
            throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), name));
        sort.push_back(SortKey{index, allDesc || containsName(desc, name), allCaseIns || containsName(caseIns, name)});
    }
    m_sort = std::move(sort);
}

void TClientDataSet::setIndexFieldNames(const QString &fields)
{
    // While closed the name is only stored and checked at opening; while open a failing order
    // restores both old settings before rethrowing.
    const QString oldFields = m_indexFieldNames, oldName = m_indexName;
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (!Active())
        return;
    checkBrowseMode();
    // The sort must see every record, so all rows are read first.
    FetchAll();
    try {
        applyOrder();
    } catch (const EDatabaseError &) {
        m_indexFieldNames = oldFields;
        m_indexName = oldName;
        throw;
    }
    rebuildView();
    notifyLayout();
    if (!m_disabled)
        emit currentRowChanged(m_pos);
}

void TClientDataSet::setIndexName(const QString &name)
{
    const QString oldFields = m_indexFieldNames, oldName = m_indexName;
    m_indexName = name;
    m_indexFieldNames.clear();
    if (!Active())
        return;
    checkBrowseMode();
    FetchAll();
    try {
        applyOrder();
    } catch (const EDatabaseError &) {
        m_indexFieldNames = oldFields;
        m_indexName = oldName;
        throw;
    }
    rebuildView();
    notifyLayout();
    if (!m_disabled)
        emit currentRowChanged(m_pos);
}

void TClientDataSet::applyFilter()
{
    // Field names in the text are resolved to positions; with Filtered off the expression is empty
    // and visible() does not consult it.
    m_filter = m_filtered ? TFilterExpression::compile(m_filterText,
                                                       [this](const QString &name) { return m_fieldDefs.IndexOf(name); })
                          : TFilterExpression();
}

void TClientDataSet::setFilter(const QString &expression)
{
    // The text is always stored but compiled only while open and filtered; a failing text restores
    // the old one, and success moves to the first record.
    const QString old = m_filterText;
    m_filterText = expression;
    if (!Active() || !m_filtered)
        return;
    checkBrowseMode();
    FetchAll();
    try {
        applyFilter();
    } catch (const EDatabaseError &) {
        m_filterText = old;
        throw;
    }
    rebuildView();
    notifyLayout();
    First();
}

void TClientDataSet::setFiltered(bool filtered)
{
    // Turning the filter on compiles the stored text; a failure restores the old flag.
    const bool old = m_filtered;
    m_filtered = filtered;
    if (!Active())
        return;
    checkBrowseMode();
    FetchAll();
    try {
        applyFilter();
    } catch (const EDatabaseError &) {
        m_filtered = old;
        throw;
    }
    rebuildView();
    notifyLayout();
    First();
}

bool TClientDataSet::visible(const TRecord &record) const
{
    // Hides dead records, logged deletions and, when filtered, records the expression rejects.
    return record.alive && !(record.logged && record.status == usDeleted)
        && (!m_filtered || m_filter.matches(record.values));
}

// Breaks ties by store index, so distinct records never compare equal: std::sort keeps arrival
// order and lower_bound finds one exact place.
int TClientDataSet::compareRecords(int a, int b) const
{
    const QVector<QVariant> &va = m_store->records[size_t(a)].values;
    const QVector<QVariant> &vb = m_store->records[size_t(b)].values;
    for (const SortKey &k : m_sort) {
        int c = FieldValues::compare(va[k.field], vb[k.field], k.caseInsensitive);
        if (k.descending)
            c = -c;
        if (c != 0)
            return c;
    }
    // equal keys keep the order the records arrived in
    return a < b ? -1 : (a > b ? 1 : 0);
}

size_t TClientDataSet::sortedPosition(int record) const
{
    // Assumes the view is already sorted by m_sort.
    const auto it = std::lower_bound(m_view.begin(), m_view.end(), record,
                                     [this](int a, int b) { return compareRecords(a, b) < 0; });
    return size_t(it - m_view.begin());
}

// Const because readers call it; the view and position are a cache. The current record keeps being
// current when still visible; otherwise the old position is clamped. Example: at position 5 of 10,
// the current record filtered out and four remaining: position 3.
void TClientDataSet::rebuildView() const
{
    const int keep = (m_pos >= 0 && m_pos < int(m_view.size())) ? m_view[size_t(m_pos)] : -1;
    const int oldPos = m_pos;
    m_view.clear();
    if (!m_store)
        return;
    m_view.reserve(m_store->records.size());
    for (size_t i = 0; i < m_store->records.size(); ++i)
        if (visible(m_store->records[i]))
            m_view.push_back(int(i));
    if (!m_sort.empty())
        std::sort(m_view.begin(), m_view.end(), [this](int a, int b) { return compareRecords(a, b) < 0; });
    m_viewVersion = m_store->version;
    const auto found = keep >= 0 ? std::find(m_view.begin(), m_view.end(), keep) : m_view.end();
    if (found != m_view.end())
        m_pos = int(found - m_view.begin());
    else
        m_pos = m_view.empty() ? -1 : std::clamp(oldPos, 0, int(m_view.size()) - 1);
}

void TClientDataSet::ensureView() const
{
    // A store version that differs from the one this view was built on means its records changed
    // by another path; the view is rebuilt at the next read.
    if (m_store && m_viewVersion != m_store->version)
        rebuildView();
}

// Puts a record just posted where the current order and filter want it and
// makes it current (or the one after it, when the filter now hides it).
void TClientDataSet::placeRecord(int record)
{
    const bool wasInView = m_pos >= 0 && m_pos < int(m_view.size()) && m_view[size_t(m_pos)] == record;
    const bool show = visible(m_store->records[size_t(record)]);
    // With no sort, or with both neighbours still in order, the record stays put and no layout
    // reset is sent.
    if (wasInView && show) {
        const size_t p = size_t(m_pos);
        const bool inOrder = m_sort.empty()
            || ((p == 0 || compareRecords(m_view[p - 1], record) < 0)
                && (p + 1 >= m_view.size() || compareRecords(record, m_view[p + 1]) < 0));
        if (inOrder)
            return;
    }
    if (wasInView)
        m_view.erase(m_view.begin() + m_pos);
    if (show) {
        // Without a sort an edited record keeps its place and a new one goes at the end.
        const size_t p = m_sort.empty() ? (wasInView ? size_t(m_pos) : m_view.size()) : sortedPosition(record);
        m_view.insert(m_view.begin() + qsizetype(p), record);
        m_pos = int(p);
    } else if (m_pos >= int(m_view.size())) {
        m_pos = int(m_view.size()) - 1;
    }
    m_eof = m_view.empty();
    notifyLayout();
    if (!m_disabled)
        emit currentRowChanged(m_pos);
}

void TClientDataSet::changedOwnRecords()
{
    // touch moves the store to a new version and this cursor adopts it, so its own view, already
    // patched by the caller, is not rebuilt.
    m_store->touch(this);
    m_viewVersion = m_store->version;
}

void TClientDataSet::storeChangedElsewhere()
{
    // Another cursor changed the shared store; the view is rebuilt lazily at the next read.
    notifyLayout();
}

// ---------------------------------------------------------------- clones and nesting

void TClientDataSet::CloneCursor(TClientDataSet *source, bool reset)
{
    // Shares the source's store, so edits through either cursor reach both. reset opens with no
    // order, filter or index definitions, otherwise they are copied; field settings are copied by
    // position.
    source->checkActive();
    source->FetchAll(); // clones see the records there are, not a cursor
    Close();
    if (reset) {
        m_indexFieldNames.clear();
        m_indexName.clear();
        m_indexDefs.Clear();
        m_filterText.clear();
        m_filtered = false;
    } else {
        m_indexFieldNames = source->m_indexFieldNames;
        m_indexName = source->m_indexName;
        m_indexDefs = source->m_indexDefs;
        m_filterText = source->m_filterText;
        m_filtered = source->m_filtered;
    }
    setStore(source->m_store);
    openStore();
    for (int i = 0; i < FieldCount() && i < source->FieldCount(); ++i)
        m_fields[size_t(i)]->copySettingsFrom(*source->m_fields[size_t(i)]);
    DoAfterOpen();
}

void TClientDataSet::setDataSetField(TDataField *field)
{
    // Leaves the old master's detail list and joins the list of the field's dataset; null makes
    // this an ordinary dataset.
    if (m_master) {
        auto &d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), QPointer<TClientDataSet>(this)), d.end());
    }
    m_masterField = field;
    m_master = field ? field->DataSet() : nullptr;
    if (m_master)
        m_master->m_details.push_back(this);
}

TRecordStorePtr TClientDataSet::nestedStore(int field)
{
    // A nested store lives as a QVariant in the master record's field, or in the buffer while
    // editing. A missing one is created empty with the child definitions and written into the slot
    // directly, so no change is logged; with no current record a new unattached store is returned.
    QVariant *slot = nullptr;
    if (m_state == dsEdit || m_state == dsInsert)
        slot = &m_buffer[field];
    else if (const int r = currentRecord(); r >= 0)
        slot = &m_store->records[size_t(r)].values[field];
    if (slot && slot->canConvert<TRecordStorePtr>() && slot->value<TRecordStorePtr>())
        return slot->value<TRecordStorePtr>();
    auto store = std::make_shared<TRecordStore>();
    store->defs.setItems(m_fieldDefs[field].ChildDefs);
    // The detail records live inside the master record (not a change of it).
    if (slot)
        *slot = QVariant::fromValue(store);
    return store;
}

void TClientDataSet::notifyDetails()
{
    // Each open detail posts its pending edit, switches to the nested store of the current master
    // record, starts at its first record and passes the change to its own details; closed or
    // destroyed details are skipped.
    for (const auto &d : m_details) {
        if (!d || !d->Active())
            continue;
        if (d->m_state == dsEdit || d->m_state == dsInsert)
            d->Post();
        d->setStore(nestedStore(d->m_masterField->Index()));
        d->rebuildView();
        d->m_pos = d->m_view.empty() ? -1 : 0;
        d->m_bof = true;
        d->m_eof = d->m_view.empty();
        d->notifyLayout();
        d->notifyDetails();
    }
}

// ---------------------------------------------------------------- packets

int TClientDataSet::GetNextPacket()
{
    // Returns the number of rows read, 0 when nothing remains.
    if (!CanFetchMore())
        return 0;
    checkBrowseMode();
    return readPacket(PacketRecords);
}

void TClientDataSet::FetchAll()
{
    // -1 reads every remaining row in one packet.
    if (CanFetchMore())
        readPacket(-1);
}

void TClientDataSet::StopFetching()
{
    // Closes the provider cursor; rows not yet read are never loaded.
    if (!m_moreRows)
        return;
    m_moreRows = false;
    if (TDataSetProvider *provider = Provider())
        provider->CloseCursor();
}

int TClientDataSet::readPacket(int count)
{
    TDataSetProvider *provider = Provider();
    if (!provider) {
        m_moreRows = false;
        throw EDatabaseError(QStringLiteral("%1: provider ausente ou pacote de dados não informado").arg(objectName()));
    }
    QVector<TPacketRow> rows;
    try {
        rows = provider->GetNextPacket(count);
    } catch (...) {
        // More rows are no longer expected once a read fails.
        m_moreRows = false; // the cursor went with the error
        throw;
    }
    m_moreRows = provider->HasMoreRows();
    const int read = int(rows.size());
    appendFetched(std::move(rows));
    return read;
}

// Records read while no order nor filter is set (reading the rest comes
// first when one is): they simply follow the ones shown.
void TClientDataSet::appendFetched(QVector<TPacketRow> rows)
{
    if (rows.isEmpty())
        return;
    ensureView();
    const int first = int(m_view.size());
    // With an order or filter the view is rebuilt whole; otherwise new indexes are appended and
    // views told the exact range. Example: view of 50, 20 new rows gives rowsAboutToBeAppended(50,
    // 69).
    const bool ordered = !m_sort.empty() || m_filtered;
    if (!m_disabled && !ordered)
        emit rowsAboutToBeAppended(first, first + int(rows.size()) - 1);
    m_store->records.reserve(m_store->records.size() + size_t(rows.size()));
    for (TPacketRow &row : rows) {
        TRecord r;
        r.values = std::move(row.values);
        m_store->records.push_back(std::move(r));
        if (!ordered)
            m_view.push_back(int(m_store->records.size()) - 1);
    }
    changedOwnRecords();
    if (ordered) {
        rebuildView();
        notifyLayout();
    } else if (!m_disabled) {
        emit rowsAppended();
    }
    // A cursor that hit Eof at the old end can move on again.
    if (m_eof && m_pos + 1 < int(m_view.size()))
        m_eof = false;
}

void TClientDataSet::stopFetching()
{
    if (!m_moreRows)
        return;
    m_moreRows = false;
    if (TDataSetProvider *provider = Provider())
        provider->CloseCursor();
}

// ---------------------------------------------------------------- views

void TClientDataSet::notifyLayout()
{
    if (!m_disabled)
        emit layoutReset();
}

void TClientDataSet::EnableControls()
{
    // A counter of DisableControls calls: only the call that brings it to zero resets views and
    // reports the position; calls at zero do nothing.
    if (m_disabled > 0 && --m_disabled == 0) {
        emit layoutReset();
        emit currentRowChanged(m_pos);
    }
}

QVariant TClientDataSet::fieldValue(int index) const
{
    // Source order: the row being drawn (m_peek), the buffer while editing, then the current
    // record; value() gives null for a field out of range.
    if (m_peek >= 0)
        return m_store->records[size_t(m_peek)].values.value(index);
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer.value(index);
    const int r = currentRecord();
    return r < 0 ? QVariant() : m_store->records[size_t(r)].values.value(index);
}

QVariant TClientDataSet::fieldOldValue(int index) const
{
    const int r = currentRecord();
    if (r < 0)
        return QVariant();
    const TRecord &rec = m_store->records[size_t(r)];
    // The kept original when there is one, else the current values; the edit buffer is never
    // consulted.
    return rec.original.isEmpty() ? rec.values.value(index) : rec.original.value(index);
}

bool TClientDataSet::fieldAssigned(int index) const
{
    // Every field counts as assigned while editing and for records with an empty mask.
    if (m_state == dsEdit || m_state == dsInsert)
        return true;
    const int r = currentRecord();
    if (r < 0)
        return false;
    const QBitArray &a = m_store->records[size_t(r)].assigned;
    return a.isEmpty() || (index < a.size() && a.testBit(index));
}

QVariant TClientDataSet::valueAt(int row, int field) const
{
    ensureView();
    if (row < 0 || row >= int(m_view.size()))
        return QVariant();
    // The row being edited shows the buffer, so grids reflect changes not yet posted.
    if (row == m_pos && m_state == dsEdit)
        return m_buffer.value(field);
    return m_store->records[size_t(m_view[size_t(row)])].values.value(field);
}

QString TClientDataSet::displayTextAt(int row, int field) const
{
    ensureView();
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= FieldCount())
        return QString();
    const bool current = row == m_pos && m_state == dsEdit;
    // m_peek makes fieldValue answer for the given row, not the current one, while DisplayText
    // runs; it is cleared right after.
    if (!current)
        m_peek = m_view[size_t(row)];
    const QString text = m_fields[size_t(field)]->DisplayText();
    m_peek = -1;
    return text;
}

// ---------------------------------------------------------------- events

void TClientDataSet::DoBeforeOpen()
{
    // Each DoX method calls its hook only when one is set.
    if (BeforeOpen)
        BeforeOpen(this);
}

void TClientDataSet::DoAfterOpen()
{
    if (AfterOpen)
        AfterOpen(this);
}

void TClientDataSet::DoAfterEdit()
{
    if (AfterEdit)
        AfterEdit(this);
}

void TClientDataSet::DoAfterInsert()
{
    if (AfterInsert)
        AfterInsert(this);
}

void TClientDataSet::DoAfterPost()
{
    if (AfterPost)
        AfterPost(this);
}

void TClientDataSet::DoAfterCancel()
{
    if (AfterCancel)
        AfterCancel(this);
}
