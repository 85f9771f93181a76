/*
 * Gives the single AvisosEmbarque, built on the first call and kept until exit.
 */
#include "app/AvisosEmbarque.h"

AvisosEmbarque &AvisosEmbarque::instancia()
{
    static AvisosEmbarque avisos;
    return avisos;
}
