/*
 * Writes the HTML for the accounts list and for one account's register. Each opens a DocumentLines
 * with a long-date title and a short-date heading, pushes fixed markup and the cells line by line,
 * and takes the text at the end. registerDocument is shared by the register built from a held view
 * and the one written straight from the store, so both give the same lines; it reads its rows
 * through a callback by index.
 */
#include "documents/document_lines.h"
#include "documents/html.h"
#include "documents/page_documents.h"
#include "documents/page_views.h"
#include "store/amounts.h"
#include "store/entries.h"

namespace vx::documents {

using namespace detail;

QString accountsListDocument(const AccountsListView& view, const QDate& today)
{
    const QString title = QStringLiteral("Остатки по всем счетам от ");
    DocumentLines d(title + store::longDate(today), title + store::shortDate(today));
    d << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>") << QStringLiteral("<TABLE BORDER=0 WIDTH=600>")
      << QStringLiteral("<TR><TD WIDTH=200 VALIGN=TOP ALIGN=left>") << captionCell(QStringLiteral("Счет"))
      << QStringLiteral("<TD WIDTH=400 VALIGN=TOP align=right>") << captionCell(QStringLiteral("Баланс"))
      << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=600>")
      << QStringLiteral("<TABLE BORDER=0 WIDTH=600>");
    for (const AccountsListView::Row& row : view.rows)
        d << QStringLiteral("<tr><TD WIDTH=200 VALIGN=TOP>") << valueCell(row.name)
          << QStringLiteral("<TD WIDTH=400 VALIGN=TOP align=right>") << valueCell(row.balance)
          << QStringLiteral("</TR>") << QString();
    // The total line less its "Сумма: ", which the row's own label repeats.
    d << QStringLiteral("<tr><TD WIDTH=200 VALIGN=TOP>")
      << QStringLiteral("<FONT FACE=Arial SIZE=2><b>Сумма:</b></FONT></TD>")
      << QStringLiteral("<TD WIDTH=400 VALIGN=TOP align=right>") << boldCell(view.totalLine.mid(7))
      << QStringLiteral("</TR>") << QStringLiteral("</center></table><p></p>") << QStringLiteral("</body></html>");
    return d.text();
}

namespace {

// One right-aligned bold line in a 600-wide table; the text is escaped here, so callers pass it
// raw. It frames the register with its start and end lines.
void summaryBlock(DocumentLines& d, const QString& line)
{
    d << QStringLiteral("<TABLE BORDER=0 WIDTH=600>") << QStringLiteral("<TR><TD WIDTH=600 VALIGN=TOP ALIGN=RIGHT>")
      << QStringLiteral("<FONT FACE=Arial SIZE=2><b>") + htmlEscape(line) + QStringLiteral("</b></FONT></TD></TR>")
      << QStringLiteral("</TABLE>");
}

// The register's lines from its rows, whether held as a view or made one at a time (rowAt(i)).
template <typename RowAt>
void registerDocument(DocumentLines& d, const QString& startLine, const QString& endLine, std::size_t rows, RowAt rowAt)
{
    d << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>");
    summaryBlock(d, startLine);
    d << QStringLiteral("<p></p>");

    // The income, expense and balance cells share one opener, so the three amount columns keep the
    // same width and right alignment in the header and the body.
    const QString amountOpener = QStringLiteral("<TD WIDTH=130 VALIGN=TOP align=right>");
    d << QStringLiteral("<TABLE BORDER=0 WIDTH=600>") << QStringLiteral("<TR><TD WIDTH=100 VALIGN=TOP>")
      << captionCell(QStringLiteral("Дата")) << QStringLiteral("<TD WIDTH=110 VALIGN=TOP align=left>")
      << captionCell(QStringLiteral("Описание")) << amountOpener << captionCell(QStringLiteral("Приход"))
      << amountOpener << captionCell(QStringLiteral("Расход")) << amountOpener << captionCell(QStringLiteral("Баланс"))
      << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=600>")
      << QStringLiteral("<TABLE BORDER=0 WIDTH=600>");
    // rowAt is called once per index, in order from 0 to rows-1, so a row made on demand is needed
    // only for its own line.
    for (std::size_t i = 0; i < rows; ++i) {
        const AccountRegisterView::Row row = rowAt(i);
        d << QStringLiteral("<TR><TD WIDTH=100 VALIGN=TOP>") << registerCell(row.date)
          << QStringLiteral("<TD WIDTH=110 VALIGN=TOP align=left>") << registerCell(row.description) << amountOpener
          << registerCell(row.income) << amountOpener << registerCell(row.expense) << amountOpener
          << registerCell(row.balance) << QStringLiteral("</TR>");
    }
    d << QStringLiteral("</table><p></p>");
    summaryBlock(d, endLine);
    d << QStringLiteral("</center></table><p></p>") << QStringLiteral("</body></html>");
}

QString registerTitle(const QString& account)
{
    // The account name is escaped here, before the title is joined with the dates and passed to
    // DocumentLines.
    return QStringLiteral("Баланс счета ") + htmlEscape(account) + QStringLiteral(" от ");
}
} // namespace

QString accountRegisterDocument(const AccountRegisterView& view, const QDate& today)
{
    const QString title = registerTitle(view.account);
    DocumentLines d(title + store::longDate(today), title + store::shortDate(today));
    // The lambda returns a copy of each held row.
    registerDocument(d, view.startLine, view.endLine, view.rows.size(), [&](std::size_t i) { return view.rows[i]; });
    return d.text();
}

void writeAccountRegisterDocument(const store::Register& reg, const QDate& today, const TextOut& out)
{
    const QString title = registerTitle(reg.account());
    DocumentLines d(title + store::longDate(today), title + store::shortDate(today), out);
    // When the register's account was not found, the start and end lines stay empty, as
    // accountRegisterView leaves them, so both paths print alike.
    const bool found = reg.accountFound();
    registerDocument(d, found ? reg.startLine() : QString(), found ? reg.endLine() : QString(), reg.size(),
                     [&](std::size_t i) { return accountRegisterRow(reg, i); });
    // Nothing is returned here: out was handed to DocumentLines at construction, and finish() is
    // called once every line has been pushed.
    d.finish();
}

} // namespace vx::documents
