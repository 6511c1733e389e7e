#pragma once

#include "documents/chart_series.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vx::store { class Database; }

// The reports: plain functions from the open file and the report's parameters to a
// document and the figures of its chart.
namespace vx::documents {

// In catalogue order (the index of the menu item, link and description).
enum class ReportId {
    Finances, Income, Expense, Balance, OwedToMe, IOwe, PlannedIncome, PlannedExpense, Dynamics,
    ExpenseKinds, IncomeKinds, Budget, NetWorth,
};
inline constexpr int kReportCount = 13;

// Which parameters a report takes: none, the full panel (account or all accounts, currency,
// kinds, transfers), the short one (period and one account), the one of the reports by kind
// (period, account or all accounts, currency, debts), the period alone (every account) or a year
// and a currency (every account, by months).
enum class ReportPanel { None, Full, Short, Kinds, Period, Year };

struct ReportInfo {
    ReportId id;
    QString caption;     // the link, the menu item and the report's identity
    QString description; // desc(i)
    QString name;        // the command line's name
    ReportPanel panel;
    bool chart;          // whether the report draws a chart
};
const std::vector<ReportInfo>& reportInfos();
const ReportInfo& reportInfo(ReportId id);
// The command line's name ("income") or the caption itself.
std::optional<ReportId> reportByName(const QString& name);

// The year check of the catalogue: the typed year when it is a year (four digits), else today's.
// Only the year is taken, so a typed year stays on 29 February even when it has no such day.
int reportYear(const QString& text, const QDate& today);

struct ReportParams {
    ReportId id = ReportId::Finances;
    bool byMonths = false; // "За год (по месяцам)"
    int year = 2000;
    int month = 1;        // 1…12
    QString account;      // empty: all accounts ("Мои доходы", "Мои расходы" only)
    QString currency;     // the target currency's name; empty: the account's own, or the base currency
    std::optional<QStringList> kinds; // chosen kinds; nothing: all kinds
    bool transfers = false;
    bool debts = false;   // "Включая долги" (the reports by kind)
    QDate today;          // for titles and days left
};

// A further table of a document, after the main one (the kinds by months).
struct ReportTable {
    QString caption;
    QStringList columns;
    std::vector<QStringList> rows;
    QStringList total;
    QList<int> amountColumns;
};

struct Report {
    QString title;   // the document's title
    QString heading; // the centred heading
    QStringList columns;
    std::vector<QStringList> rows; // the cells as the document shows them
    QStringList total;             // the total row under the columns; empty when there is none
    QList<int> amountColumns;      // the columns of amounts, which a spreadsheet takes as numbers
    std::vector<ReportTable> moreTables; // in the document and the CSV after the main table
    // The reports by kind: the kind behind each of rows (empty for "Без вида"), for the search.
    QStringList rowKinds;
    QString html;                  // the whole document, CR LF lines (write bytes() to a file)
    bool hasChart = false;
    ChartSeries chart;

    // The document in Windows-1251.
    QByteArray bytes() const;
    // The tables as CSV, as the pages write theirs (UTF-8, ";" separated, quoted where needed,
    // CR LF lines, texts made safe for a spreadsheet): amounts as numbers with their currency
    // sign in a "Валюта" column after the last amount; a row of several currencies (a total)
    // becomes one record per currency.
    QByteArray csv() const;
    // The heading and the tables as columns of UTF-8 text aligned for a terminal, amounts to the
    // right (report_text.cpp).
    QByteArray text() const;
};

// The period a report covers as its title says it: "за декабрь 2026", "за 2026 год"; empty for the
// reports without parameters.
QString reportPeriodText(const ReportParams& params);
// The report's caption and its period: "Мои расходы за декабрь 2026".
QString reportTitle(const ReportParams& params);

// Nothing when there is nothing to show: no rows in the period, no accounts, no such account or
// currency, no open debt or plan.
std::optional<Report> buildReport(const store::Database& db, const ReportParams& params);

// The builders behind buildReport (report_money.cpp, report_balances.cpp, report_debts.cpp).
std::optional<Report> incomeExpenseReport(const store::Database& db, const ReportParams& params);
std::optional<Report> financesReport(const store::Database& db, const ReportParams& params);
std::optional<Report> balanceReport(const store::Database& db, const ReportParams& params);
std::optional<Report> dynamicsReport(const store::Database& db, const ReportParams& params);
std::optional<Report> debtReport(const store::Database& db, const ReportParams& params);
std::optional<Report> planReport(const store::Database& db, const ReportParams& params);
std::optional<Report> kindReport(const store::Database& db, const ReportParams& params); // report_kinds.cpp
std::optional<Report> budgetReport(const store::Database& db, const ReportParams& params); // report_budget.cpp
std::optional<Report> netWorthReport(const store::Database& db, const ReportParams& params); // report_net_worth.cpp

} // namespace vx::documents
