// The settings-file reader on any bytes, read the way the session reads
// Parametros.ini: every key of the catalogue and the whole-section lists. It
// never crashes; a whole-number key that holds no whole number is the one
// expected failure (EConvertError), and what was read keeps the reader's
// promises: trimmed values no longer than the classic limit, defaults for
// missing keys, section lists in name=value form.
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "session/Configuracao.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkEntries(const IniFile &ini, const QVector<TConfiguracao::Entrada> &entradas)
{
    for (const TConfiguracao::Entrada &e : entradas) {
        const QString secao = QString::fromLatin1(e.secao);
        const QString chave = QString::fromLatin1(e.chave);
        const QString padrao = QString::fromLatin1(e.padrao);
        const QString valor = ini.readString(secao, chave, padrao);
        if (!ini.hasKey(secao, chave)) {
            check(valor == padrao);
            continue;
        }
        check(valor.size() <= IniFile::MaxValueLength);
        check(valor == valor.trimmed() || valor.size() == IniFile::MaxValueLength);
    }
}

void readCatalogue(const IniFile &ini, const QVector<TConfiguracao::Entrada> &entradas)
{
    TConfiguracao c;
    try {
        c.Ler(ini, entradas);
    } catch (const EConvertError &) {
        return;
    }
    for (const TConfiguracao::Entrada &e : entradas)
        check(c.Contem(QString::fromLatin1(e.secao), QString::fromLatin1(e.chave)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const IniFile ini = IniFile::fromText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    checkEntries(ini, TConfiguracao::CatalogoInicial());
    checkEntries(ini, TConfiguracao::CatalogoFinal());
    readCatalogue(ini, TConfiguracao::CatalogoInicial());
    readCatalogue(ini, TConfiguracao::CatalogoFinal());

    TConfiguracao secoes;
    secoes.LerSecoes(ini);
    for (const QString &secao : TConfiguracao::SecoesLista())
        for (const QString &linha : secoes.Secao(secao))
            check(linha.contains(QLatin1Char('=')));
    for (const QString &secao : ini.sections())
        for (const QString &linha : ini.readSectionValues(secao))
            check(linha.contains(QLatin1Char('=')));
    return 0;
}
