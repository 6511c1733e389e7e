// The home page's store call next to the bare statement that reads the same rows.
#include "generator.h"

#include "store/database.h"
#include "store/home.h"

#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

QString householdOf(std::int64_t entries)
{
    static QTemporaryDir dir;
    static std::map<std::int64_t, QString> made;
    if (auto it = made.find(entries); it != made.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("h%1.vxl").arg(entries));
    vx::tools::GeneratorOptions o;
    o.entries = entries;
    o.accounts = 8;
    o.years = 20;
    o.lastDate = QDate(2026, 12, 1);
    vx::tools::generateHousehold(path, o);
    return made[entries] = path;
}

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
