/*
 * Maps each search window's class name to a factory that builds it for a given owner, so a lookup
 * that names the class as text can create the window.
 */
#include "finders/JanelasPesquisa.h"

#include "components/TVXConfigPesq.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"
#include "finders/FPesquisa.h"
#include "finders/FPesquisaRepresentante.h"

void RegistrarJanelasPesquisa()
{
    // Each string must spell the class name exactly as the lookups refer to it.
    TVXConfigPesq::RegistrarJanela(QStringLiteral("TfrmFind"), [](QWidget *owner) { return new TfrmFind(owner); });
    TVXConfigPesq::RegistrarJanela(QStringLiteral("TfrmFindCliente"),
                                   [](QWidget *owner) { return new TfrmFindCliente(owner); });
    TVXConfigPesq::RegistrarJanela(QStringLiteral("TfrmPesquisaRepresentante"),
                                   [](QWidget *owner) { return new TfrmPesquisaRepresentante(owner); });
    TVXConfigPesq::RegistrarJanela(QStringLiteral("TfrmPesquisa"),
                                   [](QWidget *owner) { return new TfrmPesquisa(owner); });
}
