// Opening a file, the home page and the accounts page, each next to the bare statement.
#include "households.h"

#include "file/database.h"
#include "store/accounts.h"
#include "store/home.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

namespace {

const QDate kToday(2026, 12, 13);

void BM_OpenFile(benchmark::State& state)
{
    const QString path = vx::bench::household(state.range(0));
    // An encrypted file's key is made from the password at every opening, as the program does.
    for (auto _ : state) {
        auto db = vx::store::Database::open(path, vx::bench::deriveKey(path));
        benchmark::DoNotOptimize(db->storedPassword());
    }
}

// The key an encrypted file's password gives (PBKDF2-HMAC-SHA512, 256,000 rounds): the part of
// opening one that no file size changes.
void BM_KeyDerivation(benchmark::State& state)
{
    const QByteArray salt(16, '\x5a');
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::store::FileKey::derive(QStringLiteral("Ключ от сейфа"), salt));
}

// What opening must at least do: read the header and one row.
void BM_OpenFile_Bare(benchmark::State& state)
{
    const std::string path = vx::bench::household(state.range(0)).toStdString();
    for (auto _ : state) {
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        vx::bench::keyBare(db, QString::fromStdString(path));
        benchmark::DoNotOptimize(db.execAndGet("SELECT \"Пароль\" FROM pass").getString());
    }
}

void BM_HomeSummary(benchmark::State& state)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::store::loadHomeSummary(*db, kToday));
}

// The rows the home page reads: the first 21 accounts' sums, open debts, due debts and plans.
void BM_HomeSummary_Bare(benchmark::State& state)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), R"(SELECT "Счет", SUM("Приход"), SUM("Расход") FROM money
                                          WHERE "Счет" IN (SELECT "Название" FROM accounts LIMIT 21) GROUP BY "Счет")");
        while (q.executeStep())
            benchmark::DoNotOptimize(q.getColumn(1).getInt64());
        SQLite::Statement l(db->sql(), R"(SELECT "Тип", "Счет", "Долг", "Осталось", "Дата возврата" FROM loans)");
        while (l.executeStep())
            benchmark::DoNotOptimize(l.getColumn(2).getInt64());
        SQLite::Statement p(db->sql(), R"(SELECT "Дата по плану" FROM plan)");
        while (p.executeStep())
            benchmark::DoNotOptimize(p.getColumn(0).getText());
    }
}

void BM_AccountsPage(benchmark::State& state)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::store::loadAccountsOverview(*db));
}

void BM_AccountsPage_Bare(benchmark::State& state)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), R"(SELECT "Счет", SUM("Приход"), SUM("Расход") FROM money GROUP BY "Счет")");
        while (q.executeStep())
            benchmark::DoNotOptimize(q.getColumn(1).getInt64());
    }
}

} // namespace

BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFile)->Apply(vx::bench::applySizes);
BENCHMARK(BM_OpenFile_Bare)->Apply(vx::bench::applySizes);
BENCHMARK(BM_HomeSummary)->Apply(vx::bench::applySizes);
BENCHMARK(BM_HomeSummary_Bare)->Apply(vx::bench::applySizes);
BENCHMARK(BM_AccountsPage)->Apply(vx::bench::applySizes);
BENCHMARK(BM_AccountsPage_Bare)->Apply(vx::bench::applySizes);
