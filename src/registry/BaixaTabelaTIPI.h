#pragma once

#include <QString>
#include <QVector>

class JobControl;

// The network part of the tax table's refresh, run as a job: fetches the
// published files one after another. A file that cannot be fetched keeps
// its previous copy (and is not reported: the imports use what is there);
// the files fetched take their places together at the end, so a cancel
// leaves every file as it was and no partial file behind.
namespace BaixaTabelaTIPI {

struct TArquivo {
    QString Url;
    QString Caminho;
};

struct TPedido {
    QVector<TArquivo> Arquivos;
    QString CertificadoCA;
};

// Returns how many files were replaced. Raises EJobCanceled on a cancel.
int Baixar(const TPedido &pedido, JobControl &controle);

} // namespace BaixaTabelaTIPI
