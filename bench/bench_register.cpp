// The account register of the largest account, in its own and in another currency and in both
// orders, next to the bare statement that reads the same rows and does nothing with them; and the
// first read after the file is opened, cold and once the window has warmed the pages.
#include "file/database.h"
#include "file/shared_pages.h"
#include "households.h"
#include "store/entries.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using vx::bench::household;
using vx::bench::largestAccount;
using vx::bench::Largest;
using namespace vx::store;

void runRegister(benchmark::State& state, bool descending, bool converted)
{
    auto db = vx::bench::open(household(state.range(0)));
    const Largest largest = largestAccount(*db);
    const SortOrder order = descending ? SortOrder::Descending : SortOrder::Ascending;
    const std::optional<qint64> currency = converted ? std::optional<qint64>(largest.otherCurrency) : std::nullopt;
    std::size_t rows = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Register r = loadRegister(*db, largest.account, order, currency);
        benchmark::DoNotOptimize(r.end());
        rows = r.size();
        bytes = r.memoryBytes();
    }
    state.counters["rows"] = double(rows);
    state.counters["row_bytes"] = double(Register::rowBytes());
    state.counters["bytes_per_row"] = rows ? double(bytes) / double(rows) : 0.0;
}

// The first read after opening: the household opened anew (its key made once, as the program
// makes it once per opening) and the register read, so nothing of the file is in memory yet.
void runRegisterFirstRead(benchmark::State& state)
{
    const QString path = household(state.range(0));
    const QString account = largestAccount(*vx::bench::open(path)).account;
    std::size_t rows = 0;
    for (auto _ : state) {
        vx::store::forgetSharedPages(path); // what an encrypted household's earlier reads left
        auto db = vx::bench::open(path);
        rows = loadRegister(*db, account, SortOrder::Ascending).size();
    }
    state.counters["rows"] = double(rows);
}

// The same after the pages were warmed, as the window warms them on another thread after opening
// an encrypted household (Database::warmPages; untimed): the first read a user meets once the
// window has had its moment. A plain household warms nothing.
void runRegisterWarmedRead(benchmark::State& state)
{
    const QString path = household(state.range(0));
    const QString account = largestAccount(*vx::bench::open(path)).account;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vx::store::forgetSharedPages(path);
        auto db = vx::bench::open(path);
        vx::store::Database::openReader(path, db->key())->warmPages();
        state.ResumeTiming();
        rows = loadRegister(*db, account, SortOrder::Ascending).size();
    }
    state.counters["rows"] = double(rows);
}

void runRegisterBare(benchmark::State& state, bool descending)
{
    auto db = vx::bench::open(household(state.range(0)));
    const std::string account = largestAccount(*db).account.toStdString();
    const char* sql = descending ? R"(SELECT ID, "Дата", "Описание", "Приход", "Расход", "Комментарий" FROM money
                               WHERE "Счет" = ? ORDER BY "Дата" DESC, ID DESC)"
                                     : R"(SELECT ID, "Дата", "Описание", "Приход", "Расход", "Комментарий" FROM money
                               WHERE "Счет" = ? ORDER BY "Дата", ID)";
    std::size_t rows = 0;
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), sql);
        q.bind(1, account);
        rows = 0;
        while (q.executeStep()) {
            benchmark::DoNotOptimize(q.getColumn(0).getInt64());
            benchmark::DoNotOptimize(q.getColumn(1).getText());
            benchmark::DoNotOptimize(q.getColumn(2).getText());
            benchmark::DoNotOptimize(q.getColumn(3).getInt64());
            benchmark::DoNotOptimize(q.getColumn(4).getInt64());
            benchmark::DoNotOptimize(q.getColumn(5).getText());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

// BM_Register{Own,Converted}{Asc,Desc}, each beside its _Bare statement (the bare statement
// reads the same rows whatever the view).
const bool registered = [] {
    for (const bool converted : {false, true})
        for (const bool descending : {false, true}) {
            const std::string name = std::string("BM_Register") + (converted ? "Converted" : "Own") + (descending ? "Desc" : "Asc");
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { runRegister(s, descending, converted); })
                ->Apply(vx::bench::applySizes);
            benchmark::RegisterBenchmark((name + "_Bare").c_str(), [=](benchmark::State& s) { runRegisterBare(s, descending); })
                ->Apply(vx::bench::applySizes);
        }
    benchmark::RegisterBenchmark("BM_RegisterFirstRead", runRegisterFirstRead)->Apply(vx::bench::applySizes);
    benchmark::RegisterBenchmark("BM_RegisterWarmedRead", runRegisterWarmedRead)->Apply(vx::bench::applySizes);
    return true;
}();

} // namespace
