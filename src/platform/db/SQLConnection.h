#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <functional>

// A database connection that keeps its driver configuration as data (names of
// the driver, its libraries and a Name=Value parameter list, in order) and
// opens a Firebird database through Qt's QIBASE driver on first use, from the
// parameters Database, User_Name, Password and SQLDialect.
//
// When a statement fails because the link to the server is gone, the
// connection drops its handle; the next statement opens it again, so a
// workstation survives a server restart without restarting the program.
//
// Transactions: every statement normally runs in a transaction of its own that
// the driver commits at once. Between database().transaction() and commit()
// or rollback(), every QSqlQuery on database() runs inside that one
// transaction instead; the dataset provider uses this so that applying a
// dataset's changes writes all of them or none.
class TCRSQLConnection : public QObject {
    Q_OBJECT
public:
    explicit TCRSQLConnection(QObject *owner = nullptr);
    ~TCRSQLConnection() override;

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    bool LoginPrompt = true;
    QStringList Params;

    // Value of the first "Name=Value" entry whose name matches without regard to case.
    QString paramValue(const QString &name) const;
    // Replaces the first matching entry or appends a new one.
    void setParamValue(const QString &name, const QString &value);

    // Runs before every attempt to open; may change Params.
    std::function<void(TCRSQLConnection *)> OnBeforeConnect;

    bool Connected() const;
    void Open();
    void Close();

    // The open database handle; opens the connection when needed.
    QSqlDatabase database();

    // Turns a driver error into an EDatabaseError and drops the handle when the
    // error says the connection itself is gone.
    [[noreturn]] void raiseError(const QSqlError &error);
    static bool isConnectionLost(const QSqlError &error);

private:
    QString m_qtName;
};
