#pragma once

#include <QString>

class TClientDataSet;
class TCRSQLConnection;

// Small dataset services the session offers to windows.

// Records of the dataset; 0 when there is none or it is closed.
int QtdeRegistros(const TClientDataSet *dataSet);
// Fills the dataset with the rows of a statement run on the connection
// (through a query and provider that live only for this call).
void AbrirClientDataSet(TClientDataSet *dataSet, const QString &sql, TCRSQLConnection *connection);
// Fields whose upper-cased name occurs anywhere in the key list become key
// fields (in-update, in-where, in-key), every other field in-update only.
void DefinirChave(TClientDataSet *dataSet, const QString &keys);
