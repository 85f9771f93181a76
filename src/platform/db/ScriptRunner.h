#pragma once

#include <QString>
#include <QStringList>

class TCRSQLConnection;

// Runs an isql-style script: statements end with the current terminator
// (";" until a "SET TERM" changes it), comments and isql commands (SET ...,
// COMMIT) are skipped. Statements go to the server as written, without
// parameter parsing, so trigger and procedure bodies keep their ":NEW.X".
// The script runs in one read-write transaction of the connection, committed
// at its end and after each change of metadata (so that later statements see
// the new objects); a failure that stops the script rolls back what was not
// committed yet.
class TScriptRunner {
public:
    // Splits a script into the statements the server will see.
    static QStringList splitStatements(const QString &script);

    // Runs every statement; on failure either stops with the database error
    // (skipErrors false) or records it in errors and goes on. A commit the
    // server refuses and a lost link always stop the script with their error:
    // the work since the last commit is gone with the transaction.
    static void run(TCRSQLConnection *connection, const QString &script, bool skipErrors,
                    QStringList *errors = nullptr);
    static void runFile(TCRSQLConnection *connection, const QString &fileName, bool skipErrors,
                        QStringList *errors = nullptr);
};
