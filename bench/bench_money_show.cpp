// The account register page of the largest account: opened, switched to another currency and to
// the other order, each next to the store call it cannot do without (the register read alone).
// A ratio near 1 says the page does no work per row of its own: no widget, no text made up front.
// The switches themselves read nothing now: their bare side is the read they used to need. Write:
// an expense written ten years back and deleted again in turns, the page updating the rows it holds,
// next to the same store writes alone.
#include "frame/main_window.h"
#include "frame/prompter.h"
#include "households.h"
#include "pages/accounts/money_show_page.h"
#include "pages/accounts/register_model.h"
#include "pages/register_pages.h"
#include "store/database.h"
#include "store/entries.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace vx;

// No question is ever asked here; any that were would be answered No.
class SilentPrompter : public frame::Prompter {
public:
    void message(const QString&, const QString&, Icon) override {}
    bool question(const QString&, const QString&) override { return false; }
    std::optional<QString> askPassword(const QString&) override { return std::nullopt; }
    std::optional<QString> askNewPassword() override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// One offscreen application for the whole run, left to the end of the process (Qt's own statics
// go before a static application could); settings kept out of the user's own.
void ensureApplication()
{
    static QApplication* app = nullptr;
    static QTemporaryDir settings;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    static int argc = 1;
    static char name[] = "vexalor_bench";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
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
        window = std::make_unique<frame::MainWindow>(o);
        pages::registerPages(*window);
        window->resize(1000, 700);
        window->show();
        window->start(path);
        largest = bench::largestAccount(*window->database());
    }
    pages::MoneyShowPage* open()
    {
        window->navigate(QStringLiteral("moneyshow"), largest.account);
        QCoreApplication::processEvents();
        return qobject_cast<pages::MoneyShowPage*>(window->currentPage());
    }
};

enum class Step { Open, Currency, Order, Write };

store::Entry tenYearsBack()
{
    store::Entry e;
    e.type = store::EntryType::Expense;
    e.date = QDate::currentDate().addYears(-10);
    e.kind = QStringLiteral("Продукты");
    e.amount = store::Money::fromKopecks(1234);
    return e;
}

void runPage(benchmark::State& state, Step step)
{
    OpenWindow w(bench::household(state.range(0)));
    pages::MoneyShowPage* page = w.open();
    auto* currency = page->findChild<QComboBox*>(QStringLiteral("Combo1"));
    QRadioButton* orders[] = {page->findChild<QRadioButton*>(QStringLiteral("Option4")),
                              page->findChild<QRadioButton*>(QStringLiteral("Option5"))};
    store::Database& db = *w.window->database();
    const store::Entry expense = tenYearsBack();
    qint64 written = 0;
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        switch (step) {
        case Step::Write:
            if (written) {
                page->applyWritten(store::deleteEntry(db, written));
                written = 0;
            } else {
                std::vector<qint64> ids;
                written = store::createEntry(db, w.largest.account, expense, &ids);
                page->applyWritten(ids);
            }
            break;
        case Step::Open:
            page = w.open();
            break;
        case Step::Currency:
            currency->setCurrentIndex(turn % 2 ? currency->count() - 1 : 0);
            break;
        case Step::Order:
            orders[turn % 2]->click();
            break;
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page->model()->rowCount());
    }
    if (written) // the household is kept for the next run as it was
        store::deleteEntry(db, written);
    state.counters["rows"] = double(page->model()->rowCount());
}

// What each step reads from the store, with nothing shown.
void runPageBare(benchmark::State& state, Step step)
{
    auto db = store::Database::open(bench::household(state.range(0)));
    const bench::Largest largest = bench::largestAccount(*db);
    if (step == Step::Write) {
        const store::Entry expense = tenYearsBack();
        qint64 written = 0;
        for (auto _ : state) {
            if (written) {
                benchmark::DoNotOptimize(store::deleteEntry(*db, written));
                written = 0;
            } else {
                written = store::createEntry(*db, largest.account, expense);
            }
        }
        if (written)
            store::deleteEntry(*db, written);
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        const bool other = turn % 2;
        const store::SortOrder order =
            step == Step::Order && other ? store::SortOrder::Descending : store::SortOrder::Ascending;
        const std::optional<qint64> currency =
            step == Step::Currency && other ? std::optional<qint64>(largest.otherCurrency) : std::nullopt;
        const store::Register r = store::loadRegister(*db, largest.account, order, currency);
        benchmark::DoNotOptimize(r.size());
    }
}

const bool registered = [] {
    const struct {
        const char* name;
        Step step;
    } steps[] = {
        {"BM_MoneyShowOpen", Step::Open},
        {"BM_MoneyShowCurrency", Step::Currency},
        {"BM_MoneyShowOrder", Step::Order},
        {"BM_MoneyShowWrite", Step::Write}};
    for (const auto& s : steps) {
        const Step step = s.step;
        benchmark::RegisterBenchmark(s.name, [=](benchmark::State& st) {
            runPage(st, step);
        })->Apply(vx::bench::applySizes);
        benchmark::RegisterBenchmark((std::string(s.name) + "_Bare").c_str(), [=](benchmark::State& st) {
            runPageBare(st, step);
        })->Apply(vx::bench::applySizes);
    }
    return true;
}();

} // namespace
