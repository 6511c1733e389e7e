/*
 * Builds two demo bank statements for one rouble account of an already written household. It loads
 * that account's register, then for each period makes a seeded list of random bank-style
 * operations, adds the account's own entries of those days, and sorts the list by date. The later
 * period is written as OFX and the earlier as semicolon-separated CSV. Both files go through save,
 * so a failed write throws StoreError instead of leaving a half-written file.
 */
#include "statements.h"

#include "file/database.h"
#include "file/error.h"
#include "store/amounts.h"
#include "store/entries.h"
#include "store/money.h"

#include <QDir>
#include <QSaveFile>
#include <random>
#include <vector>

namespace vx::tools {

namespace {

// One statement line; the sign of amount alone decides credit or debit in both formats.
struct Operation {
    QDate date;
    store::Money amount; // above zero: money in
    QString text;
};

// The amount range is in whole roubles; operations adds random kopecks on top.
struct BankText {
    const char* text;
    int minRoubles;
    int maxRoubles;
};
// Outgoing texts, one picked uniformly for each spending operation.
const BankText kSpending[] = {
    {"ПЯТЁРОЧКА 4512 МОСКВА", 150, 3500}, {"ПЕРЕКРЁСТОК 118", 300, 5000},           {"АПТЕКА 36,6", 90, 2500},
    {"ЯНДЕКС ТАКСИ", 180, 1200},          {"МЕТРО МОСКВА ТРОЙКА", 50, 500},         {"МТС ОПЛАТА СВЯЗИ", 300, 900},
    {"КИНО КАРО 11 ОКТЯБРЬ", 350, 1600},  {"ЖКУ ОПЛАТА МОСЭНЕРГОСБЫТ", 2500, 7000}, {"КОФЕЙНЯ \"ДАБЛБИ\"", 150, 450},
};
const BankText kIncoming[] = {
    {"ЗАРПЛАТА ООО ВЕКТОР", 45000, 90000},
    {"ПРОЦЕНТЫ ПО ВКЛАДУ", 100, 1500},
    {"ПЕРЕВОД ОТ ИВАНОВ И.И.", 500, 5000},
};

// New operations over the days from..to, and the account's own entries of those days as the bank
// would list them again, in date order.
std::vector<Operation> operations(const store::Register& reg, const QDate& from, const QDate& to, std::uint32_t seed)
{
    // A fixed seed per period makes the statement depend only on the household and the dates; the
    // two periods use seeds 7 and 11.
    std::mt19937 rng(seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Operation> ops;
    // Both ends are included, so a 30-day span gives 30 iterations.
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        // Zero to two random operations a day, besides the payday line below.
        const int count = uniform(0, 2);
        for (int i = 0; i < count; ++i) {
            // Roughly one random operation in ten is money in.
            const bool in = uniform(0, 9) == 0;
            const BankText& t = in ? kIncoming[uniform(0, int(std::size(kIncoming)) - 1)]
                                   : kSpending[uniform(0, int(std::size(kSpending)) - 1)];
            // Whole roubles times 100 plus 0..99 kopecks: a draw of 1200 roubles and 37 gives
            // 120037 kopecks, negated for spending.
            const auto kopecks = std::int64_t(uniform(t.minRoubles, t.maxRoubles)) * 100 + uniform(0, 99);
            ops.push_back({d, store::Money::fromKopecks(in ? kopecks : -kopecks), QString::fromUtf8(t.text)});
        }
        // On the fifth of the month a fixed 7'250'000 kopecks (72,500 roubles) arrives as salary.
        if (d.day() == 5) // payday
            ops.push_back({d, store::Money::fromKopecks(7'250'000), QStringLiteral("ЗАРПЛАТА ООО ВЕКТОР")});
    }
    // Entries of the period are listed again in upper case, skipping transfers and debts by their
    // description text; amount is income minus expense, so an expense comes out negative.
    for (std::size_t i = 0; i < reg.size(); ++i) {
        const QDate d = reg.date(i);
        const QString what = reg.description(i);
        if (d < from || d > to || what.startsWith(QStringLiteral("Перевод")) || what.contains(QStringLiteral("долг")))
            continue;
        ops.push_back({d, reg.income(i) - reg.expense(i), what.toUpper()});
    }
    // Stable sort keeps generated operations ahead of register ones within a day and preserves
    // their order, so repeated runs give identical files.
    std::stable_sort(ops.begin(), ops.end(), [](const Operation& a, const Operation& b) { return a.date < b.date; });
    return ops;
}

void save(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    // Open, a short write or a failed commit all throw; without commit QSaveFile leaves the target
    // untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw store::StoreError(QStringLiteral("Не удалось записать файл:\n%1").arg(path));
}

// OFX 1.02 in SGML form with CRLF lines; %1 (the last day) fills both DTSERVER and DTEND.
QByteArray ofx(const std::vector<Operation>& ops, const QDate& from, const QDate& to)
{
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); };
    QString s = QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:UTF-8\r\n"
                               "CHARSET:NONE\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
                               "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
                               "</STATUS>\r\n<DTSERVER>%1\r\n<LANGUAGE>RUS\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
                               "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
                               "</STATUS>\r\n<STMTRS>\r\n<CURDEF>RUB\r\n<BANKACCTFROM>\r\n<BANKID>044525000\r\n"
                               "<ACCTID>40817810000000000042\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
                               "<BANKTRANLIST>\r\n<DTSTART>%2\r\n<DTEND>%1\r\n")
                    .arg(day(to), day(from));
    // FITID numbers run from 1 in list order, so each is unique within the file.
    int id = 0;
    for (const Operation& op : ops) {
        // Zero amounts count as CREDIT. '&' is escaped before '<' so the ampersand of the inserted
        // "&lt;" is not escaped a second time.
        s += QStringLiteral("<STMTTRN>\r\n<TRNTYPE>%1\r\n<DTPOSTED>%2\r\n<TRNAMT>%3\r\n<FITID>%4\r\n<NAME>%5\r\n"
                            "</STMTTRN>\r\n")
                 .arg(op.amount.isNegative() ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT"), day(op.date),
                      op.amount.text(), QString::number(++id),
                      QString(op.text)
                          .replace(QLatin1Char('&'), QStringLiteral("&amp;"))
                          .replace(QLatin1Char('<'), QStringLiteral("&lt;")));
    }
    s += QStringLiteral("</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n");
    // UTF-8 bytes, matching the ENCODING line of the header.
    return s.toUtf8();
}

QByteArray csv(const std::vector<Operation>& ops)
{
    // Semicolon-separated with a decimal comma; the description is quoted with inner quotes
    // doubled.
    QString s = QStringLiteral("Дата;Сумма;Описание\r\n");
    for (const Operation& op : ops)
        s += store::shortDate(op.date) + QLatin1Char(';') +
             QString(op.amount.text()).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(";\"") +
             QString(op.text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\"\r\n");
    return s.toUtf8();
}

} // namespace

void writeDemoStatements(const QString& householdPath, const QString& folder, const QDate& lastDate)
{
    // The household must already exist; it is only read here.
    auto db = store::Database::open(householdPath);
    const store::Register reg = store::loadRegister(*db, kStatementAccount);
    // The OFX covers lastDate-29..lastDate and the CSV the 30 days just before it,
    // lastDate-59..lastDate-30, so the periods touch without overlap.
    const QDate ofxFrom = lastDate.addDays(-29);
    const QDate csvTo = ofxFrom.addDays(-1);
    const QDate csvFrom = csvTo.addDays(-29);
    const QDir dir(folder);
    save(dir.filePath(QStringLiteral("demo-statement.ofx")),
         ofx(operations(reg, ofxFrom, lastDate, 7), ofxFrom, lastDate));
    save(dir.filePath(QStringLiteral("demo-statement.csv")), csv(operations(reg, csvFrom, csvTo, 11)));
}

} // namespace vx::tools
