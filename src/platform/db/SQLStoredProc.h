#pragma once

#include "platform/db/SQLParams.h"

#include <QObject>
#include <QString>

class TCRSQLConnection;

// A call of a stored procedure that returns nothing. Its input parameters are
// declared once, in the procedure's order; ExecProc passes their values as
// statement parameters ("execute procedure NAME(?, ...)"), so no value ever
// becomes part of the SQL text.
class TSQLStoredProc : public QObject {
    Q_OBJECT
public:
    explicit TSQLStoredProc(QObject *owner = nullptr);
    ~TSQLStoredProc() override;

    QString StoredProcName;
    TCRSQLConnection *SQLConnection = nullptr;

    // Declares the next input parameter and returns it.
    TParam &AddParam(const QString &name);
    TParams &Params() { return m_params; }
    // Throws EDatabaseError when no parameter of that name was declared.
    TParam &ParamByName(const QString &name);

    // The statement run by ExecProc.
    QString CommandText() const;
    void ExecProc();

private:
    QStringList m_names;
    TParams m_params;
};
