#pragma once

#include "reports/engine/PreparedPage.h"

#include <QByteArray>

namespace rpt {

// The binary form of a prepared page in the report's page file. Written and
// read by this program alone, so it is plain memory copies in the machine's
// order: preparing a long report writes thousands of pages, and a stream
// writing field by field through a device cost more than laying them out.
// What has no plain form (pictures, dates with time, colours other than RGB)
// goes through QDataStream.
class PageCodec {
public:
    static void encode(const PreparedPage &page, QByteArray &out);
    // False when the bytes are cut short or not a page.
    static bool decode(const QByteArray &bytes, PreparedPage &page);
};

} // namespace rpt
