#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <ibase.h>
#include <memory>

// The floor of the database work of a scan, measured with the bare Firebird
// client library on an attachment of its own: selects prepared once and run
// in one long-lived read-only read-committed transaction, writes each in a
// transaction of its own, committed at once. Parameters go as text (the
// server converts them) and columns come back as text.
class RawFloor {
public:
    RawFloor(const QString &location, const QString &user, const QString &password);
    ~RawFloor();
    RawFloor(const RawFloor &) = delete;
    RawFloor &operator=(const RawFloor &) = delete;

    struct Rows {
        QVector<QByteArray> names;
        QVector<QVector<QByteArray>> values; // a null column is a null QByteArray
        int column(const char *name) const { return int(names.indexOf(QByteArray(name))); }
    };
    Rows select(const QByteArray &sql, const QVector<QByteArray> &params);
    void write(const QByteArray &sql, const QVector<QByteArray> &params);

private:
    struct Prepared;
    Prepared &prepared(const QByteArray &sql, isc_tr_handle *tr);
    void execute(Prepared &p, isc_tr_handle *tr, const QVector<QByteArray> &params);

    isc_db_handle m_db = 0;
    isc_tr_handle m_read = 0;
    QHash<QByteArray, std::shared_ptr<Prepared>> m_statements;
};
