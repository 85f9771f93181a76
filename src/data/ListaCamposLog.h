#pragma once

#include <QString>
#include <QVector>

// One field of the record being compared for the audit. An empty Campo marks
// a free slot; a freed slot keeps its old values until it is used again.
struct TRegCamposLog {
    QString Campo;
    QString ValorAnterior;
    QString ValorAtual;
    bool Alterado = false;
    bool Inserido = false;
    bool Excluido = false;
};

// Work list of one modified record's fields; grows as fields are registered.
using TListaCamposLog = QVector<TRegCamposLog>;
