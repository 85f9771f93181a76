#pragma once

#include <QByteArray>
#include <QString>

// What the registry answered for one company, cleaned for the edits.
struct TDadosConsulta {
    QString Nome;
    QString IE;
    QString Rua;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cep;
    QString Cidade;
    QString UF;
    QString Fone;
    QString RegimeTributario; // the service does not tell it: always empty
    QString Email;
    QString Status;
};

// Reads the consultation service's answer. Raises ERespostaInvalida when it
// is not a JSON object; a member that is missing or of another kind is
// taken as empty.
TDadosConsulta LerRespostaConsulta(const QByteArray &resposta);

// The CNPJ as it may go into a file name or an address: its 14 digits, the
// usual mask characters dropped. Raises the user's message for anything else.
QString CnpjParaConsulta(const QString &cnpj);

// A city as the registry tables keep it: trimmed, no control characters nor
// doubled blanks, plain letters, markup characters as XML references, upper case.
QString LimparCidade(const QString &cidade);
