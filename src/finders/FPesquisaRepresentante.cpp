/*
 * Sets up the generic finder for representatives, prepostos or gerentes, chosen by the text a
 * caller writes into the hidden edTipoConsulta before the search is prepared.
 */
#include "finders/FPesquisaRepresentante.h"

#include <QLineEdit>
#include <QTableView>

namespace {

// Catalogue entries of the generic finder for each kind of representative.
constexpr int CodigoRepresentantes = 1;
constexpr int CodigoPrepostos = 2;
constexpr int CodigoGerentes = 6;

} // namespace

TfrmPesquisaRepresentante::TfrmPesquisaRepresentante(QWidget *owner) : TfrmFind(owner)
{
    setObjectName(QStringLiteral("frmPesquisaRepresentante"));
    dbgProcura->setObjectName(QStringLiteral("dbgConsulta"));
    edTipoConsulta = new QLineEdit(this);
    edTipoConsulta->setObjectName(QStringLiteral("edTipoConsulta"));
    edTipoConsulta->hide();
}

void TfrmPesquisaRepresentante::PrepararPesquisa()
{
    const QString tipo = edTipoConsulta->text();
    TPesquisaPadrao padrao;
    if (tipo == QLatin1String("Preposto"))
        padrao = PesquisaPadrao(CodigoPrepostos);
    else if (tipo == QLatin1String("Gerente"))
        padrao = PesquisaPadrao(CodigoGerentes);
    else {
        padrao = PesquisaPadrao(CodigoRepresentantes);
        // The comparison is exact and case-sensitive. Any text other than the three kinds,
        // including an empty one, searches the representatives' entry without its last
        // configuration line, which holds the condition on the kind.
        if (tipo != QLatin1String("Representante"))
            padrao.Configuracao.removeLast(); // no condition on the kind
    }
    Configurar(padrao.Configuracao);
    setWindowTitle(padrao.Titulo);
}
