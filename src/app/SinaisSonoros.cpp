/*
 * Plays a sound for each scan outcome. Carregar loads an optional clip per event into the slot
 * indexed by the Evento value and collects load errors. Tocar plays that clip, or a built-in tone
 * sequence when the slot is empty.
 */
#include "app/SinaisSonoros.h"

#include "platform/core/Exception.h"
#include "platform/sound/ToneGenerator.h"

#include <utility>

namespace {

using Tons = std::initializer_list<std::pair<int, int>>;

Tons TonsDe(SinaisSonoros::Evento evento)
{
    static const Tons sucesso = {{2450, 120}, {2800, 140}};
    static const Tons falha = {{1800, 100}, {1450, 100}, {1800, 100}, {1450, 250}};
    // Recusa and Erro share the same failure tones.
    return evento == SinaisSonoros::Evento::Sucesso ? sucesso : falha;
}

} // namespace

void SinaisSonoros::Carregar(const QString &sucesso, const QString &recusa, const QString &erro)
{
    m_problemas.clear();
    const QString nomes[3] = {sucesso, recusa, erro};
    for (int i = 0; i < 3; ++i) {
        // The slot is reset first, so a blank name or a failed load leaves that event on its
        // built-in tones.
        m_arquivos[i].reset();
        if (nomes[i].trimmed().isEmpty())
            continue;
        try {
            m_arquivos[i] = SoundClip::load(nomes[i].trimmed());
        } catch (const Exception &e) {
            m_problemas << e.message();
        }
    }
}

void SinaisSonoros::Tocar(Evento evento) const
{
    if (const auto &arquivo = m_arquivos[int(evento)]) {
        ToneGenerator::Play(*arquivo);
        return;
    }
    for (const auto &[frequencia, duracao] : TonsDe(evento))
        ToneGenerator::Beep(frequencia, duracao);
}
