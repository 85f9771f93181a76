/*
 * Turns the typed customer filters into SQL conditions plus the values bound to them, so typed
 * text is only ever a parameter value and never part of the statement. MontarCriteriosCliente
 * walks the filters in a fixed order through the local builder Montagem. The builder skips every
 * empty filter and adds one condition and its parameter for each filter in use. Linhas then joins
 * the conditions with WHERE and AND. FormatarCep reshapes a stored postal code for the mask.
 */
#include "finders/CriteriosCliente.h"

#include "finders/FiltroTexto.h"
#include "platform/core/Exception.h"

namespace {

// Collects the result in r. Each helper adds the condition and its parameter in the same call, so
// Criterios and Parametros grow in step.
class Montagem {
public:
    TCriteriosCliente r;

    void igual(const QString &coluna, const QString &param, const QVariant &valor)
    {
        // a text longer than the column finds nothing instead of failing
        const bool texto = valor.typeId() == QMetaType::QString;
        r.Criterios << (texto ? QStringLiteral(" %1 = CAST(:%2 AS VARCHAR(8000))") : QStringLiteral(" %1 = :%2"))
                               .arg(coluna, param);
        // The parameter name must match the ":param" placeholder written into the condition just
        // above.
        r.Parametros.append({param, valor});
    }
    void inteiro(const QString &texto, const QString &coluna, const QString &param)
    {
        // An empty box adds nothing and is not validated. Any other text is trimmed and must be a
        // whole number: " 12 " gives 12, while "12a" or "1.5" throws.
        if (texto.isEmpty())
            return;
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("Você deve fornecer valores numéricos."));
        igual(coluna, param, n);
    }
    void texto(const QString &valor, const QString &coluna, const QString &param)
    {
        if (!valor.isEmpty())
            igual(coluna, param, valor);
    }
    // coluna is compared as given: the text filters pass UPPER(column) and
    // an upper-cased value
    void like(const QString &valor, const QString &coluna, const QString &param, bool emQualquerParte)
    {
        if (valor.isEmpty())
            return;
        // FiltroTexto builds both the pattern condition and the value to bind. The value bound is
        // c.Valor, not the raw text. The leading blank lets the condition follow WHERE or AND.
        const FiltroTexto::TCondicaoTexto c = FiltroTexto::CondicaoTexto(coluna, param, valor, emQualquerParte, false);
        r.Criterios << QLatin1Char(' ') + c.Condicao;
        r.Parametros.append({param, c.Valor});
    }
};

} // namespace

// For example, {" cod_cl = :cod", " uf_cl = CAST(:uf AS VARCHAR(8000))"} gives {"WHERE cod_cl =
// :cod", "AND uf_cl = ..."}. With no criteria the list is empty and the statement gets no WHERE.
QStringList TCriteriosCliente::Linhas() const
{
    QStringList linhas;
    for (qsizetype i = 0; i < Criterios.size(); ++i)
        linhas << (i == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND")) + Criterios[i];
    return linhas;
}

TCriteriosCliente MontarCriteriosCliente(const TFiltrosCliente &f)
{
    // The order of the calls below fixes the order of the conditions and parameters. A non-numeric
    // representative throws before any later filter is looked at.
    Montagem m;
    m.texto(f.Bloqueio, QStringLiteral("BLOQ_CL"), QStringLiteral("BLOQUEIO"));
    m.inteiro(f.Repres, QStringLiteral("repres_CL"), QStringLiteral("repres"));
    m.texto(f.Pais, QStringLiteral("pais_CL"), QStringLiteral("pais"));
    m.inteiro(f.Preposto, QStringLiteral("prepos_CL"), QStringLiteral("prepos"));
    m.inteiro(f.Gerente, QStringLiteral("gVendas_CL"), QStringLiteral("gerente"));
    m.like(f.Cidade.toUpper(), QStringLiteral("UPPER(cidade_cl)"), QStringLiteral("cidade"), f.SubProcura);
    m.like(f.Bairro.toUpper(), QStringLiteral("UPPER(BAIRRO_CL)"), QStringLiteral("bairro"), f.SubProcura);
    m.texto(f.UF, QStringLiteral("uf_cl"), QStringLiteral("uf"));
    m.inteiro(f.Codigo, QStringLiteral("cod_cl"), QStringLiteral("cod"));
    m.like(f.Nome.toUpper(), QStringLiteral("UPPER(nome_cl)"), QStringLiteral("nome"), f.SubProcura);
    m.like(f.Fantasia.toUpper(), QStringLiteral("UPPER(fantas_cl)"), QStringLiteral("fantas"), f.SubProcura);
    // a taxpayer number always matches from its start
    m.like(f.Cnpj, QStringLiteral("cgc_cl"), QStringLiteral("cgc"), false);
    m.texto(f.GrEcon, QStringLiteral("grupo_cl"), QStringLiteral("grecon"));
    // With SubProcura set, the e-mail matches anywhere in the text; otherwise it must be equal.
    // Either way it is compared as typed, with no UPPER.
    if (!f.Email.isEmpty()) {
        if (f.SubProcura)
            m.like(f.Email, QStringLiteral("email_cl"), QStringLiteral("email"), true);
        else
            m.igual(QStringLiteral("email_cl"), QStringLiteral("email"), f.Email);
    }
    // Finds customers altered strictly before the date. An invalid or null date adds no condition.
    if (f.DtAlteracao.isValid()) {
        m.r.Criterios << QStringLiteral(" DTALTER_CL<:dtalteracao");
        m.r.Parametros.append({QStringLiteral("dtalteracao"), f.DtAlteracao});
    }
    // A type made only of blanks counts as empty. The "except" form also keeps rows whose type is
    // null, because "<>" alone never matches a null value in SQL.
    if (!f.Tipo.trimmed().isEmpty()) {
        m.r.Criterios << (f.TipoExceto
                              ? QStringLiteral(" ((TIPO_CL <> CAST(:tipo AS VARCHAR(8000))) or (TIPO_CL is null))")
                              : QStringLiteral(" TIPO_CL = CAST(:tipo AS VARCHAR(8000))"));
        m.r.Parametros.append({QStringLiteral("tipo"), f.Tipo});
    }
    m.like(f.Identificador.toUpper(), QStringLiteral("UPPER(IDENTIFICADOR_CL)"), QStringLiteral("identif"), f.SubProcura);
    const QString cep = f.Cep.trimmed();
    if (!cep.isEmpty() && cep != QLatin1String("-"))
        m.igual(QStringLiteral("CEP_CL"), QStringLiteral("cep"), cep);
    return m.r;
}

// Every "-" is removed first. "12345678" and "1234-5678" both become "12345-678". "123" stays
// "123", and "12-3" becomes "123".
QString FormatarCep(const QString &cep)
{
    QString digitos = cep;
    digitos.remove(QLatin1Char('-'));
    if (digitos.size() == 8)
        return digitos.left(5) + QLatin1Char('-') + digitos.right(3);
    return digitos;
}
