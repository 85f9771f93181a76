/*
 * Loads the built-in parameter catalogue from a tab-separated resource file into owned TParametro
 * objects, and answers which of them belong to a window. Declarar turns each catalogue line into a
 * call to Adicionar, AdicionarSimNao or AdicionarLista. ParametrosSistema keeps one catalogue for
 * the run, built on its first call.
 */
#include "params/TParametrosSistema.h"

#include "params/TParametro.h"
#include "platform/core/Exception.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this global-scope helper, called before
// the resource file is opened.
static void CarregarRecursosParametros()
{
    // the catalogue is compiled into this static library
    Q_INIT_RESOURCE(params);
}

namespace {

const QString ArquivoCatalogo = QStringLiteral(":/params/catalogo.tsv");

// A catalogue line: kind, group, name, windows, description, options.
enum Coluna { Tipo, Grupo, Nome, Formularios, Descricao, Opcoes, TotalColunas };

} // namespace

TParametrosSistema::TParametrosSistema(TConteudo conteudo)
{
    // An empty catalogue skips the resource entirely, so nothing is read and nothing can throw.
    if (conteudo == TConteudo::Vazio)
        return;
    CarregarRecursosParametros();
    QFile arquivo(ArquivoCatalogo);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Catálogo de parâmetros não encontrado."));
    Declarar(arquivo);
}

TParametrosSistema::~TParametrosSistema()
{
    qDeleteAll(Parametros);
}

TParametro *TParametrosSistema::Adicionar(const QString &grupo, const QString &nome, const QString &formularios,
                                          const QString &descricao)
{
    // Formularios is upper-cased here so that ParametrosDoFormulario can compare it against an
    // upper-cased window name.
    auto *parametro = new TParametro(grupo, nome, formularios.toUpper(), descricao);
    Parametros.append(parametro);
    return parametro;
}

TParametro *TParametrosSistema::AdicionarLista(const QString &grupo, const QString &nome,
                                               const QString &formularios, const QString &descricao,
                                               const QString &opcoes)
{
    static const QRegularExpression separadores(QStringLiteral("[|\\r\\n]"));
    // Options are split on '|' or line breaks, dropping empty pieces; "A| B |C" gives A, B and C
    // after trimming.
    const QStringList pecas = opcoes.split(separadores, Qt::SkipEmptyParts);
    TParametro *parametro = Adicionar(grupo, nome, formularios, descricao);
    for (const QString &peca : pecas)
        parametro->Opcoes.append(peca.trimmed());
    return parametro;
}

TParametro *TParametrosSistema::AdicionarSimNao(const QString &grupo, const QString &nome,
                                                const QString &formularios, const QString &descricao)
{
    return AdicionarLista(grupo, nome, formularios, descricao, QStringLiteral("S|N"));
}

QList<TParametro *> TParametrosSistema::ParametrosDoFormulario(const QString &formulario) const
{
    const QString alvo = formulario.toUpper();
    QStringList nomes;
    QList<TParametro *> candidatos;
    // A parameter joins once for each matching comma-separated window, so " FRMA , FRMB " matches
    // "frmb".
    for (TParametro *parametro : Parametros) {
        for (const QString &peca : parametro->Formularios.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (peca.trimmed() == alvo) {
                nomes.append(parametro->Nome);
                candidatos.append(parametro);
            }
        }
    }
    std::stable_sort(nomes.begin(), nomes.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });

    // From the greatest name down; same-named parameters keep their
    // declaration order reversed.
    QList<TParametro *> resultado;
    // Example: parameters declared b1, A, b2 have the names b, A, b, which sort to A, b, b. The
    // first pass on "b" takes b2 and then b1. The later "b" finds nothing left, and "A" comes
    // last, giving b2, b1, A.
    for (qsizetype n = nomes.size() - 1; n >= 0; --n) {
        for (qsizetype c = candidatos.size() - 1; c >= 0; --c) {
            if (candidatos.at(c)->Nome == nomes.at(n))
                resultado.append(candidatos.takeAt(c));
        }
    }
    return resultado;
}

void TParametrosSistema::Declarar(QIODevice &arquivo)
{
    QTextStream entrada(&arquivo);
    entrada.setEncoding(QStringConverter::Utf8);
    int numero = 0;
    while (!entrada.atEnd()) {
        const QString linha = entrada.readLine();
        // numero counts every line, blank and comment ones too, so the error names the file's own
        // line.
        ++numero;
        if (linha.trimmed().isEmpty() || linha.startsWith(QLatin1Char('#')))
            continue;
        // Each line needs exactly six tab-separated fields, even when the options column is
        // unused.
        const QStringList c = linha.split(QLatin1Char('\t'));
        if (c.size() != TotalColunas)
            throw Exception(QStringLiteral("Catálogo de parâmetros inválido na linha %1.").arg(numero));
        const QString &tipo = c.at(Tipo);
        if (tipo == QLatin1String("texto"))
            Adicionar(c.at(Grupo), c.at(Nome), c.at(Formularios), c.at(Descricao));
        else if (tipo == QLatin1String("simnao"))
            AdicionarSimNao(c.at(Grupo), c.at(Nome), c.at(Formularios), c.at(Descricao));
        else if (tipo == QLatin1String("lista"))
            AdicionarLista(c.at(Grupo), c.at(Nome), c.at(Formularios), c.at(Descricao), c.at(Opcoes));
        else
            throw Exception(QStringLiteral("Catálogo de parâmetros inválido na linha %1.").arg(numero));
    }
}

TParametrosSistema *ParametrosSistema()
{
    static std::unique_ptr<TParametrosSistema> catalogo;
    // If building the catalogue throws, catalogo stays empty and the next call tries again.
    if (!catalogo)
        catalogo = std::make_unique<TParametrosSistema>();
    return catalogo.get();
}
