#include "finders/JanelasPesquisa.h"

#include "components/TVXConfigPesq.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"

void RegistrarJanelasPesquisa()
{
    TVXConfigPesq::RegistrarJanela(QStringLiteral("TfrmFind"), [](QWidget *owner) { return new TfrmFind(owner); });
    TVXConfigPesq::RegistrarJanela(QStringLiteral("TfrmFindCliente"),
                                   [](QWidget *owner) { return new TfrmFindCliente(owner); });
}
