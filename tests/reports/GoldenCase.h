#pragma once

#include "reports/engine/DataSource.h"
#include "reports/engine/Report.h"

#include <QDir>
#include <memory>
#include <vector>

// One folder of tests/reports/data: layout.xml, its datasets as <name>.csv
// (header "FIELD:type;..." with types int, double, string, date), optional
// base layouts in base/, optional variables.txt ("NAME=expression" lines:
// the variables are cleared and these defined, as the runner does), and the
// expected result: expected.txt (the text export) or expected-error.txt (a
// part of the error message), and expected-controls.txt for the dialog pages
// (each control found by its name, with its widget class), expected-primitives.txt
// for every primitive drawn (place, font, colours, picture size).
class GoldenCase {
public:
    explicit GoldenCase(const QString &folder);

    static QString dataFolder();
    static QStringList all();
    // The functions hosts register in the tests.
    static void registerTestFunctions(rpt::Report &report);

    rpt::Report &report() { return m_report; }
    QString folder() const { return m_dir.path(); }
    QByteArray file(const QString &name) const;
    bool has(const QString &name) const { return m_dir.exists(name); }
    // Loads the layout and everything around it; throws what the engine throws.
    void load();

private:
    QDir m_dir;
    rpt::Report m_report;
    std::vector<std::unique_ptr<rpt::MemoryDataSource>> m_sources;
};
