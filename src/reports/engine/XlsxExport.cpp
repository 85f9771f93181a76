#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageTable.h"
#include "reports/engine/ValueFormatter.h"

#include <QDateTime>
#include <xlsxwriter.h>

#include <memory>

namespace rpt {

namespace {

lxw_datetime toLxw(const QDateTime &dt)
{
    return {dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
            double(dt.time().second())};
}

void writeCell(lxw_worksheet *sheet, const SheetCell &c, lxw_format *format, lxw_format *date)
{
    const QVariant &v = c.cell.value;
    const auto row = lxw_row_t(c.row);
    const auto column = lxw_col_t(c.column);
    if (isNumberValue(v)) {
        worksheet_write_number(sheet, row, column, v.toDouble(), format);
    } else if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime) {
        lxw_datetime dt = toLxw(v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime());
        worksheet_write_datetime(sheet, row, column, &dt, date);
    } else {
        // a string cell: never taken as a formula, whatever it begins with
        worksheet_write_string(sheet, row, column, c.cell.text.toUtf8().constData(), format);
    }
}

} // namespace

void XlsxExport::write(const PreparedReport &report, const QString &fileName)
{
    const QByteArray path = fileName.toLocal8Bit();
    // rows go to a temporary file as they are written, in order: a big report
    // is never held whole
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(fileName));
    // a cancel or an error midway frees the workbook (and its temporary
    // rows) without writing it
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook *)> unfinished(workbook, lxw_workbook_free);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Relatorio");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    SheetGrid grid(report);
    for (int page = 0; page < report.pageCount(); ++page)
        for (const SheetCell &c : grid.pageCells(page))
            writeCell(sheet, c, c.cell.font.bold ? bold : nullptr, date);
    const lxw_error rc = workbook_close(unfinished.release());
    if (rc != LXW_NO_ERROR)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(fileName, QString::fromLatin1(lxw_strerror(rc))));
}

} // namespace rpt
