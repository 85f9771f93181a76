#pragma once

#include "finders/FFind.h"

// The search lookup edits of representatives, agents and managers open: the
// generic finder over REPRESENTANTE, its grid named as the finder registry
// expects (dbgConsulta). The lookup edit writes the kind into edTipoConsulta.
class TfrmPesquisaRepresentante : public TfrmFind {
    Q_OBJECT
public:
    explicit TfrmPesquisaRepresentante(QWidget *owner = nullptr);

    // "Representante", "Preposto" or "Gerente"; anything else lists all three.
    QLineEdit *edTipoConsulta;

protected:
    void PrepararPesquisa() override;
};
