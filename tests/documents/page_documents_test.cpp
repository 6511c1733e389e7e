/*
 * Checks the page documents built from the accounts, register, debt and plan views: their exact
 * HTML, their CSV and the file-menu copies. Views come from the store through accountsListView and
 * accountRegisterView, or are filled in by hand. The *Document functions render them with CR LF
 * line ends, and the *Csv functions write semicolon-separated records. readCsv parses those
 * records on its own, so CSV tests compare cells rather than text. Escaping of values, guarding of
 * CSV texts against formulas and the block-by-block register writers are each checked against the
 * whole-document results.
 */
#include "documents/html.h"
#include "documents/page_csv.h"
#include "documents/page_documents.h"
#include "documents/page_views.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::documents;
using vx::test::rub;

namespace {

// The date every document carries: in words in the title and in digits in the heading.
const QDate kToday(2026, 12, 13);

// Expected documents are written with "\n"; the program ends every line with CR LF.
QString crlf(const char* text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Banking household: two rouble accounts and one in dollars at 30 roubles.
class PageDocuments : public vx::test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        // The dollar id is kept for loading a register converted to dollars.
        m_dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 30.0);
        addAccount(QStringLiteral("Сейф"), rub(20), m_dollar);
        addAccount(QStringLiteral("Кошелек"), rub(50));
        addAccount(QStringLiteral("Банк"), rub(1000));
        // Wallet balance: 50 + 200 - 30.50 = 219.50, the figure the lists below expect.
        addMoney(QStringLiteral("Кошелек"), QDate(2026, 12, 1), QStringLiteral("Зарплата"), rub(200), rub(0));
        addMoney(QStringLiteral("Кошелек"), QDate(2026, 12, 5), QStringLiteral("Еда"), rub(0), rub(30.5));
    }
    qint64 m_dollar = 0;
};

} // namespace

TEST_F(PageDocuments, AccountsListOfThreeAccountsInTwoCurrencies)
{
    // Accounts come in the order Банк, Кошелек, Сейф. The total keeps one sum per currency: 1000 +
    // 219.50 roubles, with the 20 dollars apart.
    const QString doc = accountsListDocument(accountsListView(store::loadAccountsOverview(*m_db)), kToday);
    EXPECT_EQ(doc, crlf(R"(<HTML><HEAD><meta http-equiv="Content-Type" content="text/html; charset=windows-1251"><TITLE>Остатки по всем счетам от 13 декабря 2026</TITLE></HEAD><BODY BGCOLOR=#ffffff>
<p align=CENTER><B><FONT FACE=Arial SIZE=5>Остатки по всем счетам от 13.12.2026</FONT></B><br><br>
<br><br>
<CENTER>
<TABLE BORDER=0 WIDTH=600>
<TR><TD WIDTH=200 VALIGN=TOP ALIGN=left>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Счет</b></FONT></TD>
<TD WIDTH=400 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Баланс</b></FONT></TD>
</TR></table>
<hr width=600>
<TABLE BORDER=0 WIDTH=600>
<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Банк</FONT></TD>
<TD WIDTH=400 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>1000.00 руб.</FONT></TD>
</TR>

<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Кошелек</FONT></TD>
<TD WIDTH=400 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>219.50 руб.</FONT></TD>
</TR>

<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Сейф</FONT></TD>
<TD WIDTH=400 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>20.00 $</FONT></TD>
</TR>

<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2><b>Сумма:</b></FONT></TD>
<TD WIDTH=400 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2><b>1219.50 руб., 20.00 $</b></FONT></TD>
</TR>
</center></table><p></p>
</body></html>
)"));
}

TEST_F(PageDocuments, RegisterInAnotherCurrencyAndNewestFirst)
{
    // The wallet converted to dollars, newest entry first.
    const store::Register reg =
        store::loadRegister(*m_db, QStringLiteral("Кошелек"), store::SortOrder::Descending, m_dollar);
    const QString doc = accountRegisterDocument(accountRegisterView(reg), kToday);
    // Each amount is converted and rounded on its own: 50 / 30 = 1.67, 200 / 30 = 6.67 and 30.50 /
    // 30 = 1.02. The running balance adds those rounded figures, so 1.67 + 6.67 = 8.34 rather than
    // 250 / 30 = 8.33, and then 8.34 - 1.02 = 7.32. Newest-first order still shows, on each row,
    // the balance after that entry.
    EXPECT_EQ(doc, crlf(R"(<HTML><HEAD><meta http-equiv="Content-Type" content="text/html; charset=windows-1251"><TITLE>Баланс счета Кошелек от 13 декабря 2026</TITLE></HEAD><BODY BGCOLOR=#ffffff>
<p align=CENTER><B><FONT FACE=Arial SIZE=5>Баланс счета Кошелек от 13.12.2026</FONT></B><br><br>
<br><br>
<CENTER>
<TABLE BORDER=0 WIDTH=600>
<TR><TD WIDTH=600 VALIGN=TOP ALIGN=RIGHT>
<FONT FACE=Arial SIZE=2><b>Начальный остаток: 1.67 $ </b></FONT></TD></TR>
</TABLE>
<p></p>
<TABLE BORDER=0 WIDTH=600>
<TR><TD WIDTH=100 VALIGN=TOP>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Дата</b></FONT></TD>
<TD WIDTH=110 VALIGN=TOP align=left>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Описание</b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Приход</b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Расход</b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Баланс</b></FONT></TD>
</TR></table>
<hr width=600>
<TABLE BORDER=0 WIDTH=600>
<TR><TD WIDTH=100 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>05.12.2026</b></FONT></TD>
<TD WIDTH=110 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Еда</b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2></b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>1.02 $</b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>7.32 $</b></FONT></TD>
</TR>
<TR><TD WIDTH=100 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>01.12.2026</b></FONT></TD>
<TD WIDTH=110 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Зарплата</b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>6.67 $</b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2></b></FONT></TD>
<TD WIDTH=130 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>8.34 $</b></FONT></TD>
</TR>
</table><p></p>
<TABLE BORDER=0 WIDTH=600>
<TR><TD WIDTH=600 VALIGN=TOP ALIGN=RIGHT>
<FONT FACE=Arial SIZE=2><b>Конечный остаток: 7.32 $ </b></FONT></TD></TR>
</TABLE>
</center></table><p></p>
</body></html>
)"));
}

TEST_F(PageDocuments, EmptyRegisterKeepsBothBalanceBlocksAndTheHeadings)
{
    // The bank account has no entries, so only its opening balance can show.
    const QString doc = accountRegisterDocument(accountRegisterView(store::loadRegister(*m_db, QStringLiteral("Банк"))), kToday);
    const QString header = QStringLiteral("<TD WIDTH=130 VALIGN=TOP align=right>\r\n<FONT FACE=Arial color=#0000FF "
                                          "SIZE=2><b>Баланс</b></FONT></TD>\r\n</TR></table>\r\n<hr width=600>\r\n"
                                          "<TABLE BORDER=0 WIDTH=600>\r\n</table><p></p>\r\n");
    // With no rows, the body table is opened and closed at once, right after the headings.
    EXPECT_TRUE(doc.contains(header)) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("<b>Начальный остаток: 1000.00 руб. </b>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<b>Конечный остаток: 1000.00 </b>")));
    // No body row may be written for an empty register.
    EXPECT_FALSE(doc.contains(QStringLiteral("<TR><TD WIDTH=100 VALIGN=TOP>\r\n<FONT FACE=Arial SIZE=2>")));
}

TEST(PageDocumentsEscaping, MarkupInValuesIsEscapedAndTheProgramsOwnIsKept)
{
    AccountsListView list;
    list.rows.push_back({QStringLiteral("<b>Карта & \"Co\""), QStringLiteral("5.00 ₽")});
    list.totalLine = QStringLiteral("Сумма: 5.00 ₽");
    // The view is filled in by hand, so escaping is checked apart from anything the store does.
    const QString doc = accountsListDocument(list, kToday);
    EXPECT_TRUE(doc.contains(QStringLiteral("<FONT FACE=Arial SIZE=2>&lt;b&gt;Карта &amp; &quot;Co&quot;</FONT></TD>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<FONT FACE=Arial SIZE=2>5.00 &#8381;</FONT></TD>")));
    // The markup in the account name never reaches the page raw.
    EXPECT_FALSE(doc.contains(QStringLiteral("<b>Карта")));

    AccountRegisterView reg;
    reg.account = QStringLiteral("<b>");
    reg.rows.push_back({QStringLiteral("01.12.2026"), QStringLiteral("</b></table>"), QString(), QString(), QString()});
    // Encoded as a saved file would be, so the Cyrillic text and any character outside the code
    // page pass through toWindows1251 as well.
    const QByteArray bytes = toWindows1251(accountRegisterDocument(reg, kToday));
    EXPECT_TRUE(bytes.contains(toWindows1251(QStringLiteral("<TITLE>Баланс счета &lt;b&gt; от 13 декабря 2026</TITLE>"))));
    // The description is escaped, while the cell's own closing tags after it stay as they are.
    EXPECT_TRUE(bytes.contains("<FONT FACE=Arial SIZE=2>&lt;/b&gt;&lt;/table&gt;</b></FONT></TD>"));
    EXPECT_EQ(bytes.count("</table>"), 3); // the program's own: header, body, closing line
}

namespace {
// A single debt owed to the user: no fixed return date, part repaid, and a total line set by hand.
DebtRegisterView debtRegister()
{
    DebtRegisterView v;
    v.kind = QStringLiteral("Вам должны");
    v.rows.push_back({QStringLiteral("01.11.2026"), QStringLiteral("Бессрочный"), QStringLiteral("Кошелек"),
                      QStringLiteral("Иван"), QStringLiteral("100.00 руб."), QStringLiteral("40.00 руб."),
                      QStringLiteral("60.00 руб."), QStringLiteral("-")});
    v.totalLine = QStringLiteral("Сумма: 60.00 руб.");
    return v;
}
} // namespace

TEST(PageDocumentsDebts, SavedAndPrintedRegisterDifferOnlyInTheirFramingLines)
{
    const QString saved = debtRegisterDocument(debtRegister(), DebtDocument::Saved, kToday);
    EXPECT_EQ(saved, crlf(R"(<HTML><HEAD><meta http-equiv="Content-Type" content="text/html; charset=windows-1251"><TITLE>Долги (Вам должны) от 13 декабря 2026</TITLE></HEAD><BODY BGCOLOR=#ffffff>
<p align=CENTER><B><FONT FACE=Arial SIZE=5>Долги (Вам должны) от 13.12.2026</FONT></B><br><br>
<br><br>
<CENTER>
<p></p>
<TABLE BORDER=0 WIDTH=640>
<TR><TD WIDTH=60 VALIGN=TOP align=left>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Дата займа</b></FONT></TD>
<TD WIDTH=60 VALIGN=TOP align=left>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Дата возврата</b></FONT></TD>
<TD WIDTH=80 VALIGN=TOP align=left>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Счет</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=left>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Описание</b></FONT></TD>
<TD WIDTH=70 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Сумма</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Возвращено</b></FONT></TD>
<TD WIDTH=70 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Долг</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Осталось</b></FONT></TD>
</TR></table>
<hr width=640>
<TABLE BORDER=0 WIDTH=640>
<TR><TD WIDTH=60 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>01.11.2026</b></FONT></TD>
<TD WIDTH=60 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Бессрочный</b></FONT></TD>
<TD WIDTH=80 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Кошелек</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Иван</b></FONT></TD>
<TD WIDTH=70 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>100.00 руб.</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>40.00 руб.</b></FONT></TD>
<TD WIDTH=70 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>60.00 руб.</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>-</b></FONT></TD>
</TR>
</table><p></p>
<TABLE BORDER=0 WIDTH=640>
<TR><TD WIDTH=600 VALIGN=TOP ALIGN=RIGHT>
<FONT FACE=Arial SIZE=2><b>Сумма: 60.00 руб.</b></FONT></TD></TR>
</TABLE>
</center></table><p></p>
</body></html>
)"));

    QString printed = saved;
    // The printed form puts the center tag on the heading's last line and drops the empty
    // paragraph after it.
    printed.replace(QStringLiteral("<br><br>\r\n<CENTER>\r\n<p></p>\r\n"), QStringLiteral("<br><br><center>\r\n"));
    // The printed total block opens with a center tag, its cell spans 640 instead of 600, and it
    // ends with an empty paragraph where the saved form closes the table.
    printed.replace(QStringLiteral("</table><p></p>\r\n<TABLE BORDER=0 WIDTH=640>\r\n<TR><TD WIDTH=600 VALIGN=TOP "
                                   "ALIGN=RIGHT>\r\n<FONT FACE=Arial SIZE=2><b>Сумма: 60.00 руб.</b></FONT></TD></TR>"
                                   "\r\n</TABLE>\r\n"),
                    QStringLiteral("</table><CENTER>\r\n<TABLE BORDER=0 WIDTH=640>\r\n<TR><TD WIDTH=640 VALIGN=TOP "
                                   "ALIGN=RIGHT>\r\n<FONT FACE=Arial SIZE=2><b>Сумма: 60.00 руб.</b></FONT></TD></TR>"
                                   "\r\n<p></p>\r\n"));
    // Fails if either replacement matched nothing, which would make the next check compare the
    // saved text with itself.
    EXPECT_NE(printed, saved);
    EXPECT_EQ(debtRegisterDocument(debtRegister(), DebtDocument::Printed, kToday), printed);

    // An empty register keeps its header and total line.
    DebtRegisterView empty = debtRegister();
    // The total line comes from the view, not from the rows, so it stays 60.00 after the rows are
    // cleared.
    empty.rows.clear();
    const QString emptyDoc = debtRegisterDocument(empty, DebtDocument::Printed, kToday);
    EXPECT_TRUE(emptyDoc.contains(QStringLiteral("<TABLE BORDER=0 WIDTH=640>\r\n</table><CENTER>")));
    EXPECT_TRUE(emptyDoc.contains(QStringLiteral("<b>Сумма: 60.00 руб.</b>")));
}

TEST(PageDocumentsDebts, OverviewAndPlanDocuments)
{
    const QString overview =
        debtsOverviewDocument({QStringLiteral("0.00"), QStringLiteral("10.00 руб., 5.00 $")}, kToday);
    EXPECT_TRUE(overview.endsWith(crlf(R"(<hr width=400>
<TABLE BORDER=0 WIDTH=400>
<tr><TD WIDTH=100 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Вам должны</FONT></TD>
<TD WIDTH=300 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>0.00</FONT></TD>
<tr><TD WIDTH=100 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Вы должны</FONT></TD>
<TD WIDTH=300 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>10.00 руб., 5.00 $</FONT></TD>
</TR>

</center></table><p></p>
</body></html>
)"))) << overview.toStdString();
    EXPECT_TRUE(overview.contains(QStringLiteral("<TITLE>Состояние долгов от 13 декабря 2026</TITLE>")));

    PlanRegisterView plan;
    // The empty fourth value still gets its own empty cell.
    plan.rows.push_back({QStringLiteral("16.12.2026"), QStringLiteral("Кошелек"), QStringLiteral("Аренда"), QString(),
                         QStringLiteral("300.00 руб."), QStringLiteral("3 д.")});
    const QString doc = planRegisterDocument(plan, kToday);
    EXPECT_TRUE(doc.endsWith(crlf(R"(<TABLE BORDER=0 WIDTH=640>
<TR><TD WIDTH=100 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>16.12.2026</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Кошелек</b></FONT></TD>
<TD WIDTH=160 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Аренда</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2></b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>300.00 руб.</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>3 д.</b></FONT></TD>
</TR>
</table><p></p>
</center></table><p></p>
</body></html>
)"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("<br><br>\r\n<CENTER>\r\n</TABLE>\r\n<p></p>\r\n<TABLE BORDER=0 WIDTH=640>\r\n"
                                            "<TR><TD WIDTH=100 VALIGN=TOP>\r\n<FONT FACE=Arial color=#0000FF SIZE=2><b>"
                                            "Дата по плану</b></FONT></TD>")));
}

namespace {
// An RFC 4180 reader with ";" between fields, independent of the writer.
QList<QStringList> readCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one quote character, and a single quote ends the
            // quoted part.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Anything left over means the text did not end with CR LF.
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the last record is not ended";
    return records;
}
} // namespace

TEST_F(PageDocuments, CsvRegisterRoundTripsAndKeepsAmountsAsNumbers)
{
    // A description holding a semicolon, quotes and a line feed must come back as a single cell.
    addMoney(QStringLiteral("Банк"), QDate(2026, 12, 2), QStringLiteral("Обед; \"кафе\"\nи чай"), rub(0), rub(1200.75));
    const QString csv = accountRegisterCsv(accountRegisterView(store::loadRegister(*m_db, QStringLiteral("Банк"))));
    const QList<QStringList> records = readCsv(csv);
    // A header and one entry; the opening balance is not written as a record.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], (QStringList{QStringLiteral("Дата"), QStringLiteral("Описание"), QStringLiteral("Приход"),
                                       QStringLiteral("Расход"), QStringLiteral("Баланс"), QStringLiteral("Валюта")}));
    // Amounts lose their currency sign, which moves to a last column of its own. The balance is
    // 1000 - 1200.75 = -200.75.
    EXPECT_EQ(records[1], (QStringList{QStringLiteral("02.12.2026"), QStringLiteral("Обед; \"кафе\"\nи чай"), QString(),
                                       QStringLiteral("1200.75"), QStringLiteral("-200.75"), QStringLiteral("руб.")}));

    const QList<QStringList> accounts = readCsv(accountsListCsv(accountsListView(store::loadAccountsOverview(*m_db))));
    // A header plus three accounts, with Сейф last and its dollar sign split off.
    ASSERT_EQ(accounts.size(), 4);
    EXPECT_EQ(accounts[3], (QStringList{QStringLiteral("Сейф"), QStringLiteral("20.00"), QStringLiteral("$")}));

    // Debt and plan rows: amounts split from their sign, other cells as shown.
    const QList<QStringList> debts = readCsv(debtRegisterCsv(debtRegister()));
    ASSERT_EQ(debts.size(), 2);
    // The currency column follows the three amounts. The last cell, "-", gets an apostrophe
    // because it is a text that starts with a minus.
    EXPECT_EQ(debts[1], (QStringList{QStringLiteral("01.11.2026"), QStringLiteral("Бессрочный"), QStringLiteral("Кошелек"),
                                     QStringLiteral("Иван"), QStringLiteral("100.00"), QStringLiteral("40.00"),
                                     QStringLiteral("60.00"), QStringLiteral("руб."), QStringLiteral("'-")}));
    PlanRegisterView plan;
    plan.rows.push_back({QStringLiteral("16.12.2026"), QStringLiteral("Сейф"), QStringLiteral("Аренда"), QString(),
                         QStringLiteral("3.00 $"), QStringLiteral("-2 д.")});
    // The plan's two amount cells share one currency column after them, and the days text, which
    // starts with a minus, is guarded.
    EXPECT_EQ(readCsv(planRegisterCsv(plan)).value(1),
              (QStringList{QStringLiteral("16.12.2026"), QStringLiteral("Сейф"), QStringLiteral("Аренда"), QString(),
                           QStringLiteral("3.00"), QStringLiteral("$"), QStringLiteral("'-2 д.")}));
}

TEST(PageCsv, TextsCannotStartAFormulaAndAmountsStayNumbers)
{
    // Each case pairs a shown text with how CSV writes it. Texts starting with =, +, -, @, a tab
    // or a CR get a leading apostrophe so a spreadsheet reads them as text, not a formula. Any
    // other text is written unchanged, and an empty text stays empty.
    const struct {
        QString shown;
        QString written;
    } texts[] = {
        {QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), QStringLiteral("'=HYPERLINK(\"http://x\";\"y\")")},
        {QStringLiteral("+1+1"), QStringLiteral("'+1+1")},
        {QStringLiteral("-2+3+cmd|' /C calc'!A0"), QStringLiteral("'-2+3+cmd|' /C calc'!A0")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\t=1"), QStringLiteral("'\t=1")},
        {QStringLiteral("\r=1"), QStringLiteral("'\r=1")},
        {QStringLiteral("-12.50"), QStringLiteral("'-12.50")}, // a text that looks like an amount is still a text
        {QStringLiteral("Обед = 2+2"), QStringLiteral("Обед = 2+2")},
        {QString(), QString()},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.shown.toStdString());
        AccountRegisterView reg;
        // The same "-12.50" is a text in the description column yet stays a plain number in the
        // amount columns.
        reg.rows.push_back({QStringLiteral("02.12.2026"), t.shown, QString(), QStringLiteral("12.50 руб."),
                            QStringLiteral("-12.50 руб.")});
        EXPECT_EQ(readCsv(accountRegisterCsv(reg)).value(1),
                  (QStringList{QStringLiteral("02.12.2026"), t.written, QString(), QStringLiteral("12.50"),
                               QStringLiteral("-12.50"), QStringLiteral("руб.")}));

        AccountsListView list;
        list.rows.push_back({t.shown, QStringLiteral("-3.00 руб.")});
        EXPECT_EQ(readCsv(accountsListCsv(list)).value(1), (QStringList{t.written, QStringLiteral("-3.00"), QStringLiteral("руб.")}));

        DebtRegisterView debts;
        debts.rows.push_back({QStringLiteral("01.11.2026"), QStringLiteral("Бессрочный"), t.shown, t.shown,
                              QStringLiteral("-1.00"), QString(), QStringLiteral("0.00"), QStringLiteral("-")});
        EXPECT_EQ(readCsv(debtRegisterCsv(debts)).value(1),
                  (QStringList{QStringLiteral("01.11.2026"), QStringLiteral("Бессрочный"), t.written, t.written,
                               QStringLiteral("-1.00"), QString(), QStringLiteral("0.00"), QString(), QStringLiteral("'-")}));
    }

    // The currency sign is a text as well; the amount in front of it stays a number.
    PlanRegisterView plan;
    // The currency part "=1+1" is guarded like any other text, while "-3.00" in front of it stays
    // an amount.
    plan.rows.push_back({QStringLiteral("16.12.2026"), QStringLiteral("Сейф"), QStringLiteral("Аренда"),
                         QStringLiteral("-3.00 =1+1"), QString(), QStringLiteral("2 д.")});
    EXPECT_EQ(readCsv(planRegisterCsv(plan)).value(1),
              (QStringList{QStringLiteral("16.12.2026"), QStringLiteral("Сейф"), QStringLiteral("Аренда"),
                           QStringLiteral("-3.00"), QString(), QStringLiteral("'=1+1"), QStringLiteral("2 д.")}));
}

TEST_F(PageDocuments, FileMenuCopiesFollowTheSharedSkeleton)
{
    // The file-menu copy of the accounts list is 300 wide instead of 600, writes body rows with
    // lower-case tags, and labels its total row Итог: instead of Сумма:.
    const QString budget = fileMenuDocument(accountsListView(store::loadAccountsOverview(*m_db)), kToday);
    EXPECT_EQ(budget, crlf(R"(<HTML><HEAD><meta http-equiv="Content-Type" content="text/html; charset=windows-1251"><TITLE>Бюджет от 13 декабря 2026</TITLE></HEAD><BODY BGCOLOR=#ffffff>
<p align=CENTER><B><FONT FACE=Arial SIZE=5>Бюджет от 13.12.2026</FONT></B><br><br>
<br><br>
<CENTER>
<TABLE BORDER=0 WIDTH=300>
<TR><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Счет</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial color=#0000FF SIZE=2><b>Баланс</b></FONT></TD>
</TR></table>
<hr width=300>
<TABLE BORDER=0 WIDTH=300>
<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Банк</FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>1000.00 руб.</FONT></TD>
</TR>

<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Кошелек</FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>219.50 руб.</FONT></TD>
</TR>

<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>Сейф</FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>20.00 $</FONT></TD>
</TR>

<tr><TD WIDTH=200 VALIGN=TOP>
<FONT FACE=Arial SIZE=2><b>Итог:</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2><b>1219.50 руб., 20.00 $</b></FONT></TD>
</TR>
</center></table><p></p>
</body></html>
)"));

    // The others: their title, their first body row and how they end.
    const QString reg = fileMenuDocument(accountRegisterView(store::loadRegister(*m_db, QStringLiteral("Кошелек"))), kToday);
    EXPECT_TRUE(reg.contains(QStringLiteral("<TITLE>Баланс счета Кошелек от 13 декабря 2026</TITLE>")));
    // Oldest first here: the first row is the salary, with a balance of 50 + 200 = 250.
    EXPECT_TRUE(reg.contains(crlf(R"(<TABLE BORDER=0 WIDTH=600>
<tr><TD WIDTH=100 VALIGN=TOP>
<FONT FACE=Arial SIZE=2>01.12.2026</b></FONT></TD>
<TD WIDTH=200 VALIGN=TOP align=left>
<FONT FACE=Arial SIZE=2>Зарплата</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>200.00 руб.</b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2></b></FONT></TD>
<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>250.00 руб.</b></FONT></TD>
</TR>
)"))) << reg.toStdString();
    // The register copy ends with its closing balance block, then an empty paragraph before the
    // shared closing lines.
    EXPECT_TRUE(reg.endsWith(crlf(R"(</table><p></p>
<TABLE BORDER=0 WIDTH=600>
<TR><TD WIDTH=600 VALIGN=TOP ALIGN=RIGHT>
<FONT FACE=Arial SIZE=2><b>Конечный остаток: 219.50 руб. </b></FONT></TD></TR>
</TABLE>
<p></p>
</center></table><p></p>
</body></html>
)")));

    const QString debts = fileMenuDocument(debtRegister(), kToday);
    EXPECT_TRUE(debts.contains(QStringLiteral("<TITLE>Долги (Вам должны) от 13 декабря 2026</TITLE>")));
    // The debt copy writes its first body row with a lower-case tag.
    EXPECT_TRUE(debts.contains(QStringLiteral("<tr><TD WIDTH=60 VALIGN=TOP align=left>\r\n<FONT FACE=Arial SIZE=2>01.11.2026</b></FONT></TD>")));
    // The debt copy's total cell spans 640.
    EXPECT_TRUE(debts.contains(QStringLiteral("<TR><TD WIDTH=640 VALIGN=TOP ALIGN=RIGHT>\r\n<FONT FACE=Arial SIZE=2><b>Сумма: 60.00 руб.</b></FONT></TD></TR>")));

    const QString state = fileMenuDocument(DebtsOverviewView{QStringLiteral("0.00"), QStringLiteral("5.00 $")}, kToday);
    // The overview copy is 300 wide, split into columns of 100 and 200.
    EXPECT_TRUE(state.contains(QStringLiteral("<hr width=300>")));
    EXPECT_TRUE(state.contains(QStringLiteral("<tr><TD WIDTH=100 VALIGN=TOP align=left>\r\n<FONT FACE=Arial SIZE=2>Вы должны</FONT></TD>\r\n"
                                              "<TD WIDTH=200 VALIGN=TOP align=right>\r\n<FONT FACE=Arial SIZE=2>5.00 $</FONT></TD>")));

    PlanRegisterView plan;
    plan.rows.push_back({QStringLiteral("16.12.2026"), QStringLiteral("Кошелек"), QStringLiteral("Аренда"), QString(),
                         QStringLiteral("300.00 руб."), QStringLiteral("3 д.")});
    const QString planDoc = fileMenuDocument(plan, kToday);
    EXPECT_TRUE(planDoc.contains(QStringLiteral("<TITLE>Планирование от 13 декабря 2026</TITLE>")));
    // The last column holds the days left, as its heading says.
    EXPECT_TRUE(planDoc.endsWith(crlf(R"(<TD WIDTH=100 VALIGN=TOP align=right>
<FONT FACE=Arial SIZE=2>3 д.</b></FONT></TD>
</TR>

</center></table><p></p>
</body></html>
)"))) << planDoc.toStdString();
}

// Written row by row in blocks, the register's document and CSV are the held view's, byte for byte,
// in both orders and a converted view, past several blocks.
TEST_F(PageDocuments, RegisterWrittenAsReadIsTheViewsDocument)
{
    // 1500 entries, so the writers must emit several blocks. Every third description is "=1+2",
    // for the CSV guarding; the rest carry markup and quotes. Even i adds an income of 10 + i, and
    // odd i an expense of 3.5 + i.
    for (int i = 0; i < 1500; ++i)
        addMoney(QStringLiteral("Банк"), QDate(2020, 1, 1).addDays(i), i % 3 ? QStringLiteral("Еда <и> \"кафе\"") : QStringLiteral("=1+2"),
                 rub(i % 2 ? 0 : 10 + i), rub(i % 2 ? 3.5 + i : 0));
    // Both sort orders, each in roubles and converted to dollars.
    for (const auto order : {store::SortOrder::Ascending, store::SortOrder::Descending})
        for (const std::optional<qint64> currency : {std::optional<qint64>(), std::optional<qint64>(m_dollar)}) {
            const store::Register reg = store::loadRegister(*m_db, QStringLiteral("Банк"), order, currency);
            QString html, csv;
            int blocks = 0;
            // The writer hands over the document in pieces. Joined, they must match the
            // whole-document function's output for the same register.
            writeAccountRegisterDocument(reg, kToday, [&](QStringView b) {
                html += b;
                ++blocks;
            });
            writeAccountRegisterCsv(reg, [&](QStringView b) { csv += b; });
            // More than two blocks shows that the document really was written in parts.
            EXPECT_GT(blocks, 2);
            EXPECT_EQ(html, accountRegisterDocument(accountRegisterView(reg), kToday));
            EXPECT_EQ(csv, accountRegisterCsv(accountRegisterView(reg)));
        }
}
