#pragma once

class TCRSQLConnection;

// What this program adds to its own shipment table, brought to a database
// made before it on the first start (a new database gets it from the schema).
namespace EsquemaEmbarques {

// The index on the shipment time that the scan history and the manifests use.
void Atualizar(TCRSQLConnection *conexao);

} // namespace EsquemaEmbarques
