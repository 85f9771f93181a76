// Speed of the customer finder on 100 000 customers: a search through the
// window (btnProcuraClick: count, list, grid, filters copied back) against the
// same parameterised statements run bare through the query layer (the count
// and the list's first packet, as the grid reads it; "all-rows" also times
// reading every row of the list bare). After the table, per case:
//   "ratio finder-<case>: <window time / bare statements time>"
//   "first-rows finder-<case>: <ms until the grid shows its first rows>"
// The database is built once by scripts/make-finder-bench-db.
#include "data/DmGlobal.h"
#include "components/TVXEdit.h"
#include "finders/CriteriosCliente.h"
#include "finders/FFindCliente.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/Localidade.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "session/Sistema.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// Each case runs exactly this many iterations; averages divide by the iterations that passed the
// check.
constexpr int Iteracoes = 8;

struct Caso {
    const char *nome;
    const char *texto;
    bool subProcura;
};
const Caso Casos[] = {{"name-prefix", "sapataria sao", false}, {"sub-search", "sola", true}};

// Results keyed by case name, filled by janelaEComandos and printed by main after the table.
// g_media has finder- and bare- keys, g_primeiras is in milliseconds, g_linhas counts grid rows
// and g_total holds the count statement's result.
QMap<QString, double> g_media; // microseconds
QMap<QString, double> g_primeiras;
QMap<QString, int> g_linhas;
QMap<QString, int> g_total;

double microssegundos(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// The script runs only when the file is absent; a nonzero exit throws.
QString bancoDeBancada()
{
    const QString build = QStringLiteral(EXPEDORA_BENCH_BUILD_DIR);
    const QString arquivo = build + QStringLiteral("/bench-data/finder-100k.fdb");
    if (!QFile::exists(arquivo)) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(EXPEDORA_SOURCE_DIR "/scripts/make-finder-bench-db"), {build});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            throw Exception(QStringLiteral("make-finder-bench-db falhou"));
    }
    return arquivo;
}

// total stays -1 until the count statement has run; lidas is the number of rows the list read.
struct Contagem {
    int total = -1;
    int lidas = 0;
};

// The count and the list of the window, bare: same text, same parameters;
// the list read as far as the grid reads it, or whole.
Contagem comandosNus(const Caso &c, bool todas)
{
    TFiltrosCliente f;
    f.Nome = QString::fromUtf8(c.texto);
    f.SubProcura = c.subProcura;
    // The criteria come from the same filters the window builds, so the statements and parameters
    // match the window's search.
    const TCriteriosCliente criterios = MontarCriteriosCliente(f);
    TSQLQuery q;
    q.SQLConnection = Sistema()->ConexaoDB;
    q.SQL = TfrmFindCliente::InstrucaoContagem(criterios.Linhas());
    for (const auto &p : criterios.Parametros)
        q.ParamByName(p.first).setValue(p.second);
    q.Open();
    const int total = q.FieldByName(QStringLiteral("tot")).AsInteger();
    q.Close();
    q.SQL = TfrmFindCliente::InstrucaoLista(criterios.Linhas(), QStringLiteral("ORDER BY nome_cl"));
    for (const auto &p : criterios.Parametros)
        q.ParamByName(p.first).setValue(p.second);
    if (todas)
        q.Open();
    else
        q.OpenOnDemand(TJanelaPesquisa::LinhasPorPacote, TJanelaPesquisa::LinhasPorPacote);
    const int linhas = q.RecordCount();
    q.Close();
    return Contagem{total, linhas};
}

QMap<QString, double> g_todas; // microseconds, the list read whole bare

// Each iteration searches in a fresh window, timing btnProcuraClick as the manual time; a repaint
// adds the time to first rows. The bare partial and whole reads are timed next. When the grid
// rows, the whole count or the shown total disagree with the bare statements, the run stops with
// an error before any averages are stored.
void janelaEComandos(benchmark::State &state, const Caso &c)
{
    double janela = 0, nus = 0, primeiras = 0, todas = 0;
    int n = 0;
    for (auto _ : state) {
        TfrmFindCliente f;
        f.show();
        f.edtNome->setText(QString::fromUtf8(c.texto));
        f.ckbSubProc->setChecked(c.subProcura);
        auto inicio = std::chrono::steady_clock::now();
        f.btnProcuraClick();
        auto fim = std::chrono::steady_clock::now();
        // the grid's first rows are painted by then: the search is synchronous
        f.dbgProcura->viewport()->repaint();
        const auto pintado = std::chrono::steady_clock::now();
        // SetIterationTime takes seconds, so microseconds are divided by 1e6.
        state.SetIterationTime(microssegundos(inicio, fim) / 1e6);
        janela += microssegundos(inicio, fim);
        primeiras += microssegundos(inicio, pintado);
        g_linhas[QString::fromLatin1(c.nome)] = f.cdsProcura->RecordCount();

        inicio = std::chrono::steady_clock::now();
        const Contagem bare = comandosNus(c, false);
        fim = std::chrono::steady_clock::now();
        nus += microssegundos(inicio, fim);
        inicio = std::chrono::steady_clock::now();
        const Contagem inteira = comandosNus(c, true);
        todas += microssegundos(inicio, std::chrono::steady_clock::now());
        if (bare.lidas != f.cdsProcura->RecordCount() || inteira.lidas != inteira.total
            || f.edtNumReg->text() != Localidade::FormatarInteiro(bare.total)) {
            state.SkipWithError("the window and the bare statements found different rows");
            return;
        }
        g_total[QString::fromLatin1(c.nome)] = bare.total;
        ++n;
    }
    const QString nome = QString::fromLatin1(c.nome);
    g_media[QStringLiteral("finder-") + nome] = janela / n;
    g_media[QStringLiteral("bare-") + nome] = nus / n;
    // Stored in milliseconds: a sum of 45 000 µs over 8 iterations gives 5.625.
    g_primeiras[nome] = primeiras / n / 1000.0;
    g_todas[nome] = todas / n;
    state.counters["rows"] = g_linhas[nome];
    // Window time over bare time; above 1 means the window costs more than its statements.
    state.counters["ratio"] = janela / nus;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets windows be created and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
    Localidade::AplicarPadrao();
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    const QString banco = bancoDeBancada();
    {
        QFile ini(pasta.filePath(QStringLiteral("Parametros.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=" + banco.toUtf8() + "\n");
    }
    // The session reads Parametros.ini from this folder, which must be set before the connections
    // are created so they open the benchmark file.
    AppPaths::setExecutableDir(pasta.path());
    CriarDmGlobal(&app);
    TSistema *s = Sistema();
    s->CriarConexoes();
    s->ConfigurarConexoes();

    // Registered at run time because names come from Casos; the lambda holds its own copy of the
    // case.
    for (const Caso &c : Casos)
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("finder/") + QString::fromLatin1(c.nome)),
                                     [c](benchmark::State &st) { janelaEComandos(st, c); })
            ->Iterations(Iteracoes)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    // Colour is used only when stdout is a terminal, so piped output has no escape codes.
    benchmark::ConsoleReporter tabela(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                             : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&tabela);
    for (const Caso &c : Casos) {
        const QString nome = QString::fromLatin1(c.nome);
        const double janela = g_media.value(QStringLiteral("finder-") + nome);
        const double nus = g_media.value(QStringLiteral("bare-") + nome);
        // A case stopped by the check stores no bare time, so value() gives 0 and the case is not
        // printed, which avoids dividing by zero.
        if (nus <= 0)
            continue;
        std::printf("ratio finder-%s: %.2f\n", c.nome, janela / nus);
        std::printf("first-rows finder-%s: %.0f ms (%d of %d rows; window %.0f ms, bare %.0f ms, all-rows bare %.0f ms)\n",
                    c.nome, g_primeiras.value(nome), g_linhas.value(nome), g_total.value(nome), janela / 1000.0,
                    nus / 1000.0, g_todas.value(nome) / 1000.0);
    }
    std::fflush(stdout);
    LiberarSistema();
    return 0;
}
