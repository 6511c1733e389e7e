/*
 * Checks that a report built from the store renders to exact HTML, that its Windows-1251 bytes are
 * right, that user text is escaped, and how DocumentWriter lays out its lines. In the fixture
 * tests, the household store is filled with accounts and money entries, then buildReport reads it
 * and returns an optional Report. That Report carries the same content as html text, encoded
 * bytes() and plain rows. The DocumentWriter tests call header, row, markup or totalRow, then
 * close, and read lines() or text(). shownDocument works only on that finished text.
 */
#include "documents/report_document.h"
#include "documents/reports.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::documents;
using test::rub;

namespace {
// Gives the tests m_db and the StoreFixture helpers for making a household, accounts and entries.
class ReportDocument : public test::StoreFixture {};

// Fixes today at 5 March 2004, so the title's date is the same on any run.
ReportParams incomeOfMarch2004(const QString& account)
{
    ReportParams p;
    p.id = ReportId::Income;
    p.year = 2004;
    p.month = 3;
    p.account = account;
    p.today = QDate(2004, 3, 5);
    return p;
}
} // namespace

TEST_F(ReportDocument, IncomeReportSkeletonLineByLine)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), rub(0));
    addMoney(QStringLiteral("Кошелек"), QDate(2004, 3, 3), QStringLiteral("Зарплата"), rub(100), rub(0));
    // The two entries add up to 100 + 20.50 = 120.50, which the total row must show.
    addMoney(QStringLiteral("Кошелек"), QDate(2004, 3, 17), QStringLiteral("Премия"), rub(20.5), rub(0));

    const auto report = buildReport(*m_db, incomeOfMarch2004(QStringLiteral("Кошелек")));
    ASSERT_TRUE(report);
    // Each empty string after a data row's "</TR>" becomes a blank line once the list is joined
    // with CRLF.
    const QStringList expected = {
        "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><TITLE>Отчет от 05 "
        "марта 2004</TITLE></HEAD><BODY BGCOLOR=#ffffff>",
        "<p align=CENTER><B><FONT FACE=Arial SIZE=5>Мои доходы за Март по счету Кошелек</FONT></B><br><br>",
        "<br><br>",
        "<CENTER>",
        "<TABLE BORDER=0 WIDTH=300>",
        "<TR><TD WIDTH=200 VALIGN=TOP>",
        "<FONT FACE=Arial color=#0000FF SIZE=2><b>Дата</b></FONT></TD>",
        "<TD WIDTH=100 VALIGN=TOP align=right>",
        "<FONT FACE=Arial color=#0000FF SIZE=2><b>Сумма</b></FONT></TD>",
        "</TR></table>",
        "<hr width=300>",
        "<TABLE BORDER=0 WIDTH=300>",
        "<tr><TD WIDTH=200 VALIGN=TOP>",
        "<FONT FACE=Arial SIZE=2>03.03.2004</FONT></TD>",
        "<TD WIDTH=100 VALIGN=TOP align=right>",
        "<FONT FACE=Arial SIZE=2>100.00 руб.</FONT></TD>",
        "</TR>",
        "",
        "<tr><TD WIDTH=200 VALIGN=TOP>",
        "<FONT FACE=Arial SIZE=2>17.03.2004</FONT></TD>",
        "<TD WIDTH=100 VALIGN=TOP align=right>",
        "<FONT FACE=Arial SIZE=2>20.50 руб.</FONT></TD>",
        "</TR>",
        "",
        "<tr><TD WIDTH=200 VALIGN=TOP>",
        "<FONT FACE=Arial SIZE=2><b>Итог:</b></FONT></TD>",
        "<TD WIDTH=100 VALIGN=TOP align=right>",
        "<FONT FACE=Arial SIZE=2><b>120.50 руб.</b></FONT></TD>",
        "</TR>",
        "</center></table><p></p>",
        "</body></html>",
    };
    // Every line ends with CRLF, the last one too, so the join needs one more CRLF at the end.
    EXPECT_EQ(report->html, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Windows-1251 on disk: "Отчет" is five single bytes.
    EXPECT_TRUE(report->bytes().contains(QByteArray("\xCE\xF2\xF7\xE5\xF2")));
    // No doubled bare LF in the bytes, so line ends were not turned into LF pairs on the way to
    // disk.
    EXPECT_FALSE(report->bytes().contains(QByteArray("\n\n")));
}

TEST_F(ReportDocument, EscapesUserTextAndCharactersOutsideTheCodePage)
{
    makeHousehold();
    // Holds the three HTML specials <, & and "; han holds a character that Windows-1251 cannot
    // encode.
    const QString name = QStringLiteral("<b>Счет & \"Мой\"");
    const QString han = QStringLiteral("Касса 日");
    addAccount(name, rub(10));
    addAccount(han, rub(5));
    ReportParams p;
    // Only today is set; the other defaults here give a table whose first cell is an account name.
    p.today = QDate(2026, 12, 13);
    const auto report = buildReport(*m_db, p);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->html.contains(QStringLiteral("<FONT FACE=Arial SIZE=2>&lt;b&gt;Счет &amp; &quot;Мой&quot;</FONT></TD>")));
    // The raw name must appear nowhere in the HTML, not even once unescaped.
    EXPECT_FALSE(report->html.contains(name));
    // A character outside the code page is written as a decimal numeric character reference in the
    // bytes, not as its UTF-8 form.
    EXPECT_TRUE(report->bytes().contains(QByteArray(" &#26085;</FONT>")));
    EXPECT_FALSE(report->bytes().contains(QStringLiteral("日").toUtf8()));
    // The plain table keeps the names as they are.
    EXPECT_EQ(report->rows.at(0).at(0), name);
}

TEST(DocumentWriter, RowsWithoutEmptyLineAndExtraMarkup)
{
    // The title is the first two strings joined; the third is the heading, which is escaped while
    // the title here has nothing to escape.
    DocumentWriter w(QStringLiteral("Долги ("), QStringLiteral("x)"), QStringLiteral("a<b"));
    w.header(100, {{QStringLiteral("<TD WIDTH=100>"), QStringLiteral("К")}});
    // Passing false drops the blank line that would follow this row's "</TR>".
    w.row({QStringLiteral("1")}, false);
    // markup goes into the document as given, unescaped.
    w.markup(QStringLiteral("</table>"));
    w.close();
    const QStringList lines = w.lines();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("<TITLE>Долги (x)</TITLE>")));
    EXPECT_EQ(lines.at(1), QStringLiteral("<p align=CENTER><B><FONT FACE=Arial SIZE=5>a&lt;b</FONT></B><br><br>"));
    EXPECT_EQ(lines.mid(10, 4), QStringList({QStringLiteral("<tr><TD WIDTH=100>"), QStringLiteral("<FONT FACE=Arial SIZE=2>1</FONT></TD>"),
                                             QStringLiteral("</TR>"), QStringLiteral("</table>")}));
    // close appends the closing body and html tags with a final CRLF.
    EXPECT_TRUE(w.text().endsWith(QStringLiteral("</body></html>\r\n")));
}

TEST(DocumentWriter, TheScreenCopyGroupsTheFiguresOnly)
{
    DocumentWriter w(QStringLiteral("Отчет от "), QStringLiteral("13 декабря 2026"), QStringLiteral("Вклады 2026"));
    w.header(400, {{QStringLiteral("<TD WIDTH=200 VALIGN=TOP>"), QStringLiteral("Счет")},
                   {QStringLiteral("<TD WIDTH=200 VALIGN=TOP align=right>"), QStringLiteral("Остаток")}});
    w.row({QStringLiteral("Вклад 12345.67"), QStringLiteral("227397.35 руб.")});
    w.totalRow({{QStringLiteral("<TD WIDTH=200 VALIGN=TOP>"), QStringLiteral("Итог:")},
                {QStringLiteral("<TD WIDTH=200 VALIGN=TOP align=right>"), QStringLiteral("1000000.00 руб.")}});
    w.close();
    // shownDocument makes the screen copy: it puts U+202F between thousands in amounts, e.g.
    // 227397.35 becomes 227 397.35 and 1000000.00 becomes 1 000 000.00.
    const QString shown = shownDocument(w.text());
    const QString g = QString(QChar(0x202F));
    EXPECT_TRUE(shown.contains(QStringLiteral("227") + g + QStringLiteral("397.35 руб.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("1") + g + QStringLiteral("000") + g + QStringLiteral("000.00 руб.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Вклад 12345.67"))); // the user's text stays as typed
    // Taking out every group space gives back the exact written text, so shownDocument only
    // inserts that character.
    EXPECT_EQ(QString(shown).remove(g), w.text());                // nothing else changes
    EXPECT_FALSE(w.text().contains(g));                           // and the document itself has none
}
