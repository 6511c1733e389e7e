/*
 * Tests statement reading and import end to end. The readers (readOfx, readQif, readCsv,
 * readStatementFile) turn bytes into StatementRow values that keep each operation's source line,
 * and refuse bad input with a StatementError naming that line. previewImport then turns rows into
 * ImportRow values carrying kind, account, duplicate and ticked flags. importRows writes the
 * ticked rows into the household through the fixture's m_db, and can also add new kinds to the
 * books. The fixture gives each test a household with a zero-balance card account; tableRows and
 * snapshot inspect what was written. Calls follow the order read, preview, then optionally
 * chooseAccount or newKinds, then importRows.
 */
#include "file/database.h"
#include "file/error.h"
#include "generator.h"
#include "statements.h"
#include "store/import/statement.h"
#include "store/import/statement_account.h"
#include "store/import/statement_import.h"
#include "store/kinds.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <QFile>
#include <algorithm>
#include <iconv.h>

using namespace vx::store;
namespace tools = vx::tools;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {

using vx::test::kCard;

// The output buffer can be as large as the UTF-8 input because Windows-1251 never needs more bytes
// than UTF-8. ASCII stays one byte, and Cyrillic shrinks from two bytes to one. For example,
// "Ёлка" is 8 bytes in UTF-8 and becomes 4, leaving outLeft at 4, so the truncate drops 4 bytes.
QByteArray toWindows1251(const QString& text)
{
    QByteArray in = text.toUtf8();
    QByteArray out(in.size(), '\0');
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // iconv returns size_t(-1) when it stops at a character the code page lacks, so such a test
    // text fails here. The caller still gets whatever was converted before that point.
    EXPECT_NE(done, size_t(-1));
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// The second and third rules share the word "зарплата" but differ in side. Because of this, the
// salary credit in ofxStatement must get "Зарплата" from the income rule. Getting "Не для прихода"
// would show that the rule's side was ignored.
std::vector<KindRule> cardRules()
{
    return {{RuleSide::Expense, QStringLiteral("пятерочка"), QStringLiteral("Продукты")},
            {RuleSide::Income, QStringLiteral("зарплата"), QStringLiteral("Зарплата")},
            {RuleSide::Expense, QStringLiteral("зарплата"), QStringLiteral("Не для прихода")}};
}

// SetUp opens the card account at zero, so after an import its balance is just the sum of what was
// written.
class Import : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(kCard, rub(0));
    }
    // The QFile closes when it leaves scope at return, which flushes the bytes before the caller
    // opens the returned path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(pathOf(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

// An OFX 1.x (SGML) statement as banks send it: header lines, then unclosed leaf elements.
QByteArray ofxStatement()
{
    return QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:UTF-8\r\n"
                          "CHARSET:NONE\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
                          "<OFX>\r\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
                          "<STMTRS><CURDEF>RUB<BANKACCTFROM><BANKID>044525225<ACCTID>40817810000000000001"
                          "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20260301<DTEND>20260331\r\n"
                          "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20260302\r\n<TRNAMT>-1234.50\r\n<FITID>1\r\n"
                          "<NAME>ПЯТЁРОЧКА 1234\r\n<MEMO>Покупка по карте\r\n</STMTTRN>\r\n"
                          "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20260305120000[+3:MSK]\r\n<TRNAMT>50000.00\r\n"
                          "<FITID>2\r\n<NAME>Зарплата за февраль\r\n</STMTTRN>\r\n"
                          "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20260331235959\r\n<TRNAMT>-99.99\r\n<FITID>3\r\n"
                          "<NAME>Аптека\r\n</STMTTRN>\r\n"
                          "</BANKTRANLIST><LEDGERBAL><BALAMT>48665.51<DTASOF>20260331</LEDGERBAL>\r\n"
                          "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n")
        .toUtf8();
}

} // namespace

// monthFirst only matters for slash forms. "05/03/2026" with false and "03/05/2026" with true both
// give 5 March. An impossible day, a word, an empty string or a form missing the day each give an
// invalid QDate.
TEST(StatementText, DatesInTheCommonForms)
{
    const struct {
        const char* text;
        bool monthFirst;
        QDate date;
    } cases[] = {
        {"05.03.2026", false, {2026, 3, 5}},
        {"5.3.26", false, {2026, 3, 5}},
        {"2026-03-05", false, {2026, 3, 5}},
        {"05.03.2026 14:22:01", false, {2026, 3, 5}},
        {"2026-03-05T10:00:00", false, {2026, 3, 5}},
        {"05/03/2026", false, {2026, 3, 5}},
        {"03/05/2026", true, {2026, 3, 5}},
        {" 3/ 5'26", true, {2026, 3, 5}},
        {"25/12/2025", true, {2025, 12, 25}},
        {"20260305", false, {2026, 3, 5}},
        {"31.02.2026", false, {}},
        {"завтра", false, {}},
        {"", false, {}},
        {"12.2026", false, {}},
    };
    // The text is streamed into the failure message so a failing case can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(parseStatementDate(QString::fromUtf8(c.text), c.monthFirst), c.date) << c.text;
}

// A single separator followed by exactly three digits reads as grouping, so "1,234" gives 1234 and
// "12.345" gives 12345. Where both separators appear, the last one is decimal, so "1.234,56" gives
// 1234.56. Four decimal places, as in "1.0001", are refused. Parentheses and the U+2212 sign both
// make the amount negative.
TEST(StatementText, AmountsWithGroupingCommasAndSigns)
{
    const struct {
        const char* text;
        // std::nullopt marks text that must be refused rather than read as some amount.
        std::optional<Money> amount;
    } cases[] = {
        {"1234.56", rub(1234.56)},  {"-1234,56", rub(-1234.56)},
        {"1 234,56", rub(1234.56)}, {"1\u00a0234,56", rub(1234.56)},
        {"1,234.56", rub(1234.56)}, {"1.234,56", rub(1234.56)},
        {"+12", rub(12)},           {"\u22125,00", rub(-5)},
        {"(7.50)", rub(-7.5)},      {"1,234", rub(1234)},
        {"12.50 руб.", rub(12.5)},  {"-0.5", rub(-0.5)},
        {"12.345", rub(12345)},     {"1.2.3", std::nullopt},
        {"abc", std::nullopt},      {"", std::nullopt},
        {"12..5", std::nullopt},    {"1.0001", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseStatementAmount(QString::fromUtf8(c.text)), c.amount) << c.text;
}

// NAME and MEMO are joined with a space into the row text. A posting time, even one with a zone
// suffix such as "[+3:MSK]", does not move the date.
TEST_F(Import, OfxStatementImportedWithKindsByRule)
{
    const std::vector<StatementRow> rows = readOfx(write(QStringLiteral("s.ofx"), ofxStatement()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].date, QDate(2026, 3, 2));
    EXPECT_EQ(rows[0].amount, rub(-1234.5));
    EXPECT_EQ(rows[0].text, QStringLiteral("ПЯТЁРОЧКА 1234 Покупка по карте"));
    EXPECT_EQ(rows[0].line, 15);
    EXPECT_EQ(rows[1].date, QDate(2026, 3, 5));
    EXPECT_EQ(rows[2].date, QDate(2026, 3, 31)); // late in the day, still that day
    EXPECT_EQ(rows[2].line, 30);

    // Rules are matched against the statement text. A row that no rule fits and that has no
    // category keeps an empty kind.
    const std::vector<ImportRow> preview = previewImport(*m_db, kCard, rows, cardRules());
    EXPECT_EQ(preview[0].kind, QStringLiteral("Продукты")); // ё in the statement, е in the rule
    EXPECT_EQ(preview[1].kind, QStringLiteral("Зарплата")); // the income rule, not the expense one
    EXPECT_EQ(preview[2].kind, QString());
    EXPECT_EQ(importRows(*m_db, kCard, preview), 3);
    // Each row reads id|account|date|kind|income|expense|text, with amounts in kopecks. Expenses
    // are positive in their own column, so -1234.50 becomes 123450 and the 50000.00 credit becomes
    // 5000000.
    EXPECT_EQ(tableRows("money"), (QStringList{"1|Карта|2026-03-02|Продукты|0|123450|ПЯТЁРОЧКА 1234 Покупка по карте",
                                               "2|Карта|2026-03-05|Зарплата|5000000|0|Зарплата за февраль",
                                               "3|Карта|2026-03-31||0|9999|Аптека"}));
    // importRows with no fourth argument also adds the kinds it used to the books. The test
    // NewKindsListedOnceAndLongCategoriesCut shows that passing false leaves the books as they
    // were.
    EXPECT_TRUE(bookHasKind(*m_db, KindBook::Expense, QStringLiteral("Продукты")));
    EXPECT_TRUE(bookHasKind(*m_db, KindBook::Income, QStringLiteral("Зарплата")));
}

TEST_F(Import, OfxInTheXmlFormReadsAlike)
{
    const QByteArray xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" "
            "OLDFILEUID=\"NONE\" "
            "NEWFILEUID=\"NONE\"?>\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE>"
            "<SEVERITY>INFO</SEVERITY></STATUS><STMTRS><CURDEF>RUB</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>2</"
            "ACCTID>"
            "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM><BANKTRANLIST><DTSTART>20260301</DTSTART><DTEND>20260331</"
            "DTEND>\n"
            "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260302</DTPOSTED><TRNAMT>-12.00</TRNAMT><FITID>1</FITID>"
            "<NAME>Кофе &amp; булка</NAME></STMTTRN>\n</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n")
            .toUtf8();
    const std::vector<StatementRow> rows = readOfx(write(QStringLiteral("s.qfx"), xml));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date, QDate(2026, 3, 2));
    EXPECT_EQ(rows[0].amount, rub(-12));
    EXPECT_EQ(rows[0].text, QStringLiteral("Кофе & булка"));
    EXPECT_EQ(rows[0].line, 4);
    // The extension decides the format regardless of case, so ".QFX" counts as OFX.
    EXPECT_EQ(formatOfPath(QStringLiteral("/x/S.QFX")), StatementFormat::Ofx);
}

// An investment statement (operations of other shapes than <STMTTRN>) goes to LibOFX, within its
// small limits.
TEST_F(Import, InvestmentStatementReadThroughTheLibrary)
{
    const QByteArray head = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:UTF-8\nCHARSET:NONE\n"
                            "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n";
    const QByteArray operation =
        "<BUYSTOCK><INVBUY><INVTRAN><FITID>1<DTTRADE>20260310</INVTRAN><SECID><UNIQUEID>123"
        "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10<UNITPRICE>100<TOTAL>-1000<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY>"
        "<BUYTYPE>BUY</BUYSTOCK>\n";
    // Each BUYSTOCK takes a line of its own. One INVBANKTRAN always follows, so the result holds
    // operations + 1 operations in all.
    const auto statement = [&](int operations) -> QByteArray {
        QByteArray ofx = head + "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
                                "<INVSTMTRS><DTASOF>20260331<CURDEF>RUB<INVACCTFROM><BROKERID>b<ACCTID>1</INVACCTFROM>\n"
                                "<INVTRANLIST><DTSTART>20260301<DTEND>20260331\n";
        for (int i = 0; i < operations; ++i)
            ofx += operation;
        return ofx + "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260311<TRNAMT>500<FITID>2<NAME>Пополнение"
                     "</STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN>\n</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS>"
                     "</INVSTMTMSGSRSV1></OFX>\n";
    };
    const std::vector<StatementRow> rows = readOfx(write(QStringLiteral("inv.ofx"), statement(1)));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, QDate(2026, 3, 10));
    EXPECT_EQ(rows[0].amount, rub(-1000));
    EXPECT_EQ(rows[0].line, 14);
    EXPECT_EQ(rows[1].amount, rub(500));
    EXPECT_EQ(rows[1].text, QStringLiteral("Пополнение"));
    // With 2,001 buy operations the reader refuses the file as a whole instead of returning a
    // partial list.
    EXPECT_THROW(readOfx(write(QStringLiteral("many.ofx"), statement(2'001))), StatementError);
}

TEST_F(Import, OfxWithoutATransactionAmountNamesItsLine)
{
    QByteArray ofx = ofxStatement();
    ofx.replace("<TRNAMT>50000.00\r\n", "");
    try {
        readOfx(write(QStringLiteral("bad.ofx"), ofx));
        FAIL() << "read";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), 23);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Строка 23: "))) << e.message().toStdString();
    }
    EXPECT_THROW(readOfx(write(QStringLiteral("x.ofx"), "just text")), StatementError);
}

// What a damaged or hostile statement would have imported as a guess is refused, naming the line.
TEST_F(Import, WrongOrCutStatementsRefusedWithTheirLine)
{
    // with copies the statement before replacing, so each case edits a fresh copy of ofxStatement.
    const QByteArray ofx = ofxStatement();
    const auto with = [&ofx](const char* from, const char* to) { return QByteArray(ofx).replace(from, to); };
    const QByteArray qifHead = "!Type:Bank\nD01.02.2026\nT-5\nPА\n";
    const struct {
        const char* name;
        QByteArray bytes;
        int line;
        const char* says;
    } cases[] = {
        {"a.ofx", with("<DTPOSTED>20260302", "<DTPOSTED>20241399"), 17, "не удалось прочитать дату \"20241399\""},
        {"b.ofx", with("<DTPOSTED>20260302", "<DTPOSTED>19000229"), 17, "не удалось прочитать дату"},
        {"c.ofx", with("<DTPOSTED>20260302\r\n", ""), 15, "у операции нет даты"},
        {"d.ofx", with("<TRNAMT>-1234.50", "<TRNAMT>-1234.505"), 18, "не удалось прочитать сумму \"-1234.505\""},
        {"e.ofx", ofx.left(ofx.indexOf("<TRNAMT>-1234.50") + 13), 18, "файл обрывается: элемент <STMTTRN> (строка 15)"},
        {"f.ofx", with("<STMTTRN>\r\n<TRNTYPE>CREDIT", "<STMTTRN>\r\n<STMTTRN>\r\n<TRNTYPE>CREDIT"), 24,
         "операция <STMTTRN> внутри другой операции (строка 23)"},
        {"g.ofx", "<OFX>", 1, "файл обрывается: элемент <OFX>"},
        {"h.ofx", with("<NAME>Аптека\r\n</STMTTRN>", "<NAME>Аптека"), 36,
         "элемент <STMTTRN> (строка 30) не закрыт до </BANKTRANLIST>"},
        {"i.ofx", "<html><body>выписка</body></html>", 1, "это не выписка OFX"},
        // Two QIF records run together (the ^ between them lost), and a file cut after a record's amount.
        {"a.qif", qifHead + "D02.02.2026\nT-6\nPБ\n^\n", 5, "вторая дата в одной операции"},
        {"b.qif", qifHead + "^\nD02.02.2026\nT-1178", 6, "операция не завершена строкой ^"},
        {"c.qif", qifHead + "!Type:Bank\n", 2, "операция не завершена строкой ^"},
    };
    // ADD_FAILURE lets the loop go on, so every case is checked even after one of them reads
    // instead of failing.
    for (const auto& c : cases) {
        try {
            const auto rows = readStatementFile(write(QString::fromLatin1(c.name), c.bytes), CsvOptions());
            ADD_FAILURE() << c.name << ": read " << rows.size() << " rows";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << c.name << ": " << e.message().toStdString();
        }
    }
}

// Lines ended by a lone CR (old Macs) read as lines, in every format; a tag-only statement reads
// as no rows, which the window explains.
TEST_F(Import, CrOnlyFilesAndEmptyStatements)
{
    QByteArray ofx = ofxStatement();
    ofx.replace("\r\n", "\r");
    const std::vector<StatementRow> fromOfx = readOfx(write(QStringLiteral("cr.ofx"), ofx));
    ASSERT_EQ(fromOfx.size(), 3u);
    EXPECT_EQ(fromOfx[2].line, 30);
    const std::vector<StatementRow> fromQif = readQif("!Type:Bank\rD01.02.2026\rT-5\rPА\r^\rD02.02.2026\rT7\r^\r");
    ASSERT_EQ(fromQif.size(), 2u);
    EXPECT_EQ(fromQif[1].line, 6);
    EXPECT_EQ(fromQif[1].amount, rub(7));
    const std::vector<StatementRow> fromCsv = readCsv("h\r2026-03-01;-1;a\r2026-03-02;2;\"b\rc\"\r2026-03-03;3;d", {});
    ASSERT_EQ(fromCsv.size(), 3u);
    EXPECT_EQ(fromCsv[2].line, 5);

    // A statement with tags but no operations reads as an empty list, not an error.
    // emptyStatementReason supplies the text that explains it.
    EXPECT_TRUE(readOfx(write(QStringLiteral("empty.ofx"), "<OFX><BANKMSGSRSV1></BANKMSGSRSV1></OFX>")).empty());
    EXPECT_FALSE(emptyStatementReason(StatementFormat::Ofx, {}).isEmpty());
    EXPECT_TRUE(emptyStatementReason(StatementFormat::Csv, {}).contains(QStringLiteral("(1)")));
}

// Past the limits a statement is refused before it is read whole; a read told to stop stops.
TEST_F(Import, LimitsAndCancelling)
{
    // resize makes a file one byte over kMaxStatementBytes without writing any data. The size
    // check must refuse it by size alone.
    QFile huge(pathOf(QStringLiteral("huge.csv")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kMaxStatementBytes + 1)); // sparse: nothing is written
    huge.close();
    try {
        readStatementFile(huge.fileName(), {});
        FAIL() << "read";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("больше 64 МБ"))) << e.message().toStdString();
    }
    EXPECT_THROW(readStatementFile(m_dir.path(), {}), StoreError); // a folder

    QByteArray many = "h\n";
    for (int i = 0; i <= kMaxStatementRows; ++i)
        many += "2026-03-01;1;x\n";
    try {
        readCsv(many, {});
        FAIL() << "read";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), kMaxStatementRows + 2);
    }

    // A control cancelled in advance must stop each reader even on a one-row input.
    ReadControl control;
    control.cancel();
    EXPECT_THROW(readCsv("h\n2026-03-01;1;x\n", {}, &control), StatementCancelled);
    EXPECT_THROW(readQif("D01.02.2026\nT1\n^\n", &control), StatementCancelled);
    EXPECT_THROW(readOfx(write(QStringLiteral("s.ofx"), ofxStatement()), &control), StatementCancelled);
}

TEST_F(Import, QifStatementWithCategoriesAndDayMonthDates)
{
    const QString qif = QStringLiteral("!Type:Bank\n"
                                       "D25/03/2026\nT-1,234.50\nPПятёрочка\nMмагазин у дома\nLFood:Groceries\n^\n"
                                       "D 2/ 4'26\nU300.00\nPПеревод от мамы\nL[Кошелек]\n^\n"
                                       "D03/04/2026\nT-15\nPКофейня\nLКафе\n^\n");
    const std::vector<StatementRow> rows = readQif(qif.toUtf8());
    ASSERT_EQ(rows.size(), 3u);
    // One date with a day above 12 in front makes the whole file day/month.
    EXPECT_EQ(rows[0].date, QDate(2026, 3, 25));
    EXPECT_EQ(rows[1].date, QDate(2026, 4, 2));
    EXPECT_EQ(rows[2].date, QDate(2026, 4, 3));
    EXPECT_EQ(rows[0].text, QStringLiteral("Пятёрочка магазин у дома"));
    EXPECT_EQ(rows[1].line, 8);
    EXPECT_EQ(rows[1].category, QString()); // a transfer, not a category

    // The first row has the category "Food:Groceries", but the "пятерочка" rule decides its kind.
    // A bracketed L line names a transfer, so it leaves the category empty.
    const std::vector<ImportRow> preview = previewImport(*m_db, kCard, rows, cardRules());
    EXPECT_EQ(preview[0].kind, QStringLiteral("Продукты")); // the rule before the category
    EXPECT_EQ(preview[2].kind, QStringLiteral("Кафе"));     // the category when no rule fits
    EXPECT_EQ(importRows(*m_db, kCard, preview), 3);
    EXPECT_EQ(tableRows("money").size(), 3);

    // Windows-1251 is recognised without being told, and a record without a date is refused.
    const std::vector<StatementRow> cp =
        readQif(toWindows1251(QStringLiteral("!Type:CCard\nD01.02.2026\nT-5\nPЁлка\n^\n")));
    ASSERT_EQ(cp.size(), 1u);
    EXPECT_EQ(cp[0].text, QStringLiteral("Ёлка"));
    try {
        readQif("!Type:Bank\nD01.02.2026\nT-5\n^\nPNo date\nT-1\n^\n");
        FAIL() << "read";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), 5);
    }
}

TEST_F(Import, CsvWithSemicolonsQuotesAndWindows1251)
{
    // Doubled quotes inside a quoted field become one quote, and a separator inside quotes is
    // text. A quoted line break becomes a space. The blank line yields no row but still counts
    // toward the line numbers of later rows.
    const QString text = QStringLiteral("Дата;Описание;Приход;Расход\r\n"
                                        "01.03.2026;\"ООО \"\"Ромашка\"\"; оплата\";;1 500,00\r\n"
                                        "02.03.2026;\"Возврат\nпо чеку\";250,50;\r\n"
                                        "\r\n"
                                        "05.03.2026;Ёлочные игрушки;;99,90\r\n");
    CsvOptions o;
    o.separator = QLatin1Char(';');
    o.encoding = TextEncoding::Windows1251;
    o.descriptionColumn = 1;
    // With amountColumn at -1, amounts come from separate income and expense columns, and an
    // expense is negated: "1 500,00" becomes -1500.
    o.amountColumn = -1;
    o.incomeColumn = 2;
    o.expenseColumn = 3;
    const std::vector<StatementRow> rows = readCsv(toWindows1251(text), o);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, QStringLiteral("ООО \"Ромашка\"; оплата"));
    EXPECT_EQ(rows[0].amount, rub(-1500));
    EXPECT_EQ(rows[1].text, QStringLiteral("Возврат по чеку"));
    EXPECT_EQ(rows[1].amount, rub(250.5));
    EXPECT_EQ(rows[2].line, 6); // the quoted line break and the blank line count
    EXPECT_EQ(rows[2].text, QStringLiteral("Ёлочные игрушки"));

    // A first guess finds the separator and the code page.
    const CsvOptions guess = guessCsvOptions(toWindows1251(text));
    EXPECT_EQ(guess.separator, QLatin1Char(';'));
    EXPECT_EQ(guess.encoding, TextEncoding::Windows1251);
    EXPECT_EQ(guessCsvOptions("date,amount,text\n1,2,3\n").separator, QLatin1Char(','));
    EXPECT_EQ(guessCsvOptions("date\tamount\n").encoding, TextEncoding::Utf8);
    EXPECT_EQ(guessCsvOptions("date\tamount\n").separator, QLatin1Char('\t'));

    // The options survive the settings, and bad text gives the defaults.
    EXPECT_EQ(csvOptionsFromText(csvOptionsToText(o)), o);
    EXPECT_EQ(csvOptionsFromText(QStringLiteral("{broken")), CsvOptions());
    const std::vector<KindRule> rules = cardRules();
    EXPECT_EQ(rulesFromText(rulesToText(rules)), rules);
}

// Of the two hand entries, only the first should match a statement row. The second has the same
// date and amount as the 31 March row but a different text, so it must stay a separate operation.
TEST_F(Import, DuplicatesMarkedUntickedAndSkipped)
{
    // Entered by hand before the statement came: the kind, no comment.
    addMoney(kCard, QDate(2026, 3, 2), QStringLiteral("Продукты"), rub(0), rub(1234.5));
    // Same date and amount, but another operation.
    addMoney(kCard, QDate(2026, 3, 31), QStringLiteral("Такси"), rub(0), rub(99.99));
    const std::vector<StatementRow> rows = readOfx(write(QStringLiteral("s.ofx"), ofxStatement()));
    std::vector<ImportRow> preview = previewImport(*m_db, kCard, rows, cardRules());
    EXPECT_TRUE(preview[0].duplicate);
    EXPECT_FALSE(preview[0].ticked);
    EXPECT_FALSE(preview[1].duplicate);
    EXPECT_FALSE(preview[2].duplicate);
    // Only the two ticked rows are written, because a duplicate starts unticked.
    EXPECT_EQ(importRows(*m_db, kCard, preview), 2);

    // The same statement again: every row is there already, and nothing is written twice.
    preview = previewImport(*m_db, kCard, rows, cardRules());
    for (const ImportRow& r : preview)
        EXPECT_TRUE(r.duplicate && !r.ticked) << r.row.text.toStdString();
    // On the second pass all three rows match, so nothing is written. The table keeps 4 rows: 2
    // entered by hand and 2 imported.
    EXPECT_EQ(importRows(*m_db, kCard, preview), 0);
    EXPECT_EQ(tableRows("money").size(), 4);

    // Two like operations in the statement and one in the account (another account's does not
    // count): only one is a duplicate.
    const std::vector<StatementRow> twice = {{QDate(2026, 3, 2), rub(-1234.5), QStringLiteral("Пятерочка"), {}, 1},
                                             {QDate(2026, 3, 2), rub(-1234.5), QStringLiteral("Пятерочка"), {}, 2}};
    addMoney(kCard, QDate(2026, 3, 2), QStringLiteral("Пятерочка"), rub(0), rub(1234.5));
    addMoney(QStringLiteral("Другой"), QDate(2026, 3, 2), QStringLiteral("Пятерочка"), rub(0), rub(1234.5));
    // One matching entry on the card can pair with only one of the two identical statement rows.
    // The entry on another account does not count.
    preview = previewImport(*m_db, kCard, twice, {});
    EXPECT_EQ(int(preview[0].duplicate) + int(preview[1].duplicate), 1);

    // similarTexts ignores case, ё versus е, punctuation and word order. A differing word breaks
    // the match, and two empty texts never match.
    EXPECT_TRUE(similarTexts(QStringLiteral("ПЯТЁРОЧКА 1234"), QStringLiteral("пятерочка, 1234!")));
    EXPECT_TRUE(similarTexts(QStringLiteral("Оплата мобильной связи МТС"), QStringLiteral("МТС мобильной связи")));
    EXPECT_FALSE(similarTexts(QStringLiteral("Оплата услуг"), QStringLiteral("Оплата товаров")));
    EXPECT_FALSE(similarTexts(QString(), QString()));
}

TEST_F(Import, BadLineReportedWithItsNumberAndNothingWritten)
{
    CsvOptions o;
    o.separator = QLatin1Char(',');
    o.descriptionColumn = 2;
    const QByteArray csv = "date,amount,text\n2026-03-01,-10.00,one\n2026-03-02,-20.00,two\n2026-03-03,десять,three\n";
    try {
        readCsv(csv, o);
        FAIL() << "read";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(e.message(), QStringLiteral("Строка 4: не удалось прочитать сумму \"десять\"."));
    }
    // The description column 2 is missing from a two-field row, so the row is refused rather than
    // read with an empty text.
    EXPECT_THROW(readCsv("h\n2026-03-01;1\n", o), StatementError);        // no such column
    EXPECT_THROW(readCsv("h\n\"2026-03-01,1,open\n", o), StatementError); // quote left open

    // A row that reads but cannot be written: over the largest amount, or a kind of ours.
    const auto before = snapshot();
    std::vector<StatementRow> rows = readCsv(csv.left(csv.lastIndexOf("2026-03-03")), o);
    rows.push_back({QDate(2026, 3, 4), Money::fromKopecks(100'000'000'000'000), QStringLiteral("huge"), {}, 9});
    std::vector<ImportRow> preview = previewImport(*m_db, kCard, rows, {});
    try {
        importRows(*m_db, kCard, preview);
        FAIL() << "written";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), 9);
    }
    EXPECT_EQ(snapshot(), before);

    preview.pop_back();
    preview[1].kind = QStringLiteral("Возврат долга Пете");
    try {
        importRows(*m_db, kCard, preview);
        FAIL() << "written";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), 3);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_THROW(importRows(*m_db, QStringLiteral("Нет такого"), preview), StoreError);
}

// Kinds the books lack are listed once each for the window's one question; long categories are cut
// to the book's length.
TEST_F(Import, NewKindsListedOnceAndLongCategoriesCut)
{
    // Кафе is already in the expense book, so it is not listed as new.
    spradd(*m_db, KindBook::Expense, QStringLiteral("Кафе"));
    const QString longCategory = QStringLiteral("Очень длинная категория из банковской выписки");
    std::vector<StatementRow> rows = {
        {QDate(2026, 3, 1), rub(-1), QStringLiteral("a"), QStringLiteral("Кафе"), 1},
        {QDate(2026, 3, 1), rub(-2), QStringLiteral("b"), QStringLiteral("Такси"), 2},
        {QDate(2026, 3, 1), rub(3), QStringLiteral("c"), QStringLiteral("Такси"), 3}, // the income book's own
        {QDate(2026, 3, 1), rub(-4), QStringLiteral("d"), QStringLiteral("Такси"), 4},
        {QDate(2026, 3, 1), rub(-5), QStringLiteral("e"), longCategory, 5},
        {QDate(2026, 3, 1), rub(-6), QStringLiteral("f"), QStringLiteral("Не отмечена"), 6},
    };
    // A category longer than the book allows is cut to kKindMaxLength characters and then trimmed.
    std::vector<ImportRow> preview = previewImport(*m_db, kCard, rows, {});
    EXPECT_EQ(preview[4].kind, longCategory.left(kKindMaxLength).trimmed());
    preview[5].ticked = false;
    // Такси appears twice among expenses but once in the list. It is listed separately for the
    // income row, whose flag is true. The unticked row's category is left out.
    const std::vector<NewKind> expected = {
        {false, QStringLiteral("Такси")}, {true, QStringLiteral("Такси")}, {false, preview[4].kind}};
    EXPECT_EQ(newKinds(*m_db, preview), expected);

    // Declined: the entries are written, the books stay as they were.
    EXPECT_EQ(importRows(*m_db, kCard, preview, false), 5);
    EXPECT_EQ(newKinds(*m_db, preview), expected);
    // The same preview imports again and this time adds the kinds, after which none are new.
    EXPECT_EQ(importRows(*m_db, kCard, preview), 5);
    EXPECT_TRUE(newKinds(*m_db, preview).empty());
    EXPECT_TRUE(bookHasKind(*m_db, KindBook::Income, QStringLiteral("Такси")));
}

// The generator writes a household and two statements that overlap its own entries. Each import
// must therefore find some duplicates and write exactly the rest.
TEST_F(Import, DemoStatementsReadAndImportIntoTheDemoAccount)
{
    tools::GeneratorOptions o;
    o.entries = 600;
    o.accounts = 5;
    o.lastDate = QDate(2026, 12, 13);
    const QString demo = pathOf(QStringLiteral("demo.vxl"));
    tools::generateHousehold(demo, o);
    tools::writeDemoStatements(demo, m_dir.path(), o.lastDate);
    auto db = Database::open(demo);

    const std::vector<StatementRow> ofxRows = readOfx(pathOf(QStringLiteral("demo-statement.ofx")));
    QFile csvFile(pathOf(QStringLiteral("demo-statement.csv")));
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const std::vector<StatementRow> csvRows = readCsv(csvFile.readAll(), CsvOptions()); // the default layout
    for (const auto* rows : {&ofxRows, &csvRows}) {
        ASSERT_GT(rows->size(), 20u);
        // The preview is taken again for the CSV after the OFX import, so it also checks against
        // rows that import just wrote.
        const std::vector<ImportRow> preview = previewImport(*db, tools::kStatementAccount, *rows, {});
        const auto duplicates =
            std::count_if(preview.begin(), preview.end(), [](const ImportRow& r) { return r.duplicate; });
        EXPECT_GT(duplicates, 0);
        EXPECT_EQ(importRows(*db, tools::kStatementAccount, preview), int(preview.size() - duplicates));
    }
    // The OFX holds the last 30 days, the CSV the 30 before them.
    EXPECT_GE(ofxRows.front().date, QDate(2026, 11, 14));
    EXPECT_LE(ofxRows.back().date, QDate(2026, 12, 13));
    EXPECT_LE(csvRows.back().date, QDate(2026, 11, 13));
    EXPECT_GE(csvRows.front().date, QDate(2026, 10, 15));
}

// OFX takes the account number from ACCTID, trimmed, with the tag matched regardless of case. QIF
// takes it from the N line of an !Account record. An N inside an ordinary record names no account,
// and CSV never names one.
TEST(StatementText, TheStatementsOwnAccountFromItsHead)
{
    const struct {
        const char* name;
        StatementFormat format;
        QByteArray head;
        QString id;
    } cases[] = {
        {"OFX in SGML", StatementFormat::Ofx,
         "OFXHEADER:100\n\n<OFX><BANKACCTFROM><BANKID>044525225<ACCTID> 40817810 \n<ACCTTYPE>CHECKING", "40817810"},
        {"OFX in XML", StatementFormat::Ofx, "<?xml version=\"1.0\"?><OFX><CCACCTFROM><acctid>4276-01</acctid>",
         "4276-01"},
        {"OFX naming none", StatementFormat::Ofx, "<OFX><STMTTRN><TRNAMT>-5</STMTTRN>", QString()},
        {"QIF account record", StatementFormat::Qif, "!Account\r\nNКарта Сбер\r\nTBank\r\n^\r\n!Type:Bank\r\nNчек 5\r\n",
         QStringLiteral("Карта Сбер")},
        {"QIF naming none", StatementFormat::Qif, "!Type:Bank\nD01.02.2026\nNчек 5\nT-5\n^\n", QString()},
        {"CSV never names one", StatementFormat::Csv, "<ACCTID>1;2;3\n", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statementAccountId(c.head, c.format), c.id) << c.name;
}
