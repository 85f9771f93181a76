/*
 * Supplies the openers that every working window's support menu calls: the version log, the window
 * parameters and three ticket windows. Each opener builds its form with the calling window as
 * owner and keeps a guarded pointer to it while ShowModal's loop runs. A click that arrives while
 * the same kind of form is still open finds that pointer set and opens nothing.
 * RegistrarJanelasSuporte stores the openers in TfMdiChild::Suporte().
 */
#include "app/Suporte.h"

#include "components/FMdiChild.h"
#include "params/FParametrosFomulario.h"
#include "session/Sistema.h"
#include "support/FCadRedmine.h"
#include "support/FLogAtuAplic.h"
#include "support/FPesqRedmine.h"
#include "support/FRedmineInterno.h"

#include <QPointer>
#include <memory>

namespace {

// The support windows open at the moment, if any: one of each at a time.
QPointer<TfrmParametrosFormulario> frmParametrosFormulario;
QPointer<TfrmLogAtuAplic> frmLogAtuAplic;
QPointer<TfrmRedmineInterno> frmRedmineInterno;
QPointer<TfrmCadRedmine> frmCadRedmine;
QPointer<TfrmPesqRedmine> frmPesqRedmine;

// The window class text the ticket windows are given by the suite.
const QString ClasseJanela = QStringLiteral("TfrmPrincipal");

void AbrirLogVersoes(TfMdiChild *janela)
{
    if (frmLogAtuAplic)
        return;
    // The unique_ptr owns the form, so the form is deleted when ShowModal returns. That also nulls
    // the QPointer, and the next click opens a fresh form.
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

void AbrirRedmineInterno(TfMdiChild *janela)
{
    if (frmRedmineInterno)
        return;
    std::unique_ptr<TfrmRedmineInterno> form(
        TfMdiChild::Criar<TfrmRedmineInterno>(janela, janela->CaminhoTela, ClasseJanela));
    frmRedmineInterno = form.get();
    form->ShowModal();
}

void AbrirCriarTicket(TfMdiChild *janela)
{
    if (frmCadRedmine)
        return;
    std::unique_ptr<TfrmCadRedmine> form(TfMdiChild::Criar<TfrmCadRedmine>(
        janela, janela->CaminhoTela, ClasseJanela, Sistema()->Usuario, Sistema()->CodEmpresa));
    frmCadRedmine = form.get();
    form->ShowModal();
}

void AbrirConsultarTicket(TfMdiChild *janela)
{
    if (frmPesqRedmine)
        return;
    std::unique_ptr<TfrmPesqRedmine> form(
        TfMdiChild::Criar<TfrmPesqRedmine>(janela, janela->CaminhoTela, Sistema()->Usuario, Sistema()->CodEmpresa));
    frmPesqRedmine = form.get();
    form->ShowModal();
}

} // namespace

void RegistrarJanelasSuporte()
{
    TfMdiChild::Suporte().LogVersoes = AbrirLogVersoes;
    TfMdiChild::Suporte().Parametros = AbrirParametros;
    TfMdiChild::Suporte().RedmineInterno = AbrirRedmineInterno;
    TfMdiChild::Suporte().CriarTicket = AbrirCriarTicket;
    TfMdiChild::Suporte().ConsultarTicket = AbrirConsultarTicket;
}
