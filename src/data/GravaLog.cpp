/*
 * Builds and runs the call of the GRAVALOG audit procedure. CriarStpGravarLog declares its seven
 * inputs once, CortarLog trims texts to their column widths, and ExecutarGravarLog fills the
 * inputs by name and executes the call.
 */
#include "data/GravaLog.h"

#include "platform/db/SQLStoredProc.h"

TSQLStoredProc *CriarStpGravarLog(QObject *owner)
{
    auto *stp = new TSQLStoredProc(owner);
    stp->setObjectName(QStringLiteral("stpGravarLog"));
    stp->StoredProcName = QStringLiteral("GRAVALOG");
    for (const char *name : {"CHAVE", "ARQ", "CAMPO", "USUARIO", "DATA", "VRANT", "VRATU"})
        stp->AddParam(QString::fromLatin1(name));
    return stp;
}

// Keeps the first limite characters, and a shorter text comes back whole. For example,
// CortarLog("ABCDEF", 4) gives "ABCD" and CortarLog("AB", 4) gives "AB".
QString CortarLog(const QString &texto, int limite)
{
    return texto.left(limite);
}

void ExecutarGravarLog(TSQLStoredProc *stp, const QString &chave, const QString &tabela, const QString &campo,
                       const QString &usuario, const QDateTime &data, const QString &valorAnterior,
                       const QString &valorAtual)
{
    stp->ParamByName(QStringLiteral("CHAVE")).setAsString(chave);
    stp->ParamByName(QStringLiteral("ARQ")).setAsString(tabela);
    stp->ParamByName(QStringLiteral("CAMPO")).setAsString(campo);
    stp->ParamByName(QStringLiteral("USUARIO")).setAsString(usuario);
    stp->ParamByName(QStringLiteral("DATA")).setAsDateTime(data);
    stp->ParamByName(QStringLiteral("VRANT")).setAsString(valorAnterior);
    stp->ParamByName(QStringLiteral("VRATU")).setAsString(valorAtual);
    stp->ExecProc();
}
