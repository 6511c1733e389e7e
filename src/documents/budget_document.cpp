/*
 * Turns a loaded budget view into text: the grid's captions and cells, the totals under it, an
 * HTML document, a CSV export and the home page summary. budgetCells is the single source of row
 * text that the document and the CSV both reuse, so their columns follow budgetColumns. Totals are
 * written only for sides that have rows, and the lines for unreadable limits follow them.
 */
#include "documents/budget_document.h"

#include "documents/page_csv.h"
#include "documents/report_document.h"
#include "store/amounts.h"

#include <cmath>

namespace vx::documents {

using store::BudgetRow;
using store::MoneySide;

namespace {
QString sideText(MoneySide side)
{
    return side == MoneySide::Income ? QStringLiteral("Доход") : QStringLiteral("Расход");
}

QString totalLine(const QString& title, const QString& doneWord, const store::BudgetTotals& t, const QString& sign)
{
    QString line = title + QStringLiteral(": лимит ") + t.limit.withSign(sign) + QStringLiteral(", ") + doneWord
                   + QLatin1Char(' ') + t.spent.withSign(sign) + QStringLiteral(", осталось ")
                   + t.left().withSign(sign);
    // The part without a limit is added only when it is not zero.
    if (!t.unplanned.isZero())
        line += QStringLiteral("; без лимита ") + t.unplanned.withSign(sign);
    return line;
}
} // namespace

QString budgetMonthText(const QDate& month)
{
    return store::monthName(month.month()) + QLatin1Char(' ') + QString::number(month.year());
}

QString shareText(const BudgetRow& row)
{
    const auto share = row.share();
    if (!share)
        return QString();
    // An infinite share is shown as ∞ instead of a number.
    if (std::isinf(*share))
        return QStringLiteral("∞");
    // The fraction is rounded to a whole percent, e.g. 1.236 gives "124 %".
    return QString::number(std::llround(*share * 100.0)) + QStringLiteral(" %");
}

QStringList budgetColumns()
{
    return {QStringLiteral("Тип"),      QStringLiteral("Вид"),      QStringLiteral("Лимит"),
            QStringLiteral("Факт"),     QStringLiteral("Осталось"), QStringLiteral("Исполнение")};
}

QStringList budgetCells(const BudgetRow& row)
{
    return {sideText(row.side),
            row.kind,
            row.limit ? row.limit->text() : QString(),
            row.spent.text(),
            row.limit ? row.left().text() : QString(),
            shareText(row)};
}

QStringList budgetTotalLines(const store::BudgetView& view)
{
    bool expense = false;
    bool income = false;
    for (const BudgetRow& r : view.rows)
        (r.side == MoneySide::Income ? income : expense) = true;
    QStringList lines;
    if (expense)
        lines << totalLine(QStringLiteral("Расходы"), QStringLiteral("израсходовано"), view.expense, view.currency.sign);
    if (income)
        lines << totalLine(QStringLiteral("Доходы"), QStringLiteral("получено"), view.income, view.currency.sign);
    return lines << unreadableLimitLines(view.unreadable);
}

QStringList unreadableLimitLines(const QStringList& problems)
{
    QStringList lines;
    for (const QString& problem : problems)
        lines << QStringLiteral("Не читается и не учтен в суммах: ") + problem;
    return lines;
}

QString budgetDocument(const store::BudgetView& view, const QDate& today)
{
    const QString heading = QStringLiteral("Бюджет на ") + budgetMonthText(view.month).toLower() + QStringLiteral(" (")
                            + view.currency.sign + QLatin1Char(')');
    DocumentWriter w(QStringLiteral("Бюджет от "), store::longDate(today), heading);
    const QString left = QStringLiteral("<TD WIDTH=%1 VALIGN=TOP>");
    const QString right = QStringLiteral("<TD WIDTH=%1 VALIGN=TOP align=right>");
    const QStringList captions = budgetColumns();
    const int widths[] = {60, 160, 100, 100, 100, 80};
    std::vector<DocumentColumn> columns;
    // The first two columns (Тип, Вид) are left-aligned and the four others right-aligned; each
    // width goes into %1, e.g. the third column gets WIDTH=100.
    for (int i = 0; i < captions.size(); ++i)
        columns.push_back({(i < 2 ? left : right).arg(widths[i]), captions[i]});
    // The table width 600 equals the sum of the six column widths.
    w.header(600, columns);
    for (const BudgetRow& r : view.rows)
        w.row(budgetCells(r));
    for (const QString& line : budgetTotalLines(view))
        w.totalRow({{QStringLiteral("<TD COLSPAN=6 VALIGN=TOP>"), line}});
    w.close();
    return w.text();
}

QString budgetCsv(const store::BudgetView& view)
{
    // The extra Валюта column matches the sign appended to every row below.
    QString text = csvRecord(budgetColumns() << QStringLiteral("Валюта"));
    for (const BudgetRow& r : view.rows) {
        const QStringList cells = budgetCells(r);
        QList<CsvField> fields;
        for (qsizetype i = 0; i < cells.size(); ++i)
            fields.push_back({cells[i], i >= 2 && i <= 4});
        fields.push_back({view.currency.sign, false});
        text += csvRecord(fields);
    }
    return text;
}

BudgetHomeLine budgetHomeLine(const store::BudgetView& view)
{
    BudgetHomeLine line;
    const QString sign = view.currency.sign;
    // Only the expense totals are shown here; income does not enter the home line.
    line.text = QStringLiteral("Бюджет на %1: израсходовано %2 из %3")
                    .arg(store::monthName(view.month.month()).toLower(), view.expense.spent.withSign(sign),
                         view.expense.limit.withSign(sign));
    for (const BudgetRow& r : view.rows)
        if (r.side == MoneySide::Expense && r.state() == store::LimitState::Over)
            line.overKinds << r.kind;
    return line;
}

} // namespace vx::documents
