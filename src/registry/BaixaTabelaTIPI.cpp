#include "registry/BaixaTabelaTIPI.h"

#include "platform/core/Job.h"
#include "platform/net/HttpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace BaixaTabelaTIPI {

namespace {

// The published lists are a few megabytes; links may be slow.
constexpr qint64 MaiorArquivo = qint64(256) * 1024 * 1024;
constexpr int TempoLeituraMs = 60000;
constexpr int TempoTotalMs = 60 * 60 * 1000;

// The file fetched under a temporary name beside its target; null when it
// could not be fetched.
std::unique_ptr<QSaveFile> baixarUm(const TArquivo &arquivo, const QString &certificadoCA, JobControl &controle)
{
    try {
        if (!QDir().mkpath(QFileInfo(arquivo.Caminho).absolutePath()))
            return nullptr;
        auto destino = std::make_unique<QSaveFile>(arquivo.Caminho);
        if (!destino->open(QIODevice::WriteOnly))
            return nullptr;
        HttpClient cliente;
        cliente.setExtraCaFile(certificadoCA);
        cliente.setReadTimeout(TempoLeituraMs);
        cliente.setDeadline(TempoTotalMs);
        cliente.setMaxAnswerSize(MaiorArquivo);
        cliente.setHeader("Cache-Control", "no-cache"); // always the published file, never a cached copy
        cliente.setProgressHook(controle.transferHook());
        cliente.download(arquivo.Url, *destino);
        return destino;
    } catch (const std::exception &) {
        controle.checkCanceled(); // a cancel stops the whole run, a failure only this file
        return nullptr;
    }
}

} // namespace

int Baixar(const TPedido &pedido, JobControl &controle)
{
    std::vector<std::unique_ptr<QSaveFile>> baixados;
    for (int i = 0; i < pedido.Arquivos.size(); ++i) {
        const TArquivo &arquivo = pedido.Arquivos.at(i);
        controle.report(QFileInfo(arquivo.Caminho).fileName(), i, pedido.Arquivos.size());
        if (auto destino = baixarUm(arquivo, pedido.CertificadoCA, controle))
            baixados.push_back(std::move(destino));
    }
    controle.report(QString(), pedido.Arquivos.size(), pedido.Arquivos.size());
    controle.checkCanceled();
    int trocados = 0;
    for (const auto &destino : baixados)
        trocados += destino->commit() ? 1 : 0;
    return trocados;
}

} // namespace BaixaTabelaTIPI
