#pragma once

#include "app/EstornoEmbarque.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"

#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

// Two stations, each on an attachment of its own, undo the same shipment at
// the same moment: a third attachment holds the shipment's row while both
// start, then lets go, so both deletes meet. Returns what each station got:
// "ok" or the text of its refusal.
inline QStringList CorridaEstorno(const std::function<std::unique_ptr<TCRSQLConnection>()> &conectar,
                                  const TEmbarque &embarque)
{
    std::unique_ptr<TCRSQLConnection> bloqueio = conectar();
    bloqueio->StartTransaction();
    bloqueio->Execute(QStringLiteral("update NOTASAI_EMBARQUE set USUARIO_EM = USUARIO_EM where FILIAL_EM = ? and "
                                     "DOCTO_EM = ? and SERIE_EM = ?"),
                      {embarque.filial, embarque.docto, embarque.serie}, false);
    QStringList resultados(2);
    QList<QThread *> estacoes;
    for (int i = 0; i < 2; ++i) {
        estacoes << QThread::create([&, i] {
            try {
                std::unique_ptr<TCRSQLConnection> conexao = conectar();
                EstornoEmbarque::Estornar(conexao.get(), embarque, QStringLiteral("EST%1").arg(i),
                                          QStringLiteral("PC%1").arg(i), QStringLiteral("duplicado"));
                resultados[i] = QStringLiteral("ok");
            } catch (const Exception &e) {
                resultados[i] = e.message();
            }
        });
        estacoes.last()->start();
    }
    QThread::msleep(500);
    bloqueio->Rollback();
    for (QThread *t : estacoes) {
        t->wait();
        delete t;
    }
    return resultados;
}
