/*
 * Helpers for the jobs of the support windows: choosing the owning widget, testing for a running
 * job, adapting job progress to an HTTP hook, and running indexed tasks on parallel threads.
 */
#include "support/TrabalhoJanela.h"

#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace TrabalhoJanela {

QWidget *JanelaDe(TVXPanelForm *dialogo, QWidget *janela)
{
    QWidget *form = dialogo->Form();
    // The dialog's form is used only while it is visible; otherwise the window owns the job.
    return form && form->isVisible() ? form : janela;
}

bool Ocupada(const QObject *janela)
{
    // findChildren searches recursively, so jobs parented to nested widgets also count.
    const QList<Job *> jobs = janela->findChildren<Job *>();
    return std::any_of(jobs.begin(), jobs.end(), [](const Job *j) { return j->isRunning(); });
}

HttpClient::ProgressHook Acompanhar(const JobControl &controle, const QString &passo)
{
    return [controle, passo](qint64 recebido, qint64 totalRecebido, qint64 enviado, qint64 totalEnviado) {
        // an upload reports what went, everything else what came
        if (totalEnviado > 0 && enviado < totalEnviado)
            controle.report(passo, enviado, totalEnviado);
        else
            controle.report(passo, recebido, totalRecebido > 0 ? totalRecebido : -1);
        // Returning false asks the client to stop the transfer.
        return !controle.isCanceled();
    };
}

TFalha ParaCada(int total, int maximo, const JobControl &controle, const std::function<void(int)> &tarefa)
{
    std::atomic_int proximo{0};
    std::atomic_bool parar{false};
    std::mutex mutex;
    TFalha falha;
    auto trabalhar = [&] {
        while (!parar && !controle.isCanceled()) {
            // Fetch-and-increment hands each index to exactly one thread.
            const int i = proximo++;
            if (i >= total)
                return;
            try {
                tarefa(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                // Threads can fail out of order, so only the lowest failing index is kept.
                if (falha.Indice < 0 || i < falha.Indice)
                    falha = TFalha{i, std::current_exception()};
                // Other threads finish their current task and take no new one.
                parar = true;
            }
        }
    };
    std::vector<std::thread> outros;
    // The calling thread is itself a worker, so min(total, maximo) - 1 threads are added; with
    // either value at 1 or below, everything runs on the caller.
    for (int k = 1; k < std::min(total, maximo); ++k)
        outros.emplace_back(trabalhar);
    trabalhar();
    for (std::thread &t : outros)
        t.join();
    return falha;
}

} // namespace TrabalhoJanela
