// The report engine on 10 000 orders of 2 items each, in memory: preparing a
// master-detail report with groups, totals and "page N of M" (two passes),
// against walking the same rows with the same values computed in plain C++;
// exporting the prepared report to PDF against preparing it; and the peak
// memory of a report of 10 000 pages (one order a page), whose pages live in
// the engine's page file rather than in memory, and of its PDF, HTML and
// spreadsheet exports, each measured on its own.
#include "reports/engine/Exports.h"
#include "reports/engine/Report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Orders = 10000;
const char *const States[] = {"PR", "RS", "SC", "SP", "MG"};

const char *LayoutXml = R"xml(<report version="1">
  <page name="Page1">
    <band type="pageHeader" name="PageHeader1" height="8">
      <text name="Titulo" width="120" height="6" fontSize="12" bold="true">Pedidos por estado</text>
    </band>
    <band type="groupHeader" name="GroupHeader1" height="6" condition="frxDBDataset1.&quot;UF&quot;">
      <text name="Estado" width="100" height="5" bold="true">Estado: [frxDBDataset1."UF"]</text>
    </band>
    <band type="masterData" name="MasterData1" height="%1" dataset="frxDBDataset1">
      <text name="Id" width="15" height="5" hAlign="right">[frxDBDataset1."ID"]</text>
      <text name="Cliente" left="20" width="70" height="5">[frxDBDataset1."CLIENTE"]</text>
      <text name="Valor" left="140" width="40" height="5" hAlign="right" formatKind="number" format="#,##0.00">[frxDBDataset1."VALOR"]</text>
    </band>
    <band type="detailData" name="DetailData1" height="5" dataset="frxDBDataset2" master="MasterData1" masterFields="ID" detailFields="PEDIDO">
      <text name="Produto" left="30" width="60" height="5">[frxDBDataset2."PRODUTO"]</text>
      <text name="Qtde" left="95" width="20" height="5" hAlign="right">[frxDBDataset2."QTDE"] pares</text>
    </band>
    <band type="groupFooter" name="GroupFooter1" height="6" group="GroupHeader1">
      <text name="TotalEstado" left="20" width="160" height="5" formatKind="number" format="#,##0.00">Total: [COUNT(MasterData1)] pedidos, [SUM(frxDBDataset1."VALOR")]</text>
    </band>
    <band type="pageFooter" name="PageFooter1" height="6">
      <text name="Pagina" left="100" width="80" height="5" hAlign="right">Página [Page#] de [TotalPages#]</text>
    </band>
    <band type="reportSummary" name="ReportSummary1" height="6">
      <text name="TotalGeral" left="20" width="160" height="5" formatKind="number" format="#,##0.00">Total geral: [SUM(frxDBDataset1."VALOR", MasterData1)]</text>
    </band>
  </page>
</report>)xml";

struct Data {
    rpt::MemoryDataSource orders{QStringLiteral("frxDBDataset1"),
                                 {QStringLiteral("ID"), QStringLiteral("CLIENTE"), QStringLiteral("UF"), QStringLiteral("VALOR")}};
    rpt::MemoryDataSource items{QStringLiteral("frxDBDataset2"),
                                {QStringLiteral("PEDIDO"), QStringLiteral("PRODUTO"), QStringLiteral("QTDE")}};

    Data()
    {
        for (int i = 0; i < Orders; ++i) {
            const int id = i + 1;
            orders.appendRow({id, QStringLiteral("Cliente %1").arg(id), QString::fromLatin1(States[i * 5 / Orders]),
                              double(id % 997) * 10.25});
            items.appendRow({id, QStringLiteral("Tênis %1").arg(34 + id % 10), id % 12 + 1});
            items.appendRow({id, QStringLiteral("Sandália %1").arg(34 + id % 8), id % 7 + 1});
        }
    }
};

// The same values the layout shows, computed directly.
qint64 iterate(const Data &data, const QLocale &locale)
{
    qint64 chars = 0;
    QString previous;
    double groupSum = 0, total = 0;
    int groupCount = 0;
    for (int r = 0; r < data.orders.rowCount(); ++r) {
        const QString state = data.orders.value(r, 2).toString();
        if (r > 0 && state != previous) {
            chars += QStringLiteral("Total: %1 pedidos, %2").arg(groupCount).arg(locale.toString(groupSum, 'f', 2)).size();
            groupSum = 0;
            groupCount = 0;
        }
        if (r == 0 || state != previous)
            chars += (QStringLiteral("Estado: ") + state).size();
        previous = state;
        const double value = data.orders.value(r, 3).toDouble();
        chars += data.orders.value(r, 0).toString().size() + data.orders.value(r, 1).toString().size() +
                 locale.toString(value, 'f', 2).size();
        groupSum += value;
        total += value;
        ++groupCount;
        for (int item : data.items.matchingRows({0}, {data.orders.value(r, 0)}))
            chars += data.items.value(item, 1).toString().size() +
                     (data.items.value(item, 2).toString() + QStringLiteral(" pares")).size();
    }
    chars += locale.toString(total, 'f', 2).size();
    return chars;
}

// The peak so far can be started over (Linux 4.0 and later), so that each
// export's own peak is measured.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

std::unique_ptr<rpt::Report> makeReport(Data &data, double masterHeight)
{
    auto report = std::make_unique<rpt::Report>();
    report->addDataSource(&data.orders);
    report->addDataSource(&data.items);
    report->options().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    report->load(QString::fromUtf8(LayoutXml).arg(masterHeight).toUtf8());
    return report;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Data data;
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);

    // the plain walk is short: take the best of several runs
    QElapsedTimer timer;
    qint64 iterateNs = std::numeric_limits<qint64>::max();
    qint64 chars = 0;
    for (int i = 0; i < 5; ++i) {
        timer.start();
        chars += iterate(data, locale);
        iterateNs = std::min(iterateNs, timer.nsecsElapsed());
    }

    // preparing is measured the same way as the walk: the best of several
    // runs, so that the first use of the fonts is not counted against it
    auto report = makeReport(data, 5);
    qint64 prepareNs = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        timer.start();
        report->prepare();
        prepareNs = std::min(prepareNs, timer.nsecsElapsed());
    }
    const rpt::PreparedReport &prepared = *report->prepared();
    const int pages = prepared.pageCount();

    // the PDF the same way again: the machine is shared, the best run shows the work
    QTemporaryDir dir;
    qint64 pdfNs = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        timer.start();
        rpt::PdfExport::write(prepared, dir.filePath(QStringLiteral("bench.pdf")));
        pdfNs = std::min(pdfNs, timer.nsecsElapsed());
    }

    std::printf("rows %d orders, %d items; %d pages; prepare %.2f s (two passes, best of 3), iterate %.3f s, pdf %.2f s (best of 3, %lld KB); %lld chars\n",
                data.orders.rowCount(), data.items.rowCount(), pages, prepareNs / 1e9, iterateNs / 1e9, pdfNs / 1e9,
                QFileInfo(dir.filePath(QStringLiteral("bench.pdf"))).size() / 1024, chars);
    std::printf("pages-per-second report-prepare: %.1f\n", pages / (prepareNs / 1e9));
    std::printf("ratio report-prepare-vs-iterate: %.2f\n", double(prepareNs) / double(iterateNs));
    std::printf("ratio report-pdf-vs-prepare: %.2f\n", double(pdfNs) / double(prepareNs));
    report.reset();

    // one order a page: 10 000 pages
    auto big = makeReport(data, 240);
    timer.start();
    const rpt::PreparedReport &bigPrepared = big->prepare();
    const qint64 bigNs = timer.nsecsElapsed();
    std::printf("pages %d prepared in %.2f s\n", bigPrepared.pageCount(), bigNs / 1e9);
    std::printf("peak-memory-mb report-10000-pages: %.1f\n", peakResidentKb() / 1024.0);
    // each export of the 10 000 pages, its time and its own peak
    for (const auto &[format, name] : {std::pair{rpt::ExportFormat::Pdf, "pdf"}, std::pair{rpt::ExportFormat::Html, "html"},
                                       std::pair{rpt::ExportFormat::Xlsx, "xlsx"}, std::pair{rpt::ExportFormat::Ods, "ods"}}) {
        const QString file = dir.filePath(QStringLiteral("big.") + QString::fromLatin1(name));
        resetPeakResident();
        timer.start();
        rpt::exportReport(bigPrepared, format, file);
        const qint64 exportNs = timer.nsecsElapsed();
        std::printf("peak-memory-mb report-10000-pages-%s: %.1f (%.2f s, %lld KB)\n", name, peakResidentKb() / 1024.0,
                    exportNs / 1e9, QFileInfo(file).size() / 1024);
        QFile::remove(file);
    }
    return 0;
}
