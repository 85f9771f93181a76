#include "app/Suporte.h"

#include "components/FMdiChild.h"
#include "params/FParametrosFomulario.h"
#include "support/FLogAtuAplic.h"

#include <QPointer>
#include <memory>

namespace {

// The support windows open at the moment, if any: one of each at a time.
QPointer<TfrmParametrosFormulario> frmParametrosFormulario;
QPointer<TfrmLogAtuAplic> frmLogAtuAplic;

void AbrirLogVersoes(TfMdiChild *janela)
{
    if (frmLogAtuAplic)
        return;
    std::unique_ptr<TfrmLogAtuAplic> form(TfMdiChild::Criar<TfrmLogAtuAplic>(
        janela, QStringLiteral("/LogVersoes"), QStringLiteral("ZPX"), janela->objectName().toUpper()));
    frmLogAtuAplic = form.get();
    form->ShowModal();
}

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
    TfMdiChild::Suporte().LogVersoes = AbrirLogVersoes;
    TfMdiChild::Suporte().Parametros = AbrirParametros;
}
