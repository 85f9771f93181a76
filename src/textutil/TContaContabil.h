#pragma once

#include "textutil/TServicos.h"

#include <QString>
#include <QVector>
#include <functional>

// Formats accounting codes by the company's account format: a sequence of
// two-digit level widths ("020302" codes levels of 2, 3 and 2 characters).
// The format comes from the parameter COD_CONTABIL/FORMATO, else from the
// settings file, and is kept for the object's life once loaded. Problems with
// it are shown in an error box and leave the object as it was.
class TContaContabil {
public:
    // Reads a system parameter by group and name (the session's LerParametro).
    using LeitorParametro = std::function<QString(const QString &grupo, const QString &nome)>;

    explicit TContaContabil(LeitorParametro lerParametro = {});

    // Loads the format when needed and works out the levels that the code
    // fills (all of them when there is no code). False after an error box.
    bool CarregarFormato(const QString &codigo = QString());
    // The code cut into the levels it fills completely, joined by "."; empty
    // when its length does not end at a level boundary.
    QString Formatar(const QString &codigo);

    const QString &Formato() const { return m_formato; }
    const QString &Mascara() const { return m_mascara; }
    int QtdNiveis() const { return m_qtdNiveis; }
    const QVector<int> &Niveis() const { return m_niveis; }
    // Length covered by whole levels of the last code.
    int TamanhoCodigo() const { return m_tamanhoCodigo; }
    int TamanhoPrimeiroNivel() const { return m_tamanhoPrimeiroNivel; }
    int TamanhoTotal() const { return m_tamanhoTotal; }
    TServicos &Servicos() { return m_servicos; }

private:
    bool carregarTextoFormato();
    void mostrarErro(const QString &texto) const;

    QString m_formato;
    QString m_mascara;
    int m_qtdNiveis = 0;
    QVector<int> m_niveis;
    int m_tamanhoCodigo = 0;
    int m_tamanhoPrimeiroNivel = 0;
    int m_tamanhoTotal = 0;
    TServicos m_servicos;
    LeitorParametro m_lerParametro;
};
