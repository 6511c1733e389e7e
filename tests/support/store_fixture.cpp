#include "support/store_fixture.h"

#include "store/amounts.h"
#include "store/household.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::test {

void StoreFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
}

store::Database& StoreFixture::makeHousehold(const QString& name)
{
    store::createHousehold(pathOf(name));
    m_db = store::Database::open(pathOf(name));
    return *m_db;
}

qint64 StoreFixture::addCurrency(const QString& name, const QString& sign, double rate)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES (?, ?, ?))");
    q.bind(1, name.toStdString());
    q.bind(2, sign.toStdString());
    q.bind(3, rate);
    q.exec();
    return m_db->sql().getLastInsertRowid();
}

void StoreFixture::addAccount(const QString& name, store::Money start, qint64 currencyId)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, ?, ?))");
    q.bind(1, name.toStdString());
    q.bind(2, static_cast<int64_t>(start.kopecks()));
    q.bind(3, static_cast<int64_t>(currencyId));
    q.exec();
}

qint64 StoreFixture::addMoney(const QString& account, const QDate& date, const QString& what, store::Money in,
                              store::Money out)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES (?, ?, ?, ?, ?))");
    q.bind(1, account.toStdString());
    q.bind(2, store::isoDate(date).toStdString());
    q.bind(3, what.toStdString());
    q.bind(4, static_cast<int64_t>(in.kopecks()));
    q.bind(5, static_cast<int64_t>(out.kopecks()));
    q.exec();
    return m_db->sql().getLastInsertRowid();
}

qint64 StoreFixture::addLoan(const QString& kind, const QString& account, store::Money debt, const QDate& due,
                             const QString& status)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Счет_ID",
        "Описание", "Сумма", "Возвращено", "Долг", "Осталось") VALUES (?, ?, ?, ?, 0, 'долг', ?, 0, ?, ?))");
    q.bind(1, kind.toStdString());
    q.bind(2, store::isoDate(due.addDays(-30)).toStdString());
    q.bind(3, store::isoDate(due).toStdString());
    q.bind(4, account.toStdString());
    q.bind(5, static_cast<int64_t>(debt.kopecks()));
    q.bind(6, static_cast<int64_t>(debt.kopecks()));
    q.bind(7, status.toStdString());
    q.exec();
    return m_db->sql().getLastInsertRowid();
}

void StoreFixture::addPlan(const QString& account, const QDate& date, const QString& what, store::Money in, store::Money out)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param")
                                        VALUES (?, ?, ?, ?, ?, '01'))");
    q.bind(1, store::isoDate(date).toStdString());
    q.bind(2, account.toStdString());
    q.bind(3, what.toStdString());
    q.bind(4, static_cast<int64_t>(in.kopecks()));
    q.bind(5, static_cast<int64_t>(out.kopecks()));
    q.exec();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace vx::test
