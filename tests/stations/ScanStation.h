#pragma once

#include "platform/sound/ToneGenerator.h"

#include <QString>
#include <QVector>

class TfrmPrinc;
class TfrmExpedora;

// One dispatch station without a person at it: the real main window and scan
// window shown offscreen over a program folder, tones and message boxes
// recorded, codes typed into the code field followed by Enter like a
// keyboard-wedge scanner. Each scan is told apart by what the window showed.
class ScanStation {
public:
    enum class Resultado { Gravado, JaEmbarcada, PedidoEmbarcado, NaoEncontrada, ErroExibido, Outro };

    struct Leitura {
        QString codigo;
        Resultado resultado = Resultado::Outro;
        QString nota;      // branch-invoice-series shown, for a recorded scan
        qint64 volumes = 0; // shown for a recorded invoice
        qint64 pares = 0;
        qint64 totalVolumes = 0; // the running totals after the scan
        qint64 totalPares = 0;
        QString detalhe;   // the message line (or the text of a box, which no scan should show)
        int tons = 0;      // tones played by this scan
    };

    // Points the program at the folder (its Parametros.ini and Chaves.ini).
    explicit ScanStation(const QString &programFolder);
    ~ScanStation();
    ScanStation(const ScanStation &) = delete;
    ScanStation &operator=(const ScanStation &) = delete;

    // Creates the global data module and the main window, which opens the
    // scan window; false when the scan window did not come up.
    bool iniciar();
    Leitura bipar(const QString &codigo);

    qint64 totalVolumes() const;
    qint64 totalPares() const;
    TfrmExpedora *janela() const;
    const QVector<Tone> &tons() const { return m_tons; }
    QVector<Tone> &tons() { return m_tons; }
    TfrmPrinc *principal() const { return m_principal; }

    static QString nome(Resultado r);
    // One tab-separated line: scan, number, outcome, invoice, volumes, pairs,
    // total volumes, total pairs, code, detail.
    static QString linha(int numero, const Leitura &l);

private:
    QString textoDe(const char *nome) const;

    QVector<Tone> m_tons;
    TfrmPrinc *m_principal = nullptr;
};
