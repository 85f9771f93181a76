#include "data/DmGlobal.h"

#include "platform/ui/ErrorDisplay.h"
#include "session/Sistema.h"

TDmGlobal *DmGlobal = nullptr;

TDmGlobal::TDmGlobal(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DmGlobal"));
}

TDmGlobal::~TDmGlobal()
{
    if (DmGlobal == this)
        DmGlobal = nullptr;
}

void TDmGlobal::DataModuleCreate()
{
    if (DmGlobal)
        Sistema()->ConectarDataModule(DmGlobal);
}

TDmGlobal *CriarDmGlobal(QObject *owner)
{
    DmGlobal = new TDmGlobal(owner);
    // A failing creation handler is reported and the module still exists.
    ErrorDisplay::guarded([] { DmGlobal->DataModuleCreate(); });
    return DmGlobal;
}
