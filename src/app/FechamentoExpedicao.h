#pragma once

#include "app/ConexaoPropria.h"
#include "app/FechamentosDia.h"

#include <QDate>
#include <QStringList>

class JobControl;

// Closing a dispatch day: the manifest of every carrier that shipped on the
// day from the branch, printed or exported to PDF in one go, and the close
// recorded per carrier. A second close of the same day prints only the
// carriers whose shipments changed since (and forgets carriers left with
// none). Runs on a worker with a connection of its own.
namespace FechamentoExpedicao {

enum class Destino { Impressora, Pdf };

struct Pedido {
    QDate dia;
    int filial = 1;
    Destino destino = Destino::Impressora;
    QString pasta; // where the PDF files go
    QString usuario;
    QString relatorioBase; // file name of the base layout
    QString nomeEmpresa;
    QString codEmpresa;
    ConexaoPropria::Configuracao conexao; // the worker's own connection
};

struct Resultado {
    QStringList impressas; // carriers whose manifest was printed or exported
    QStringList arquivos;  // the PDF files
    int transportadoras = 0; // carriers with shipments on the day
};

// Raised when the day has no shipment from the branch: nothing to close.
Resultado Executar(const Pedido &pedido, JobControl &controle);

// The file a carrier's manifest is exported to: only letters, digits, blanks
// and hyphens of the carrier's name reach it.
QString NomeArquivo(const QDate &dia, int filial, const QString &transportadora);

} // namespace FechamentoExpedicao
