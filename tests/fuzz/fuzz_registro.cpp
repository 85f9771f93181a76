// The readers of the registry consultation's answer and of the two NCM
// files on any bytes: they never crash, fail only with their own error, and
// what they accept keeps its promises (a CNPJ of 14 digits only, codes of
// 4 or 8 digits, no line break left in a single-line value).
#include "registry/LinhasTabelaTIPI.h"
#include "registry/RespostaConsulta.h"
#include "support/LeitorJson.h"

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

bool soDigitos(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool umaLinha(const QString &s)
{
    return !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    try {
        const TDadosConsulta d = LerRespostaConsulta(bytes);
        for (const QString &v : {d.Nome, d.IE, d.Rua, d.Numero, d.Complemento, d.Bairro, d.Cep, d.Cidade, d.UF,
                                 d.Fone, d.Email, d.Status})
            check(umaLinha(v));
        check(!d.Cidade.contains(QLatin1Char('<')) && !d.Cidade.contains(QLatin1Char('"')));
        check(d.RegimeTributario.isEmpty());
    } catch (const ERespostaInvalida &) {
    } catch (...) {
        std::abort();
    }

    const QString texto = QString::fromUtf8(bytes);
    try {
        const QString cnpj = CnpjParaConsulta(texto);
        check(cnpj.size() == 14 && soDigitos(cnpj));
    } catch (const Exception &) {
    } catch (...) {
        std::abort();
    }

    for (const QString &linha : LinhasTabelaTIPI::Decodificar(bytes)) {
        check(umaLinha(linha));
        if (const auto item = LinhasTabelaTIPI::LerItemLista(linha)) {
            check((item->Codigo.size() == 4 || item->Codigo.size() == 8) && soDigitos(item->Codigo));
            check(item->Tipo == (item->Codigo.size() == 4 ? QLatin1String("S") : QLatin1String("I")));
            check(!item->Descricao.isEmpty() && !item->Descricao.contains(QLatin1Char('"')));
        }
        if (const auto u = LinhasTabelaTIPI::LerUnidade(linha))
            check(!u->Ncm.isEmpty() && u->Ncm.size() <= 8 && !u->Unidade.isEmpty());
    }
    return 0;
}
