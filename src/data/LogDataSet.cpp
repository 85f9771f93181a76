/*
 * Turns the rows of a dataset's change log into audit entries through TDmGlobal::GravarLog. Gravar
 * walks the log once. An inserted or deleted row gives a single entry shaped by the table's rule.
 * An unmodified before-row makes CompararCampos collect the values of that row and of the modified
 * row after it into m_lista, write the changed ones and free the slots. The cursor of alteracoes
 * is shared: CompararCampos moves it one row on, and Gravar's own Next then steps past the
 * modified row.
 */
#include "data/LogDataSet.h"

#include "data/DmGlobal.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldValues.h"

namespace {
const QString inserido = QStringLiteral("INSERIDO");
const QString excluido = QStringLiteral("EXCLUIDO");
} // namespace

// m_lista starts with one slot, and the rule is fixed per table when the writer is made.
TLogDataSet::TLogDataSet(TDmGlobal &dm, const QString &tabela, TClientDataSet &alteracoes,
                         const QStringList &camposChave)
    : m_dm(dm), m_tabela(tabela), m_alteracoes(alteracoes), m_camposChave(camposChave),
      m_regra(regraDaTabela(tabela)), m_lista(1)
{
}

// Table names match ignoring case, so "lancto" picks Lancto; any other table is Generica.
TLogDataSet::Regra TLogDataSet::regraDaTabela(const QString &tabela)
{
    const QString nome = tabela.toUpper();
    if (nome == QLatin1String("ITENSPV_EMBALAGEM"))
        return Regra::ItensPvEmbalagem;
    if (nome == QLatin1String("LANCTO"))
        return Regra::Lancto;
    if (nome == QLatin1String("FICHA_CORTE_ATU_SETOR"))
        return Regra::FichaCorteAtuSetor;
    return Regra::Generica;
}

void TLogDataSet::Gravar()
{
    for (m_alteracoes.First(); !m_alteracoes.Eof(); m_alteracoes.Next()) {
        // The key is taken from the current row, so for a modification it comes from the
        // before-row.
        const QString chave = MontarChaveLog();
        switch (m_alteracoes.UpdateStatus()) {
        case usDeleted:
            registroInteiro(excluido, chave);
            break;
        case usInserted:
            registroInteiro(inserido, chave);
            break;
        case usUnmodified:
            // Entries on accounting postings are read by the posting's code alone.
            CompararCampos(m_regra == Regra::Lancto ? texto(QStringLiteral("CODLANCTO_LA")) : chave);
            break;
        case usModified:
            break;
        }
    }
}

// Example: key fields {"FILIAL", "NUMERO"} with values "1" and "250" give "1|250".
QString TLogDataSet::MontarChaveLog() const
{
    QString chave;
    for (const QString &campo : m_camposChave) {
        if (!chave.isEmpty())
            chave += QLatin1Char('|');
        chave += texto(campo);
    }
    return chave;
}

void TLogDataSet::CompararCampos(const QString &chave)
{
    for (int i = 0; i < m_alteracoes.FieldCount(); ++i)
        TDmGlobal::RegistrarCampoLog(m_lista, QStringLiteral("U"), m_alteracoes.Fields(i));
    m_alteracoes.Next();
    if (!m_alteracoes.Eof() && m_alteracoes.UpdateStatus() == usModified) {
        for (int i = 0; i < m_alteracoes.FieldCount(); ++i) {
            const TDataField *campo = m_alteracoes.Fields(i);
            if (campo->IsAssigned())
                TDmGlobal::RegistrarCampoLog(m_lista, QStringLiteral("M"), campo);
        }
    }
    // Clearing Campo frees every slot for the next record, and resetting Alterado keeps this
    // record's entries from being written again.
    for (TRegCamposLog &slot : m_lista) {
        if (slot.Alterado)
            m_dm.GravarLog(chave, m_tabela, slot.Campo, slot.ValorAnterior, slot.ValorAtual);
        slot.Campo.clear();
        slot.Alterado = false;
    }
}

void TLogDataSet::registroInteiro(const QString &operacao, const QString &chave)
{
    switch (m_regra) {
    case Regra::Generica:
        // Generica puts the operation word in the field, before and after alike.
        m_dm.GravarLog(chave, m_tabela, operacao, operacao, operacao);
        break;
    case Regra::ItensPvEmbalagem:
        // Before and after carry the row's NUMERACAO_IT and QTPARES_IT texts instead of the
        // operation word.
        m_dm.GravarLog(chave, m_tabela, operacao, texto(QStringLiteral("NUMERACAO_IT")),
                       texto(QStringLiteral("QTPARES_IT")));
        break;
    case Regra::Lancto:
        m_dm.GravarLog(chave, m_tabela, operacao, descricaoLancto(), QString());
        break;
    case Regra::FichaCorteAtuSetor:
        // A sector update of a cutting ticket is only worth an entry when undone.
        if (operacao == excluido)
            m_dm.GravarLog(chave, m_tabela, operacao, descricaoFichaCorte(), QString());
        break;
    }
}

QString TLogDataSet::texto(const QString &campo) const
{
    return m_alteracoes.FieldByName(campo)->AsString();
}

QString TLogDataSet::descricaoLancto() const
{
    const double valor = m_alteracoes.FieldByName(QStringLiteral("VALOR_LA"))->AsFloat();
    // Gives "Data: <DATA_LA> - Valor: <VALOR_LA>", with the value written through the mask; the
    // entry's after value stays empty.
    return QStringLiteral("Data: ") + texto(QStringLiteral("DATA_LA")) + QStringLiteral(" - Valor: ")
        + FieldValues::formatFloat(QStringLiteral("#,###,##0.00"), valor);
}

QString TLogDataSet::descricaoFichaCorte() const
{
    const TDataField *saida = m_alteracoes.FieldByName(QStringLiteral("DATA_SAIDA_FS"));
    const QString dataSaida =
        saida->IsNull() ? QString() : FieldValues::formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), saida->AsDateTime());
    // Example: ID "12", sector "3", employee "45" and a null exit date give "12|3|45|", because
    // the empty date still gets its separator.
    return QStringList{texto(QStringLiteral("ID_FICHA_CORTE_FS")), texto(QStringLiteral("SETOR_FS")),
                       texto(QStringLiteral("FUNCIONARIO_FS")), dataSaida}
        .join(QLatin1Char('|'));
}
