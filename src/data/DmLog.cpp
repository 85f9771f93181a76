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
    sqlDataServidor->Close();
    sqlDataServidor->Open();
    const QDateTime agora = sqlDataServidor->FieldByName(QStringLiteral("CURRENT_TIMESTAMP")).AsDateTime();
    sqlDataServidor->Close();
    return agora;
}

void TdmLog::GravarLog(const QString &chave, const QString &tabela, const QString &campo,
                       const QString &valorAnterior, const QString &valorAtual)
{
    stpGravarLog->ParamByName(QStringLiteral("CHAVE")).setAsString(CortarLog(chave, LimitesLog::Chave));
    stpGravarLog->ParamByName(QStringLiteral("ARQ")).setAsString(tabela);
    stpGravarLog->ParamByName(QStringLiteral("CAMPO")).setAsString(campo);
    stpGravarLog->ParamByName(QStringLiteral("USUARIO")).setAsString(CortarLog(m_usuario, LimitesLog::Usuario));
    stpGravarLog->ParamByName(QStringLiteral("DATA")).setAsDateTime(DataServidor());
    stpGravarLog->ParamByName(QStringLiteral("VRANT")).setAsString(CortarLog(valorAnterior, LimitesLog::Valor));
    stpGravarLog->ParamByName(QStringLiteral("VRATU")).setAsString(CortarLog(valorAtual, LimitesLog::Valor));
    stpGravarLog->ExecProc();
}
