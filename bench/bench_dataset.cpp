// Client dataset speed on 100 000 rows of a real Firebird file: filling from
// a query (against a raw fetch of the same rows with the bare client library), sorting by an
// index of two fields, Locate / FindKey, and applying 10 000 changes.
#include "RawFloor.h"
#include "TestDatabase.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int Rows = 100000;
const char *const Select = "SELECT ID, GRUPO, NOME, VALOR, DATA FROM BENCH_T";

// Shared fixture: a fresh Firebird file in a temporary folder, filled with Rows rows. It holds a
// connection plus the query and provider that every client dataset opens through. The RawFloor is
// created on the first bare loop.
struct Bench {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TCRSQLConnection> connection;
    TSQLQuery query;
    TDataSetProvider provider;
    std::unique_ptr<RawFloor> raw;

    Bench()
    {
        path = TestDatabase::createAt(dir.filePath("bench.fdb"));
        TestDatabase::exec(path, {
            "CREATE TABLE BENCH_T (ID INTEGER NOT NULL PRIMARY KEY, GRUPO INTEGER, NOME VARCHAR(40), "
            "VALOR NUMERIC(15,2), DATA DATE)",
            QString("SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                    "INSERT INTO BENCH_T VALUES (:I, MOD(:I * 7919, 97), 'Produto ' || MOD(:I * 104729, %1), "
                    ":I / 100.0, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01')); I = I + 1; END END^\nSET TERM ; ^")
                .arg(Rows),
        });
        connection.reset(TestDatabase::openConnection(path));
        query.SQLConnection = connection.get();
        query.SQL << Select;
        provider.setDataSet(&query);
    }

    void open(TClientDataSet &ds)
    {
        ds.setProvider(&provider);
        ds.Open();
    }

    // Only the first call pays for attaching, because raw is kept for later calls.
    qint64 bareLoop()
    {
        if (!raw)
            raw = std::make_unique<RawFloor>(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        const RawFloor::Rows r = raw->select(Select, {});
        benchmark::DoNotOptimize(r.values.data());
        return r.values.size();
    }
};

Bench *bench = nullptr;

void BM_BareQueryLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bench->bareLoop());
}

void BM_Fill(benchmark::State &state)
{
    for (auto _ : state) {
        auto ds = std::make_unique<TClientDataSet>();
        bench->open(*ds);
        benchmark::DoNotOptimize(ds->RecordCount());
        // Only Open is timed; destroying the dataset is paused out.
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}

void BM_SortTwoFields(benchmark::State &state)
{
    TClientDataSet ds;
    bench->open(ds);
    for (auto _ : state) {
        ds.setIndexFieldNames("GRUPO;NOME");
        state.PauseTiming();
        // Clearing the index, untimed, makes every round build the GRUPO;NOME order again.
        ds.setIndexFieldNames("");
        state.ResumeTiming();
    }
}

void BM_Locate(benchmark::State &state)
{
    TClientDataSet ds;
    bench->open(ds);
    ds.setIndexFieldNames("GRUPO;NOME");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.Locate("ID", (i++ * 7717) % Rows));
}

void BM_FindKey(benchmark::State &state)
{
    TClientDataSet ds;
    bench->open(ds);
    ds.setIndexFieldNames("GRUPO;NOME");
    int i = 0;
    for (auto _ : state) {
        const int id = (i++ * 7717) % Rows;
        // The key repeats the generation formulas, so each lookup names an existing row. 104729LL
        // keeps the product in 64 bits: 99999*104729 is about 1.05e10, beyond int.
        benchmark::DoNotOptimize(ds.FindKey({(id * 7919) % 97, QString("Produto %1").arg((id * 104729LL) % Rows)}));
    }
}

void BM_Apply10000Changes(benchmark::State &state)
{
    TClientDataSet ds;
    bench->open(ds);
    ds.setIndexFieldNames("GRUPO;NOME");
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i)->ProviderFlags = i == 0 ? TProviderFlags(pfInKey) : TProviderFlags(pfInUpdate);
    int round = 0;
    for (auto _ : state) {
        ++round;
        ds.First();
        // Steps of 9 from the first row touch positions 0 to 89 991, all within the 100 000 rows.
        // Each round writes values that depend on round, so every round changes them.
        for (int n = 0; n < 10000; ++n) {
            ds.Edit();
            ds.FieldByName("VALOR")->setAsFloat(round + n / 100.0);
            ds.Post();
            ds.MoveBy(9);
        }
        ds.ApplyUpdates(0);
    }
}

// Best of several alternating runs, so that a busy machine hurts both sides alike.
// The dataset is destroyed outside the timed part: freeing rows is not filling.
void compareFill()
{
    double bare = 1e300, fill = 1e300;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        bench->bareLoop();
        bare = std::min(bare, t.nsecsElapsed() / 1e6);
        auto ds = std::make_unique<TClientDataSet>();
        t.restart();
        bench->open(*ds);
        fill = std::min(fill, t.nsecsElapsed() / 1e6);
        ds.reset();
    }
    std::printf("bare loop: %.1f ms, fill: %.1f ms\nratio fill: %.2f\n", bare, fill, fill / bare);
}

} // namespace

BENCHMARK(BM_BareQueryLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKey)->Unit(benchmark::kMicrosecond);
// Fixed at three rounds, since each round writes 10 000 rows to the file.
BENCHMARK(BM_Apply10000Changes)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench b;
    bench = &b;
    benchmark::RunSpecifiedBenchmarks();
    compareFill();
    benchmark::Shutdown();
    return 0;
}
