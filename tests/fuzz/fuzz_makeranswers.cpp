// The readers of the maker's token and version-log answers on any bytes:
// they never crash and fail only with their own errors; what they accept
// keeps their promises (a token with a sane lifetime; only the company's
// versions for an ordinary user, never more than the maker's user sees).
#include "platform/core/Exception.h"
#include "support/HttpZpx.h"
#include "support/LeitorJson.h"
#include "support/RespostaLogVersoes.h"

#include <QByteArray>
#include <QLocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Runs a reader; its own errors are fine, anything else is a fault.
template <typename F>
bool reads(F &&reader)
{
    try {
        reader();
        return true;
    } catch (const ERespostaInvalida &) {
    } catch (const ELogVersoes &) {
    } catch (const EConvertError &) {
    } catch (...) {
        std::abort();
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool localeSet = [] {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return true;
    }();
    (void)localeSet;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    reads([&] {
        const TRespostaToken token = LerRespostaToken(input);
        if (token.Erro.isEmpty())
            check(token.ExpiresIn >= 0 && token.ExpiresIn <= 366LL * 24 * 3600);
        else
            check(token.Erro.startsWith(QStringLiteral("Erro ao gerar o Token da Zenvik Sistemas\r\r")));
    });

    QVector<TVersaoLog> todas, daEmpresa;
    const bool leuTodas = reads([&] { todas = LerRespostaLogVersoes(input, QStringLiteral("ZENVIK"), QStringLiteral("77")); });
    const bool leuEmpresa = reads([&] { daEmpresa = LerRespostaLogVersoes(input, QString(), QStringLiteral("77")); });
    if (leuTodas && leuEmpresa) {
        check(daEmpresa.size() <= todas.size());
        for (const TVersaoLog &v : daEmpresa)
            check(v.Empresa.isEmpty() || v.Empresa == QLatin1String("77"));
        for (const TVersaoLog &v : todas)
            check(v.Data.isValid());
    }
    // the maker's user reads every element whole, the others fewer: an
    // answer the maker's user reads is read for everyone
    if (leuTodas)
        check(leuEmpresa);
    return 0;
}
