/*
 * Checks how bank statements are filed on import: the counterpart key taken from a bank's text,
 * kinds proposed from rules, from earlier entries and from similar texts, duplicates found among
 * rows already kept, and the account a statement belongs to. The ImportHistory fixture writes
 * earlier entries the way an import leaves them, with the kind set and the bank's text as the
 * comment; loadKindHistory then reads them, and proposeKind and previewImport consult that
 * history. One test generates a whole year, holds back its last month of one account as an OFX
 * statement and requires at least 90 percent of those rows to get the kind the generator gave
 * them.
 */
#include "file/database.h"
#include "generator.h"
#include "statements.h"
#include "store/accounts.h"
#include "store/import/kind_history.h"
#include "store/import/statement.h"
#include "store/import/statement_account.h"
#include "store/import/statement_import.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <QFile>
#include <SQLiteCpp/Statement.h>

using namespace vx::store;
namespace tools = vx::tools;
using vx::test::kCard;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {

// A spending row: the amount is negated, so spent("X") is -100 roubles on 2 April 2026, with no
// kind given in the file.
StatementRow spent(const char* text, double roubles = 100, QDate date = QDate(2026, 4, 2))
{
    return {date, rub(-roubles), QString::fromUtf8(text), {}, 1};
}

class ImportHistory : public StoreFixture {
protected:
    void SetUp() override
    {
        // Every test here starts with one rouble account, kCard, to import into.
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(kCard, rub(0));
    }
    // An earlier entry as an import writes it: the kind, the bank's text as the comment.
    void entered(const QString& kind, const QString& comment, double roubles = 100,
                 const QDate& date = QDate(2026, 1, 10))
    {
        // The row is written as an expense with zero income, then a direct UPDATE on its ID stores
        // the bank's text as the comment.
        const qint64 id = addMoney(kCard, date, kind, rub(0), rub(roubles));
        SQLite::Statement q(m_db->sql(), R"(UPDATE money SET "Комментарий" = ? WHERE ID = ?)");
        q.bind(1, comment.toStdString());
        q.bind(2, static_cast<std::int64_t>(id));
        q.exec();
    }
};

} // namespace

// The key drops card masks, numbers, city and country words and punctuation, lowercases the rest
// and reads Ё as Е; a text of digits alone gives an empty key.
TEST(ImportCounterpart, BanksWordsAroundTheCounterpartFall)
{
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"ПЯТЁРОЧКА 4512 МОСКВА", "пятерочка"},
        {"*4276 Пятерочка RUS", "пятерочка"},
        {"XX1234 ЯНДЕКС.ТАКСИ г. Москва", "яндекс такси"},
        {"АПТЕКА 36,6 SPB", "аптека"},
        {"OZON.RU 118 MOSCOW RUS", "ozon"},
        {"12345", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(counterpartKey(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;
}

TEST_F(ImportHistory, KindUsedMostForTheCounterpartThenAnAlikeTextRulesFirst)
{
    entered(QStringLiteral("Продукты"), QStringLiteral("ПЯТЁРОЧКА 4512 МОСКВА"));
    entered(QStringLiteral("Продукты"), QStringLiteral("Пятерочка 118"));
    entered(QStringLiteral("Хозтовары"), QStringLiteral("ПЯТЕРОЧКА"));
    entered(QStringLiteral("Здоровье"), QStringLiteral("аптека горздрав у метро"));
    // Transfers and debts teach nothing; nor does income for an expense.
    addMoney(kCard, QDate(2026, 1, 5), QStringLiteral("Перевод на счет: Кошелек"), rub(0), rub(5));
    addMoney(kCard, QDate(2026, 1, 5), QStringLiteral("Премия"), rub(500), rub(0));
    // History is loaded after every entry above, transfer and income included, and the cases below
    // show that neither feeds an expense proposal.
    const KindHistory history = loadKindHistory(*m_db);

    // One expense rule keyed on "аптека" files as Аптека whatever the history says.
    const std::vector<KindRule> rules = {{RuleSide::Expense, QStringLiteral("аптека"), QStringLiteral("Аптека")}};
    const struct {
        StatementRow row;
        const char* kind;
        KindSource source;
    } cases[] = {
        {spent("*9911 ПЯТЁРОЧКА 7 MOSCOW"), "Продукты", KindSource::History},  // the most used of two
        {spent("ГОРЗДРАВ У МЕТРО"), "Здоровье", KindSource::Similar},          // two words of three
        {spent("АПТЕКА ГОРЗДРАВ"), "Аптека", KindSource::Rule},                // rules win
        {{QDate(2026, 4, 2), rub(100), QStringLiteral("ПЯТЕРОЧКА"), {}, 1}, "", KindSource::None}, // income
        {spent("ЛЕНКОМ"), "", KindSource::None},
        {{QDate(2026, 4, 2), rub(-5), QStringLiteral("ЛЕНКОМ"), QStringLiteral("Театр"), 1}, "Театр", KindSource::File},
    };
    for (const auto& c : cases) {
        // Пятерочка has two Продукты entries against one Хозтовары, so the most used wins;
        // ГОРЗДРАВ У МЕТРО shares two words with the pharmacy comment; a positive amount gets no
        // expense kind; a kind given in the file is taken as it stands.
        const KindProposal p = proposeKind(rules, &history, c.row);
        EXPECT_EQ(p.kind, QString::fromUtf8(c.kind)) << c.row.text.toStdString();
        EXPECT_EQ(p.source, c.source) << c.row.text.toStdString();
    }
    // The Similar source names the key of the entry it matched, here "аптека горздрав у метро"
    // with the short word "у" gone.
    EXPECT_EQ(kindSourceText(proposeKind({}, &history, spent("ГОРЗДРАВ У МЕТРО"))),
              QStringLiteral("похоже на \"аптека горздрав метро\""));
}

// A kind the user gave a row during one import is proposed for that counterpart the next time.
TEST_F(ImportHistory, ACorrectionIsLearnedForTheNextStatement)
{
    const std::vector<StatementRow> march = {spent("ТЕАТР ЛЕНКОМ 77", 1500, QDate(2026, 3, 3))};
    KindHistory history = loadKindHistory(*m_db);
    std::vector<ImportRow> preview = previewImport(*m_db, kCard, march, {}, &history);
    ASSERT_EQ(preview.size(), 1u);
    // With no history for ЛЕНКОМ the row has no kind and counts as unfiled.
    EXPECT_TRUE(preview[0].kind.isEmpty());
    EXPECT_EQ(unfiledCount(preview), 1);
    preview[0].kind = QStringLiteral("Развлечения");
    // importRows returns the number of rows written, and the row written with the user's kind
    // becomes history.
    ASSERT_EQ(importRows(*m_db, kCard, preview), 1);

    // History is loaded again so that it includes the row just imported.
    history = loadKindHistory(*m_db);
    const std::vector<ImportRow> april =
        previewImport(*m_db, kCard, {spent("ТЕАТР ЛЕНКОМ 12 МОСКВА", 900, QDate(2026, 4, 9))}, {}, &history);
    // The April text differs in its number and city but gives the same counterpart key, so March's
    // kind is proposed from history and nothing is left unfiled.
    EXPECT_EQ(april[0].kind, QStringLiteral("Развлечения"));
    EXPECT_EQ(april[0].source, KindSource::History);
    EXPECT_EQ(unfiledCount(april), 0);
}

TEST_F(ImportHistory, DuplicatesWithinThreeDaysOnAnyAccountOfTheCurrencyAndTransferHalves)
{
    addAccount(QStringLiteral("Кошелек"), rub(0));
    const qint64 dollars = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 90);
    addAccount(QStringLiteral("Доллары"), rub(0), dollars);
    entered(QStringLiteral("Продукты"), QStringLiteral("ПЯТЕРОЧКА"), 250, QDate(2026, 4, 5)); // 3 days later
    addMoney(QStringLiteral("Кошелек"), QDate(2026, 4, 1), QStringLiteral("Аптека 36,6"), rub(0), rub(80));
    addMoney(QStringLiteral("Доллары"), QDate(2026, 4, 2), QStringLiteral("Кино"), rub(0), rub(300));
    // A transfer the household holds: the bank words it its own way.
    addMoney(kCard, QDate(2026, 4, 3), QStringLiteral("Перевод на счет: Кошелек"), rub(0), rub(5000));
    addMoney(QStringLiteral("Кошелек"), QDate(2026, 4, 3), QStringLiteral("Перевод со счета: ") + kCard, rub(5000),
             rub(0));
    // Statement rows fall on 2 April unless given a date: 250 on the 2nd is three days from the
    // entry of the 5th, 250 on the 1st is four.
    const std::vector<StatementRow> rows = {
        spent("ПЯТЁРОЧКА 4512", 250),             // 3 days from the entry: the same
        spent("ПЯТЁРОЧКА 4512", 250, QDate(2026, 4, 1)), // 4 days: another
        spent("АПТЕКА 36,6 МОСКВА", 80),          // entered on the wallet
        spent("КИНО КАРО", 300),                   // only on the dollar account
        spent("ПЕРЕВОД С КАРТЫ НА КАРТУ", 5000, QDate(2026, 4, 4)),
    };
    const std::vector<ImportRow> preview = previewImport(*m_db, kCard, rows, {});
    // A duplicate needs the same amount within three days on any account of the card's currency,
    // whatever the text; КИНО matches only a dollar account, so it is new.
    EXPECT_TRUE(preview[0].duplicate);
    EXPECT_FALSE(preview[1].duplicate);
    EXPECT_TRUE(preview[2].duplicate);
    EXPECT_EQ(preview[2].heldOn, QStringLiteral("Кошелек"));
    EXPECT_FALSE(preview[3].duplicate);
    // The 5000 debit matches the card's transfer half of the day before: it is left unticked and
    // names the transfer's other account.
    EXPECT_TRUE(preview[4].duplicate);
    EXPECT_FALSE(preview[4].ticked);
    EXPECT_EQ(preview[4].transferWith, QStringLiteral("Кошелек"));

    // A row of the entry's own day takes it before a row days away, whatever their order.
    const std::vector<ImportRow> twice =
        previewImport(*m_db, kCard, {spent("ПЯТЁРОЧКА 1", 250, QDate(2026, 4, 3)), spent("ПЯТЁРОЧКА 2", 250, QDate(2026, 4, 5))}, {});
    // Both rows are 250 and within three days of the 5 April entry; the one on the entry's own day
    // takes it, so the 3 April row stays new although it comes first.
    EXPECT_FALSE(twice[0].duplicate);
    EXPECT_TRUE(twice[1].duplicate);
}

// The measure of the history: a generated year whose last month of one account is held back, that
// month's statement read against the rest. No rules: the history alone.
TEST_F(ImportHistory, HeldBackMonthFiledAsTheGeneratorFiledIt)
{
    tools::GeneratorOptions o;
    o.entries = 4000;
    o.seed = 3;
    o.lastDate = QDate(2026, 11, 30);
    // holdBackLastMonth keeps the last month of one account out of the file and hands its rows
    // back through held, each with the kind the generator gave it.
    o.counterparts = o.holdBackLastMonth = true;
    const QString path = pathOf(QStringLiteral("year.vxl"));
    std::vector<tools::HeldBackRow> held;
    tools::generateHousehold(path, o, {}, &held);
    // At least 30 held rows, so the 90 percent threshold has enough rows to measure.
    ASSERT_GE(held.size(), 30u);
    const QString statement = pathOf(QStringLiteral("november.ofx"));
    tools::writeHeldBackStatement(held, statement);

    auto db = Database::open(path);
    const QString account = tools::heldBackAccount(o);
    const std::vector<StatementRow> rows = readOfx(statement);
    // The rows read back from the OFX file line up one to one, in order, with held, which the
    // comparison below relies on.
    ASSERT_EQ(rows.size(), held.size());
    // The month is not in the file: nothing is a duplicate.
    const KindHistory history = loadKindHistory(*db);
    const std::vector<ImportRow> preview = previewImport(*db, account, rows, {}, &history);
    int right = 0, duplicates = 0;
    for (std::size_t i = 0; i < preview.size(); ++i) {
        right += preview[i].kind == held[i].kind ? 1 : 0;
        duplicates += preview[i].duplicate ? 1 : 0;
    }
    // right * 100 >= size * 90 stays in integers: with 40 rows at least 36 must match.
    EXPECT_GE(right * 100, int(preview.size()) * 90) << right << " of " << preview.size();
    EXPECT_EQ(duplicates, 0);

    // The key beside the statement names each operation's line and kind.
    QFile key(statement + QStringLiteral(".kinds.csv"));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    // The key file uses CRLF line ends and starts with a header, so it holds one line more than
    // held; each later line joins the statement row's line and its kind with ';'.
    const QStringList lines = QString::fromUtf8(key.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(held.size()) + 1);
    EXPECT_EQ(lines[1], QStringLiteral("%1;%2").arg(rows[0].line).arg(held[0].kind));
}

// An account is matched by name regardless of case, by digits its name ends with, or by a name
// inside a csv: identifier; when two accounts end in the same digits, when none matches, or when
// the identifier is empty, the answer is empty and the user is asked.
TEST(ImportAccount, AStatementsAccountMatchedByNameOrNumber)
{
    const QStringList accounts = {QStringLiteral("Кошелек"), QStringLiteral("Карта *4417"),
                                  QStringLiteral("Счет в банке"), QStringLiteral("Вклад 0042"), QStringLiteral("Вклад 2 0042")};
    const struct {
        const char* id;
        const char* account;
    } cases[] = {
        {"кошелек", "Кошелек"},
        {"40817810000000004417", "Карта *4417"},
        {"40817810000000000042", ""},               // two accounts end so: ask
        {"csv:Счет в банке март", "Счет в банке"},   // a CSV file named after the account
        {"40817810000000009999", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchingAccount(accounts, QString::fromUtf8(c.id)), QString::fromUtf8(c.account)) << c.id;
}

// The starter rules must file each sample text as listed; a personal transfer coming in gets no
// kind.
TEST(ImportRules, StarterRulesFileTheDemoStatementsTexts)
{
    const std::vector<KindRule> rules = starterRules();
    const struct {
        const char* text;
        double amount;
        const char* kind;
    } cases[] = {
        {"ПЯТЁРОЧКА 4512 МОСКВА", -300, "Продукты"},    {"ЯНДЕКС ТАКСИ", -250, "Транспорт"},
        {"МТС ОПЛАТА СВЯЗИ", -600, "Связь"},            {"ЖКУ ОПЛАТА МОСЭНЕРГОСБЫТ", -4000, "Квартплата"},
        {"АПТЕКА 36,6", -100, "Здоровье"},              {"КОФЕЙНЯ \"ДАБЛБИ\"", -200, "Развлечения"},
        {"ЗАРПЛАТА ООО ВЕКТОР", 72500, "Зарплата"},     {"ПЕРЕВОД ОТ ИВАНОВ И.И.", 1000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindFor(rules, {QDate(2026, 4, 1), rub(c.amount), QString::fromUtf8(c.text), {}, 1}),
                  QString::fromUtf8(c.kind))
            << c.text;
}
