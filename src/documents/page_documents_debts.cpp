/*
 * Writes the HTML for the debts overview, the register of one kind of debt and the plan register.
 * Each opens a DocumentLines titled with today's long date and headed with its short date, pushes
 * a header table, a rule, the body rows and closing markup, then returns the gathered text. The
 * two registers describe their columns as parallel arrays of cell openers and captions, walked by
 * one index for the header and for every row. The debt register takes a variant, Saved or Printed,
 * which changes only its opening lines and its total block.
 */
#include "documents/document_lines.h"
#include "documents/html.h"
#include "documents/page_documents.h"
#include "store/amounts.h"

#include <array>
#include <utility>

namespace vx::documents {

using namespace detail;

QString debtsOverviewDocument(const DebtsOverviewView& view, const QDate& today)
{
    const QString title = QStringLiteral("Состояние долгов от ");
    DocumentLines d(title + store::longDate(today), title + store::shortDate(today));
    d << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>") << QStringLiteral("<TABLE BORDER=0 WIDTH=400>")
      << QStringLiteral("<TR><TD WIDTH=100 VALIGN=TOP align=left>") << captionCell(QStringLiteral("Долги"))
      << QStringLiteral("<TD WIDTH=300 VALIGN=TOP align=right>") << captionCell(QStringLiteral("Сумма"))
      << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=400>")
      << QStringLiteral("<TABLE BORDER=0 WIDTH=400>");
    // The two kinds always appear in this order under fixed labels; only their totals come from
    // the view.
    const std::pair<QString, QString> kinds[] = {{QStringLiteral("Вам должны"), view.owedToYou},
                                                 {QStringLiteral("Вы должны"), view.youOwe}};
    for (const auto& [kind, total] : kinds)
        d << QStringLiteral("<tr><TD WIDTH=100 VALIGN=TOP>") << valueCell(kind)
          << QStringLiteral("<TD WIDTH=300 VALIGN=TOP align=right>") << valueCell(total);
    d << QStringLiteral("</TR>") << QString() << QStringLiteral("</center></table><p></p>")
      << QStringLiteral("</body></html>");
    return d.text();
}

QString debtRegisterDocument(const DebtRegisterView& view, DebtDocument variant, const QDate& today)
{
    const QString title = QStringLiteral("Долги (") + htmlEscape(view.kind) + QStringLiteral(") от ");
    DocumentLines d(title + store::longDate(today), title + store::shortDate(today));
    // Saved and Printed differ only in the lines before the header table and in the total block;
    // the header, rows and closing lines are shared.
    const bool saved = variant == DebtDocument::Saved;
    if (saved)
        d << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>") << QStringLiteral("<p></p>");
    else
        d << QStringLiteral("<br><br><center>");

    // Index i pairs openers[i] with captions[i] and, in each row, with cells[i]; the first opener
    // also starts the row with "<TR>", so the three arrays must keep one order and one length. The
    // widths add up to 640, the table's width.
    const std::array<QString, 8> openers = {
        QStringLiteral("<TR><TD WIDTH=60 VALIGN=TOP align=left>"),
        QStringLiteral("<TD WIDTH=60 VALIGN=TOP align=left>"),
        QStringLiteral("<TD WIDTH=80 VALIGN=TOP align=left>"),
        QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=left>"),
        QStringLiteral("<TD WIDTH=70 VALIGN=TOP align=right>"),
        QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>"),
        QStringLiteral("<TD WIDTH=70 VALIGN=TOP align=right>"),
        QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>"),
    };
    const std::array<QString, 8> captions = {
        QStringLiteral("Дата займа"), QStringLiteral("Дата возврата"), QStringLiteral("Счет"),
        QStringLiteral("Описание"),   QStringLiteral("Сумма"),         QStringLiteral("Возвращено"),
        QStringLiteral("Долг"),       QStringLiteral("Осталось"),
    };
    d << QStringLiteral("<TABLE BORDER=0 WIDTH=640>");
    for (size_t i = 0; i < openers.size(); ++i)
        d << openers[i] << captionCell(captions[i]);
    d << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=640>")
      << QStringLiteral("<TABLE BORDER=0 WIDTH=640>");
    for (const DebtRegisterView::Row& row : view.rows) {
        // Pointers to the row's texts in column order, so no text is copied; the order must match
        // the captions.
        const std::array<const QString*, 8> cells = {&row.loanDate, &row.returnDate, &row.account, &row.description,
                                                     &row.amount,   &row.repaid,     &row.debt,    &row.daysLeft};
        for (size_t i = 0; i < openers.size(); ++i)
            d << openers[i] << registerCell(*cells[i]);
        d << QStringLiteral("</TR>");
    }

    // The total line is escaped once here and placed in whichever block the variant writes.
    const QString total = QStringLiteral("<FONT FACE=Arial SIZE=2><b>") + htmlEscape(view.totalLine) +
                          QStringLiteral("</b></FONT></TD></TR>");
    // Saved: the total sits in a 600-wide cell inside the 640-wide table, which is closed with
    // "</TABLE>". Printed: the cell is 640 wide and a "<p></p>" follows instead.
    if (saved)
        d << QStringLiteral("</table><p></p>") << QStringLiteral("<TABLE BORDER=0 WIDTH=640>")
          << QStringLiteral("<TR><TD WIDTH=600 VALIGN=TOP ALIGN=RIGHT>") << total << QStringLiteral("</TABLE>");
    else
        d << QStringLiteral("</table><CENTER>") << QStringLiteral("<TABLE BORDER=0 WIDTH=640>")
          << QStringLiteral("<TR><TD WIDTH=640 VALIGN=TOP ALIGN=RIGHT>") << total << QStringLiteral("<p></p>");
    d << QStringLiteral("</center></table><p></p>") << QStringLiteral("</body></html>");
    return d.text();
}

QString planRegisterDocument(const PlanRegisterView& view, const QDate& today)
{
    const QString title = QStringLiteral("Планирование от ");
    DocumentLines d(title + store::longDate(today), title + store::shortDate(today));
    d << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>") << QStringLiteral("</TABLE>")
      << QStringLiteral("<p></p>") << QStringLiteral("<TABLE BORDER=0 WIDTH=640>");
    // As in the debt register, openers, captions and each row's cells are walked by one index, and
    // the first opener starts the row.
    const std::array<QString, 6> openers = {
        QStringLiteral("<TR><TD WIDTH=100 VALIGN=TOP>"),
        QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=left>"),
        QStringLiteral("<TD WIDTH=160 VALIGN=TOP align=left>"),
        QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>"),
        QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>"),
        QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>"),
    };
    const std::array<QString, 6> captions = {
        QStringLiteral("Дата по плану"), QStringLiteral("Счет"),   QStringLiteral("Описание"),
        QStringLiteral("Приход"),        QStringLiteral("Расход"), QStringLiteral("Осталось"),
    };
    for (size_t i = 0; i < openers.size(); ++i)
        d << openers[i] << captionCell(captions[i]);
    d << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=640>")
      << QStringLiteral("<TABLE BORDER=0 WIDTH=640>");
    for (const PlanRegisterView::Row& row : view.rows) {
        const std::array<const QString*, 6> cells = {&row.date,   &row.account, &row.description,
                                                     &row.income, &row.expense, &row.daysLeft};
        for (size_t i = 0; i < openers.size(); ++i)
            d << openers[i] << registerCell(*cells[i]);
        d << QStringLiteral("</TR>");
    }
    // The plan has no total: the body table is closed and the shared closing lines end the
    // document.
    d << QStringLiteral("</table><p></p>") << QStringLiteral("</center></table><p></p>")
      << QStringLiteral("</body></html>");
    return d.text();
}

} // namespace vx::documents
