#pragma once

#include "reports/engine/PreparedReport.h"

#include <QString>
#include <memory>

namespace rpt {

// A prepared report kept in a file of its own, to be opened again in the
// preview without its data. The file starts with a mark and a version; every
// page and the outline carry a checksum, so a foreign or damaged file is
// refused instead of showing garbage.
class PreparedReportFile {
public:
    static constexpr quint32 Version = 1;
    static constexpr const char *Extension = "rpp";

    // Throws Exception with the file name when it cannot be written.
    static void save(const PreparedReport &report, const QString &fileName);
    // Throws Exception saying why the file cannot be opened.
    static std::unique_ptr<PreparedReport> open(const QString &fileName);
};

} // namespace rpt
