#pragma once

#include <QString>
#include <QStringList>

// One declared system parameter: where it lives in PARAM (group and name),
// the windows it concerns, its description and, for a choice, the allowed
// values. It also carries the value being edited in the parameters window.
class TParametro {
public:
    // formularios comes already upper-cased.
    TParametro(const QString &grupo, const QString &nome, const QString &formularios, const QString &descricao);

    QString Grupo;
    QString Nome;
    QStringList Opcoes;
    QString Formularios;
    QString Descricao;
    QString Valor;
    QString ValorLido;

    // Reads the stored value into Valor and returns it.
    QString LerValor();
    // Writes Valor, with an audit entry when it differs from ValorLido.
    void Gravar();

    // Passwords and similar: never shown or audited in the clear.
    bool Secreto() const;
    // What the audit records of a value of this parameter.
    QString ValorParaLog(const QString &valor) const;
};
