/*
 * Makes and reads real Firebird files for tests. The create-db script builds a schema template
 * once for each distinct list of extra SQL, and every test gets its own copy of it. The query
 * helpers open short-lived connections of their own. The commit-refusal, attachment-drop and
 * transaction-count helpers first read the attachment id of the given connection through
 * current_connection. They then act on that id from a second attachment with the same driver and
 * parameters.
 */
#include "TestDatabase.h"

#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/ScriptRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace TestDatabase {

QString sourceDir()
{
    const QByteArray env = qgetenv("EXPEDORA_SOURCE_DIR");
    // The environment variable wins over the path compiled in.
    return env.isEmpty() ? QStringLiteral(EXPEDORA_SOURCE_DIR) : QString::fromLocal8Bit(env);
}

static QString templateFor(const QStringList &extraSql)
{
    // Both are static, so the template folder and the cache live for the whole test program and
    // each list of extras is built only once.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/expedora-template-XXXXXX"));
    static QHash<QString, QString> templates;
    // The key keeps the order of the extras, so {a,b} and {b,a} build two separate templates. No
    // extras gives the empty key.
    const QString key = extraSql.join(QLatin1Char('|'));
    if (templates.contains(key))
        return templates.value(key);
    // Hashing the key gives a file name that is stable for equal extras and holds no path
    // characters.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString path = dir.filePath(name + QStringLiteral(".fdb"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(sourceDir() + QStringLiteral("/scripts/create-db"), QStringList{path} + extraSql);
    // A timeout after 120 s or a non-zero exit throws with the script's output. Nothing is cached
    // then, so a later call tries again.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error("create-db failed: " + p.readAll().toStdString());
    templates.insert(key, path);
    return path;
}

QString createAt(const QString &target, const QStringList &extraSql)
{
    const QString source = templateFor(extraSql);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The old file is removed first because QFile::copy does not overwrite an existing target.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot copy test database to " + target.toStdString());
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return target;
}

TCRSQLConnection *openConnection(const QString &path, QObject *owner)
{
    auto *c = new TCRSQLConnection(owner);
    c->DriverName = QStringLiteral("DevartInterBase");
    c->LoginPrompt = false;
    c->Params << QStringLiteral("Database=") + path << QStringLiteral("User_Name=SYSDBA")
              << QStringLiteral("Password=masterkey") << QStringLiteral("SQLDialect=3");
    return c;
}

void exec(const QString &path, const QStringList &statements)
{
    std::unique_ptr<TCRSQLConnection> c(openConnection(path));
    // Each statement gets its own ";" here, so callers pass statements without a terminator.
    for (const QString &s : statements)
        TScriptRunner::run(c.get(), s + QLatin1Char(';'), false);
    // Closing at the end lets other code open the file afterwards.
    c->Close();
}

QStringList rows(TCRSQLConnection *connection, const QString &select)
{
    TSQLQuery q;
    q.SQLConnection = connection;
    q.SQL << select;
    q.Open();
    QStringList out;
    // Fields are joined per row: a row holding 2 and 'a' gives "2|a".
    for (; !q.Eof(); q.Next()) {
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields << q.Fields(i).AsString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

QStringList column(const QString &path, const QString &select)
{
    std::unique_ptr<TCRSQLConnection> c(openConnection(path));
    QStringList out;
    {
        TSQLQuery q;
        q.SQLConnection = c.get();
        q.SQL << select;
        q.Open();
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
    }
    c->Close();
    return out;
}

QString scalar(const QString &path, const QString &select)
{
    const QStringList values = column(path, select);
    // No rows gives a null QString.
    return values.isEmpty() ? QString() : values.first();
}

QStringList commitFailureSql()
{
    return {
        "create exception E_COMMIT_RECUSADO 'commit recusado'",
        "create table COMMIT_RECUSADO (ATT bigint)",
        "SET TERM ^ ;\ncreate trigger T_COMMIT_RECUSADO on transaction commit as begin "
        "if (exists (select 1 from COMMIT_RECUSADO where ATT = current_connection)) "
        "then exception E_COMMIT_RECUSADO; end^\nSET TERM ; ^",
    };
}

// current_connection is the attachment id that the monitoring tables and the COMMIT_RECUSADO
// marker use.
static qint64 attachmentOf(TCRSQLConnection *connection)
{
    TSQLQuery q;
    q.SQLConnection = connection;
    q.SQL << "select current_connection from RDB$DATABASE";
    q.Open();
    return q.Fields(0).AsLargeInt();
}

// A second attachment with the same settings as connection.
static std::unique_ptr<TCRSQLConnection> besides(TCRSQLConnection *connection)
{
    auto other = std::make_unique<TCRSQLConnection>();
    other->DriverName = connection->DriverName;
    other->Params = connection->Params;
    return other;
}

void refuseCommits(TCRSQLConnection *connection, bool refuse)
{
    // The id must come from connection itself; the helper attachment made next has an id of its
    // own.
    const qint64 attachment = attachmentOf(connection);
    std::unique_ptr<TCRSQLConnection> other = besides(connection);
    TSQLQuery q;
    q.SQLConnection = other.get();
    q.SQL << (refuse ? "insert into COMMIT_RECUSADO (ATT) values (:ATT)" : "delete from COMMIT_RECUSADO where ATT = :ATT");
    q.ParamByName("ATT").setValue(attachment);
    q.ExecSQL();
}

int openTransactions(TCRSQLConnection *connection)
{
    const qint64 attachment = attachmentOf(connection);
    std::unique_ptr<TCRSQLConnection> other = besides(connection);
    TSQLQuery q;
    q.SQLConnection = other.get();
    q.SQL << "select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = :ATT";
    q.ParamByName("ATT").setValue(attachment);
    q.Open();
    return q.Fields(0).AsInteger();
}

void dropAttachment(TCRSQLConnection *connection)
{
    const qint64 attachment = attachmentOf(connection);
    std::unique_ptr<TCRSQLConnection> other = besides(connection);
    TSQLQuery q;
    q.SQLConnection = other.get();
    // Deleting the row in MON$ATTACHMENTS makes the engine end that attachment.
    q.SQL << "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ATT";
    q.ParamByName("ATT").setValue(attachment);
    q.ExecSQL();
}

QStringList linkCutSql(const QString &path)
{
    QString quoted = path;
    // Single quotes are doubled so the path can sit inside the SQL string literal below.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The autonomous transaction keeps the CORTES row whatever happens later. The external
    // statement opens another attachment to the same file and deletes the caller's attachment, and
    // "when any do" swallows its errors so the procedure still returns its row.
    return {
        "create table CORTES (N integer)",
        QStringLiteral("SET TERM ^ ;\ncreate procedure CORTA_LIGACAO returns (R integer) as begin "
                       "in autonomous transaction do insert into CORTES (N) values (1); "
                       "begin execute statement 'delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ' "
                       "|| current_connection on external '%1' as user 'SYSDBA' password 'masterkey'; "
                       "when any do begin end end "
                       "R = 1; suspend; end^\nSET TERM ; ^")
            .arg(quoted),
    };
}

} // namespace TestDatabase
