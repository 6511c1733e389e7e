// The search over every entry (a scan of money with the text folded by a registered function),
// next to the bare statement that reads the same columns of every entry with SQLite's own LIKE, and
// the time until the page's first batch of rows (the scan stopped there; the whole scan when
// it ends before a batch is due).
#include "households.h"

#include "file/database.h"
#include "store/search.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

struct Case {
    const char* name;
    const char* text; // found in the description or comment
    bool lastYear;    // only 2026
};

const Case kCases[] = {
    {"Rare", "ремонт машины", false}, // almost nothing found: the scan alone
    {"Common", "ПРОД", false},        // a kind of a tenth of the entries: the rows found are made too
    {"CommonLastYear", "прод", true}, // narrowed by date through the date index
};

void runSearch(benchmark::State& state, const Case& c)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    vx::store::SearchQuery q;
    q.text = QString::fromUtf8(c.text);
    if (c.lastYear)
        q.from = QDate(2026, 1, 1);
    qint64 found = 0;
    for (auto _ : state)
        found = vx::store::searchEntries(*db, q).found;
    state.counters["found"] = double(found);
}

void runFirstBatch(benchmark::State& state, const Case& c)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    vx::store::SearchQuery q;
    q.text = QString::fromUtf8(c.text);
    if (c.lastYear)
        q.from = QDate(2026, 1, 1);
    qint64 rows = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Clock::time_point first{};
        rows = 0; // no batch: the scan ended first
        vx::store::searchEntries(*db, q, vx::store::kSearchRowLimit, [&](vx::store::SearchResult&& batch) {
            first = Clock::now();
            rows = qint64(batch.rows.size());
            vx::store::interruptSearch(*db);
        });
        const Clock::time_point end = first == Clock::time_point{} ? Clock::now() : first;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["rows"] = double(rows);
}

void runBare(benchmark::State& state, const Case& c)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    const std::string where = c.lastYear ? R"( AND "Дата" >= '2026-01-01')" : "";
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), R"(SELECT ID, "Дата", "Счет", "Описание", "Приход", "Расход", "Комментарий" FROM money
            WHERE ("Описание" LIKE '%' || ?1 || '%' OR "Комментарий" LIKE '%' || ?1 || '%'))" + where + R"( ORDER BY "Дата", ID)");
        q.bind(1, c.text);
        while (q.executeStep())
            benchmark::DoNotOptimize(q.getColumn(3).getText());
    }
}

const bool kRegistered = [] {
    for (const Case& c : kCases) {
        const std::string name = std::string("BM_Search") + c.name;
        benchmark::RegisterBenchmark(name.c_str(), [&c](benchmark::State& s) { runSearch(s, c); })
            ->Apply(vx::bench::applySizes);
        benchmark::RegisterBenchmark((name + "_FirstBatch").c_str(), [&c](benchmark::State& s) { runFirstBatch(s, c); })
            ->UseManualTime()
            ->Apply(vx::bench::applySizes);
        benchmark::RegisterBenchmark((name + "_Bare").c_str(), [&c](benchmark::State& s) { runBare(s, c); })
            ->Apply(vx::bench::applySizes);
    }
    return true;
}();

} // namespace
