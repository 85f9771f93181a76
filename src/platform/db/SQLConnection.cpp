#include "platform/db/SQLConnection.h"

#include "platform/core/Exception.h"

#include <QAtomicInt>
#include <QSqlQuery>

namespace {
QString nextQtConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("expedora-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    else if (!error.driverText().isEmpty() && !text.contains(error.driverText()))
        text = error.driverText().trimmed() + QLatin1Char('\n') + text;
    return text;
}
} // namespace

TCRSQLConnection::TCRSQLConnection(QObject *owner)
    : QObject(owner), m_qtName(nextQtConnectionName())
{
}

TCRSQLConnection::~TCRSQLConnection()
{
    if (QSqlDatabase::contains(m_qtName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_qtName);
    }
}

QString TCRSQLConnection::paramValue(const QString &name) const
{
    for (const QString &p : Params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq >= 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return QString();
}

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

bool TCRSQLConnection::Connected() const
{
    return QSqlDatabase::contains(m_qtName) && QSqlDatabase::database(m_qtName, false).isOpen();
}

void TCRSQLConnection::Open()
{
    if (Connected())
        return;
    if (OnBeforeConnect)
        OnBeforeConnect(this);
    if (DriverName.isEmpty())
        throw EDatabaseError(QStringLiteral("Conexão %1 não configurada: a propriedade DriverName não foi informada.")
                                 .arg(ConnectionName.isEmpty() ? objectName() : ConnectionName)
                                 .trimmed());
    const QString location = paramValue(QStringLiteral("Database"));
    if (location.isEmpty())
        throw EDatabaseError(QStringLiteral("Conexão %1 não configurada: o parâmetro Database não foi informado.")
                                 .arg(ConnectionName));

    QSqlDatabase db = QSqlDatabase::contains(m_qtName) ? QSqlDatabase::database(m_qtName, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_qtName);
    if (!db.isValid())
        throw EDatabaseError(QStringLiteral("O driver QIBASE do Qt não está instalado."));
    // The location is handed to the client library as written: "host:path",
    // "host/port:path" or a plain local path for the embedded engine.
    db.setHostName(QString());
    db.setDatabaseName(location);
    db.setUserName(paramValue(QStringLiteral("User_Name")));
    db.setPassword(paramValue(QStringLiteral("Password")));
    QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
    const QString role = paramValue(QStringLiteral("RoleName"));
    if (!role.isEmpty() && role.compare(QLatin1String("RoleName"), Qt::CaseInsensitive) != 0)
        options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + role;
    db.setConnectOptions(options);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db.close();
        throw EDatabaseError(errorText(error), error.nativeErrorCode());
    }
}

void TCRSQLConnection::Close()
{
    if (QSqlDatabase::contains(m_qtName)) {
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        db.close();
    }
}

QSqlDatabase TCRSQLConnection::database()
{
    Open();
    return QSqlDatabase::database(m_qtName, false);
}

bool TCRSQLConnection::isConnectionLost(const QSqlError &error)
{
    // Firebird reports every broken link (server gone, network cut, shutdown)
    // with SQLCODE -902; its texts are the fallback for drivers that lose the code.
    if (error.nativeErrorCode() == QLatin1String("-902"))
        return true;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("connection lost"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("connection shutdown"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("Error reading data from the connection"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("Error writing data to the connection"), Qt::CaseInsensitive);
}

void TCRSQLConnection::raiseError(const QSqlError &error)
{
    if (isConnectionLost(error))
        Close();
    throw EDatabaseError(errorText(error), error.nativeErrorCode());
}
