#include "app/Suporte.h"

#include "components/FMdiChild.h"

void RegistrarJanelasSuporte()
{
    // The support windows register here as they become available.
}
