#pragma once

#include "ScanStation.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QLabel;
class QLineEdit;

// A scan window over one benchmark database (scripts/make-bench-db), through
// a program folder of its own: the embedded engine on the cached file, or the
// loopback server on a copy in its database folder.
class ScanBench {
public:
    // "100k" or "1m": the cached file in <build>/bench-data, built on first use.
    static QString arquivoBanco(const QString &tamanho);
    // The same database on the loopback server (copied into its folder once);
    // empty when no server is configured (scripts/firebird-server env).
    static QString bancoNoServidor(const QString &tamanho);

    // settingsDb: the [Paths] DB value the session opens.
    explicit ScanBench(const QString &settingsDb);
    ~ScanBench();

    bool ok() const { return m_estacao != nullptr; }
    TfrmExpedora *janela() const { return m_estacao->janela(); }
    QLineEdit *campo() const { return m_campo; }
    QLabel *mensagem() const { return m_mensagem; }
    // Forgets every shipment, then ships invoices first..last (the refused ones).
    void prepararEmbarques(int first, int last);
    // Resident memory of this process, in kilobytes.
    static qint64 memoriaResidenteKb();

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<ScanStation> m_estacao;
    QLineEdit *m_campo = nullptr;
    QLabel *m_mensagem = nullptr;
};
