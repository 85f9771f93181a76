/*
 * Times how long the pending-invoices window takes to open from the scan window's menu action,
 * over seven rounds. Each round waits, through Atualizando, for the window's background read and
 * then one more event pass for its first paint. It then closes the window and flushes deferred
 * deletes before the next round. Prints the invoice count summed over Grupos, the first opening
 * and the median, and returns 1 when the action or the window is missing.
 */
#include "DispatchPending.h"

#include "app/FExpedora.h"
#include "app/FPendentes.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

int medirAberturaPendentes(TfrmExpedora *janela)
{
    QAction *abrir = janela->findChild<QAction *>(QStringLiteral("acPendentes"));
    if (!abrir) {
        std::fprintf(stderr, "no pending window in the menu\n");
        return 1;
    }
    QList<qint64> tempos;
    int notas = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        abrir->trigger();
        auto *pendentes = janela->findChild<TfrmPendentes *>();
        if (!pendentes) {
            std::fprintf(stderr, "the pending window did not open\n");
            return 1;
        }
        // the list is read in the background: wait for it as the operator does
        while (pendentes->Atualizando())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents(); // its first paint
        tempos << relogio.elapsed();
        notas = 0;
        for (const auto &t : pendentes->Grupos())
            notas += t.notas;
        pendentes->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const qint64 primeiro = tempos.first();
    std::sort(tempos.begin(), tempos.end());
    std::printf("pending invoices: %d (first open %lld ms)\n", notas, primeiro);
    // The list always holds seven times, so after sorting, index 7 / 2 = 3 is the median.
    std::printf("open pending: %lld ms\n", tempos[tempos.size() / 2]);
    return 0;
}
