// The budget page's read and the home page's budget line, next to the bare statement.
#include "households.h"

#include "documents/budget_document.h"
#include "file/database.h"
#include "store/budget.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

namespace {

const QDate kMonth(2026, 11, 1); // the households' last whole month

// The household's file with a few limits for the month (set once; setting them again changes nothing).
std::unique_ptr<vx::store::Database> withLimits(std::int64_t entries)
{
    auto db = vx::bench::open(vx::bench::household(entries));
    for (const char* kind : {"Продукты", "Транспорт", "Развлечения"})
        vx::store::setLimit(*db, kMonth, vx::store::MoneySide::Expense, QString::fromUtf8(kind),
                            vx::store::Money::fromKopecks(3'000'000), 1);
    return db;
}

void BM_BudgetPage(benchmark::State& state)
{
    auto db = withLimits(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::store::loadBudget(*db, kMonth, 0));
}

void BM_BudgetHomeLine(benchmark::State& state)
{
    auto db = withLimits(state.range(0));
    for (auto _ : state) {
        if (vx::store::monthHasLimits(*db, kMonth))
            benchmark::DoNotOptimize(vx::documents::budgetHomeLine(vx::store::loadBudget(*db, kMonth)));
    }
}

// What both must at least read: the month's entries summed by kind and account, and its limits.
void BM_BudgetPage_Bare(benchmark::State& state)
{
    auto db = withLimits(state.range(0));
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), R"(SELECT "Описание", "Счет", SUM("Приход"), SUM("Расход") FROM money
                                          WHERE "Дата" BETWEEN '2026-11-01' AND '2026-11-30' GROUP BY 1, 2)");
        while (q.executeStep())
            benchmark::DoNotOptimize(q.getColumn(3).getInt64());
        SQLite::Statement l(db->sql(), R"(SELECT "Вид", "Сумма" FROM budget WHERE "Месяц" = '2026-11')");
        while (l.executeStep())
            benchmark::DoNotOptimize(l.getColumn(1).getInt64());
    }
}

} // namespace

BENCHMARK(BM_BudgetPage)->Apply(vx::bench::applySizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BudgetHomeLine)->Apply(vx::bench::applySizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BudgetPage_Bare)->Apply(vx::bench::applySizes)->Unit(benchmark::kMillisecond);
