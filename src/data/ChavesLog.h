#pragma once

#include <QStringList>

// Audit keys of the suite's business tables whose own primary keys do not
// identify a change the way the users read the audit.
namespace ChavesLog {

// Key fields of the table (name in upper case), in key order; empty when the
// table is not one of them.
QStringList CamposFixos(const QString &tabela);
// Every table with fixed audit keys.
QStringList TabelasFixas();

} // namespace ChavesLog
