#pragma once

#include "platform/db/SQLConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// The loopback Firebird server of scripts/firebird-server as the tests see
// it: its address, database folder and credentials come from the script's
// "env" command (exported into the environment before the tests run).
namespace ServidorTeste {

// Empty when the server's environment is set, else why the tests skip.
QString motivoParaPular();
QString endereco();
QString pastaBancos();

// Runs scripts/firebird-server with the command; empty on success, else what it said.
QByteArray controlar(const QString &comando);
// Kills the server outright (SIGKILL from its pid file) and waits until it is gone.
QByteArray matar();

// Creates a database on the server from the schema plus generated invoices
// (scripts/make-scan-data); returns its path on the server, or throws.
QString criarBanco(const QString &nome, int notas, int itensPorNota);

// A connection to a database on the server, for set-up and checks.
std::unique_ptr<TCRSQLConnection> conectar(const QString &caminho);

// Writes Parametros.ini and Chaves.ini of a program folder whose session
// opens the database on the server.
void escreverPastaPrograma(const QString &pasta, const QString &caminho);

// Deletes every shipment row.
void limparEmbarques(const QString &caminho);

// "branch-invoice-series" of every shipment row, sorted, repeated rows kept.
QStringList embarques(const QString &caminho);

} // namespace ServidorTeste
