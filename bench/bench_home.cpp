// The home page's store call next to the bare statement that reads the same rows.
#include "households.h"

#include "store/database.h"
#include "store/home.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using vx::bench::householdOf;

void BM_OpenFile(benchmark::State& state)
{
    const QString path = householdOf(state.range(0));
    for (auto _ : state) {
        auto db = vx::store::Database::open(path);
        benchmark::DoNotOptimize(db->storedPassword());
    }
}

void BM_HomeSummary(benchmark::State& state)
{
    auto db = vx::store::Database::open(householdOf(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::store::loadHomeSummary(*db, QDate(2026, 12, 13)));
}

void BM_HomeSummaryBare(benchmark::State& state)
{
    auto db = vx::store::Database::open(householdOf(state.range(0)));
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), R"(SELECT "Счет", SUM("Приход"), SUM("Расход") FROM money GROUP BY "Счет")");
        while (q.executeStep())
            benchmark::DoNotOptimize(q.getColumn(1).getInt64());
    }
}

} // namespace

BENCHMARK(BM_OpenFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeSummary)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeSummaryBare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
