#include "cli/cli_process.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

namespace {
class FindCli : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(QStringLiteral("Кошелек"), rub(0));
        addAccount(QStringLiteral("Карта"), rub(0));
        addMoney(QStringLiteral("Кошелек"), {2026, 1, 3}, QStringLiteral("Чай"), rub(0), rub(150));
        addMoney(QStringLiteral("Карта"), {2026, 1, 9}, QStringLiteral("=ЧАЙНИК"), rub(0), rub(2500));
        addMoney(QStringLiteral("Кошелек"), {2026, 2, 1}, QStringLiteral("Зарплата"), rub(40000), rub(0));
        addMoney(QStringLiteral("Карта"), {2026, 3, 1}, QStringLiteral("Ёлочные игрушки"), rub(0), rub(900));
    }

    // The dates of the rows a plain statement finds, as the CSV's first column shows them.
    QStringList plainDates(const std::string& where)
    {
        SQLite::Statement q(m_db->sql(), "SELECT strftime('%d.%m.%Y', \"Дата\") FROM money WHERE " + where + " ORDER BY \"Дата\", ID");
        QStringList dates;
        while (q.executeStep())
            dates << QString::fromStdString(q.getColumn(0).getString());
        return dates;
    }

    static QStringList csvDates(const QByteArray& csv)
    {
        QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeFirst();
        QStringList dates;
        for (const QString& l : lines) {
            if (l.startsWith(QStringLiteral("Найдено записей;")))
                break; // the summary
            dates << l.section(QLatin1Char(';'), 0, 0);
        }
        return dates;
    }
};
} // namespace

TEST_F(FindCli, FindsWhatAPlainFilterFinds)
{
    const struct {
        QStringList arguments;
        std::string where;
    } cases[] = {
        {{"--text", "чай"}, R"("Описание" IN ('Чай', '=ЧАЙНИК'))"},
        {{"--text", "елоч"}, R"("Описание" = 'Ёлочные игрушки')"},
        {{"--min", "200", "--max", "2500"}, R"("Приход" + "Расход" BETWEEN 20000 AND 250000)"},
        {{"--from", "09.01.2026", "--to", "2026-02-01"}, R"("Дата" BETWEEN '2026-01-09' AND '2026-02-01')"},
        {{"--account", "Карта", "--rows", "expense"}, R"("Счет" = 'Карта')"},
        {{"--rows", "income"}, R"("Приход" > 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::Outcome r = test::runVexalor(QStringList{"find"} + c.arguments + QStringList{"--format", "csv", pathOf("h.vxl")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(csvDates(r.out), plainDates(c.where));
        EXPECT_FALSE(plainDates(c.where).isEmpty());
    }
    // A kind that a spreadsheet would take for a formula is written as text.
    const test::Outcome r = test::runVexalor({"find", "--text", "чайник", "--format", "csv", pathOf("h.vxl")});
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral(";'=ЧАЙНИК;"))) << r.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral(";2500.00;руб.;"))) << r.out.toStdString();
}

// The CSV ends as the HTML does: the count, then the totals of each currency under the amounts.
TEST_F(FindCli, CsvEndsWithCountAndTotalsPerCurrency)
{
    const qint64 dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 90);
    addAccount(QStringLiteral("Валютный"), rub(0), dollar);
    addMoney(QStringLiteral("Валютный"), {2026, 4, 2}, QStringLiteral("Чай в дорогу"), rub(12), rub(3));
    const test::Outcome r = test::runVexalor({"find", "--text", "чай", "--format", "csv", pathOf("h.vxl")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList lines = QString::fromUtf8(r.out).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString()); // ended by CR LF
    ASSERT_EQ(lines.size(), 1 + 3 + 3) << r.out.toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("Найдено записей;3;;;;;"));
    EXPECT_EQ(lines[5], QStringLiteral("Итого;;;12.00;3.00;$;"));
    EXPECT_EQ(lines[6], QStringLiteral("Итого;;;0.00;2650.00;руб.;"));
    // Every record has the header's fields, and no summary record starts with a date as rows do.
    for (const QString& l : lines)
        EXPECT_EQ(l.count(QLatin1Char(';')), 6) << l.toStdString();

    // Nothing found: the count alone.
    const test::Outcome none = test::runVexalor({"find", "--text", "кофе", "--format", "csv", pathOf("h.vxl")});
    ASSERT_EQ(none.status, 0);
    EXPECT_TRUE(QString::fromUtf8(none.out).endsWith(QStringLiteral("Комментарий\r\nНайдено записей;0;;;;;\r\n")))
        << none.out.toStdString();
}

TEST_F(FindCli, RefusesBadOptions)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--from", "31.02.2026"}, "Неверная дата"},
        {{"--min", "много"}, "Неверная сумма"},
        {{"--account", "Сейф"}, "Нет счета"},
        {{"--rows", "gifts"}, "неизвестный вид записей"},
        {{"--format", "pdf"}, "неизвестный формат"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::Outcome r = test::runVexalor(QStringList{"find"} + c.arguments + QStringList{pathOf("h.vxl")});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}
