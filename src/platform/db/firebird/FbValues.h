#pragma once

#include "platform/db/ColumnInfo.h"
#include "platform/db/firebird/FbText.h"

#include <QByteArray>
#include <QVariant>
#include <ibase.h>

namespace Fb {

// What reading and writing values needs of the run: the attachment and
// transaction (blobs are read and written through them) and the text
// encoding of the attachment.
struct ValueContext {
    isc_db_handle *db = nullptr;
    isc_tr_handle *tr = nullptr;
    const TextEncoding *text = nullptr;

    QByteArray read(const ISC_QUAD &id) const;
    ISC_QUAD write(const QByteArray &bytes) const;
};

TColumnInfo describe(const XSQLVAR &var);

// The value of an output column after a fetch.
QVariant readValue(const XSQLVAR &var, const ValueContext &blobs);

// Points var (a copy of the described input) at value, kept in storage.
// Texts go as text for the server to convert; numbers as scaled integers or
// doubles, dates and times in the server's form; blobs are created first.
void writeValue(XSQLVAR &var, const QVariant &value, QByteArray &storage, const ValueContext &blobs);

} // namespace Fb
