// A shared household: taking in 10,000 changes another computer made (each an entry, each its own
// change file) next to the bare INSERT of the same rows, and the sync check when nothing is new.
#include "file/database.h"
#include "file/household.h"
#include "households.h"
#include "share/sharing.h"
#include "store/accounts.h"
#include "store/entries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kChanges = 10'000;

// A shared household of n entries (this computer) and a folder holding 10,000 changes of another
// computer that joined it; made once per size and run.
struct SharedPair {
    std::unique_ptr<QTemporaryDir> dir;
    QString mine;   // the local household before it takes anything in
    QString folder;
    QString account;
};

SharedPair& pair(std::int64_t n)
{
    static std::map<std::int64_t, SharedPair> made;
    auto found = made.find(n);
    if (found != made.end())
        return found->second;
    SharedPair p;
    p.dir = std::make_unique<QTemporaryDir>();
    p.mine = p.dir->filePath(QStringLiteral("mine.vxl"));
    p.folder = p.dir->filePath(QStringLiteral("folder"));
    QDir().mkpath(p.folder);
    QFile::copy(vx::bench::household(n), p.mine);
    {
        auto db = vx::store::Database::open(p.mine);
        p.account = vx::bench::largestAccount(*db).account;
        vx::share::shareHousehold(*db, p.folder);
    }
    const QString other = p.dir->filePath(QStringLiteral("other.vxl"));
    vx::share::joinHousehold(p.folder, other, [] { return std::nullopt; });
    {
        auto db = vx::store::Database::open(other);
        db->sql().exec("PRAGMA synchronous = OFF"); // the set-up only
        auto sharing = vx::share::Sharing::attach(*db);
        for (int i = 0; i < kChanges; ++i) {
            vx::store::Entry e;
            e.type = vx::store::EntryType::Expense;
            e.date = QDate(2026, 1 + i % 12, 1 + i % 28);
            e.kind = QStringLiteral("Продукты");
            e.amount = vx::store::Money::fromKopecks(100 + i);
            vx::store::createEntry(*db, p.account, e);
        }
        sharing->writeOwn();
    }
    return made.emplace(n, std::move(p)).first->second;
}

QString freshCopy(const SharedPair& p)
{
    const QString copy = p.dir->filePath(QStringLiteral("run.vxl"));
    QFile::remove(copy);
    QFile::copy(p.mine, copy);
    return copy;
}

void BM_Share_ApplyTenThousandChanges(benchmark::State& state)
{
    SharedPair& p = pair(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy(p);
        auto db = vx::store::Database::open(copy);
        auto sharing = vx::share::Sharing::attach(*db);
        state.ResumeTiming();
        const auto r = sharing->applyOthers();
        if (r.applied != kChanges)
            state.SkipWithError("not every change was taken in");
    }
}
BENCHMARK(BM_Share_ApplyTenThousandChanges)->Apply(vx::bench::applySizes)->Iterations(1);

// The bare statements: the same rows inserted with one prepared INSERT in one transaction.
void BM_Share_ApplyTenThousandChanges_BareInsert(benchmark::State& state)
{
    SharedPair& p = pair(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy(p);
        SQLite::Database db(copy.toStdString(), SQLite::OPEN_READWRITE);
        state.ResumeTiming();
        SQLite::Transaction tx(db);
        SQLite::Statement q(db, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий")
                                   VALUES (?, '2026-01-01', 'Продукты', 0, ?, ''))");
        for (int i = 0; i < kChanges; ++i) {
            q.bind(1, p.account.toStdString());
            q.bind(2, 100 + i);
            q.exec();
            q.reset();
        }
        tx.commit();
    }
}
BENCHMARK(BM_Share_ApplyTenThousandChanges_BareInsert)->Apply(vx::bench::applySizes)->Iterations(1);

// Nothing new in the folder: what a notice of the folder or F12 costs when the others wrote nothing.
void BM_Share_IdleCheck(benchmark::State& state)
{
    SharedPair& p = pair(state.range(0));
    const QString copy = freshCopy(p);
    auto db = vx::store::Database::open(copy);
    auto sharing = vx::share::Sharing::attach(*db);
    sharing->applyOthers();
    for (auto _ : state)
        benchmark::DoNotOptimize(sharing->applyOthers());
    state.SetLabel("per check");
}
BENCHMARK(BM_Share_IdleCheck)->Apply(vx::bench::applySizes);

} // namespace
