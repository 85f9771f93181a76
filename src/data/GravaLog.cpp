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

QString CortarLog(const QString &texto, int limite)
{
    return texto.left(limite);
}
