#pragma once

#include "data/ListaCamposLog.h"

#include <QString>
#include <QStringList>

class TClientDataSet;
class TDmGlobal;

// Walks a copy of a dataset's change log and writes the audit entries of one
// table: whole-record entries for insertions and deletions, one entry per
// changed field for modifications. A few tables describe their records in
// the entry itself instead of the generic "INSERIDO" / "EXCLUIDO".
class TLogDataSet {
public:
    TLogDataSet(TDmGlobal &dm, const QString &tabela, TClientDataSet &alteracoes, const QStringList &camposChave);

    void Gravar();
    // Key-field values of the current row joined by "|"; the separator is left
    // out while the key is still empty.
    QString MontarChaveLog() const;
    // Entered on the before-row of a modification; leaves the cursor on the
    // changed row.
    void CompararCampos(const QString &chave);

private:
    enum class Regra { Generica, ItensPvEmbalagem, Lancto, FichaCorteAtuSetor };
    static Regra regraDaTabela(const QString &tabela);

    void registroInteiro(const QString &operacao, const QString &chave);
    QString texto(const QString &campo) const;
    QString descricaoLancto() const;
    QString descricaoFichaCorte() const;

    TDmGlobal &m_dm;
    QString m_tabela;
    TClientDataSet &m_alteracoes;
    QStringList m_camposChave;
    Regra m_regra;
    TListaCamposLog m_lista;
};
