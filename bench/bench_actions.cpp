// What the user waits for, from the click to the painted page, in an offscreen window on the
// generated households, each next to the bare SQLite statement over the same rows:
// - StartToHome: the window built, the file opened and the home page painted; bare: the accounts
//   with their kept totals (the home page's largest read).
// - AccountsPage: the accounts page ("money") built and painted; bare: the same accounts-and-totals statement.
// - OpenRegister: the largest account's register until its rows are painted (read on another
//   thread past 40,000 entries; first_paint_ms is the page as it first shows, with its busy bar);
//   bare: the account's entries in date order, every column stepped.
// - SwitchCurrency, SwitchOrder: the open register switched and painted; no statement runs.
// - WriteEntry: an expense ten years back written (or deleted again) through the store and
//   applied to the rows held, painted; bare: the INSERT (or DELETE) alone, committed.
// - RenameAccount: the largest account renamed (and back) as the action runner does it (undo
//   recording, one transaction, the cascade) and the accounts page painted; bare: the one UPDATE
//   of the entries' account, committed; _NoTotals: the same UPDATE on a copy without the totals
//   triggers, the price of keeping the totals; _Store: the store's rename alone (no undo
//   recording, no page).
// - DeleteAccount: the largest account deleted as the action runner does it (undo recording,
//   commit) and the accounts page painted, then brought back by undo (untimed); _Store: the
//   store's cascade alone inside a transaction rolled back afterwards (untimed); bare: the DELETE
//   of its entries, likewise rolled back.
// - RegisterMemory: the resident memory after the first open of the largest register and after
//   ten switches between it and the next largest (counters, in MB).
// Named BM_User*; run with --benchmark_repetitions=5 for medians (Google Benchmark reports wall
// and CPU time).
#include "file/database.h"
#include "file/transaction.h"
#include "frame/action_runner.h"
#include "frame/main_window.h"
#include "frame/prompter.h"
#include "households.h"
#include "pages/accounts/money_show_page.h"
#include "pages/accounts/register_model.h"
#include "pages/register_pages.h"
#include "store/accounts.h"
#include "store/entries.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vx;

// No question is ever asked here; any that were would be answered No.
class SilentPrompter : public frame::Prompter {
public:
    void message(const QString&, const QString&, Icon) override {}
    bool question(const QString&, const QString&) override { return false; }
    // An encrypted run's password, typed once: a wrong one would be asked again.
    std::optional<QString> askPassword(const QString& typedBefore) override
    {
        if (bench::password().isEmpty() || typedBefore == bench::password())
            return std::nullopt;
        return bench::password();
    }
    std::optional<QString> askNewPassword() override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
};

// One offscreen application for the whole run, left to the end of the process (Qt's own statics
// go before a static application could); settings and backups kept out of the user's own.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void ensureApplication()
{
    static QApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch().path());
    static int argc = 1;
    static char name[] = "vexalor_bench";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

// Lets queued work (a read finishing on another thread) arrive, then paints the window. Pages
// left go with deleteLater, which an event loop would carry out; there is none here.
void paint(frame::MainWindow& w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (auto* page = qobject_cast<pages::MoneyShowPage*>(w.currentPage()))
        while (page->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    w.repaint();
}

struct OpenWindow {
    SilentPrompter prompter;
    std::unique_ptr<frame::MainWindow> window;
    bench::Largest largest;

    explicit OpenWindow(const QString& path)
    {
        ensureApplication();
        frame::MainWindow::Options o;
        o.prompter = &prompter;
        o.backupFolder = scratch().filePath(QStringLiteral("backups"));
        window = std::make_unique<frame::MainWindow>(o);
        pages::registerPages(*window);
        window->resize(1000, 700);
        window->show();
        window->start(path);
        paint(*window);
        // The actions are timed once the day's backup and, encrypted, the warming of the pages
        // are done: a write would otherwise wait for the copy's read lock.
        window->waitForBackup();
        largest = bench::largestAccount(*window->database());
    }
    store::Database& db() { return *window->database(); }
    pages::MoneyShowPage* openRegister(const QString& account)
    {
        window->navigate(QStringLiteral("moneyshow"), account);
        paint(*window);
        return qobject_cast<pages::MoneyShowPage*>(window->currentPage());
    }
};

// The accounts with their kept totals: what the home and accounts pages read at the least.
void accountsWithTotals(SQLite::Database& db)
{
    SQLite::Statement q(db, R"(SELECT a."Название", a."Начальный баланс", t.income, t.expense FROM accounts a
                               LEFT JOIN account_totals t ON t.account = a."Название")");
    while (q.executeStep())
        benchmark::DoNotOptimize(q.getColumn(2).getInt64());
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_UserStartToHome(benchmark::State& state)
{
    const QString path = bench::household(state.range(0));
    ensureApplication();
    for (auto _ : state) {
        OpenWindow w(path);
        benchmark::DoNotOptimize(w.window->currentPage());
    }
}

void BM_UserStartToHome_Bare(benchmark::State& state)
{
    const QString path = bench::household(state.range(0));
    SQLite::Database db(utf8(path), SQLite::OPEN_READONLY);
    bench::keyBare(db, path);
    for (auto _ : state)
        accountsWithTotals(db);
}

void BM_UserAccountsPage(benchmark::State& state)
{
    OpenWindow w(bench::household(state.range(0)));
    for (auto _ : state) {
        w.window->navigate(QStringLiteral("money"));
        paint(*w.window);
    }
}

void BM_UserAccountsPage_Bare(benchmark::State& state)
{
    BM_UserStartToHome_Bare(state);
}

void BM_UserOpenRegister(benchmark::State& state)
{
    OpenWindow w(bench::household(state.range(0)));
    pages::MoneyShowPage* page = nullptr;
    double firstPaint = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.window->navigate(QStringLiteral("moneyshow"), w.largest.account);
        w.window->repaint(); // the page as it first shows: with the busy bar past 40,000 entries
        firstPaint += double(clock.nsecsElapsed()) / 1e6;
        paint(*w.window);
        page = qobject_cast<pages::MoneyShowPage*>(w.window->currentPage());
    }
    state.counters["rows"] = double(page->model()->rowCount());
    state.counters["first_paint_ms"] = firstPaint / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_UserOpenRegister_Bare(benchmark::State& state)
{
    const QString path = bench::household(state.range(0));
    std::string account;
    {
        auto db = bench::open(path);
        account = utf8(bench::largestAccount(*db).account);
    }
    SQLite::Database db(utf8(path), SQLite::OPEN_READONLY);
    bench::keyBare(db, path);
    for (auto _ : state) {
        SQLite::Statement q(db, R"(SELECT ID, "Дата", "Описание", "Приход", "Расход", "Комментарий" FROM money
                                   WHERE "Счет" = ? ORDER BY "Дата", ID)");
        q.bind(1, account);
        while (q.executeStep())
            for (int c = 0; c < 6; ++c)
                benchmark::DoNotOptimize(q.getColumn(c).getText());
    }
}

void switchRegister(benchmark::State& state, bool currency)
{
    OpenWindow w(bench::household(state.range(0)));
    pages::MoneyShowPage* page = w.openRegister(w.largest.account);
    auto* currencies = page->findChild<QComboBox*>(QStringLiteral("Combo1"));
    QRadioButton* orders[] = {page->findChild<QRadioButton*>(QStringLiteral("Option4")),
                              page->findChild<QRadioButton*>(QStringLiteral("Option5"))};
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        if (currency)
            currencies->setCurrentIndex(turn % 2 ? currencies->count() - 1 : 0);
        else
            orders[turn % 2]->click();
        paint(*w.window);
    }
}

void BM_UserSwitchCurrency(benchmark::State& state)
{
    switchRegister(state, true);
}

void BM_UserSwitchOrder(benchmark::State& state)
{
    switchRegister(state, false);
}

store::Entry tenYearsBack()
{
    store::Entry e;
    e.type = store::EntryType::Expense;
    e.date = QDate(2016, 12, 1);
    e.kind = QStringLiteral("Продукты");
    e.amount = store::Money::fromKopecks(1234);
    return e;
}

void BM_UserWriteEntry(benchmark::State& state)
{
    OpenWindow w(bench::household(state.range(0)));
    pages::MoneyShowPage* page = w.openRegister(w.largest.account);
    const store::Entry expense = tenYearsBack();
    qint64 written = 0;
    for (auto _ : state) {
        std::vector<qint64> ids;
        w.window->actions().run(&w.db(), [&] {
            if (written) {
                ids = store::deleteEntry(w.db(), written);
                written = 0;
            } else {
                written = store::createEntry(w.db(), w.largest.account, expense, &ids);
            }
        });
        page->applyWritten(ids);
        paint(*w.window);
    }
    if (written) // the household is kept for the next run as it was
        store::deleteEntry(w.db(), written);
}

void BM_UserWriteEntry_Bare(benchmark::State& state)
{
    const QString path = bench::household(state.range(0));
    auto db = bench::open(path);
    const std::string account = utf8(bench::largestAccount(*db).account);
    qint64 written = 0;
    for (auto _ : state) {
        store::WriteTransaction tx(db->sql());
        if (written) {
            SQLite::Statement q(db->sql(), "DELETE FROM money WHERE ID = ?");
            q.bind(1, static_cast<int64_t>(written));
            q.exec();
            written = 0;
        } else {
            SQLite::Statement q(db->sql(), R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход")
                                              VALUES (?, '2016-12-01', 'Продукты', 0, 1234))");
            q.bind(1, account);
            q.exec();
            written = db->sql().getLastInsertRowid();
        }
        tx.commit();
    }
    if (written)
        db->sql().exec("DELETE FROM money WHERE ID = " + std::to_string(written));
}

qint64 pageCount(store::Database& db)
{
    return db.sql().execAndGet("PRAGMA page_count").getInt64();
}

void BM_UserRenameAccount(benchmark::State& state)
{
    OpenWindow w(bench::household(state.range(0)));
    const QString name = w.largest.account;
    const store::AccountBalance account = *store::accountBalance(w.db(), name);
    const store::Account stored = *store::findAccount(w.db(), account.id);
    const qint64 pagesBefore = pageCount(w.db());
    w.window->navigate(QStringLiteral("money"));
    paint(*w.window);
    int renames = 0;
    for (auto _ : state) {
        const QString next = ++renames % 2 ? name + QStringLiteral(" 2") : name;
        w.window->actions().run(&w.db(), QStringLiteral("изменение счета"), [&] {
            store::changeAccount(w.db(), account.id, {next, stored.start.text(), stored.currencyId});
        });
        w.window->navigate(QStringLiteral("money"));
        paint(*w.window);
    }
    if (renames % 2)
        store::changeAccount(w.db(), account.id, {name, stored.start.text(), stored.currencyId});
    state.counters["pages_grown_per_rename"] = double(pageCount(w.db()) - pagesBefore) / std::max(renames, 1);
    state.counters["file_MB"] = double(pageCount(w.db())) * 4096 / 1048576;
}

// The store's rename alone: no undo recording, no page.
void BM_UserRenameAccount_Store(benchmark::State& state)
{
    auto db = bench::open(bench::household(state.range(0)));
    const QString name = bench::largestAccount(*db).account;
    const qint64 id = store::accountBalance(*db, name)->id;
    const store::Account stored = *store::findAccount(*db, id);
    int renames = 0;
    for (auto _ : state) {
        const QString next = ++renames % 2 ? name + QStringLiteral(" 2") : name;
        store::changeAccount(*db, id, {next, stored.start.text(), stored.currencyId});
    }
    if (renames % 2)
        store::changeAccount(*db, id, {name, stored.start.text(), stored.currencyId});
}

void renameBare(benchmark::State& state, const QString& path)
{
    std::string name;
    {
        auto db = bench::open(path);
        name = utf8(bench::largestAccount(*db).account);
    }
    SQLite::Database db(utf8(path), SQLite::OPEN_READWRITE);
    bench::keyBare(db, path);
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA secure_delete = ON");
    int renames = 0;
    for (auto _ : state) {
        const bool away = ++renames % 2;
        db.exec("BEGIN IMMEDIATE");
        SQLite::Statement q(db, R"(UPDATE money SET "Счет" = ? WHERE "Счет" = ?)");
        q.bind(1, away ? name + " 2" : name);
        q.bind(2, away ? name : name + " 2");
        q.exec();
        db.exec("COMMIT");
    }
    if (renames % 2) {
        SQLite::Statement q(db, R"(UPDATE money SET "Счет" = ? WHERE "Счет" = ?)");
        q.bind(1, name);
        q.bind(2, name + " 2");
        q.exec();
    }
}

void BM_UserRenameAccount_Bare(benchmark::State& state)
{
    renameBare(state, bench::household(state.range(0)));
}

void BM_UserRenameAccount_NoTotals(benchmark::State& state)
{
    const QString household = bench::household(state.range(0));
    // Named by the household, so a paired run's encrypted half copies its own.
    const QString copy = scratch().filePath(QStringLiteral("no-totals-%1").arg(QFileInfo(household).fileName()));
    if (!QFile::exists(copy)) {
        QFile::copy(household, copy);
        SQLite::Database db(utf8(copy), SQLite::OPEN_READWRITE);
        bench::keyBare(db, household);
        db.exec("DROP TRIGGER money_totals_insert; DROP TRIGGER money_totals_update; DROP TRIGGER money_totals_delete");
    }
    renameBare(state, copy); // renamed back at the end, so the largest account is found again
}

void BM_UserDeleteAccount(benchmark::State& state)
{
    OpenWindow w(bench::household(state.range(0)));
    const qint64 id = store::accountBalance(w.db(), w.largest.account)->id;
    w.window->navigate(QStringLiteral("money"));
    paint(*w.window);
    for (auto _ : state) {
        w.window->actions().run(&w.db(), QStringLiteral("удаление счета"), [&] { store::deleteAccount(w.db(), id); });
        w.window->navigate(QStringLiteral("money"));
        paint(*w.window);
        state.PauseTiming(); // brought back through undo, untimed
        w.window->actions().undo(&w.db());
        state.ResumeTiming();
    }
}

// The store's cascade alone, inside a transaction rolled back afterwards (untimed).
void BM_UserDeleteAccount_Store(benchmark::State& state)
{
    auto db = bench::open(bench::household(state.range(0)));
    const qint64 id = store::accountBalance(*db, bench::largestAccount(*db).account)->id;
    for (auto _ : state) {
        {
            store::WriteTransaction outer(db->sql());
            store::deleteAccount(*db, id);
            state.PauseTiming(); // the rollback as outer goes is not timed
        }
        state.ResumeTiming();
    }
}

void BM_UserDeleteAccount_Bare(benchmark::State& state)
{
    auto db = bench::open(bench::household(state.range(0)));
    const std::string name = utf8(bench::largestAccount(*db).account);
    for (auto _ : state) {
        {
            store::WriteTransaction outer(db->sql());
            SQLite::Statement q(db->sql(), R"(DELETE FROM money WHERE "Счет" = ?)");
            q.bind(1, name);
            q.exec();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_UserRegisterMemory(benchmark::State& state)
{
    OpenWindow w(bench::household(state.range(0)));
    QString second;
    {
        SQLite::Statement q(w.db().sql(), "SELECT account FROM account_totals ORDER BY entries DESC LIMIT 1 OFFSET 1");
        if (q.executeStep())
            second = QString::fromStdString(q.getColumn(0).getString());
    }
    double first = 0, after = 0;
    for (auto _ : state) {
        w.openRegister(w.largest.account);
        first = residentMegabytes();
        for (int i = 0; i < 10; ++i)
            w.openRegister(i % 2 ? w.largest.account : second);
        w.openRegister(w.largest.account);
        after = residentMegabytes();
    }
    state.counters["rss_first_open_MB"] = first;
    state.counters["rss_after_ten_MB"] = after;
}

} // namespace

#define VX_ACTION(name) BENCHMARK(name)->Apply(vx::bench::applySizes)
VX_ACTION(BM_UserStartToHome);
VX_ACTION(BM_UserStartToHome_Bare);
VX_ACTION(BM_UserAccountsPage);
VX_ACTION(BM_UserAccountsPage_Bare);
VX_ACTION(BM_UserOpenRegister);
VX_ACTION(BM_UserOpenRegister_Bare);
VX_ACTION(BM_UserSwitchCurrency);
VX_ACTION(BM_UserSwitchOrder);
VX_ACTION(BM_UserWriteEntry);
VX_ACTION(BM_UserWriteEntry_Bare);
VX_ACTION(BM_UserRenameAccount);
VX_ACTION(BM_UserRenameAccount_Store);
VX_ACTION(BM_UserRenameAccount_Bare);
VX_ACTION(BM_UserRenameAccount_NoTotals);
VX_ACTION(BM_UserDeleteAccount);
VX_ACTION(BM_UserDeleteAccount_Store);
VX_ACTION(BM_UserDeleteAccount_Bare);
BENCHMARK(BM_UserRegisterMemory)->Apply(vx::bench::applySizes)->Iterations(1);
