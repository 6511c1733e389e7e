/*
 * Tests the currency list of a household: listing with the base first, lookup by id, checking
 * input, and creating, changing and deleting currencies. checkCurrency returns the first problem
 * it finds as a message, a field and a title. createCurrency and changeCurrency throw StoreError
 * with that problem and write nothing. The fixture adds two currencies beside the household's base
 * so that clashes of name and sign can be provoked.
 */
#include "file/error.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace vx::store;
using vx::test::StoreFixture;

namespace {
// Expected texts are converted with QString::fromUtf8 and compared in full with what the store
// reports.
const char* const kNameTaken = "Валюта с таким наименование уже есть в списке валют";
const char* const kSignTaken = "Валюта с таким обозначением уже есть в списке валют";
const char* const kNoName = "Необходимо ввести наименование валюты.";
const char* const kNoSign = "Необходимо ввести обозначение валюты.";
const char* const kZeroRate = "Курс не может быть нулевой.";
} // namespace

class Currencies : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold(); // Рубль / руб., ID 1
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.6543);
        eur = addCurrency(QStringLiteral("Евро"), QStringLiteral("€"), 31.5);
    }
    // Reads the rate back from the database, so the checks see what was stored rather than what
    // was typed.
    double storedRate(qint64 id) { return findCurrency(*m_db, id)->rate; }
    qint64 usd = 0;
    qint64 eur = 0;
};

TEST_F(Currencies, ListedInStoredOrderWithTheBaseFirst)
{
    const auto all = listCurrencies(*m_db);
    ASSERT_EQ(all.size(), 3u);
    QStringList cells;
    for (const Currency& c : all)
        cells << c.name + QLatin1Char('/') + c.sign + QLatin1Char('/') + rateCellText(c);
    EXPECT_EQ(cells, QStringList({"Рубль/руб./По умолчанию", "Доллар/$/28.6543", "Евро/€/31.50"}));
    EXPECT_TRUE(all[0].base);
    EXPECT_FALSE(all[1].base);
    // The base has id 1 here, and findCurrency returns an empty value for an unknown id.
    EXPECT_EQ(baseCurrencyId(*m_db), 1);
    EXPECT_TRUE(findCurrency(*m_db, 1)->base);
    EXPECT_FALSE(findCurrency(*m_db, 99));
}

TEST_F(Currencies, DeleteRefusesTheBaseAndCurrenciesInUse)
{
    const QString baseMessage = QStringLiteral("Вы не можете удалить эту запись,\n"
                                               "т.к. основная валюта не может быть удалена.\n"
                                               "Вы можете изменить эту запись нажав кнопку 'Изменить'");
    const QString inUseMessage = QStringLiteral("Учет одного из счетов ведется в этой валюте.\n"
                                                "Чтобы удалить валюту, Вам необходимо сначала\n"
                                                "удалить все счета, учет которых ведется в этой валюте.");
    // Only the dollar gets an account, so the base is refused for being the base and the dollar
    // for being in use. Each refusal has its own message and title.
    addAccount(QStringLiteral("Доллары"), Money(), usd);
    const struct {
        qint64 id;
        QString message;
        QString title;
    } refused[] = {
        {1, baseMessage, QStringLiteral("Нельзя удалить эту запись")}, // no account uses it: still refused
        {usd, inUseMessage, QStringLiteral("Внимание!")},
    };
    for (const auto& c : refused) {
        try {
            // ADD_FAILURE runs only if deleteCurrency returns instead of throwing.
            deleteCurrency(*m_db, c.id);
            ADD_FAILURE() << "deleted " << c.id;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.title(), c.title);
        }
    }
    EXPECT_EQ(listCurrencies(*m_db).size(), 3u);

    // The base check comes first, even when an account is kept in the base currency.
    addAccount(QStringLiteral("Кошелек"), Money(), 1);
    try {
        ensureCurrencyDeletable(*m_db, 1);
        ADD_FAILURE();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), baseMessage);
    }

    // The euro has no account, so the check passes and the delete succeeds; deleting the same id
    // again throws.
    EXPECT_NO_THROW(ensureCurrencyDeletable(*m_db, eur));
    deleteCurrency(*m_db, eur);
    EXPECT_FALSE(findCurrency(*m_db, eur));
    EXPECT_THROW(deleteCurrency(*m_db, eur), StoreError);
}

TEST_F(Currencies, ChecksInOrderWithTheirMessages)
{
    // Each case holds a (name, sign, rate text) input, the id being edited (0 for a new currency),
    // the expected message or nullptr, and the field to focus.
    const struct {
        CurrencyInput input;
        qint64 editing;
        const char* message; // nullptr: accepted
        CurrencyField field;
    } cases[] = {
        {{"Доллар", "X", "1"}, 0, kNameTaken, CurrencyField::Name},
        {{" Доллар ", "X", "1"}, 0, kNameTaken, CurrencyField::Name},
        {{"Y", "$", "1"}, 0, kSignTaken, CurrencyField::Name},
        // Rows top to bottom: Доллар's sign is met before Евро's name.
        {{"Евро", "$", "1"}, 0, kSignTaken, CurrencyField::Name},
        {{"Евро", "€", "1"}, usd, kNameTaken, CurrencyField::Name},
        {{"Доллар", "€", "28.6543"}, usd, kSignTaken, CurrencyField::Name},
        {{"Доллар", "$", "28.6543"}, usd, nullptr, CurrencyField::Name}, // its own name and sign
        {{"доллар", "Руб.", "2"}, 0, nullptr, CurrencyField::Name},      // case counts
        {{"", "", "0"}, 0, kNoName, CurrencyField::Name},
        {{"  ", "Z", "1"}, 0, kNoName, CurrencyField::Name},
        {{"Гривна", "", "0"}, 0, kNoSign, CurrencyField::Sign},
        {{"Гривна", "грн", "0.00"}, 0, kZeroRate, CurrencyField::Rate},
        {{"Гривна", "грн", ""}, 0, kZeroRate, CurrencyField::Rate},
        {{"Гривна", "грн", "abc"}, 0, kZeroRate, CurrencyField::Rate},
        {{"Гривна", "грн", "-3"}, 0, kZeroRate, CurrencyField::Rate},
        {{"Гривна", "грн", "0.0000001"}, 0, kZeroRate, CurrencyField::Rate},
        {{"Гривна", "грн", "1,5"}, 0, nullptr, CurrencyField::Name},
        {{"Рубль", "руб.", "0"}, 1, nullptr, CurrencyField::Name}, // the base's rate is not read
    };
    // Names and signs are compared after trimming and with case mattering, and the edited record
    // is skipped, so it may keep its own name and sign. A blank name is reported before the sign,
    // and clashes on either point the focus at Name. The rate is repaired like Safe_Number, so
    // "1,5" passes. Empty, text, zero, negative and 0.0000001 all get the zero-rate message. The
    // base's rate is not checked.
    for (const auto& c : cases) {
        const QString what = c.input.name + QLatin1Char('/') + c.input.sign + QLatin1Char('/') + c.input.rateText;
        const auto p = checkCurrency(*m_db, c.input, c.editing);
        if (!c.message) {
            EXPECT_FALSE(p) << what.toStdString() << ": " << p->message.toStdString();
            continue;
        }
        ASSERT_TRUE(p) << what.toStdString();
        EXPECT_EQ(p->message, QString::fromUtf8(c.message)) << what.toStdString();
        EXPECT_EQ(p->field, c.field) << what.toStdString();
        EXPECT_EQ(p->title, QStringLiteral("Внимание!"));
    }
}

TEST_F(Currencies, RefusedSavesWriteNothing)
{
    // The snapshot is taken before and compared after, so none of the three refused calls may
    // change any row, including a change aimed at an unknown id.
    const auto before = snapshot();
    try {
        createCurrency(*m_db, {"Гривна", "$", "5"});
        ADD_FAILURE();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(kSignTaken));
        EXPECT_EQ(e.title(), QStringLiteral("Внимание!"));
    }
    EXPECT_THROW(changeCurrency(*m_db, eur, {"Евро", "€", "0"}), StoreError);
    EXPECT_THROW(changeCurrency(*m_db, 99, {"Гривна", "грн", "5"}), StoreError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Currencies, CreateAndChangeStoreTrimmedTexts)
{
    // Name and sign are trimmed and the comma rate is repaired before storing: " Гривна " is
    // stored as "Гривна" and "1,25" as 1.25.
    const qint64 id = createCurrency(*m_db, {" Гривна ", " грн ", "1,25"});
    Currency c = *findCurrency(*m_db, id);
    EXPECT_EQ(c.name, QStringLiteral("Гривна"));
    EXPECT_EQ(c.sign, QStringLiteral("грн"));
    EXPECT_EQ(c.rate, 1.25);
    changeCurrency(*m_db, id, {"Гривна укр.", "₴", "3.5"});
    c = *findCurrency(*m_db, id);
    EXPECT_EQ(c.name + c.sign + rateText(c.rate), QStringLiteral("Гривна укр.₴3.50"));
}

TEST_F(Currencies, TheBaseKeepsRateOne)
{
    // Writing rate 2 straight into the table shows that changeCurrency stores 1 for the base
    // whatever the file held and whatever is typed, while still taking the new name.
    m_db->sql().exec(R"(UPDATE valutes SET "Курс" = 2 WHERE ID = 1)"); // whatever the file held
    changeCurrency(*m_db, 1, {"Российский рубль", "р.", "5"});
    const Currency base = *findCurrency(*m_db, 1);
    EXPECT_EQ(base.rate, 1.0);
    EXPECT_EQ(base.name, QStringLiteral("Российский рубль"));

    // In an empty book the first currency becomes the base, at rate 1.
    m_db->sql().exec("DELETE FROM valutes");
    // In an emptied list the first currency created becomes the base even with rate "0.00", which
    // is refused for any other currency; the second keeps its typed rate.
    const qint64 first = createCurrency(*m_db, {"Рубль", "руб.", "0.00"});
    EXPECT_EQ(baseCurrencyId(*m_db), first);
    EXPECT_EQ(storedRate(first), 1.0);
    EXPECT_EQ(rateCellText(*findCurrency(*m_db, first)), QStringLiteral("По умолчанию"));
    const qint64 second = createCurrency(*m_db, {"Доллар", "$", "30"});
    EXPECT_EQ(storedRate(second), 30.0);
}

TEST_F(Currencies, RateKeptAtFullPrecisionThroughAnEditThatLeavesIt)
{
    EXPECT_EQ(storedRate(usd), 28.6543);
    // Typing back the rate exactly as rateText shows it leaves the stored double unchanged.
    changeCurrency(*m_db, usd, {"Доллар США", "$", rateText(storedRate(usd))});
    EXPECT_EQ(storedRate(usd), 28.6543);
    EXPECT_EQ(findCurrency(*m_db, usd)->name, QStringLiteral("Доллар США"));

    // A rate from an older file with more digits than the field shows survives a rename too.
    SQLite::Statement q(m_db->sql(), R"(UPDATE valutes SET "Курс" = ? WHERE ID = ?)");
    // The value is bound directly through SQLiteCpp to put more digits into the column than the
    // store's own saves would write.
    q.bind(1, 28.654321987);
    q.bind(2, static_cast<int64_t>(usd));
    q.exec();
    ASSERT_EQ(rateText(storedRate(usd)), QStringLiteral("28.654322"));
    changeCurrency(*m_db, usd, {"Доллар", "$", QStringLiteral("28.654322")});
    EXPECT_EQ(storedRate(usd), 28.654321987);

    // A rate the user does change is stored as typed, up to 6 decimals.
    changeCurrency(*m_db, usd, {"Доллар", "$", QStringLiteral("30,123456789")});
    EXPECT_EQ(storedRate(usd), 30.123457);
    changeCurrency(*m_db, usd, {"Доллар", "$", QStringLiteral("28.65")});
    EXPECT_EQ(storedRate(usd), 28.65);
}
