#pragma once

#include "file/database.h"
#include "store/money.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace vx::test {

// A household file in a temporary folder, with helpers that write rows directly.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
    // A new household (base currency "Рубль"/"руб." with ID 1) at name, opened.
    store::Database& makeHousehold(const QString& name = QStringLiteral("h.vxl"));

    qint64 addCurrency(const QString& name, const QString& sign, double rate);
    void addAccount(const QString& name, store::Money start, qint64 currencyId = 1);
    qint64 addMoney(const QString& account, const QDate& date, const QString& what, store::Money in, store::Money out);
    qint64 addLoan(const QString& kind, const QString& account, store::Money debt, const QDate& due,
                   const QString& status = QString());
    void addPlan(const QString& account, const QDate& date, const QString& what, store::Money in, store::Money out);
    qint64 addRepayment(qint64 loanId, const QDate& date, store::Money amount);

    // Every row of a table in ID order, each as its values joined by "|".
    QStringList tableRows(const char* table);
    // Every table of the household file, as tableRows gives them.
    std::map<QString, QStringList> snapshot();

    QTemporaryDir m_dir;
    std::unique_ptr<store::Database> m_db;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// What a power cut during a commit of ours to source leaves behind, written to image and its
// journal: page 1 as the commit writes it first, counting pages the file does not hold yet.
// Source itself stays as it was. key: source's key when it is encrypted. The commit adds rows
// entries of 3000 characters each. allWritten: the commit wrote all its pages and was cut short
// before it deleted its journal.
void writeCrashImage(const QString& source, const QString& image, const store::FileKey& key = {}, int rows = 200,
                     bool allWritten = false);

// An amount written as roubles and kopecks: rub(12.5) is 12.50.
inline store::Money rub(double v) { return store::Money::fromDouble(v); }

} // namespace vx::test
