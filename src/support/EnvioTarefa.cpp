/*
 * Runs the sending of a ticket as a window job. Enviar copies the client, the attachment list and
 * the JSON into a job started by TrabalhoJanela::Iniciar, and the job calls Executar. The job's
 * result comes back in a TEnvio to a handler on the window, which stores the new tokens in the
 * attachments before any error is rethrown.
 */
#include "support/EnvioTarefa.h"

#include "support/AnexosTicket.h"
#include "support/TrabalhoJanela.h"

#include <QPointer>

#include <exception>

namespace EnvioTarefa {

namespace {

struct TEnvio {
    QList<TAnexosTicket::TArquivo> Enviados; // with their new tokens
    std::exception_ptr Erro;
    TTarefaCriada Criada;
};

TEnvio Executar(TClienteTickets cliente, QList<TAnexosTicket::TArquivo> arquivos, QJsonObject tarefa,
                const JobControl &c)
{
    TEnvio envio;
    cliente.Acompanhar(TrabalhoJanela::Acompanhar(c, QStringLiteral("Enviando os Anexos...")));
    try {
        for (TAnexosTicket::TArquivo &a : arquivos) {
            // Files that already have a token skip the upload, and Enviados gets only the files
            // uploaded in this run.
            if (!a.Token.isEmpty())
                continue;
            c.checkCanceled();
            a.Token = cliente.EnviarArquivo(a.Caminho, a.Nome);
            envio.Enviados << a;
        }
        cliente.Acompanhar(TrabalhoJanela::Acompanhar(c, QStringLiteral("Criando a Tarefa...")));
        QJsonObject issue = tarefa.value(QStringLiteral("issue")).toObject();
        issue.insert(QStringLiteral("uploads"), TAnexosTicket::Uploads(arquivos));
        tarefa.insert(QStringLiteral("issue"), issue);
        envio.Criada = cliente.CriarTarefa(tarefa);
    } catch (const EJobCanceled &) {
        throw;
    } catch (...) {
        // Other errors are kept rather than thrown, so the tokens already obtained still reach the
        // window.
        envio.Erro = std::current_exception();
    }
    return envio;
}

} // namespace

void Enviar(QWidget *janela, const QList<QWidget *> &controles, TAnexosTicket *anexos, const TClienteTickets &cliente,
            const QJsonObject &tarefa, std::function<void(const TTarefaCriada &)> criada)
{
    // The guard turns null if the attachments object is destroyed before the job ends; in that
    // case the tokens are not stored.
    QPointer<TAnexosTicket> guarda(anexos);
    TrabalhoJanela::Iniciar(
        janela, controles,
        [cliente, arquivos = anexos->Arquivos(), tarefa](JobControl &c) { return Executar(cliente, arquivos, tarefa, c); },
        [guarda, criada = std::move(criada)](const TEnvio &envio) {
            if (guarda)
                for (const TAnexosTicket::TArquivo &a : envio.Enviados)
                    guarda->GuardarToken(a.Caminho, a.Token);
            if (envio.Erro)
                std::rethrow_exception(envio.Erro);
            criada(envio.Criada);
        });
}

} // namespace EnvioTarefa
