/*
 * Keeps two registries that an edit uses in turn: each instance holds an ordered list of search
 * registrations, which Localizar matches by kind, and a single process-wide map turns the
 * registered window class name into the factory that Janela hands back.
 */
#include "components/TVXConfigPesq.h"

namespace {

QHash<QString, TVXConfigPesq::TFabricaJanela> &fabricas()
{
    // A function-local static, created on first call, so every caller shares the same map whatever
    // the order of static initialisation.
    static QHash<QString, TVXConfigPesq::TFabricaJanela> f;
    return f;
}

} // namespace

TVXConfigPesq::TVXConfigPesq(QObject *owner) : QObject(owner) {}

void TVXConfigPesq::Registrar(TVXTabelaPesquisa tipo, const QString &formClass, const QString &campoChave,
                              const QString &nomeGrid)
{
    m_lista.append(TFormPesquisa{tipo, formClass, nomeGrid, campoChave});
}

const TFormPesquisa *TVXConfigPesq::Localizar(TVXTabelaPesquisa tipo) const
{
    // The returned pointer points into m_lista, so a later Registrar that makes the vector grow
    // may leave it dangling.
    for (const TFormPesquisa &f : m_lista)
        if (f.tipo == tipo)
            return &f;
    return nullptr;
}

void TVXConfigPesq::RegistrarJanela(const QString &formClass, TFabricaJanela fabrica)
{
    // Inserting under a class name that is already present replaces its earlier factory.
    fabricas().insert(formClass, std::move(fabrica));
}

TVXConfigPesq::TFabricaJanela TVXConfigPesq::Janela(const QString &formClass)
{
    return fabricas().value(formClass);
}
