/*
 * Helpers for data tests: reading the LOG_ALTERACOES audit table, setting up a throwaway database
 * session, and building in-memory client datasets from column specs.
 */
#include "AuditoriaTeste.h"

#include "TestDatabase.h"
#include "data/DmGlobal.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

QStringList entradasLog(TCRSQLConnection *conexao)
{
    // Rows come back in insertion order by ID_LG, with key, file, field, user, old value and new
    // value.
    return TestDatabase::rows(conexao, "select CHAVE_LG, ARQ_LG, CAMPO_LG, USUARIO_LG, VRANT_LG, VRATU_LG "
                                       "from LOG_ALTERACOES order by ID_LG");
}

QList<QDateTime> datasLog(TCRSQLConnection *conexao)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    q.SQL << "select DATA_LG from LOG_ALTERACOES order by ID_LG";
    q.Open();
    QList<QDateTime> out;
    for (; !q.Eof(); q.Next())
        out << q.FieldByName("DATA_LG").AsDateTime();
    return out;
}

// The order matters. Settings are written before the database is created, initial SQL runs before
// the connections open, and the global module, when wanted, exists before CriarConexoes.
SessaoDados::SessaoDados(const QStringList &sqlInicial, bool criarModulo)
{
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    folder.writeSettings("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n");
    banco = folder.createDatabase();
    if (!sqlInicial.isEmpty())
        TestDatabase::exec(banco, sqlInicial);
    if (criarModulo)
        CriarDmGlobal(nullptr);
    Sistema()->CriarConexoes();
    Sistema()->ConfigurarConexoes();
}

// Tears down in reverse: the global module, then the system, then message recording.
SessaoDados::~SessaoDados()
{
    delete DmGlobal;
    LiberarSistema();
    MessageBox::clearRecorded();
    MessageBox::stopRecording();
}

QStringList SessaoDados::entradas() const
{
    return entradasLog(Sistema()->ConexaoDB);
}

// Each column is "name:type", where i is integer, d date, t date-time and f float. Anything else,
// including no type, becomes a 200-character string. Row values are set by position, the change
// log is merged so the rows count as original data, and the cursor ends on the first row.
std::unique_ptr<TClientDataSet> dataSetCom(const QStringList &colunas, const QList<QVariantList> &linhas)
{
    auto cds = std::make_unique<TClientDataSet>();
    for (const QString &coluna : colunas) {
        const QString nome = coluna.section(':', 0, 0);
        const QString tipo = coluna.section(':', 1, 1);
        if (tipo == "i")
            cds->FieldDefs().Add(nome, ftInteger);
        else if (tipo == "d")
            cds->FieldDefs().Add(nome, ftDate);
        else if (tipo == "t")
            cds->FieldDefs().Add(nome, ftDateTime);
        else if (tipo == "f")
            cds->FieldDefs().Add(nome, ftFloat);
        else
            cds->FieldDefs().Add(nome, ftString, 200);
    }
    cds->CreateDataSet();
    for (const QVariantList &linha : linhas) {
        cds->Append();
        for (int i = 0; i < linha.size(); ++i)
            cds->Fields(i)->setValue(linha[i]);
        cds->Post();
    }
    cds->MergeChangeLog();
    cds->First();
    return cds;
}
