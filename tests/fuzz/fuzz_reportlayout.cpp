// The report layout reader on any bytes: it either refuses them with a
// LayoutError or returns a layout that writes out and reads back unchanged.
#include "reports/engine/LayoutError.h"
#include "reports/engine/LayoutReader.h"
#include "reports/engine/LayoutWriter.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    rpt::Layout layout;
    try {
        layout = rpt::LayoutReader::read(input);
    } catch (const rpt::LayoutError &) {
        return 0;
    }
    const QByteArray written = rpt::LayoutWriter::write(layout);
    try {
        if (rpt::LayoutWriter::write(rpt::LayoutReader::read(written)) != written)
            std::abort();
    } catch (const rpt::LayoutError &) {
        std::abort(); // what the writer produced must read back
    }
    return 0;
}
