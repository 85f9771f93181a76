/*
 * Looks in Firebird's system table RDB$INDICES for the shipment-time index and creates it only
 * when that lookup returns no row, so calling this on every start builds the index once.
 */
#include "app/EsquemaEmbarques.h"

#include "platform/db/SQLQuery.h"
#include "platform/db/ScriptRunner.h"

namespace EsquemaEmbarques {

void Atualizar(TCRSQLConnection *conexao)
{
    TSQLQuery existe;
    existe.SQLConnection = conexao;
    existe.SQL << QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_NOTASAI_EMBARQUE_DATA'");
    existe.Open();
    const bool temIndice = !existe.Eof();
    existe.Close();
    if (!temIndice)
        TScriptRunner::run(conexao,
                           QStringLiteral("CREATE INDEX IDX_NOTASAI_EMBARQUE_DATA ON NOTASAI_EMBARQUE (DT_EMBARQUE_EM);\n"),
                           false);
}

} // namespace EsquemaEmbarques
