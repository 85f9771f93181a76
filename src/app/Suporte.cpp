#include "app/Suporte.h"

#include "components/FMdiChild.h"
#include "params/FParametrosFomulario.h"

#include <QPointer>
#include <memory>

namespace {

// The parameters window open at the moment, if any: one at a time.
QPointer<TfrmParametrosFormulario> frmParametrosFormulario;

void AbrirParametros(TfMdiChild *janela)
{
    if (frmParametrosFormulario)
        return;
    std::unique_ptr<TfrmParametrosFormulario> form(TfMdiChild::Criar<TfrmParametrosFormulario>(
        janela, QStringLiteral("/Parametros"), janela->objectName().toUpper()));
    frmParametrosFormulario = form.get();
    form->ShowModal();
}

} // namespace

void RegistrarJanelasSuporte()
{
    TfMdiChild::Suporte().Parametros = AbrirParametros;
}
