#pragma once

#include <QList>
#include <QString>

class QIODevice;
class TParametro;

// The suite's catalogue of declared parameters, in declaration order. It owns
// the parameters; the lists it hands out only refer to them.
class TParametrosSistema {
public:
    enum class TConteudo { Catalogo, Vazio };

    // The built-in catalogue, or an empty one (to declare by hand).
    explicit TParametrosSistema(TConteudo conteudo = TConteudo::Catalogo);
    ~TParametrosSistema();
    TParametrosSistema(const TParametrosSistema &) = delete;
    TParametrosSistema &operator=(const TParametrosSistema &) = delete;

    QList<TParametro *> Parametros;

    TParametro *Adicionar(const QString &grupo, const QString &nome, const QString &formularios,
                          const QString &descricao);
    TParametro *AdicionarLista(const QString &grupo, const QString &nome, const QString &formularios,
                               const QString &descricao, const QString &opcoes);
    TParametro *AdicionarSimNao(const QString &grupo, const QString &nome, const QString &formularios,
                                const QString &descricao);

    // Parameters declared for the window, in descending order of name. The
    // list is the caller's; the parameters stay the catalogue's.
    QList<TParametro *> ParametrosDoFormulario(const QString &formulario) const;

    // Runs the declarations of a catalogue file (see resources/params).
    void Declarar(QIODevice &arquivo);
};

// The catalogue of the whole run, filled on first use.
TParametrosSistema *ParametrosSistema();
