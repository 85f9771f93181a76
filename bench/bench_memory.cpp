// Resident memory of the scan window: after start-up (main window, scan
// window, session and connection open on the 100 000-invoice database) and
// after 10 000 scans, half of them recording a new invoice and half refusing
// the one just recorded. The growth after the first 1 000 scans is shown
// apart, and so is that of 10 000 more scans over invoices seen before: the
// database engine's page cache (up to its configured number of pages) fills
// while new invoices are read, which is not the program's growth.
#include "NotasGeradas.h"
#include "ScanBench.h"
#include "app/FExpedora.h"
#include "platform/core/Localidade.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
    Localidade::AplicarPadrao();

    const QString banco = ScanBench::arquivoBanco(QStringLiteral("100k"));
    ScanBench bancada(banco);
    if (!bancada.ok()) {
        std::fprintf(stderr, "the scan window did not open on %s\n", qPrintable(banco));
        return 1;
    }
    bancada.prepararEmbarques(1, 0);
    const qint64 inicio = ScanBench::memoriaResidenteKb();

    constexpr int Leituras = 10000;
    qint64 aposMil = 0;
    int falhas = 0;
    for (int i = 0; i < Leituras; ++i) {
        const int n = 1 + i / 2;
        const bool nova = i % 2 == 0;
        bancada.campo()->setText(NotasGeradas::codigoDocumento(n));
        bancada.janela()->ProcessarCodigo();
        if (bancada.mensagem()->isHidden() != nova)
            ++falhas;
        if (i + 1 == 1000)
            aposMil = ScanBench::memoriaResidenteKb();
    }
    const qint64 fim = ScanBench::memoriaResidenteKb();
    // the same 10 000 scans over pages the engine has cached already: what
    // still grows is the program's
    for (int i = 0; i < Leituras; ++i) {
        bancada.campo()->setText(NotasGeradas::codigoDocumento(1 + i % 200));
        bancada.janela()->ProcessarCodigo();
        if (bancada.mensagem()->isHidden())
            ++falhas;
    }
    const qint64 repetidas = ScanBench::memoriaResidenteKb();
    std::printf("rss after start-up: %.1f MB\n", double(inicio) / 1024);
    std::printf("rss after 1000 scans: %.1f MB\n", double(aposMil) / 1024);
    std::printf("rss after %d scans: %.1f MB\n", Leituras, double(fim) / 1024);
    std::printf("growth over %d scans: %.1f MB (after the first 1000: %.1f MB)\n", Leituras,
                double(fim - inicio) / 1024, double(fim - aposMil) / 1024);
    std::printf("growth over %d more scans of invoices seen before: %.1f MB\n", Leituras,
                double(repetidas - fim) / 1024);
    if (falhas) {
        std::fprintf(stderr, "%d scans did not end as expected\n", falhas);
        return 1;
    }
    return 0;
}
