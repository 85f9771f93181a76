#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The filters of the customer finder, as typed (empty: not used).
struct TFiltrosCliente {
    QString Bloqueio; // value of the blocking item; empty for the first (empty) item
    QString Repres, Pais, Preposto, Gerente, Cidade, Bairro, UF, Codigo, Nome, Fantasia, Cnpj, GrEcon, Email;
    QDate DtAlteracao;
    QString Tipo;
    bool TipoExceto = false;
    QString Identificador;
    QString Cep; // the mask's text ("-" when empty)
    bool SubProcura = false;
};

// One condition per filled filter, each starting with a blank, and the value
// of every parameter they use. Typed text is only ever a parameter value.
struct TCriteriosCliente {
    QStringList Criterios;
    QVector<QPair<QString, QVariant>> Parametros;

    // The criteria as lines: the first after WHERE, the others after AND.
    QStringList Linhas() const;
};

// Throws Exception when a number filter holds something else.
TCriteriosCliente MontarCriteriosCliente(const TFiltrosCliente &f);

// A postal code as stored, shown as 12345-678 when it has 8 characters left
// after removing every "-".
QString FormatarCep(const QString &cep);
