/*
 * Stateless helpers that count, fill and key a TClientDataSet.
 */
#include "dbaccess/DataSetHelpers.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/SQLQuery.h"

int QtdeRegistros(const TClientDataSet *dataSet)
{
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

void AbrirClientDataSet(TClientDataSet *dataSet, const QString &sql, TCRSQLConnection *connection)
{
    TSQLQuery query;
    query.SQLConnection = connection;
    query.SQL << sql;
    TDataSetProvider provider;
    provider.setDataSet(&query);
    // The data is taken out through the provider before the local query and provider are destroyed
    // at the end of the call.
    dataSet->setData(provider.GetData());
}

void DefinirChave(TClientDataSet *dataSet, const QString &keys)
{
    const QString upper = keys.toUpper();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TDataField *f = dataSet->Fields(i);
        // The test is a substring search, so keys "COD_CL" also make a field named "COD" a key.
        f->ProviderFlags = upper.contains(f->FieldName().toUpper()) ? TProviderFlags(pfInUpdate | pfInWhere | pfInKey)
                                                                     : TProviderFlags(pfInUpdate);
    }
}
