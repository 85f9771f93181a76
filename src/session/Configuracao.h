#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>

class IniFile;

// The local settings of an installation, read from Parametros.ini in one
// fixed order with the suite's defaults and conversions. Every value is kept;
// the few the program itself uses also have fields on the session.
class TConfiguracao {
public:
    enum class Tipo { Texto, Inteiro, Decimal, Flag, InteiroViaTexto };

    struct Entrada {
        const char *secao;
        const char *chave;
        Tipo tipo;
        const char *padrao;
    };

    // The catalogue read before [ZPXSERVER] HOST, in reading order.
    static const QVector<Entrada> &CatalogoInicial();
    // The catalogue read after the database locations are settled.
    static const QVector<Entrada> &CatalogoFinal();
    // Sections read whole, as name=value lists.
    static const QStringList &SecoesLista();

    // Reads entries in order; a key read twice is stored under "#2".
    // Throws EConvertError for a value that must be a whole number and is not.
    void Ler(const IniFile &ini, const QVector<Entrada> &entradas);
    void LerSecoes(const IniFile &ini);

    // The value read for section/key (occurrence 2 for a key read twice).
    QVariant Valor(const QString &secao, const QString &chave, int ocorrencia = 1) const;
    QString Texto(const QString &secao, const QString &chave) const { return Valor(secao, chave).toString(); }
    bool Contem(const QString &secao, const QString &chave) const;
    QStringList Secao(const QString &secao) const { return m_secoes.value(secao.toUpper()); }
    int Quantidade() const { return int(m_valores.size()); }

private:
    static QString Nome(const QString &secao, const QString &chave, int ocorrencia);
    QHash<QString, QVariant> m_valores;
    QHash<QString, QStringList> m_secoes;
};
