#pragma once

#include "registry/RespostaConsulta.h"

#include <QPointer>
#include <QThread>
#include <functional>

class HttpClient;

// Runs one registry query away from the window: the request, the answer
// file and its reading. It touches no widget; its outputs reach the window
// through the callback, called once on the thread that owns the receiver.
class TConsultaThread : public QThread {
    Q_OBJECT
public:
    struct TEntrada {
        QString Cnpj; // digits only
        QString Token;
        QString CodEmpresa;
        QString Usuario;
        QString PastaTemp;
        HttpClient *Cliente = nullptr; // the window's; nothing else uses it meanwhile
    };
    using TRetorno = std::function<void(const TDadosConsulta &dados, bool sucesso)>;

    // Frees itself once finished and its callback has run.
    TConsultaThread(TEntrada entrada, QObject *receptor, TRetorno retorno);

    // "#0.00000" of the day number (days since 30/12/1899) of the moment.
    static QString CarimboTempo(const QDateTime &momento);

protected:
    void run() override;

private:
    void Executar();

    TEntrada m_entrada;
    QPointer<QObject> m_receptor;
    TRetorno m_retorno;
    TDadosConsulta m_saida;
    bool m_sucesso = false;
};
