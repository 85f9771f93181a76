#pragma once

#include "platform/sound/SoundClip.h"

#include <QStringList>

#include <optional>

// What the scan window plays for each outcome: the built-in tones, or a sound
// file per event chosen in the settings (section [SONS], SUCESSO, RECUSA and
// ERRO) for desks without a PC speaker. A file that is missing or cannot be
// played leaves the built-in tones for its event.
class SinaisSonoros {
public:
    enum class Evento { Sucesso, Recusa, Erro };

    // Reads the files named; what could not be read is in problemas().
    void Carregar(const QString &sucesso, const QString &recusa, const QString &erro);
    const QStringList &Problemas() const { return m_problemas; }

    void Tocar(Evento evento) const;

private:
    std::optional<SoundClip> m_arquivos[3];
    QStringList m_problemas;
};
