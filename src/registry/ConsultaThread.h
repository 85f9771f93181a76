#pragma once

#include "platform/net/HttpClient.h"
#include "registry/RespostaConsulta.h"

#include <QDateTime>
#include <QString>

class JobControl;

// The work of one registry query, run as a job away from the window: the
// request, the answer file and its reading. It touches no widget and uses
// its own copy of the window's HTTP client; the window gets the outputs
// when the job delivers them.
class TConsultaThread {
public:
    struct TEntrada {
        QString Cnpj; // digits only
        QString Token;
        QString CodEmpresa;
        QString Usuario;
        QString PastaTemp;
        HttpClient Cliente; // a copy: the window's own is not shared with the worker
    };

    // The outputs; all empty after a failed query, whose error text went to
    // the error file instead. A cancel (program exit) writes no file at all.
    static TDadosConsulta Executar(TEntrada entrada, JobControl &controle);

    // "#0.00000" of the day number (days since 30/12/1899) of the moment.
    static QString CarimboTempo(const QDateTime &momento);
};
