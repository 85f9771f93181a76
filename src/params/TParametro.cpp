/*
 * Carries one parameter between its stored PARAM value and the editing window. LerValor loads
 * Valor, the editor changes it, and Gravar writes it back, auditing the old and new values when
 * they differ.
 */
#include "params/TParametro.h"

#include "data/DmLog.h"
#include "session/Sistema.h"

TParametro::TParametro(const QString &grupo, const QString &nome, const QString &formularios,
                       const QString &descricao)
    : Grupo(grupo), Nome(nome), Formularios(formularios), Descricao(descricao)
{
}

QString TParametro::LerValor()
{
    Valor = Sistema()->LerParametro(Grupo, Nome);
    return Valor;
}

void TParametro::Gravar()
{
    TSistema *sistema = Sistema();
    // An unchanged value is still written; only the audit entry depends on a change.
    if (Valor != ValorLido) {
        TdmLog log(nullptr, sistema->Usuario, sistema->ConexaoDB);
        log.GravarLog(Grupo, QStringLiteral("PARAM"), Nome, ValorParaLog(ValorLido), ValorParaLog(Valor));
    }
    sistema->GravarParametro(Grupo, Nome, Valor);
}

bool TParametro::Secreto() const
{
    static const QStringList marcas = {QStringLiteral("SENHA"), QStringLiteral("PASS"), QStringLiteral("SECRET")};
    // This is a substring match that ignores case, so "SenhaFTP" or "API_SECRET" counts as secret.
    for (const QString &marca : marcas)
        if (Nome.contains(marca, Qt::CaseInsensitive))
            return true;
    return false;
}

QString TParametro::ValorParaLog(const QString &valor) const
{
    // The audit table is read by many; a password must not land there.
    if (Secreto() && !valor.isEmpty())
        return QStringLiteral("********");
    return valor;
}
