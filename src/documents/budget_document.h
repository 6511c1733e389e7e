#pragma once

#include "store/budget.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// The budget page's table as text, its document and its CSV, and the home page's line: plain
// functions of what the page shows.
namespace vx::documents {

// "Март 2024"
QString budgetMonthText(const QDate& month);
// "95 %" of a row's share used; empty without a limit.
QString shareText(const store::BudgetRow& row);

// The grid's cells, as the page and its document show them: Тип, Вид, Лимит, Факт, Осталось,
// Исполнение; amounts "#0.00" in the view's currency, empty where a kind has no limit.
QStringList budgetColumns();
QStringList budgetCells(const store::BudgetRow& row);
// The totals under the grid, one line per side that has rows: "Расходы: лимит …, израсходовано …,
// осталось …" and what kinds without a limit came to; then a line per row that cannot be read.
QStringList budgetTotalLines(const store::BudgetView& view);
// "Не читается и не учтен в суммах: Лимит 7 («Еда»): сумма «-500»." for each of the problems.
QStringList unreadableLimitLines(const QStringList& problems);

QString budgetDocument(const store::BudgetView& view, const QDate& today);
// ";"-separated, UTF-8 when written; amounts left numbers, texts made safe for a spreadsheet.
QString budgetCsv(const store::BudgetView& view);

// The home page: "Бюджет на декабрь: израсходовано X из Y" over the kinds of expense with a limit,
// in the view's currency, and the kinds of expense over their limit.
struct BudgetHomeLine {
    QString text;
    QStringList overKinds;
};
BudgetHomeLine budgetHomeLine(const store::BudgetView& view);

} // namespace vx::documents
