#include "cli/cli_process.h"
#include "documents/reports.h"
#include "file/database.h"
#include "store/budget.h"
#include "support/store_fixture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

namespace {
using test::Outcome;

Outcome vexalor(const QStringList& arguments, const QByteArray& input = {})
{
    return test::runVexalor(QStringList{QStringLiteral("report")} + arguments, input);
}

class ReportCli : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(QStringLiteral("Кошелек"), rub(10));
        addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 3), QStringLiteral("Зарплата"), rub(100), rub(0));
        addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 9), QStringLiteral("Премия"), rub(20), rub(0));
        m_db->setPassword(QStringLiteral("секрет"));
    }
};
} // namespace

TEST_F(ReportCli, WritesHtmlAndCsv)
{
    const QString out = pathOf(QStringLiteral("r.htm"));
    Outcome r = vexalor({"finances", "--output", out, pathOf("h.vxl")}, QStringLiteral("секрет\n").toUtf8());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    documents::ReportParams p;
    p.today = QDate::currentDate();
    EXPECT_EQ(test::readBytes(out), documents::buildReport(*m_db, p)->bytes());

    r = vexalor({"income", "--year", "2025", "--month", "3", "--format", "csv", pathOf("h.vxl")},
                QStringLiteral("секрет\n").toUtf8());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out),
              QStringLiteral("Дата;Сумма;Валюта\r\n03.03.2025;100.00;руб.\r\n09.03.2025;20.00;руб.\r\nИтог:;120.00;руб.\r\n"));

    r = vexalor({"income-kinds", "--year", "2025", "--month", "3", "--debts", "--format", "csv", pathOf("h.vxl")},
                QStringLiteral("секрет\n").toUtf8());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("Вид;Сумма;Валюта;Доля, %\r\nЗарплата;100.00;руб.;83.3\r\n"
                                                       "Премия;20.00;руб.;16.7\r\nИтог:;120.00;руб.;100.0\r\n"));
}

TEST_F(ReportCli, RefusesBadPasswordsAndParameters)
{
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    const struct {
        QStringList arguments;
        QByteArray input;
        const char* message;
    } cases[] = {
        {{"finances", pathOf("h.vxl")}, "wrong\n", "Неверный пароль"},
        {{"finances", pathOf("h.vxl")}, {}, "Неверный пароль"},
        {{"nonesuch", pathOf("h.vxl")}, password, "нет отчета"},
        {{"income", "--month", "13", pathOf("h.vxl")}, password, "Неверный месяц"},
        {{"income", "--account", "Сейф", pathOf("h.vxl")}, password, "Нет счета"},
        {{"income", "--year", "2024", pathOf("h.vxl")}, password, "Невозможно вывести отчет"},
        {{"income", "--debts", pathOf("h.vxl")}, password, "только для отчетов по видам"},
        {{"expense-kinds", "--transfers", pathOf("h.vxl")}, password, "не относятся к отчетам по видам"},
        {{"finances", pathOf("missing.vxl")}, password, "не найден"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome r = vexalor(c.arguments, c.input);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(ReportCli, DrawsTheChartIntoAFile)
{
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    const QString png = pathOf(QStringLiteral("chart.png"));
    Outcome r = vexalor({"income", "--year", "2025", "--month", "3", "--chart", png, "--kind", "bar3d", "--size",
                         "640x360", pathOf("h.vxl")},
                        password);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()); // the picture alone, without --output
    QImageReader reader(png);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 360));
    // Not a blank page: the bars are drawn in colour.
    int coloured = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            coloured += QColor(image.pixel(x, y)).hsvSaturation() > 60;
    EXPECT_GT(coloured, 50);

    const struct {
        QStringList arguments;
        const char* message;
    } bad[] = {
        {{"income", "--chart", pathOf("k.png"), "--kind", "spiral", pathOf("h.vxl")}, "неизвестный вид графика"},
        {{"income", "--year", "2025", "--month", "3", "--chart", pathOf("k.png"), "--kind", "pie", pathOf("h.vxl")},
         "недоступен"},
        {{"income", "--chart", pathOf("k.png"), "--size", "10x10", pathOf("h.vxl")}, "размер графика"},
        {{"income", "--chart", pathOf("k.gif"), pathOf("h.vxl")}, ".png или .bmp"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        r = vexalor(c.arguments, password);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pathOf("k.png")));
    }
}

TEST(ReportCliList, NamesEveryReport)
{
    const Outcome r = vexalor({"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.count('\n'), documents::kReportCount);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("dynamics\tДинамика остатков")));
}

TEST_F(ReportCli, BudgetByMonthsAndForAMonth)
{
    addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 4), QStringLiteral("Продукты"), rub(0), rub(45.5));
    store::setLimit(*m_db, QDate(2025, 3, 1), store::MoneySide::Expense, QStringLiteral("Продукты"), rub(40), 1);
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    const struct { QStringList args; int status; QString line; } cases[] = {
        {{"budget", "--year", "2025", "--format", "csv"}, 0, QStringLiteral("Март;40.00;45.50;-5.50;")},
        {{"budget", "--year", "2025", "--month", "3", "--format", "csv"}, 0, QStringLiteral("Продукты;40.00;45.50;-5.50;")},
        {{"budget", "--year", "2024"}, 2, QString()},
    };
    for (const auto& c : cases) {
        const Outcome r = vexalor(c.args + QStringList{pathOf(QStringLiteral("h.vxl"))}, password);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(c.line)) << r.out.toStdString();
    }
}
