/*
 * Manages one attachment, an optional explicit transaction and the server cursors still open in
 * the attachment's shared read transaction. Params are read on each Open and each write
 * transaction, so changes take effect at the next attach or transaction. Execute and OpenCursor
 * wrap single attempts with a retry that closes the connection on a lost link and runs only a
 * plain read once more. Before anything ends the read transaction or the attachment, open cursors
 * are detached so they read their remaining rows first.
 */
#include "platform/db/SQLConnection.h"

#include "platform/core/Exception.h"
#include "platform/db/SQLCursor.h"
#include "platform/db/firebird/FbAttachment.h"

#include <algorithm>
#include "platform/db/firebird/FbError.h"

TCRSQLConnection::TCRSQLConnection(QObject *owner) : QObject(owner) {}

TCRSQLConnection::~TCRSQLConnection()
{
    Close();
}

// The name is the text before the first '=', trimmed; the value is everything after it, untrimmed
// and possibly holding more '=' signs. An entry without '=' never matches.
QString TCRSQLConnection::paramValue(const QString &name) const
{
    for (const QString &p : Params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq >= 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return QString();
}

// Matches a key by its ending, so an entry such as "X TransIsolation=..." answers the suffix
// "TransIsolation"; the first such entry wins.
QString TCRSQLConnection::paramEndingWith(const QString &suffix) const
{
    for (const QString &p : Params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq >= 0 && p.left(eq).trimmed().endsWith(suffix, Qt::CaseInsensitive))
            return p.mid(eq + 1);
    }
    return QString();
}

// An existing entry keeps its name as written, spacing included, up to the '='; only the value is
// replaced.
void TCRSQLConnection::setParamValue(const QString &name, const QString &value)
{
    for (QString &p : Params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq >= 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            p = p.left(eq + 1) + value;
            return;
        }
    }
    Params << name + QLatin1Char('=') + value;
}

QString TCRSQLConnection::textParam(const QString &name, const QString &fallback) const
{
    const QString value = paramValue(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

// A non-number, zero or negative value such as "0" or "-5" gives the default of 10 seconds.
int TCRSQLConnection::ConnectTimeout() const
{
    bool ok = false;
    const int seconds = paramValue(QStringLiteral("ConnectTimeout")).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : DefaultConnectTimeout;
}

bool TCRSQLConnection::Connected() const
{
    return m_attachment != nullptr;
}

void TCRSQLConnection::Open()
{
    // Being connected skips OnBeforeConnect as well, so the handler runs only when an attach is
    // about to be tried.
    if (Connected())
        return;
    if (OnBeforeConnect)
        OnBeforeConnect(this);
    if (DriverName.isEmpty())
        throw EDatabaseError(QStringLiteral("Conexão %1 não configurada: a propriedade DriverName não foi informada.")
                                 .arg(ConnectionName.isEmpty() ? objectName() : ConnectionName)
                                 .trimmed());
    Fb::Attachment::Options options;
    // The location goes to the client library as written: "host:path",
    // "host/port:path" or a plain local path for the embedded engine.
    options.location = paramValue(QStringLiteral("Database"));
    if (options.location.isEmpty())
        throw EDatabaseError(QStringLiteral("Conexão %1 não configurada: o parâmetro Database não foi informado.")
                                 .arg(ConnectionName));
    options.user = paramValue(QStringLiteral("User_Name"));
    options.password = paramValue(QStringLiteral("Password"));
    const QString role = paramValue(QStringLiteral("RoleName"));
    // A role that is empty or just the literal text "RoleName" counts as no role.
    if (!role.isEmpty() && role.compare(QLatin1String("RoleName"), Qt::CaseInsensitive) != 0)
        options.role = role;
    bool ok = false;
    const int dialect = paramValue(QStringLiteral("SQLDialect")).trimmed().toInt(&ok);
    // Only dialects 1 and 3 are taken; a missing, non-numeric or other value such as "2" gives 3.
    options.dialect = ok && (dialect == 1 || dialect == 3) ? static_cast<unsigned short>(dialect) : 3;
    options.encoding = Fb::TextEncoding(textParam(QStringLiteral("Charset"), QStringLiteral("UTF8")),
                                        textParam(QStringLiteral("LegacyCodePage"), QStringLiteral("WIN1252")));
    options.connectTimeout = ConnectTimeout();
    // If the Attachment constructor throws, m_attachment stays empty and Connected stays false.
    m_attachment = std::make_unique<Fb::Attachment>(options);
}

void TCRSQLConnection::Close()
{
    // Cursors are detached first because they read their remaining rows through the attachment's
    // read transaction; the explicit transaction is then dropped before the attachment it was
    // started on.
    detachCursors();
    m_transaction.reset();
    m_attachment.reset();
}

int TCRSQLConnection::PreparedStatements() const
{
    return m_attachment ? m_attachment->cachedStatements() : 0;
}

QByteArray TCRSQLConnection::writeParameters() const
{
    const QString wait = paramValue(QStringLiteral("WaitOnLocks")).trimmed();
    // Any value other than "False" (ignoring case) waits, so "0" or "No" still wait.
    const bool waitOnLocks = wait.isEmpty() || wait.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    // WaitOnLocksTimeout wins over LockTimeout; a non-numeric or negative time-out becomes 0.
    QString timeout = paramValue(QStringLiteral("WaitOnLocksTimeout"));
    if (timeout.isEmpty())
        timeout = paramValue(QStringLiteral("LockTimeout"));
    return Fb::Tpb::readWrite(paramEndingWith(QStringLiteral("TransIsolation")), waitOnLocks,
                              qMax(0, timeout.trimmed().toInt()));
}

void TCRSQLConnection::StartTransaction()
{
    if (m_transaction)
        throw EDatabaseError(QStringLiteral("Já existe uma transação ativa na conexão."));
    Open();
    try {
        m_transaction = std::make_unique<Fb::Transaction>(m_attachment->handle(), writeParameters());
    } catch (const EFbError &e) {
        // The dead attachment is dropped so the next statement attaches afresh; the error is still
        // raised.
        if (e.ConnectionLost())
            Close();
        throw;
    }
}

void TCRSQLConnection::Commit()
{
    if (!m_transaction)
        throw EDatabaseError(QStringLiteral("Nenhuma transação ativa na conexão."));
    // Moved out first so that, whether the commit succeeds or throws, the connection is no longer
    // in a transaction.
    std::unique_ptr<Fb::Transaction> transaction = std::move(m_transaction);
    try {
        transaction->commit();
    } catch (const EFbError &e) {
        if (e.ConnectionLost())
            Close();
        throw;
    }
}

void TCRSQLConnection::Rollback()
{
    if (m_transaction) {
        m_transaction->rollback();
        m_transaction.reset();
    }
}

bool TCRSQLConnection::InTransaction() const
{
    return m_transaction != nullptr;
}

TStatementResult TCRSQLConnection::Execute(const QString &sql, const QVector<QVariant> &values, bool read,
                                           const TParamFilter &filter, bool cache)
{
    for (int attempt = 0;; ++attempt) {
        // When no link existed before this attempt, a lost link met while attaching is never
        // retried.
        const bool wasOpen = Connected();
        bool wrote = false;
        try {
            return executeOnce(sql, values, filter, cache, wrote);
        } catch (const EFbError &e) {
            if (!e.ConnectionLost())
                throw;
            // Read before Close, which drops the explicit transaction.
            const bool inTransaction = InTransaction();
            Close();
            // A read that met a link left dead by a server restart is simply
            // run again on a fresh attachment; a write is never repeated.
            if (read && !wrote && !inTransaction && wasOpen && attempt == 0)
                continue;
            // Also reached on a second lost link, since only attempt 0 may continue.
            throw;
        }
    }
}

// values is a copy, so the filter adjusts it without touching the caller's list, and a retry
// starts from the original values.
TStatementResult TCRSQLConnection::executeOnce(const QString &sql, QVector<QVariant> values,
                                               const TParamFilter &filter, bool cache, bool &wrote)
{
    Open();
    Fb::Attachment &attachment = *m_attachment;
    // Prepared in the explicit transaction when there is one, otherwise in the shared read
    // transaction.
    isc_tr_handle *prepareIn = m_transaction ? m_transaction->handle() : attachment.readTransaction();
    std::shared_ptr<Fb::Statement> statement
        = cache ? attachment.prepared(sql, prepareIn)
                : std::make_shared<Fb::Statement>(attachment.handle(), prepareIn, sql, attachment.dialect(),
                                                   attachment.encoding());

    TStatementResult result;
    result.columns = statement->outputs();
    // A filter returning false gives the column description with no rows, and the statement never
    // runs.
    if (filter && !filter(statement->inputs(), values))
        return result;
    if (statement->kind() == Fb::Statement::Ddl) {
        // Prepared statements and the read transaction keep the objects they
        // used in use: a change of metadata would be refused.
        detachCursors();
        attachment.forgetStatements();
        attachment.endReadTransaction();
        result.changedMetadata = true;
    }

    Fb::Statement::Result run;
    if (m_transaction) {
        // wrote is set before each run, so a link lost during it counts as a possible write and is
        // never retried.
        wrote = true;
        run = statement->run(m_transaction->handle(), values);
    } else if (statement->isRead()) {
        try {
            run = statement->run(attachment.readTransaction(), values);
        } catch (const EFbError &e) {
            // A select that writes (a selectable procedure that changes data)
            // is refused by the read-only transaction before it changes anything.
            if (!e.ReadOnlyTransaction())
                throw;
            wrote = true;
            Fb::Transaction transaction(attachment.handle(), writeParameters());
            run = statement->run(transaction.handle(), values);
            transaction.commit();
        }
    } else {
        wrote = true;
        Fb::Transaction transaction(attachment.handle(), writeParameters());
        run = statement->run(transaction.handle(), values);
        transaction.commit();
    }
    result.rows = std::move(run.rows);
    result.rowsAffected = run.rowsAffected;
    return result;
}

std::unique_ptr<TSQLCursor> TCRSQLConnection::OpenCursor(const QString &sql, const QVector<QVariant> &values,
                                                         const TParamFilter &filter)
{
    // Inside the explicit transaction the rows are read whole, in it; a lost
    // link there is raised, never answered by a run outside the transaction.
    if (InTransaction())
        return wholeCursor(sql, values, filter, true);
    // The same single-retry rule as Execute; inside the explicit transaction this loop is never
    // reached, so mayWrite and wasOpen decide.
    for (int attempt = 0;; ++attempt) {
        const bool wasOpen = Connected();
        bool mayWrite = false;
        try {
            return openCursorOnce(sql, values, filter, mayWrite);
        } catch (const EFbError &e) {
            if (!e.ConnectionLost())
                throw;
            Close();
            // Only a plain read is run once more on a fresh attachment.
            if (!mayWrite && wasOpen && attempt == 0)
                continue;
            throw;
        }
    }
}

// All rows come through Execute, so the cursor holds no server cursor and is never registered;
// read false means a lost link is not retried.
std::unique_ptr<TSQLCursor> TCRSQLConnection::wholeCursor(const QString &sql, const QVector<QVariant> &values,
                                                          const TParamFilter &filter, bool read)
{
    TStatementResult r = Execute(sql, values, read, filter);
    return std::make_unique<TSQLCursor>(std::move(r.columns), std::move(r.rows));
}

std::unique_ptr<TSQLCursor> TCRSQLConnection::openCursorOnce(const QString &sql, const QVector<QVariant> &values,
                                                             const TParamFilter &filter, bool &mayWrite)
{
    Open();
    Fb::Attachment &attachment = *m_attachment;
    isc_tr_handle *tr = attachment.readTransaction();
    // Prepared for this cursor alone: a cached statement would be needed
    // again by another query while its cursor is still open.
    auto statement = std::make_shared<Fb::Statement>(attachment.handle(), tr, sql, attachment.dialect(),
                                                     attachment.encoding());
    // A statement that does not read runs whole through Execute; mayWrite keeps OpenCursor from
    // retrying it.
    if (!statement->isRead()) {
        statement.reset();
        mayWrite = true;
        return wholeCursor(sql, values, filter, false);
    }
    // Filtered on a copy, so the original values go to wholeCursor if the run must move to a
    // transaction that may write; Execute then applies the filter again.
    QVector<QVariant> bound = values;
    if (filter && !filter(statement->inputs(), bound))
        return std::make_unique<TSQLCursor>(statement->outputs(), QVector<QVector<QVariant>>());
    QVector<QVector<QVariant>> firstRow;
    bool more = false;
    try {
        // a selectable procedure runs its body at the fetch: the first row
        // tells whether it needs a transaction that may write
        statement->execute(tr, bound);
        more = statement->fetch(tr, 1, firstRow);
    } catch (const EFbError &e) {
        if (!e.ReadOnlyTransaction())
            throw;
        statement.reset();
        mayWrite = true;
        return wholeCursor(sql, values, filter, false);
    }
    const TColumns columns = statement->outputs();
    // With no more rows, the zero or one row read is all of it; the statement is freed and the
    // cursor is not registered.
    if (!more)
        return std::make_unique<TSQLCursor>(columns, std::move(firstRow));
    return std::make_unique<TSQLCursor>(this, columns, std::move(statement), std::move(firstRow));
}

void TCRSQLConnection::registerCursor(TSQLCursor *cursor)
{
    m_cursors.push_back(cursor);
}

void TCRSQLConnection::unregisterCursor(TSQLCursor *cursor)
{
    m_cursors.erase(std::remove(m_cursors.begin(), m_cursors.end(), cursor), m_cursors.end());
}

void TCRSQLConnection::detachCursors() noexcept
{
    // detach unregisters: work on a copy
    const std::vector<TSQLCursor *> cursors = m_cursors;
    for (TSQLCursor *c : cursors)
        c->detach();
}
