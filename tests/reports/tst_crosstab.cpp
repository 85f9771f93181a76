// The cross-tab over shipments read from a real database: every total it
// prints equals the database's own sum, across the pages it is split over.
#include "TestDatabase.h"

#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "reports/engine/DataSource.h"
#include "reports/engine/Report.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace rpt;

namespace {

// Builds a shipment database on the server, copies the joined detail rows into a memory data
// source, prints a cross-tab over them on small pages and checks each printed total against a sum
// the database computes itself. shipmentSql fills the two tables, shipments reads them back in
// DetailSelect's column order, and crossTabCells flattens the prepared pages into positioned
// cells. The test then finds each total cell's row and column headers by position before
// comparing. The connection used for the detail rows is gone before the report is prepared, so the
// report works from the memory source alone.
constexpr int Carriers = 24;
constexpr int Days = 10;

// Shipments of the carriers over the days, uneven and with gaps: one or two
// invoices a carrier and day, made in one statement on the server.
QString shipmentSql()
{
    // The set term lines switch the script terminator to ^ so the semicolons inside the execute
    // block do not end it. A carrier and day pair is skipped when mod(c * 7 + d * 3, 5) is 0 (c =
    // 1, d = 1 gives 10, skipped); otherwise k runs from 0 to mod(c + d, 2), giving one or two
    // invoices (c = 1, d = 2: k = 0 and 1). Volumes fall between 1 and 17, and invoice k ships k
    // hours later on the same day.
    return QStringLiteral(
               "set term ^;\n"
               "execute block as declare c integer = 1; declare d integer; declare k integer; declare n integer = 0; begin "
               "  while (c <= %1) do begin d = 1;"
               "    while (d <= %2) do begin"
               "      if (mod(c * 7 + d * 3, 5) <> 0) then begin k = 0;"
               "        while (k <= mod(c + d, 2)) do begin n = n + 1;"
               "          insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, TRANSP_NS, QTVOLUME_NS)"
               "            values (1, :n, '1', :c, mod(:c * 13 + :d * 5 + :k, 17) + 1);"
               "          insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, USUARIO_EM)"
               "            values (1, :n, '1', dateadd(:d - 1 day to timestamp '2026-03-01 08:15:00') + :k / 24.0, 'EXPEDICAO');"
               "          k = k + 1; end end"
               "      d = d + 1; end"
               "    c = c + 1; end "
               "end^\n"
               "set term ;^")
        .arg(Carriers)
        .arg(Days);
}

// Casting the shipment time to a date puts both invoices of a carrier on one day under the same
// DIA; the column order is the one shipments reads by index.
const char *const DetailSelect =
    "select n.TRANSP_NS, cast(e.DT_EMBARQUE_EM as date) as DIA, n.QTVOLUME_NS "
    "from NOTASAI_EMBARQUE e join NOTASAI n on n.FILIAL_NS = e.FILIAL_EM and n.DOCTO_NS = e.DOCTO_EM and n.SERIE_NS = e.SERIE_EM";

std::unique_ptr<MemoryDataSource> shipments(TCRSQLConnection *connection)
{
    // The source name and its three columns are the ones the report's dataset, rowFields,
    // columnFields and cellFields attributes refer to.
    auto source = std::make_unique<MemoryDataSource>(QStringLiteral("frxDBDataset1"),
                                                     QStringList{QStringLiteral("TRANSP"), QStringLiteral("DIA"), QStringLiteral("VOLUMES")});
    TSQLQuery q;
    q.SQLConnection = connection;
    q.SQL << QString::fromLatin1(DetailSelect);
    q.Open();
    // Fields are read by position 0, 1 and 2 until the query reports its end.
    for (; !q.Eof(); q.Next())
        source->appendRow({q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value()});
    return source;
}

// Runs a select whose single column is key|value and maps each key to everything after the first
// bar, read as a 64-bit integer; a repeated key keeps the last value inserted.
QMap<QString, qint64> sums(const QString &database, const QString &select)
{
    QMap<QString, qint64> out;
    for (const QString &row : TestDatabase::column(database, select))
        out.insert(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1).toLongLong());
    return out;
}

// The texts of a page as a grid, by the cross-tab's cells: rows by their top,
// cells by their left edge.
struct PrintedCell {
    // Index of the prepared page the cell was printed on.
    int page;
    QRectF rect;
    QString text;
    // The value behind the text: a date for day headers and a number for cells, so the checks do
    // not depend on the locale's formatting.
    QVariant value;
};

// Collects every primitive printed by the object Cross1, in page order and then each page's item
// order; the header lookup below returns the first match in this order.
QList<PrintedCell> crossTabCells(const PreparedReport &report)
{
    QList<PrintedCell> cells;
    for (int i = 0; i < report.pageCount(); ++i)
        for (const Primitive &p : report.page(i)->items)
            if (p.object == QLatin1String("Cross1"))
                cells.append({i, p.rect, p.text, p.value});
    return cells;
}

} // namespace

class TestCrossTab : public QObject {
    Q_OBJECT

private slots:
    void totalsEqualTheDatabaseSums()
    {
        QTemporaryDir dir;
        const QString database = TestDatabase::createAt(dir.filePath(QStringLiteral("ct.fdb")));
        TestDatabase::exec(database, {shipmentSql()});
        std::unique_ptr<MemoryDataSource> source;
        {
            // The connection exists only inside this block and is destroyed before the report is
            // prepared.
            std::unique_ptr<TCRSQLConnection> connection(TestDatabase::openConnection(database));
            source = shipments(connection.get());
        }
        // There are 24 × 10 = 240 carrier and day pairs; more rows than that means the two-invoice
        // pairs outnumber the skipped ones, so both cases are present.
        QVERIFY(source->rowCount() > Carriers * Days);

        Report report;
        report.addDataSource(source.get());
        // Only the printed text follows the Brazilian number format; the comparisons below read
        // each cell's QVariant.
        report.options().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        // a small page: the carriers run over two pages down, the days over two across
        report.load(R"(<report version="1"><page name="P" paperWidth="148" paperHeight="105">
            <band type="reportSummary" name="S" height="10">
              <crosstab name="Cross1" width="120" height="10" fontSize="8" dataset="frxDBDataset1" rowFields="TRANSP"
                        columnFields="DIA" cellFields="VOLUMES" rowHeaderWidth="20" cellWidth="16"/>
            </band></page></report>)");
        const PreparedReport &prepared = report.prepare();
        QCOMPARE(prepared.pageCount(), 4);
        const QList<PrintedCell> cells = crossTabCells(prepared);

        // where the "Total" headers are, per page: the total column and row
        QMap<int, double> totalColumnLeft, totalRowTop;
        // A Total header in the left strip (left edge under 15) heads the total row, any other
        // heads the total column; for each page the last one seen is kept.
        for (const PrintedCell &c : cells)
            if (c.text == QLatin1String("Total")) {
                if (c.rect.left() < 15)
                    totalRowTop[c.page] = c.rect.top();
                else
                    totalColumnLeft[c.page] = c.rect.left();
            }
        // Total row on pages 1 and 3 and total column on pages 2 and 3 means the pages run down
        // the carriers first: pages 0 and 1 hold the first days, 2 and 3 the rest.
        QCOMPARE(totalRowTop.keys(), (QList<int>{1, 3}));      // the last row, under each run of columns
        QCOMPARE(totalColumnLeft.keys(), (QList<int>{2, 3}));  // the last column, beside each run of rows

        // row headers (carriers) and column headers (days) repeated on every page
        for (int page = 0; page < 4; ++page) {
            int carrierHeaders = 0, dayHeaders = 0;
            // Day headers are cells whose value is a date wherever they sit; carrier headers are
            // other valued cells in the left strip, and the else stops a date cell from counting
            // twice.
            for (const PrintedCell &c : cells)
                if (c.page == page && c.value.metaType().id() == QMetaType::QDate)
                    ++dayHeaders;
                else if (c.page == page && c.rect.left() < 15 && c.value.isValid())
                    ++carrierHeaders;
            QVERIFY2(carrierHeaders > 0 && dayHeaders > 0, qPrintable(QString::number(page)));
        }

        // Keyed by carrier number as text, which is what the row header's value gives through
        // toString.
        const QMap<QString, qint64> byCarrier = sums(
            database, QStringLiteral("select n.TRANSP_NS || '|' || sum(n.QTVOLUME_NS) from NOTASAI_EMBARQUE e join NOTASAI n "
                                     "on n.FILIAL_NS = e.FILIAL_EM and n.DOCTO_NS = e.DOCTO_EM and n.SERIE_NS = e.SERIE_EM "
                                     "group by n.TRANSP_NS"));
        // Keyed by day of month as text, matched below against the column header's date through
        // day().
        const QMap<QString, qint64> byDay = sums(
            database, QStringLiteral("select DIA || '|' || TOTAL from (select extract(day from e.DT_EMBARQUE_EM) as DIA, "
                                     "sum(n.QTVOLUME_NS) as TOTAL from NOTASAI_EMBARQUE e join NOTASAI n on n.FILIAL_NS = e.FILIAL_EM "
                                     "and n.DOCTO_NS = e.DOCTO_EM and n.SERIE_NS = e.SERIE_EM group by 1)"));
        // Sums the invoices alone; the block inserts exactly one shipment per invoice, so this
        // equals the joined sum.
        const qint64 grand = TestDatabase::scalar(database, QStringLiteral("select sum(QTVOLUME_NS) from NOTASAI")).toLongLong();
        // These fail if some carrier or some day received no shipment at all.
        QCOMPARE(byCarrier.size(), Carriers);
        QCOMPARE(byDay.size(), Days);

        // each total cell: its row header at the left on the same page and
        // height, its column header above it at the same left edge
        const auto header = [&](const PrintedCell &cell, bool ofRow) -> QVariant {
            // Returns the first cell in order that heads the given one: for a row, a left-strip
            // cell at the same top; for a column, a date or Total cell at the same left edge
            // ending at or above the cell's top, with 0.01 of slack. Total comes back as the
            // string Total, others as their value, and no match gives an invalid QVariant.
            for (const PrintedCell &c : cells) {
                if (c.page != cell.page || &c == &cell)
                    continue;
                if (ofRow && c.rect.left() < 15 && qFuzzyCompare(c.rect.top(), cell.rect.top()))
                    return c.text == QLatin1String("Total") ? QVariant(QStringLiteral("Total")) : c.value;
                if (!ofRow && qFuzzyCompare(c.rect.left(), cell.rect.left()) && c.rect.bottom() <= cell.rect.top() + 0.01 &&
                    (c.value.metaType().id() == QMetaType::QDate || c.text == QLatin1String("Total")))
                    return c.text == QLatin1String("Total") ? QVariant(QStringLiteral("Total")) : c.value;
            }
            return {};
        };
        int carrierTotals = 0, dayTotals = 0, grandTotals = 0;
        for (const PrintedCell &c : cells) {
            // Headers hold dates, carrier values or text, so only numeric cells right of the row
            // header strip are inner or total cells.
            if (c.value.metaType().id() != QMetaType::Double || c.rect.left() < 15)
                continue;
            const QVariant row = header(c, true), column = header(c, false);
            const bool rowIsTotal = row.toString() == QLatin1String("Total");
            const bool columnIsTotal = column.toString() == QLatin1String("Total");
            // Inner cells, with neither header Total, fall through all three branches unchecked.
            if (rowIsTotal && columnIsTotal) {
                // Truncating to an integer is exact here because every volume is a whole number.
                QCOMPARE(qint64(c.value.toDouble()), grand);
                ++grandTotals;
            } else if (columnIsTotal) {
                QCOMPARE(qint64(c.value.toDouble()), byCarrier.value(row.toString()));
                ++carrierTotals;
            } else if (rowIsTotal) {
                QCOMPARE(qint64(c.value.toDouble()), byDay.value(QString::number(column.toDate().day())));
                ++dayTotals;
            }
        }
        // The total column is printed on pages 2 and 3, which between them show the 24 carriers
        // once; the total row on pages 1 and 3 shows the 10 days once; the corner exists only on
        // page 3.
        QCOMPARE(carrierTotals, Carriers);
        QCOMPARE(dayTotals, Days);
        QCOMPARE(grandTotals, 1);
    }
};

QTEST_MAIN(TestCrossTab)
#include "tst_crosstab.moc"
