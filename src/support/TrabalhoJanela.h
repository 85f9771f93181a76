#pragma once

#include "platform/core/Job.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"

#include <QList>
#include <QString>
#include <QWidget>

class TVXPanelForm;

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The server calls of the support windows run as jobs: the window keeps
// painting, shows it is busy, and Esc or closing it cancels the call.
namespace TrabalhoJanela {

// Starts work as a job of janela: wait cursor over it, controles disabled
// while it runs, Esc and closing the window cancel it. done gets the result
// on the window's thread once the window is out of its busy state (so done
// may disable a control for good, or start the next job); an error is shown
// once, in the standard error box, after the job (an error raised by done too).
template <typename Work, typename Done>
Job *Iniciar(QWidget *janela, const QList<QWidget *> &controles, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &, JobControl &>;
    auto mostrar = [](const std::exception &e) { ErrorDisplay::show(e); };
    Job *job = nullptr;
    std::function<void()> entregar;
    if constexpr (std::is_void_v<Result>) {
        auto chegou = std::make_shared<bool>(false);
        job = Job::start(janela, std::move(work), [chegou] { *chegou = true; });
        entregar = [chegou, done = std::move(done)]() mutable {
            if (*chegou)
                ErrorDisplay::guarded([&] { done(); });
        };
    } else {
        auto resultado = std::make_shared<std::optional<Result>>();
        job = Job::start(janela, std::move(work), [resultado](Result r) { *resultado = std::move(r); });
        entregar = [resultado, done = std::move(done)]() mutable {
            if (*resultado)
                ErrorDisplay::guarded([&] { done(**resultado); });
        };
    }
    job->onFailed(mostrar);
    JobBusy::attach(job, janela, controles);
    // after the busy state is put back
    QObject::connect(job, &Job::finished, job, [job, entregar = std::move(entregar)]() mutable {
        job->deleteLater();
        entregar();
    });
    return job;
}

// Where a call started from a panel dialog belongs: the dialog while it is
// up (its Esc and close cancel the call), else the window.
QWidget *JanelaDe(TVXPanelForm *dialogo, QWidget *janela);

// Whether a job of the window (or of one of its dialogs) is still running.
bool Ocupada(const QObject *janela);

// A progress hook for a transfer of a job: the bytes moved go to the
// window's progress under passo, and a cancel stops the transfer.
HttpClient::ProgressHook Acompanhar(const JobControl &controle, const QString &passo);

// Where a run of ParaCada stopped: the first task (in order) that failed.
struct TFalha {
    int Indice = -1; // -1: none failed
    std::exception_ptr Erro;
};

// Runs tarefa(0 .. total-1), at most maximo at a time, on threads of its own
// that are all joined before it returns. After a failure no further task
// starts; every task before the first failing one has then completed.
TFalha ParaCada(int total, int maximo, const JobControl &controle, const std::function<void(int)> &tarefa);

} // namespace TrabalhoJanela
