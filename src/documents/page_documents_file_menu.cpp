/*
 * Builds the File menu's copies of the five page documents from a few shared pieces. A document
 * starts with open, which sets the title and heading, then gets headerTable with a list of Column
 * descriptions, one dataRow per view row, optional summaryBlock lines, and ends with close, which
 * writes the closing markup and returns the text. Each Column drives both the header cell and the
 * body cells at its position, so a page's widths and alignment are set in one place.
 */
#include "documents/document_lines.h"
#include "documents/html.h"
#include "documents/page_documents.h"
#include "store/amounts.h"

#include <vector>

namespace vx::documents {

using namespace detail;

namespace {

// A column's WIDTH value, its optional alignment and its header caption.
struct Column {
    int width;
    QString align; // "left", "right" or empty
    QString caption;
};

// Only the first column's opener begins the row, with "<TR>" in the header and "<tr>" in body
// rows. For example {200, "", "Счет"} first in the header gives "<TR><TD WIDTH=200 VALIGN=TOP>",
// and {100, "right", "Баланс"} later gives "<TD WIDTH=100 VALIGN=TOP align=right>".
QString opener(const Column& c, bool first, bool dataRow)
{
    QString td = QStringLiteral("<TD WIDTH=%1 VALIGN=TOP").arg(c.width);
    if (!c.align.isEmpty())
        td += QStringLiteral(" align=") + c.align;
    td += QLatin1Char('>');
    if (!first)
        return td;
    return (dataRow ? QStringLiteral("<tr>") : QStringLiteral("<TR>")) + td;
}

// The column header table, its rule and the opening of the body table.
void headerTable(DocumentLines& d, int width, const std::vector<Column>& columns)
{
    // The same table opening is written twice: once for the header and again after the rule for
    // the body, which the caller fills and closes.
    const QString table = QStringLiteral("<TABLE BORDER=0 WIDTH=%1>").arg(width);
    d << table;
    for (size_t i = 0; i < columns.size(); ++i)
        d << opener(columns[i], i == 0, false) << captionCell(columns[i].caption);
    d << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=%1>").arg(width) << table;
}

// One body row and the empty line after it. The register pages close their cells with "</b>".
void dataRow(DocumentLines& d, const std::vector<Column>& columns, const QStringList& values, bool registerCells)
{
    // values.value(i) yields an empty text when fewer values than columns are given, so a short
    // list leaves the trailing cells blank.
    for (size_t i = 0; i < columns.size(); ++i)
        d << opener(columns[i], i == 0, true)
          << (registerCells ? registerCell(values.value(qsizetype(i))) : valueCell(values.value(qsizetype(i))));
    d << QStringLiteral("</TR>") << QString();
}

// Unlike the register page's block, this one takes its width as a parameter and ends with
// "<p></p>" after the table.
void summaryBlock(DocumentLines& d, int width, const QString& text)
{
    d << QStringLiteral("<TABLE BORDER=0 WIDTH=%1>").arg(width)
      << QStringLiteral("<TR><TD WIDTH=%1 VALIGN=TOP ALIGN=RIGHT>").arg(width)
      << QStringLiteral("<FONT FACE=Arial SIZE=2><b>") + htmlEscape(text) + QStringLiteral("</b></FONT></TD></TR>")
      << QStringLiteral("</TABLE>") << QStringLiteral("<p></p>");
}

DocumentLines open(const QString& title, const QDate& today)
{
    // The title is joined with today's long date for one form and its short date for the other,
    // then the centred body begins.
    DocumentLines d(title + store::longDate(today), title + store::shortDate(today));
    d << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>");
    return d;
}

QString close(DocumentLines& d)
{
    // Must be the last call on d: it writes the closing lines and returns the whole text.
    d << QStringLiteral("</center></table><p></p>") << QStringLiteral("</body></html>");
    return d.text();
}

const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");

} // namespace

QString fileMenuDocument(const AccountsListView& view, const QDate& today)
{
    DocumentLines d = open(QStringLiteral("Бюджет от "), today);
    const std::vector<Column> columns = {{200, QString(), QStringLiteral("Счет")},
                                         {100, kRight, QStringLiteral("Баланс")}};
    headerTable(d, 300, columns);
    for (const AccountsListView::Row& row : view.rows)
        dataRow(d, columns, {row.name, row.balance}, false);
    // The total row reuses the columns' openers under the label "Итог:", and mid(7) still drops
    // the view's leading "Сумма: ", so "Сумма: 900.00 руб." leaves "900.00 руб.".
    d << opener(columns[0], true, true) << QStringLiteral("<FONT FACE=Arial SIZE=2><b>Итог:</b></FONT></TD>")
      << opener(columns[1], false, true) << boldCell(view.totalLine.mid(7)) << QStringLiteral("</TR>");
    return close(d);
}

QString fileMenuDocument(const AccountRegisterView& view, const QDate& today)
{
    // The account is escaped before it joins the title, as on the register page.
    DocumentLines d = open(QStringLiteral("Баланс счета ") + htmlEscape(view.account) + QStringLiteral(" от "), today);
    summaryBlock(d, 600, view.startLine);
    const std::vector<Column> columns = {
        {100, QString(), QStringLiteral("Дата")}, {200, kLeft, QStringLiteral("Описание")},
        {100, kRight, QStringLiteral("Приход")},  {100, kRight, QStringLiteral("Расход")},
        {100, kRight, QStringLiteral("Баланс")},
    };
    headerTable(d, 600, columns);
    for (const AccountRegisterView::Row& row : view.rows)
        dataRow(d, columns, {row.date, row.description, row.income, row.expense, row.balance}, true);
    // The body table is closed before the end line, which gets a table of its own.
    d << QStringLiteral("</table><p></p>");
    summaryBlock(d, 600, view.endLine);
    return close(d);
}

QString fileMenuDocument(const DebtsOverviewView& view, const QDate& today)
{
    DocumentLines d = open(QStringLiteral("Состояние долгов от "), today);
    // Two fixed rows follow, in this order, with plain value cells rather than register cells.
    const std::vector<Column> columns = {{100, kLeft, QStringLiteral("Долги")}, {200, kRight, QStringLiteral("Сумма")}};
    headerTable(d, 300, columns);
    dataRow(d, columns, {QStringLiteral("Вам должны"), view.owedToYou}, false);
    dataRow(d, columns, {QStringLiteral("Вы должны"), view.youOwe}, false);
    return close(d);
}

QString fileMenuDocument(const DebtRegisterView& view, const QDate& today)
{
    DocumentLines d = open(QStringLiteral("Долги (") + htmlEscape(view.kind) + QStringLiteral(") от "), today);
    const std::vector<Column> columns = {
        {60, kLeft, QStringLiteral("Дата займа")}, {60, kLeft, QStringLiteral("Дата возврата")},
        {80, kLeft, QStringLiteral("Счет")},       {100, kLeft, QStringLiteral("Описание")},
        {70, kRight, QStringLiteral("Сумма")},     {100, kRight, QStringLiteral("Возвращено")},
        {70, kRight, QStringLiteral("Долг")},      {100, kRight, QStringLiteral("Осталось")},
    };
    headerTable(d, 640, columns);
    for (const DebtRegisterView::Row& r : view.rows)
        dataRow(d, columns,
                {r.loanDate, r.returnDate, r.account, r.description, r.amount, r.repaid, r.debt, r.daysLeft}, true);
    d << QStringLiteral("</table><p></p>");
    summaryBlock(d, 640, view.totalLine);
    return close(d);
}

QString fileMenuDocument(const PlanRegisterView& view, const QDate& today)
{
    DocumentLines d = open(QStringLiteral("Планирование от "), today);
    const std::vector<Column> columns = {
        {100, QString(), QStringLiteral("Дата по плану")},
        {100, kLeft, QStringLiteral("Счет")},
        {200, kLeft, QStringLiteral("Описание")},
        {70, kRight, QStringLiteral("Приход")},
        {70, kRight, QStringLiteral("Расход")},
        {100, kRight, QStringLiteral("Осталось")},
    };
    headerTable(d, 640, columns);
    for (const PlanRegisterView::Row& r : view.rows)
        dataRow(d, columns, {r.date, r.account, r.description, r.income, r.expense, r.daysLeft}, true);
    // The plan has no total, so close follows the last row directly.
    return close(d);
}

} // namespace vx::documents
