// Speed of one scan: ProcessarCodigo of the real scan window (tones off) on
// a database of 100 000 invoices, for each form of code, for the refusal of
// an invoice already shipped and for a code that finds nothing, against
// - the same statements run straight on the program's connection, without
//   the window around them ("bare"), and
// - the floor: the same lookups through the bare Firebird client library,
//   prepared once and run in one read-only read-committed transaction, plus
//   the insert of the shipment row committed in a transaction of its own
//   (the lookups alone for a refusal or a code not found).
// After the table, per case: "ratio scan-<case>: <program / bare, means>" and
// "floor-ratio scan-<case>: <program median / floor median>".
//
// EXPEDORA_BENCH_LARGE=1 adds 1 000 000 invoices with 5 000 000 items, on
// the embedded engine and (when scripts/firebird-server env is exported) on
// the loopback server, with their own ratio lines and median/p99 per scan.
#include "NotasGeradas.h"
#include "RawFloor.h"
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
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

enum class Caso { ChaveAcesso, CodigoDocumento, Rastreio, Recusa, NaoEncontrada, Misto };

constexpr int Iteracoes = 2000; // of each: program scans and bare statements
constexpr int PrimeiraRecusada = 1;
constexpr int UltimaRecusada = 1000;
constexpr int Inexistente = 50000000; // beyond every generated invoice

struct Medida {
    double media = 0; // microseconds
    double mediana = 0;
    double p99 = 0;
};

ScanBench *g_bancada = nullptr;
RawFloor *g_piso = nullptr;
int g_proxima = UltimaRecusada + 1; // next invoice never shipped
QMap<QString, Medida> g_medidas;

QString codigoDe(Caso caso, int n)
{
    switch (caso) {
    case Caso::ChaveAcesso: return NotasGeradas::chaveAcesso(n);
    case Caso::CodigoDocumento:
    case Caso::Recusa: return NotasGeradas::codigoDocumento(n);
    case Caso::NaoEncontrada: return NotasGeradas::codigoDocumento(Inexistente + n);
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
    if (recusada == (caso == Caso::Recusa || caso == Caso::NaoEncontrada))
        return true;
    *erro = QStringLiteral("unexpected outcome for invoice %1: %2").arg(n).arg(g_bancada->mensagem()->text());
    return false;
}

// One statement of the window's, run straight on the connection.
TStatementResult executar(const QString &sql, const QList<QPair<QString, QVariant>> &parametros, bool leitura)
{
    const ParsedStatement p = parseNamedParameters(sql);
    QVector<QVariant> valores;
    for (const QString &nome : p.occurrences)
        for (const auto &[param, valor] : parametros)
            if (param.compare(nome, Qt::CaseInsensitive) == 0)
                valores << valor;
    return Sistema()->ConexaoDB->Execute(p.text, valores, leitura);
}

// The statements ProcessarCodigo runs for the same code, with nothing around them.
bool comandosNusUmaVez(Caso caso, int n, QString *erro)
{
    TfrmExpedora *janela = g_bancada->janela();
    const ConsultaNota consulta = ConsultaNota::Montar(codigoDe(caso, n));
    const TStatementResult nota = executar(consulta.sql.join(QLatin1Char('\n')), consulta.parametros, true);
    bool ok = nota.rows.isEmpty() == (caso == Caso::NaoEncontrada);
    if (caso == Caso::NaoEncontrada) {
        // nothing more to do
    } else if (ok && caso != Caso::Recusa) {
        auto valor = [&nota](const char *campo) {
            return nota.rows[0][nota.columns.indexOf(QString::fromLatin1(campo))];
        };
        const TStatementResult pedido
            = executar(janela->sqlPedEmb->SQL.join(QLatin1Char('\n')),
                       {{QStringLiteral("PEDCLI"), valor("NUMPEDCLI_PV").toString()},
                        {QStringLiteral("PED"), valor("NUMPED_NP").toString()}},
                       true);
        ok = pedido.rows.isEmpty();
        executar(janela->sqlAtuCod->SQL.join(QLatin1Char('\n')),
                 {{QStringLiteral("FIL"), valor("FILIAL_NS").toInt()},
                  {QStringLiteral("DOCTO"), valor("DOCTO_NS").toString()},
                  {QStringLiteral("SERIE"), valor("SERIE_NS").toString()},
                  {QStringLiteral("USUARIO"), QString()}},
                 false);
    } else if (ok) {
        ok = !nota.rows[0][nota.columns.indexOf(QStringLiteral("DT_EMBARQUE_EM"))].isNull();
    }
    if (!ok)
        *erro = QStringLiteral("bare statements failed for invoice %1").arg(n);
    return ok;
}

// The floor of the same scan: the lookups and the insert through the bare client library.
bool pisoUmaVez(Caso caso, int n, QString *erro)
{
    TfrmExpedora *janela = g_bancada->janela();
    const ConsultaNota consulta = ConsultaNota::Montar(codigoDe(caso, n));
    const ParsedStatement texto = parseNamedParameters(consulta.sql.join(QLatin1Char('\n')));
    QVector<QByteArray> valores;
    for (const QString &nome : texto.occurrences)
        for (const auto &[param, valor] : consulta.parametros)
            if (param.compare(nome, Qt::CaseInsensitive) == 0)
                valores << valor.toString().toUtf8();
    const RawFloor::Rows nota = g_piso->select(texto.text.toUtf8(), valores);
    bool ok = nota.values.isEmpty() == (caso == Caso::NaoEncontrada);
    if (ok && caso != Caso::Recusa && caso != Caso::NaoEncontrada) {
        const QVector<QByteArray> &linha = nota.values[0];
        const ParsedStatement pedido = parseNamedParameters(janela->sqlPedEmb->SQL.join(QLatin1Char('\n')));
        QVector<QByteArray> chaves;
        for (const QString &nome : pedido.occurrences)
            chaves << linha[nota.column(nome == QLatin1String("PEDCLI") ? "NUMPEDCLI_PV" : "NUMPED_NP")];
        ok = g_piso->select(pedido.text.toUtf8(), chaves).values.isEmpty();
        const ParsedStatement insercao = parseNamedParameters(janela->sqlAtuCod->SQL.join(QLatin1Char('\n')));
        QVector<QByteArray> campos;
        for (const QString &nome : insercao.occurrences) {
            if (nome == QLatin1String("USUARIO"))
                campos << QByteArray("");
            else
                campos << linha[nota.column(nome == QLatin1String("FIL")     ? "FILIAL_NS"
                                            : nome == QLatin1String("DOCTO") ? "DOCTO_NS"
                                                                              : "SERIE_NS")];
        }
        g_piso->write(insercao.text.toUtf8(), campos);
    } else if (ok && caso == Caso::Recusa) {
        ok = !nota.values[0][nota.column("DT_EMBARQUE_EM")].isNull();
    }
    if (!ok)
        *erro = QStringLiteral("floor statements failed for invoice %1").arg(n);
    return ok;
}

// Program scans, bare statements and the floor take turns, each on an invoice
// of its own, so that the load of a shared machine weighs on all alike. The
// table's time is the program's; the others come as counters.
void programaEComandos(benchmark::State &state, Caso caso, const QString &nome)
{
    std::vector<double> programa, nus, piso;
    programa.reserve(Iteracoes);
    nus.reserve(Iteracoes);
    piso.reserve(Iteracoes);
    int i = 0;
    QString erro;
    auto medir = [&](auto passo, std::vector<double> &tempos) {
        const auto inicio = std::chrono::steady_clock::now();
        const bool ok = passo(caso, proximaNota(caso, i++), &erro);
        const auto fim = std::chrono::steady_clock::now();
        tempos.push_back(microssegundos(inicio, fim));
        return ok;
    };
    for (auto _ : state) {
        bool ok = medir(programaUmaVez, programa);
        state.SetIterationTime(programa.back() / 1e6);
        ok = ok && medir(comandosNusUmaVez, nus) && medir(pisoUmaVez, piso);
        if (!ok) {
            state.SkipWithError(qPrintable(erro));
            break;
        }
    }
    registrar(state, QStringLiteral("floor-") + nome, std::move(piso), "floor_");
    registrar(state, QStringLiteral("bare-") + nome, std::move(nus), "bare_");
    registrar(state, QStringLiteral("scan-") + nome, std::move(programa), "");
    const Medida &p = g_medidas[QStringLiteral("scan-") + nome];
    const Medida &b = g_medidas[QStringLiteral("bare-") + nome];
    const Medida &f = g_medidas[QStringLiteral("floor-") + nome];
    if (b.media > 0)
        state.counters["ratio"] = p.media / b.media;
    if (f.mediana > 0)
        state.counters["floor_ratio"] = p.mediana / f.mediana;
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
    TCRSQLConnection *conexao = Sistema()->ConexaoDB;
    RawFloor piso(conexao->paramValue(QStringLiteral("Database")), conexao->paramValue(QStringLiteral("User_Name")),
                  conexao->paramValue(QStringLiteral("Password")));
    g_piso = &piso;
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
    g_piso = nullptr;
    return true;
}

void imprimirRazoes(const QList<CasoNomeado> &casos)
{
    for (const CasoNomeado &c : casos) {
        const QString nome = QString::fromLatin1(c.nome);
        const auto programa = g_medidas.constFind(QStringLiteral("scan-") + nome);
        const auto nus = g_medidas.constFind(QStringLiteral("bare-") + nome);
        const auto piso = g_medidas.constFind(QStringLiteral("floor-") + nome);
        if (programa == g_medidas.cend() || nus == g_medidas.cend() || nus->media <= 0 || piso == g_medidas.cend()
            || piso->mediana <= 0)
            continue;
        std::printf("ratio scan-%s: %.2f\n", c.nome, programa->media / nus->media);
        std::printf("floor-ratio scan-%s: %.2f\n", c.nome, programa->mediana / piso->mediana);
        std::printf("per-scan scan-%s: median %.0f us, p99 %.0f us (bare: median %.0f us, p99 %.0f us; "
                    "floor: median %.0f us, p99 %.0f us)\n",
                    c.nome, programa->mediana, programa->p99, nus->mediana, nus->p99, piso->mediana, piso->p99);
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
                                       {Caso::Recusa, "refusal"},
                                       {Caso::NaoEncontrada, "not-found"}};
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
