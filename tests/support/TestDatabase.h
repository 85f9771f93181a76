#pragma once

#include <QString>
#include <QStringList>

class TCRSQLConnection;
class QObject;

// Real Firebird files for tests. The schema is built once per test program
// into a template (isql-fb, embedded engine); each test gets its own copy.
namespace TestDatabase {

// Path of the source tree (for resources/ and scripts/).
QString sourceDir();

// Copies a fresh database made from the schema (plus extra SQL files, each
// set of extras built once) to target and returns target.
QString createAt(const QString &target, const QStringList &extraSql = {});

// A connection configured for the embedded engine on the given file.
TCRSQLConnection *openConnection(const QString &path, QObject *owner = nullptr);

// Runs statements one by one on a short-lived connection of its own (data
// set-up and checks in tests), then closes it so other code can open the file.
void exec(const QString &path, const QStringList &statements);
// Every row of a select on an open connection, fields joined by "|".
QStringList rows(TCRSQLConnection *connection, const QString &select);
// First column of every row of a select, as text.
QStringList column(const QString &path, const QString &select);
QString scalar(const QString &path, const QString &select);

// Statements (for createAt's extras or exec) that let a test make commits
// fail: a database trigger ON TRANSACTION COMMIT raises "commit recusado"
// while a marker row in COMMIT_RECUSADO names the committing attachment.
QStringList commitFailureSql();
// Inserts (refuse true) or deletes the marker row of connection's attachment,
// through an attachment of its own, so that every commit of connection fails
// from now on, or succeeds again.
void refuseCommits(TCRSQLConnection *connection, bool refuse);
// Ends the attachment of connection from another one, as a server restart
// would: its next call meets a lost link.
void dropAttachment(TCRSQLConnection *connection);
// Statements (for exec on the database at path) that let a test lose the
// link in the middle of a statement: the selectable procedure CORTA_LIGACAO
// logs its run in CORTES (in a transaction of its own, so the row stays),
// then ends its own attachment and returns one row; the statement itself
// succeeds, the next call of the attachment (its commit) meets a lost link.
QStringList linkCutSql(const QString &path);
// Transactions the attachment of connection has open (monitoring tables,
// read through a fresh attachment of its own).
int openTransactions(TCRSQLConnection *connection);

} // namespace TestDatabase
