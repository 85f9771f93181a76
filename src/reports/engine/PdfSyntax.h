#pragma once

#include <QByteArray>
#include <QString>

// The pieces of PDF syntax the PDF export writes.
namespace rpt::pdf {

// A number as PDF writes it: at most two decimals, no exponent.
void appendNumber(QByteArray &out, double value);
// A stream object's body: its dictionary (with the length and the filter)
// and the data, deflated; extraEntries go into the dictionary as they are.
QByteArray stream(const QByteArray &data, const QByteArray &extraEntries = {});
// A text string (document title...) as UTF-16 with its byte order mark.
QByteArray textString(const QString &text);

} // namespace rpt::pdf
