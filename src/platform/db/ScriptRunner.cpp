/*
 * Splits script text into statements and runs them in one transaction of the connection.
 * splitStatements scans character by character: it keeps quoted text whole, drops comments and
 * ends a statement at the current terminator. It also filters out SET TERM, which changes that
 * terminator, and other client-side commands. run executes each statement with no parameters and
 * commits after changes of metadata. It starts a new transaction when a commit ended the old one,
 * and rolls back on any error it lets through.
 */
#include "platform/db/ScriptRunner.h"

#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"

#include <QFile>
#include <QRegularExpression>

namespace {

bool isClientCommand(const QString &statement)
{
    // The match is anchored at the start and ignores case. "commit work" is dropped, while "SET
    // GENERATOR G TO 1" is kept because GENERATOR is not in the list.
    static const QRegularExpression re(QStringLiteral("^(SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|TERM|ECHO|LIST|STATS|PLAN|BAIL|WARNINGS|COUNT|HEADING|BLOB|TIME|ROWCOUNT|NAMES)\\b|COMMIT\\b|ROLLBACK\\b|SHOW\\b|INPUT\\b|OUTPUT\\b|CONNECT\\b|CREATE\\s+DATABASE\\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

} // namespace

QStringList TScriptRunner::splitStatements(const QString &script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Ends the statement gathered so far. A blank one vanishes, SET TERM takes effect for the rest
    // of the scan and is not sent, and client commands are dropped.
    auto flush = [&]() {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const auto m = setTerm.match(statement);
        if (m.hasMatch()) {
            terminator = m.captured(1);
            return;
        }
        if (!isClientCommand(statement))
            statements << statement;
    };
    while (i < n) {
        const QChar c = script[i];
        // Quoted text is copied whole with its quotes, so a terminator inside it, as in 'a;b',
        // does not split the statement. An unclosed quote runs to the end of the script.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && script[j] != c)
                ++j;
            current += script.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // Skips up to the newline but keeps it, so the comment still separates the words on
            // either side of it.
            qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            continue;
        }
        // The terminator in force now is used. After "SET TERM ^ ;" the semicolons of a procedure
        // body stay inside the statement until "^", and "SET TERM ; ^" brings ";" back.
        if (script.mid(i, terminator.size()) == terminator) {
            flush();
            i += terminator.size();
            continue;
        }
        current += c;
        ++i;
    }
    flush();
    return statements;
}

void TScriptRunner::run(TCRSQLConnection *connection, const QString &script, bool skipErrors, QStringList *errors)
{
    const QStringList statements = splitStatements(script);
    connection->StartTransaction();
    try {
        for (const QString &statement : statements) {
            try {
                // Later statements may use what this one created: its
                // metadata takes effect on commit, as with isql's AUTODDL.
                if (connection->Execute(statement, {}, false, {}, false).changedMetadata)
                    connection->Commit();
            } catch (const EDatabaseError &e) {
                // A failed statement is undone on its own and the transaction
                // goes on; a refused commit or a lost link ends the
                // transaction with everything since the last commit: that
                // stops the script, whatever errors it may skip.
                if (!skipErrors || !connection->InTransaction())
                    throw;
                if (errors)
                    errors->append(e.message());
            }
            // A commit may leave the connection with no transaction open. A new one is started so
            // the next statement also runs inside a transaction.
            if (!connection->InTransaction())
                connection->StartTransaction();
        }
        connection->Commit();
    } catch (...) {
        // Any error that stops the script, including a refused final commit, first undoes
        // everything since the last commit and is then passed on.
        connection->Rollback();
        throw;
    }
}

void TScriptRunner::runFile(TCRSQLConnection *connection, const QString &fileName, bool skipErrors, QStringList *errors)
{
    QFile file(fileName);
    // A file that cannot be opened raises a plain Exception, not a database error. The file's text
    // is read as UTF-8.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o script %1").arg(fileName));
    run(connection, QString::fromUtf8(file.readAll()), skipErrors, errors);
}
