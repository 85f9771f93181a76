#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class TCRSQLConnection;
class TSQLQuery;
class TSQLStoredProc;

// A small audit writer created for one entry and freed right after (used by
// the parameter store). It works on the connection it is given and takes the
// time from the server just before writing.
class TdmLog : public QObject {
    Q_OBJECT
public:
    TdmLog(QObject *owner, const QString &usuario, TCRSQLConnection *conexao);
    ~TdmLog() override;

    // Writes one entry; key, user and values are cut to their columns, table
    // and field go as given. Database errors reach the caller.
    void GravarLog(const QString &chave, const QString &tabela, const QString &campo, const QString &valorAnterior,
                   const QString &valorAtual);
    QDateTime DataServidor();

    TSQLStoredProc *stpGravarLog = nullptr;
    TSQLQuery *sqlDataServidor = nullptr;

private:
    void DataModuleCreate();

    TCRSQLConnection *m_conexao;
    QString m_usuario;
};
