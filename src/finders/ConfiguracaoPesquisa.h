#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A finder's configuration: element 0 is the field descriptor, the other
// elements are the lines of the base statement.
using TArrStr = QStringList;

// One searchable field of a descriptor item Caption[field:KIND]= (optionally
// Caption[field:KIND|width]= or Caption[field:KIND|width/flag]=).
struct TCampoPesquisa {
    QString Caption;
    QString Campo;
    QString Tipo;
    QString Largura = QStringLiteral("0");
    QString Ordem = QStringLiteral("0");
};
using TArrFields = QVector<TCampoPesquisa>;

// Items are cut at every "="; a text after the last "=" is no item.
TArrFields LerCampos(const QString &descritor);

// An entry of the finder's built-in catalogue.
struct TPesquisaPadrao {
    QString Titulo; // empty: the window keeps its caption
    TArrStr Configuracao;
    // Line filled with the user's authorised branches (-1: none): the prefix,
    // the codes joined by ", " and ") ".
    int LinhaFiliais = -1;
    QString PrefixoFiliais;
    // Runs on the access-control connection.
    bool Acesso = false;
};

// Codes 0 to 42; 5 and any other code give an empty configuration.
TPesquisaPadrao PesquisaPadrao(int codigo);
constexpr int UltimoCodigoPesquisa = 42;
