#pragma once

#include "finders/FFind.h"

// The search lookup edits of the general tables open: the generic finder
// over the rows of TABELA of one table, its grid named as the finder
// registry expects (dbgPesq). The lookup edit writes the table's code into
// edtCodTabela.
class TfrmPesquisa : public TfrmFind {
    Q_OBJECT
public:
    explicit TfrmPesquisa(QWidget *owner = nullptr);

    QLineEdit *edtCodTabela;

    // The configuration for one table; throws Exception for a code that is
    // not a general table's code (letters and digits).
    static TArrStr ConfiguracaoTabela(const QString &codigoTabela);

protected:
    void PrepararPesquisa() override;
};
