// Each report built from the store (document and chart figures), next to the bare aggregate
// statement that reads the same rows.
#include "households.h"

#include "documents/reports.h"
#include "file/database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

using vx::documents::ReportId;

// Pairs one report with the bare aggregate statement it is measured against.
struct Case {
    const char* name;
    ReportId id;
    // For example, ExpenseMonthAll has 11, so paramsOf sets byMonths false and month 11.
    int month;         // 0: the year by months
    bool largest;      // on the account with the most entries; else all accounts
    // Parameters are bound by index in runBare; a statement may use any subset of them, or none.
    const char* bare;  // ?1 = first day, ?2 = last day, ?3 = the account
};

// The generated entries end on 1 December 2026.
const Case kCases[] = {
    {"Finances", ReportId::Finances, 0, false,
     R"(SELECT "Счет", SUM("Приход"), SUM("Расход") FROM money GROUP BY "Счет")"},
    {"IncomeYearAll", ReportId::Income, 0, false,
     R"(SELECT substr("Дата", 6, 2), "Счет", SUM("Приход") FROM money WHERE "Дата" BETWEEN ?1 AND ?2 GROUP BY 1, 2)"},
    {"ExpenseMonthAll", ReportId::Expense, 11, false,
     R"(SELECT "Дата", "Счет", SUM("Расход") FROM money WHERE "Дата" BETWEEN ?1 AND ?2 GROUP BY 1, 2)"},
    {"IncomeYearAccount", ReportId::Income, 0, true,
     R"(SELECT substr("Дата", 6, 2), SUM("Приход") FROM money WHERE "Счет" = ?3 AND "Дата" BETWEEN ?1 AND ?2 GROUP BY 1)"},
    {"BalanceYear", ReportId::Balance, 0, true,
     R"(SELECT substr("Дата", 6, 2), SUM("Приход"), SUM("Расход") FROM money WHERE "Счет" = ?3 AND "Дата" BETWEEN ?1 AND ?2 GROUP BY 1)"},
    {"DynamicsYear", ReportId::Dynamics, 0, true,
     R"(SELECT substr("Дата", 6, 2), SUM("Приход") - SUM("Расход") FROM money WHERE "Счет" = ?3 GROUP BY "Дата" < ?1, 1)"},
    {"ExpenseKindsYearAll", ReportId::ExpenseKinds, 0, false,
     R"(SELECT "Описание", substr("Дата", 6, 2), "Счет", SUM("Расход") FROM money WHERE "Дата" BETWEEN ?1 AND ?2 GROUP BY 1, 2, 3)"},
    {"OwedToMe", ReportId::OwedToMe, 0, false, R"(SELECT * FROM loans WHERE "Тип" = 'Вам должны' AND "Долг" > 0)"},
    {"PlannedExpense", ReportId::PlannedExpense, 0, false, R"(SELECT * FROM plan WHERE "Расход" > 0)"},
};

// The year and today are fixed, so results do not depend on the clock; the largest account is
// looked up only when the case asks for it, and otherwise the account stays empty.
vx::documents::ReportParams paramsOf(const Case& c, vx::store::Database& db)
{
    vx::documents::ReportParams p;
    p.id = c.id;
    p.year = 2026;
    p.byMonths = c.month == 0;
    // With byMonths set, month is given 1 as a placeholder.
    p.month = c.month == 0 ? 1 : c.month;
    p.today = QDate(2026, 12, 13);
    if (c.largest)
        p.account = vx::bench::largestAccount(db).account;
    return p;
}

// The whole report is built in every iteration; the database is opened once beforehand.
void runReport(benchmark::State& state, const Case& c)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    const auto p = paramsOf(c, *db);
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::documents::buildReport(*db, p));
}

void runBare(benchmark::State& state, const Case& c)
{
    auto db = vx::bench::open(vx::bench::household(state.range(0)));
    const auto p = paramsOf(c, *db);
    // By months the range is the whole of 2026; otherwise it is always November 2026, whatever the
    // case's month.
    const std::string from = p.byMonths ? "2026-01-01" : "2026-11-01";
    const std::string to = p.byMonths ? "2026-12-31" : "2026-11-30";
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), c.bare);
        // Every index up to the highest one is bound, so DynamicsYear, which uses ?1 and ?3, also
        // gets ?2 bound; IncomeYearAll binds only the two dates; the OwedToMe and PlannedExpense
        // statements bind nothing.
        for (int i = 1; i <= q.getBindParameterCount(); ++i)
            q.bind(i, i == 1 ? from : i == 2 ? to : p.account.toStdString());
        // Only the first column of each row is read.
        while (q.executeStep())
            benchmark::DoNotOptimize(q.getColumn(0).getText());
    }
}

// The lambdas capture each case by reference, which stays valid because kCases has static storage.
const bool kRegistered = [] {
    for (const Case& c : kCases) {
        const std::string name = std::string("BM_Report") + c.name;
        benchmark::RegisterBenchmark(name.c_str(), [&c](benchmark::State& s) { runReport(s, c); })
            ->Apply(vx::bench::applySizes);
        benchmark::RegisterBenchmark((name + "_Bare").c_str(), [&c](benchmark::State& s) { runBare(s, c); })
            ->Apply(vx::bench::applySizes);
    }
    return true;
}();

} // namespace
