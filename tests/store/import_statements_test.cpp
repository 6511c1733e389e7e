#include "file/database.h"
#include "store/accounts.h"
#include "store/import/statement.h"
#include "store/import/statement_import.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <QFile>
#include <iconv.h>

using namespace vx::store;
using vx::test::kCard;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {

class Statements : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(kCard, rub(0));
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        vx::test::writeBytes(pathOf(name), bytes);
        return pathOf(name);
    }
};

QByteArray cp1251(const QString& text)
{
    QByteArray in = text.toUtf8();
    QByteArray out(in.size(), '\0');
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// An SGML statement whose operations are the given lines, the first of them on line 5.
QByteArray ofx(const QByteArray& operations, const QByteArray& encoding = "UTF-8")
{
    return "OFXHEADER:100\nENCODING:" + encoding + "\n\n<OFX><STMTRS><BANKTRANLIST>\n" + operations +
           "</BANKTRANLIST><LEDGERBAL><BALAMT>1000.50<DTASOF>20260331</LEDGERBAL></STMTRS></OFX>\n";
}

int lineOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const StatementError& e) {
        return e.line();
    }
    return 0;
}

} // namespace

// Amounts a person could read two ways are refused with their line in every format, as OFX refuses
// them: "1.005" (a thousand and five, or a rouble and a half-kopeck) and "+-5".
TEST_F(Statements, AmountsReadTwoWaysRefusedWithTheirLine)
{
    CsvOptions o;
    for (const char* amount : {"1.005", "+-5", "12,345", "(-5)"}) {
        const QByteArray csv = "Дата;Сумма;Описание\n01.03.2026;-10,00;one\n02.03.2026;" + QByteArray(amount) + ";two\n";
        EXPECT_EQ(lineOf([&] { readCsv(csv, o); }), 3) << amount;
        const QByteArray qif = "!Type:Bank\nD03/01/2026\nT-10.00\nPone\n^\nD03/02/2026\nT" + QByteArray(amount) + "\nPtwo\n^\n";
        EXPECT_EQ(lineOf([&] { readQif(qif); }), 7) << amount;
        const QString path = write(QStringLiteral("a.ofx"),
                                   ofx("<STMTTRN><DTPOSTED>20260301<TRNAMT>" + QByteArray(amount) + "<NAME>x</STMTTRN>\n"));
        EXPECT_EQ(lineOf([&] { readOfx(path); }), 5) << amount;
    }
    // What stays readable: both separators, groups of three, two places.
    EXPECT_EQ(readCsv("h\n01.03.2026;1 234,56;x\n02.03.2026;1.234.567;y\n", o).back().amount, rub(1234567));
}

TEST_F(Statements, OfxTextNotInTheEncodingItsHeaderNamesIsRefused)
{
    const QByteArray wrong = ofx("<STMTTRN><DTPOSTED>20260301<TRNAMT>-5\n<NAME>" + cp1251(QStringLiteral("Аренда")) +
                                 "\n</STMTTRN>\n");
    EXPECT_EQ(lineOf([&] { readOfx(write(QStringLiteral("w.ofx"), wrong)); }), 6);
    // Named as Windows-1251, the same bytes read right.
    const QByteArray named = ofx("<STMTTRN><DTPOSTED>20260301<TRNAMT>-5\n<NAME>" + cp1251(QStringLiteral("Аренда")) +
                                     "\n</STMTTRN>\n",
                                 "USASCII\nCHARSET:1251");
    EXPECT_EQ(readOfx(write(QStringLiteral("n.ofx"), named)).front().text, QStringLiteral("Аренда"));
}

TEST_F(Statements, CdataIsTextAmpersandAndAngleBracketIncluded)
{
    StatementFacts facts;
    const std::vector<StatementRow> rows = readOfx(
        write(QStringLiteral("c.ofx"),
              ofx("<STMTTRN><DTPOSTED>20260301<TRNAMT>-5<NAME><![CDATA[Аренда & ЖКУ]]></NAME>"
                  "<MEMO><![CDATA[a<b &amp; c]]></MEMO></STMTTRN>\n"
                  "<STMTTRN><DTPOSTED>20260302<TRNAMT>-6<NAME>До <![CDATA[<после>]]></STMTTRN>\n")),
        nullptr, &facts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, QStringLiteral("Аренда & ЖКУ a<b &amp; c"));
    EXPECT_EQ(rows[1].text, QStringLiteral("До <после>"));
    // The closing balance the statement states.
    EXPECT_EQ(facts.closingBalance, rub(1000.5));
    EXPECT_EQ(facts.balanceDate, QDate(2026, 3, 31));
    EXPECT_EQ(lineOf([&] { readOfx(write(QStringLiteral("cut.ofx"), "<OFX><STMTTRN><NAME><![CDATA[open")); }), 1);
}

TEST_F(Statements, CsvBalanceColumnGivesTheClosingBalance)
{
    CsvOptions o;
    o.balanceColumn = 3;
    StatementFacts facts;
    readCsv("h\n01.03.2026;-10,00;one;990,00\n02.03.2026;-5,00;two;985,00\n", o, nullptr, &facts);
    EXPECT_EQ(facts.closingBalance, rub(985));
    EXPECT_EQ(facts.balanceDate, QDate(2026, 3, 2));
    EXPECT_EQ(csvOptionsFromText(csvOptionsToText(o)), o);
}

// The program's own QIF of several accounts reads back section by section: each row names its
// account, the opening balances are no operations, and the preview and the write put each row on
// the household account of its section's name (or the chosen one where there is none).
TEST_F(Statements, QifOfSeveralAccountsGoesToTheAccountsOfTheirNames)
{
    addAccount(QStringLiteral("Кошелек"), rub(0));
    const QByteArray qif = "!Account\r\nNКошелек\r\nTBank\r\nDРубль (руб.)\r\n^\r\n!Type:Bank\r\n"
                           "D01.03.2026\r\nT3000.00\r\nPOpening Balance\r\nL[Кошелек]\r\n^\r\n"
                           "D02.03.2026\r\nT-120.00\r\nPПродукты\r\nLПродукты\r\n^\r\n"
                           "!Account\r\nNКарта\r\nTBank\r\n^\r\n!Type:Bank\r\n"
                           "D03.03.2026\r\nT-40.00\r\nPТакси\r\nLТранспорт\r\n^\r\n"
                           "!Account\r\nNСтарый счет\r\nTBank\r\n^\r\n!Type:Bank\r\n"
                           "D04.03.2026\r\nT-7.00\r\nPКофе\r\nLРазвлечения\r\n^\r\n";
    const std::vector<StatementRow> rows = readQif(qif);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(statementAccounts(rows), (QStringList{QStringLiteral("Кошелек"), kCard, QStringLiteral("Старый счет")}));
    std::vector<ImportRow> preview = previewImport(*m_db, QString(), rows, {});
    EXPECT_EQ(preview[0].account, QStringLiteral("Кошелек"));
    EXPECT_EQ(preview[1].account, kCard);
    EXPECT_TRUE(preview[2].account.isEmpty()); // no such account, none chosen: the window asks
    EXPECT_THROW(importRows(*m_db, QString(), preview), StoreError);
    chooseAccount(*m_db, preview, kCard);
    EXPECT_EQ(preview[2].account, kCard);
    EXPECT_EQ(importRows(*m_db, QString(), preview), 3);
    EXPECT_EQ(accountBalance(*m_db, QStringLiteral("Кошелек"))->balance, rub(-120));
    EXPECT_EQ(accountBalance(*m_db, kCard)->balance, rub(-47));
}

// "Отмена" during the write leaves the household as it was.
TEST_F(Statements, CancelledImportWritesNothing)
{
    std::vector<StatementRow> rows;
    for (int i = 0; i < 600; ++i)
        rows.push_back({QDate(2026, 3, 1).addDays(i % 28), rub(-1 - i), QStringLiteral("строка %1").arg(i), {}, i + 1});
    const std::vector<ImportRow> preview = previewImport(*m_db, kCard, rows, {});
    const auto before = snapshot();
    ReadControl control;
    control.cancel();
    EXPECT_THROW(importRows(*m_db, kCard, preview, true, &control), StatementCancelled);
    EXPECT_EQ(snapshot(), before);
}
