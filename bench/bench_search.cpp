// The search (through the search index for a text found in few entries, else a scan of money
// with the text folded by a registered function), next to the bare statement that reads the same
// columns of every entry with SQLite's own LIKE, and the time until the page's first batch of rows
// (the search stopped there; the whole search when it ends before a batch is due).
// BM_SearchBuildIndex: the upgrade's step that builds the index (rolled back).
// BM_SearchWriteEntry: an entry written ten years back (or deleted again) through the store, in
// the household and (_NoIndex) in a copy without the search index: what keeping it costs a write.
#include "households.h"

#include "file/database.h"
#include "file/schema.h"
#include "file/transaction.h"
#include "store/entries.h"
#include "store/search.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

struct Case {
    const char* name;
    const char* text; // found in the description or comment
    bool lastYear;    // only 2026
};

const Case kCases[] = {
    {"Nowhere", "нет такого", false},   // found nowhere
    {"Rare", "у брата 100", false},   // 14 entries
    {"Few", "брата 1", false},        // 1,248 entries: read through the index and sorted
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

void runWriteEntry(benchmark::State& state, bool indexed)
{
    QString path = vx::bench::household(state.range(0));
    if (!indexed) {
        const QString copy = QString(path).replace(QStringLiteral(".vxl"), QStringLiteral("-no-search-index.vxl"));
        if (!QFile::exists(copy)) {
            QFile::copy(path, copy);
            auto db = vx::store::Database::open(copy, vx::bench::keyOf(path));
            vx::store::WriteTransaction tx(db->sql());
            vx::store::dropSearchIndex(db->sql());
            tx.commit();
        }
        path = copy;
    }
    auto db = vx::bench::open(path);
    const QString account = vx::bench::largestAccount(*db).account;
    vx::store::Entry e;
    e.type = vx::store::EntryType::Expense;
    e.date = QDate(2016, 12, 1);
    e.kind = QStringLiteral("Продукты");
    e.comment = QStringLiteral("к чаю");
    e.amount = vx::store::Money::fromKopecks(1234);
    qint64 written = 0;
    for (auto _ : state) {
        if (written) {
            vx::store::deleteEntry(*db, written);
            written = 0;
        } else {
            written = vx::store::createEntry(*db, account, e);
        }
    }
    if (written) // the household is kept for the next run as it was
        vx::store::deleteEntry(*db, written);
}

// The upgrade's step to version 5 at each size: the search index built from every entry (in a
// transaction rolled back, so the household stays as it is).
void runBuildIndex(benchmark::State& state)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    for (auto _ : state) {
        vx::store::WriteTransaction tx(db->sql());
        vx::store::rebuildSearchIndex(db->sql());
    }
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_SearchBuildIndex", runBuildIndex)->Apply(vx::bench::applySizes)->Iterations(1);
    benchmark::RegisterBenchmark("BM_SearchWriteEntry", [](benchmark::State& s) { runWriteEntry(s, true); })
        ->Apply(vx::bench::applySizes);
    benchmark::RegisterBenchmark("BM_SearchWriteEntry_NoIndex", [](benchmark::State& s) { runWriteEntry(s, false); })
        ->Apply(vx::bench::applySizes);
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
