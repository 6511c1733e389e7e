// The plan register of every account, in the own currencies and converted, next to the bare
// statement that reads the same rows and does nothing with them.
#include "file/database.h"
#include "households.h"
#include "store/plans.h"

#include <QDate>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using vx::bench::household;
using namespace vx::store;

void runPlanRegister(benchmark::State& state, bool converted)
{
    // The household is opened once, outside the timed loop, so each iteration times only the
    // register build; with converted set, the view asks for the other currency of the account with
    // the most entries.
    auto db = vx::bench::open(household(state.range(0)));
    PlanView view;
    if (converted)
        view.currencyId = vx::bench::largestAccount(*db).otherCurrency;
    // The date is taken once, so every iteration builds the register for the same day.
    const QDate today = QDate::currentDate();
    std::size_t rows = 0;
    for (auto _ : state) {
        const PlanRegister r = loadPlanRegister(*db, view, today);
        // Keeping the totals line alive stops the build from being optimized away.
        benchmark::DoNotOptimize(r.totalsLine.size());
        rows = r.rows.size();
    }
    // The counter reports the rows of the last iteration; it stays zero if the loop never runs.
    state.counters["rows"] = double(rows);
}

// This reads the whole plan table, in date then ID order, with no view and no conversion, as the
// floor for both register views.
void runPlanRegisterBare(benchmark::State& state)
{
    auto db = vx::bench::open(household(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        // The statement is prepared inside the loop, so its preparation is timed in every
        // iteration.
        SQLite::Statement q(db->sql(), R"(SELECT ID, "Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param"
                                          FROM plan ORDER BY "Дата по плану", ID)");
        // The count is reset each pass so the counter holds the rows of one read, not their sum.
        rows = 0;
        while (q.executeStep()) {
            benchmark::DoNotOptimize(q.getColumn(0).getInt64());
            benchmark::DoNotOptimize(q.getColumn(1).getText());
            benchmark::DoNotOptimize(q.getColumn(2).getText());
            benchmark::DoNotOptimize(q.getColumn(3).getText());
            benchmark::DoNotOptimize(q.getColumn(4).getInt64());
            benchmark::DoNotOptimize(q.getColumn(5).getInt64());
            benchmark::DoNotOptimize(q.getColumn(6).getText());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

const bool registered = [] {
    // Each view beside its _Bare statement (the same rows whatever the view).
    for (const bool converted : {false, true}) {
        // The names are BM_PlanRegisterOwn and BM_PlanRegisterConverted, each followed by its
        // _Bare twin.
        const std::string name = std::string("BM_PlanRegister") + (converted ? "Converted" : "Own");
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { runPlanRegister(s, converted); })
            ->Apply(vx::bench::applySizes);
        // Both _Bare runs use the same function, so they time identical work.
        benchmark::RegisterBenchmark((name + "_Bare").c_str(), runPlanRegisterBare)->Apply(vx::bench::applySizes);
    }
    return true;
}();

} // namespace
