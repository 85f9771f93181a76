#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What came back from one HTTP request.
struct HttpResponse {
    int statusCode = 0;
    QString statusLine; // e.g. "HTTP/1.1 404 Not Found"
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received

    // First header of that name (compared without regard to case), or empty.
    QByteArray header(const QByteArray &name) const;
    bool isError() const { return statusCode >= 400; }
};
