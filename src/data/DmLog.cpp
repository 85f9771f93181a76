/*
 * Writes audit entries for a given user over a connection the caller supplies, without using the
 * session. The constructor binds the stored procedure and a server-time query to that connection.
 * Each GravarLog then fetches the database's CURRENT_TIMESTAMP, so entries carry the server's time
 * rather than the client's.
 */
#include "data/DmLog.h"

#include "data/GravaLog.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"

TdmLog::TdmLog(QObject *owner, const QString &usuario, TCRSQLConnection *conexao)
    : QObject(owner), m_conexao(conexao), m_usuario(usuario)
{
    setObjectName(QStringLiteral("dmLog"));
    stpGravarLog = CriarStpGravarLog(this);
    sqlDataServidor = new TSQLQuery(this);
    sqlDataServidor->setObjectName(QStringLiteral("sqlDataServidor"));
    sqlDataServidor->SQL << QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE");
    DataModuleCreate();
}

TdmLog::~TdmLog() = default;

void TdmLog::DataModuleCreate()
{
    stpGravarLog->SQLConnection = m_conexao;
    sqlDataServidor->SQLConnection = m_conexao;
}

QDateTime TdmLog::DataServidor()
{
    // Reopened on every call so each entry gets a fresh timestamp rather than one cached from an
    // earlier open.
    sqlDataServidor->Close();
    sqlDataServidor->Open();
    const QDateTime agora = sqlDataServidor->FieldByName(QStringLiteral("CURRENT_TIMESTAMP")).AsDateTime();
    sqlDataServidor->Close();
    return agora;
}

void TdmLog::GravarLog(const QString &chave, const QString &tabela, const QString &campo,
                       const QString &valorAnterior, const QString &valorAtual)
{
    // Unlike TDmGlobal::GravarLog, tabela and campo are passed uncut; only the key, user and
    // values are cut to their limits.
    const QString usuario = CortarLog(m_usuario, LimitesLog::Usuario);
    ExecutarGravarLog(stpGravarLog, CortarLog(chave, LimitesLog::Chave), tabela, campo, usuario, DataServidor(),
                      CortarLog(valorAnterior, LimitesLog::Valor), CortarLog(valorAtual, LimitesLog::Valor));
}
