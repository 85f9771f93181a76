#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Readers of the maker's NCM files, one line at a time.
namespace LinhasTabelaTIPI {

// The lines of a file's contents: UTF-8 when it is valid, else the Windows
// code page the maker's files were made with; line ends of either kind.
QStringList Decodificar(const QByteArray &conteudo);

struct TItemLista {
    QString Codigo;    // 4 digits (a section) or 8 (an item)
    QString Descricao;
    QString Tipo;      // "S" or "I"
};
// A line of LISTA_NCM.csv: code (dots allowed) ";" description. Nothing
// for a code of another length or an empty description.
std::optional<TItemLista> LerItemLista(const QString &linha);

struct TUnidade {
    QString Ncm;
    QString Unidade;
    QString Descricao;
};
// A line of ncm_un_trib.csv: NCM ";" unit ";" description, each trimmed.
// Nothing for fewer than three fields, an empty or too long code, or no unit.
std::optional<TUnidade> LerUnidade(const QString &linha);

} // namespace LinhasTabelaTIPI
