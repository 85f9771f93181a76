// Speed of one scan: ProcessarCodigo of the real scan window (tones off) on
// a database of 100 000 invoices, for each form of code and for the refusal
// of an invoice already shipped, against the floor of the same statements
// run through a bare QSqlQuery on the same connection. After the table, one
// line per case: "ratio scan-<case>: <program time / bare statements time>".
//
// EXPEDORA_BENCH_LARGE=1 adds 1 000 000 invoices with 5 000 000 items, on
// the embedded engine and (when scripts/firebird-server env is exported) on
// the loopback server, with their own ratio lines and median/p99 per scan.
#include "NotasGeradas.h"
#include "ScanBench.h"
#include "app/ConsultaNota.h"
#include "app/FExpedora.h"
#include "platform/core/Localidade.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "session/Sistema.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

enum class Caso { ChaveAcesso, CodigoDocumento, Rastreio, Recusa, Misto };

constexpr int Iteracoes = 2000; // of each: program scans and bare statements
constexpr int PrimeiraRecusada = 1;
constexpr int UltimaRecusada = 1000;

struct Medida {
    double media = 0; // microseconds
    double mediana = 0;
    double p99 = 0;
};

ScanBench *g_bancada = nullptr;
int g_proxima = UltimaRecusada + 1; // next invoice never shipped
QMap<QString, Medida> g_medidas;

QString codigoDe(Caso caso, int n)
{
    switch (caso) {
    case Caso::ChaveAcesso: return NotasGeradas::chaveAcesso(n);
    case Caso::CodigoDocumento:
    case Caso::Recusa: return NotasGeradas::codigoDocumento(n);
    case Caso::Rastreio: return NotasGeradas::rastreio(n);
    case Caso::Misto: break;
    }
    return codigoDe(Caso(n % 3), n);
}

int proximaNota(Caso caso, int iteracao)
{
    return caso == Caso::Recusa ? PrimeiraRecusada + iteracao % (UltimaRecusada - PrimeiraRecusada + 1) : g_proxima++;
}

void registrar(benchmark::State &state, const QString &nome, std::vector<double> tempos, const std::string &prefixo)
{
    if (tempos.empty())
        return;
    Medida m;
    for (double t : tempos)
        m.media += t;
    m.media /= double(tempos.size());
    std::sort(tempos.begin(), tempos.end());
    m.mediana = tempos[tempos.size() / 2];
    m.p99 = tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)];
    g_medidas[nome] = m;
    state.counters[prefixo + "median_us"] = m.mediana;
    state.counters[prefixo + "p99_us"] = m.p99;
}

double microssegundos(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// One scan through the window; false when it did not end as the case expects.
bool programaUmaVez(Caso caso, int n, QString *erro)
{
    g_bancada->campo()->setText(codigoDe(caso, n));
    g_bancada->janela()->ProcessarCodigo();
    const bool recusada = !g_bancada->mensagem()->isHidden();
    if (recusada == (caso == Caso::Recusa))
        return true;
    *erro = QStringLiteral("unexpected outcome for invoice %1: %2").arg(n).arg(g_bancada->mensagem()->text());
    return false;
}

// The statements ProcessarCodigo runs for the same code, with nothing around them.
bool comandosNusUmaVez(Caso caso, int n, QString *erro)
{
    TfrmExpedora *janela = g_bancada->janela();
    QSqlDatabase db = Sistema()->ConexaoDB->database();
    const ConsultaNota consulta = ConsultaNota::Montar(codigoDe(caso, n));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(consulta.sql.join(QLatin1Char('\n')));
    for (const auto &[param, valor] : consulta.parametros)
        q.bindValue(QLatin1Char(':') + param, valor);
    bool ok = q.exec() && q.next();
    if (ok && caso != Caso::Recusa) {
        const QSqlRecord nota = q.record();
        q = QSqlQuery();
        QSqlQuery p(db);
        p.setForwardOnly(true);
        p.prepare(janela->sqlPedEmb->SQL.join(QLatin1Char('\n')));
        p.bindValue(QStringLiteral(":PEDCLI"), nota.value(QStringLiteral("NUMPEDCLI_PV")).toString());
        p.bindValue(QStringLiteral(":PED"), nota.value(QStringLiteral("NUMPED_NP")).toString());
        ok = p.exec() && !p.next();
        p = QSqlQuery();
        QSqlQuery ins(db);
        ins.prepare(janela->sqlAtuCod->SQL.join(QLatin1Char('\n')));
        ins.bindValue(QStringLiteral(":FIL"), nota.value(QStringLiteral("FILIAL_NS")).toInt());
        ins.bindValue(QStringLiteral(":DOCTO"), nota.value(QStringLiteral("DOCTO_NS")).toString());
        ins.bindValue(QStringLiteral(":SERIE"), nota.value(QStringLiteral("SERIE_NS")).toString());
        ins.bindValue(QStringLiteral(":USUARIO"), QString());
        ok = ok && ins.exec();
    } else if (ok) {
        ok = !q.value(QStringLiteral("DT_EMBARQUE_EM")).isNull();
    }
    if (!ok)
        *erro = QStringLiteral("bare statements failed for invoice %1").arg(n);
    return ok;
}

// Program scans and bare statements take turns, each on an invoice of its
// own, so that the load of a shared machine weighs on both alike. The
// table's time is the program's; the bare statements' come as counters.
void programaEComandos(benchmark::State &state, Caso caso, const QString &nome)
{
    std::vector<double> programa;
    std::vector<double> nus;
    programa.reserve(Iteracoes);
    nus.reserve(Iteracoes);
    int i = 0;
    QString erro;
    for (auto _ : state) {
        auto inicio = std::chrono::steady_clock::now();
        bool ok = programaUmaVez(caso, proximaNota(caso, i++), &erro);
        auto fim = std::chrono::steady_clock::now();
        state.SetIterationTime(microssegundos(inicio, fim) / 1e6);
        programa.push_back(microssegundos(inicio, fim));
        if (ok) {
            inicio = std::chrono::steady_clock::now();
            ok = comandosNusUmaVez(caso, proximaNota(caso, i++), &erro);
            fim = std::chrono::steady_clock::now();
            nus.push_back(microssegundos(inicio, fim));
        }
        if (!ok) {
            state.SkipWithError(qPrintable(erro));
            break;
        }
    }
    registrar(state, QStringLiteral("bare-") + nome, std::move(nus), "bare_");
    registrar(state, QStringLiteral("scan-") + nome, std::move(programa), "");
    const Medida &p = g_medidas[QStringLiteral("scan-") + nome];
    const Medida &b = g_medidas[QStringLiteral("bare-") + nome];
    if (b.media > 0)
        state.counters["ratio"] = p.media / b.media;
}

struct CasoNomeado {
    Caso caso;
    const char *nome;
};

// Runs the cases on one database; prints nothing of its own.
bool rodar(const QString &settingsDb, const QList<CasoNomeado> &casos)
{
    ScanBench bancada(settingsDb);
    if (!bancada.ok()) {
        std::fprintf(stderr, "the scan window did not open on %s\n", qPrintable(settingsDb));
        return false;
    }
    if (!bancada.janela()->SemSom) {
        std::fprintf(stderr, "tones are on in %s: PARAM EXPEDORA/DESABILITAR_SOM_MENSAGEM must be 'S'\n",
                     qPrintable(settingsDb));
        return false;
    }
    bancada.prepararEmbarques(PrimeiraRecusada, UltimaRecusada);
    g_bancada = &bancada;
    g_proxima = UltimaRecusada + 1;
    for (const CasoNomeado &c : casos) {
        const QString nome = QString::fromLatin1(c.nome);
        benchmark::RegisterBenchmark(
            qPrintable(QStringLiteral("scan/") + nome),
            [c, nome](benchmark::State &s) { programaEComandos(s, c.caso, nome); })
            ->Iterations(Iteracoes)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    // a reporter of our own each time: the library's default one cannot run twice
    benchmark::ConsoleReporter tabela(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                             : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&tabela);
    benchmark::ClearRegisteredBenchmarks();
    g_bancada = nullptr;
    return true;
}

void imprimirRazoes(const QList<CasoNomeado> &casos)
{
    for (const CasoNomeado &c : casos) {
        const QString nome = QString::fromLatin1(c.nome);
        const auto programa = g_medidas.constFind(QStringLiteral("scan-") + nome);
        const auto nus = g_medidas.constFind(QStringLiteral("bare-") + nome);
        if (programa == g_medidas.cend() || nus == g_medidas.cend() || nus->media <= 0)
            continue;
        std::printf("ratio scan-%s: %.2f\n", c.nome, programa->media / nus->media);
        std::printf("per-scan scan-%s: median %.0f us, p99 %.0f us (bare: median %.0f us, p99 %.0f us)\n", c.nome,
                    programa->mediana, programa->p99, nus->mediana, nus->p99);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
    Localidade::AplicarPadrao();
    benchmark::Initialize(&argc, argv);

    const QList<CasoNomeado> padrao = {{Caso::ChaveAcesso, "access-key"},
                                       {Caso::CodigoDocumento, "document-code"},
                                       {Caso::Rastreio, "tracking"},
                                       {Caso::Recusa, "refusal"}};
    if (!rodar(ScanBench::arquivoBanco(QStringLiteral("100k")), padrao))
        return 1;
    imprimirRazoes(padrao);

    if (qEnvironmentVariable("EXPEDORA_BENCH_LARGE") == QLatin1String("1")) {
        const QList<CasoNomeado> embarcado = {{Caso::Misto, "1m-embedded"}};
        if (!rodar(ScanBench::arquivoBanco(QStringLiteral("1m")), embarcado))
            return 1;
        imprimirRazoes(embarcado);
        const QString servidor = ScanBench::bancoNoServidor(QStringLiteral("1m"));
        if (servidor.isEmpty()) {
            std::printf("scan-1m-server: skipped (no server: start scripts/firebird-server and export its env)\n");
        } else {
            const QList<CasoNomeado> remoto = {{Caso::Misto, "1m-server"}};
            if (!rodar(servidor, remoto))
                return 1;
            imprimirRazoes(remoto);
        }
    }
    return 0;
}
