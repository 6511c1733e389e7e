// The debt register of "Вам должны" over every account, in the debts' own currencies and
// converted into another one, next to the bare statement that reads the same rows and does
// nothing with them.
#include "file/database.h"
#include "households.h"
#include "store/loans.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

namespace {

using vx::bench::household;
using namespace vx::store;

const QDate kToday(2026, 12, 13);

void runDebtRegister(benchmark::State& state, bool converted)
{
    auto db = vx::bench::open(household(state.range(0)));
    DebtView view;
    view.kind = DebtKind::OwedToYou;
    if (converted)
        view.currencyId = 2; // the generator's second currency
    std::size_t rows = 0;
    for (auto _ : state) {
        const DebtRegister r = loadDebtRegister(*db, view, kToday);
        benchmark::DoNotOptimize(r.totalLine.size());
        rows = r.rows.size();
    }
    state.counters["rows"] = double(rows);
}

void runDebtRegisterBare(benchmark::State& state)
{
    auto db = vx::bench::open(household(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), R"(SELECT ID, "Счет_ID", "Дата займа", "Дата возврата", "Счет", "Описание",
                                                "Сумма", "Возвращено", "Долг", "Осталось"
                                         FROM loans WHERE "Тип" = ? ORDER BY "Дата займа", ID)");
        q.bind(1, "Вам должны");
        rows = 0;
        while (q.executeStep()) {
            for (int c = 0; c < 10; ++c)
                benchmark::DoNotOptimize(q.getColumn(c).getText());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

// BM_DebtRegister{Own,Converted}, each beside its _Bare statement.
const bool registered = [] {
    for (const bool converted : {false, true}) {
        const std::string name = std::string("BM_DebtRegister") + (converted ? "Converted" : "Own");
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
            runDebtRegister(s, converted);
        })->Apply(vx::bench::applySizes);
        benchmark::RegisterBenchmark((name + "_Bare").c_str(), runDebtRegisterBare)->Apply(vx::bench::applySizes);
    }
    return true;
}();

} // namespace
