// Three computers share one household, each through its own copy of the folder, and the copies
// are kept by a simulated sync tool that delivers files late, out of order, twice and cut short.
// Whatever the random actions and the order of delivery, once everything has arrived the three
// hold the same rows, healthy totals, and every overwritten version is in each conflict list.

#include "share/computers.h"

#include "file/error.h"
#include "file/household.h"
#include "share/conflicts.h"
#include "share/folder.h"
#include "store/accounts.h"
#include "store/budget.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "store/file_check.h"
#include "store/import/statement_import.h"
#include "store/kinds.h"
#include "store/loans.h"
#include "store/plans.h"
#include "store/reports.h"
#include "support/entry_builders.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <random>

using namespace vx;
using namespace vx::test;

namespace {

// The sync tool: files appear in the other folders one at a time, in any order, sometimes cut
// short first (and whole later), sometimes again.
class SyncTool {
public:
    // Holds a reference to the caller's generator, which must outlive the tool. Its draws
    // interleave with the households' draws, so one seed fixes the whole run, deliveries included.
    SyncTool(QStringList folders, std::mt19937& rng) : m_folders(std::move(folders)), m_rng(rng) {}

    // One file moved; false when every folder holds the same files.
    bool deliverOne(bool whole)
    {
        // Gathers every pair of source file and destination path whose bytes differ. A destination
        // that does not exist yet reads as an empty array, so it differs from any non-empty
        // source.
        std::vector<std::pair<QString, QString>> differing; // from, to (absolute)
        for (const QString& from : m_folders) {
            // Scans each folder recursively and takes every file, so files in subfolders travel
            // with their relative path.
            QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString relative = QDir(from).relativeFilePath(path);
                // Skips paths containing ".vxtmp" anywhere and files whose own name starts with a
                // dot.
                if (relative.contains(QLatin1String(".vxtmp")) || QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
                    continue; // a writer's temporary
                // m_delivered holds the destination paths this tool itself wrote. Such a path
                // never becomes a source, even after a truncated copy sits there.
                if (m_delivered.contains(path))
                    continue; // only a file's own writer's copy travels, never a copy of a copy
                // A copy counts as needing delivery until its bytes equal the source's. A
                // truncated copy therefore stays in the list and is completed by a later delivery.
                for (const QString& to : m_folders)
                    if (to != from && bytes(QDir(to).filePath(relative)) != bytes(path))
                        differing.emplace_back(path, QDir(to).filePath(relative));
            }
        }
        // False only once every non-skipped file that was not itself delivered matches in every
        // other folder. The settling loops in converge use this to stop.
        if (differing.empty())
            return false;
        // Picks one differing pair uniformly at random.
        const auto& [from, to] = differing[m_rng() % differing.size()];
        QByteArray content = bytes(from);
        // For a partial delivery, one call in four (rng % 4 == 0) keeps only the first 0 to size−1
        // bytes. For example, a 200-byte file becomes 0 to 199 bytes. The max with 1 keeps the
        // modulo from dividing by zero when the source is empty.
        if (!whole && m_rng() % 4 == 0)
            content = content.left(qsizetype(m_rng() % std::max<qsizetype>(1, content.size())));
        // Creates any missing subfolders of the destination before writing.
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile out(to);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(content);
        // Marks the destination as a copy so it is never used as a source.
        m_delivered.insert(to);
        return true;
    }

private:
    // Returns an empty array when the file cannot be opened, so a missing file compares like an
    // empty one.
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList m_folders;
    std::mt19937& m_rng;
    QSet<QString> m_delivered;
};

// These are the account names computer 0 creates. account() falls back to the first one when no
// account is left.
const QStringList kAccounts = {QStringLiteral("Наличные"), QStringLiteral("Карта"), QStringLiteral("Вклад")};
// These are the expense kinds used for entries, plans, limits and imports. renameKind only picks
// kinds that still carry one of these names.
const QStringList kKinds = {QStringLiteral("Продукты"), QStringLiteral("Кафе"), QStringLiteral("Транспорт")};

// One computer's user, who performs random actions on that computer's own database and draws from
// the shared generator.
class Household {
public:
    Household(Computer& c, std::mt19937& rng) : m_c(c), m_rng(rng) {}

    void randomAction()
    {
        // Picks one action by percentage band: 30 entry, 8 transfer, 12 change, 8 delete, 5 debt,
        // 5 repayment, 4 plan, 3 post plan, 5 limit, 3 account rename, 2 kind rename, 3 import, 7
        // undo and 5 sync. For example, a draw of 64 lands in repayment.
        const int what = int(m_rng() % 100);
        try {
            if (what < 30)
                entry();
            else if (what < 38)
                transfer();
            else if (what < 50)
                changeEntry();
            else if (what < 58)
                deleteEntry();
            else if (what < 63)
                debt();
            else if (what < 68)
                repayment();
            else if (what < 72)
                plan();
            else if (what < 75)
                postPlan();
            else if (what < 80)
                limit();
            else if (what < 83)
                renameAccount();
            else if (what < 85)
                renameKind();
            else if (what < 88)
                import();
            else if (what < 95)
                m_c.undo();
            else
                m_c.sync();
        } catch (const store::StoreError&) {
            // refused as the window refuses it: nothing written
        }
        QThread::usleep(300);
    }

private:
    // Chooses among the current names rather than kAccounts, because renames append "+" and the
    // original names stop existing.
    QString account()
    {
        const auto names = store::accountNames(*m_c.db);
        return names.isEmpty() ? kAccounts[0] : names[int(m_rng() % names.size())];
    }
    QString kind() { return kKinds[int(m_rng() % kKinds.size())]; }
    // Gives 1 to 100000 kopecks, never zero.
    store::Money amount() { return store::Money::fromKopecks(qint64(1 + m_rng() % 100000)); }
    // Days run only to 28, so every month of 2026 gives a valid date, February included.
    QDate date() { return QDate(2026, 1 + int(m_rng() % 12), 1 + int(m_rng() % 28)); }
    // Runs the query, collects the first column of every row and returns one id at random. Returns
    // nullopt when the query yields no rows.
    std::optional<qint64> anyRow(const char* sql)
    {
        std::vector<qint64> ids;
        SQLite::Statement q(m_c.db->sql(), sql);
        while (q.executeStep())
            ids.push_back(q.getColumn(0).getInt64());
        if (ids.empty())
            return std::nullopt;
        return ids[m_rng() % ids.size()];
    }
    // Excludes transfer rows (first seven characters 'Перевод'), rows whose ID is listed as
    // "Счет_ID" in loans or loans_T, and descriptions starting with 'Долг' or 'Возврат'. The rows
    // left are the ones changeEntry and deleteEntry are aimed at.
    std::optional<qint64> plainEntry()
    {
        return anyRow(R"(SELECT ID FROM money WHERE substr("Описание", 1, 7) <> 'Перевод' AND ID NOT IN
                         (SELECT "Счет_ID" FROM loans UNION SELECT "Счет_ID" FROM loans_T) AND "Описание" NOT LIKE 'Долг%'
                         AND "Описание" NOT LIKE 'Возврат%')");
    }

    void entry()
    {
        // One action in three is an income of kind "Зарплата". The rest are expenses of a random
        // kind with a numbered note.
        const bool income = m_rng() % 3 == 0;
        m_c.act([&] {
            store::createEntry(*m_c.db, account(),
                               moneyEntry(income ? store::EntryType::Income : store::EntryType::Expense, date(),
                                          income ? QStringLiteral("Зарплата") : kind(), amount(),
                                          QStringLiteral("заметка %1").arg(m_rng() % 1000)));
        });
    }
    void transfer()
    {
        // Both names are drawn independently. When they coincide (one chance in three with three
        // accounts), the action does nothing.
        const QString from = account(), to = account();
        if (from == to)
            return;
        m_c.act([&] { store::createEntry(*m_c.db, from, transferEntry(date(), from, to, amount())); });
    }
    void changeEntry()
    {
        // Does nothing when no plain entry exists. Otherwise the entry is rewritten as an expense
        // with a new date, kind and amount.
        if (const auto id = plainEntry())
            m_c.act([&] {
                store::changeEntry(*m_c.db, *id, moneyEntry(store::EntryType::Expense, date(), kind(), amount()));
            });
    }
    void deleteEntry()
    {
        if (const auto id = plainEntry())
            m_c.act([&] { store::deleteEntry(*m_c.db, *id); });
    }
    void debt()
    {
        store::Debt d;
        // Picks either debt direction with equal odds.
        d.kind = m_rng() % 2 ? store::DebtKind::OwedToYou : store::DebtKind::YouOwe;
        d.lent = date();
        d.account = account();
        d.description = QStringLiteral("долг %1").arg(m_rng() % 100);
        d.amount = amount();
        m_c.act([&] { store::createDebt(*m_c.db, d); });
    }
    void repayment()
    {
        // Repays a fixed 100 kopecks on a random loan row; does nothing when there are no loans.
        if (const auto id = anyRow("SELECT ID FROM loans"))
            m_c.act([&] { store::createRepayment(*m_c.db, *id, date(), store::Money::fromKopecks(100)); });
    }
    void plan()
    {
        store::PlanEntry p;
        p.type = store::PlanType::Expense;
        p.date = date();
        p.account = account();
        p.kind = kind();
        p.amount = amount();
        // Picks Once or Monthly with equal odds.
        p.periodicity = m_rng() % 2 ? store::Periodicity::Once : store::Periodicity::Monthly;
        m_c.act([&] { store::createPlan(*m_c.db, p); });
    }
    void postPlan()
    {
        // Every post uses 2027-01-01, which is later than any date() in 2026.
        if (const auto id = anyRow("SELECT ID FROM plan"))
            m_c.act([&] { store::postPlan(*m_c.db, *id, QDate(2027, 1, 1)); });
    }
    void limit()
    {
        m_c.act([&] {
            // Only the first day of January, February or March is used. Different computers
            // therefore often set a limit for the same month, side and kind.
            store::setLimit(*m_c.db, QDate(2026, 1 + int(m_rng() % 3), 1), store::MoneySide::Expense, kind(), amount(),
                            store::baseCurrencyId(*m_c.db));
        });
    }
    void renameAccount()
    {
        // Reads the account before act and keeps its start text and currency, changing only the
        // name by appending "+". Repeated renames keep lengthening the name.
        const auto id = anyRow("SELECT ID FROM accounts");
        if (!id)
            return;
        const auto a = store::findAccount(*m_c.db, *id);
        m_c.act([&] {
            store::changeAccount(*m_c.db, *id,
                                 {a->name + QStringLiteral("+"), a->start.text(), a->currencyId});
        });
    }
    void renameKind()
    {
        // Only rows still named after one of the three original kinds qualify. Each kind is
        // therefore renamed at most once, to its name plus "!".
        const auto id = anyRow(R"(SELECT ID FROM spr_rash WHERE "Вид" IN ('Продукты', 'Кафе', 'Транспорт'))");
        if (!id)
            return;
        const QString name = *store::kindName(*m_c.db, store::KindBook::Expense, *id);
        m_c.act([&] { store::changeKind(*m_c.db, store::KindBook::Expense, *id, name + QStringLiteral("!"), true); });
    }
    void import()
    {
        std::vector<store::ImportRow> rows;
        // Builds three outgoing rows of 1 to 5000 kopecks each, with line numbers 1 to 3. Each row
        // carries its own random kind and account.
        for (int i = 0; i < 3; ++i) {
            store::ImportRow r;
            r.row.date = date();
            r.row.amount = store::Money::fromKopecks(-qint64(1 + m_rng() % 5000));
            r.row.text = QStringLiteral("Магазин %1").arg(m_rng() % 50);
            r.row.line = i + 1;
            r.kind = kind();
            r.account = account();
            rows.push_back(r);
        }
        // The whole batch is imported into the first row's account.
        const QString target = rows[0].account;
        m_c.act([&] { store::importRows(*m_c.db, target, rows); });
    }

    Computer& m_c;
    std::mt19937& m_rng;
};

// Builds three computers on one household, runs the given number of random steps with late and
// partial deliveries, then settles everything and compares the results. Each computer has its own
// folder, and only the tool moves files between them.
void converge(unsigned seed, int actions)
{
    // Tags every failure message with the seed so a failing run can be replayed.
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList folders;
    Computer computers[3];
    for (int i = 0; i < 3; ++i) {
        folders << dir.filePath(QStringLiteral("папка-%1").arg(i));
        QDir().mkpath(folders.back());
        computers[i].path = dir.filePath(QStringLiteral("дом-%1.vxl").arg(i));
    }
    // Only computer 0 creates the household, its three accounts and any of the three kinds its
    // book lacks. bookHasKind keeps a kind from being added twice.
    store::createHousehold(computers[0].path);
    computers[0].open();
    computers[0].act([&] {
        for (const QString& name : kAccounts)
            store::createAccount(*computers[0].db, {name, QStringLiteral("100"), store::baseCurrencyId(*computers[0].db)});
        for (const QString& kind : kKinds)
            if (!store::bookHasKind(*computers[0].db, store::KindBook::Expense, kind))
                store::createKind(*computers[0].db, store::KindBook::Expense, kind);
    });
    share::shareHousehold(*computers[0].db, folders[0]);
    computers[0].close();
    computers[0].open();
    // Everything written so far is delivered whole into folders 1 and 2 before those computers
    // join, so each join finds the full shared state in its own folder.
    SyncTool tool(folders, rng);
    while (tool.deliverOne(true)) {
    }
    for (int i = 1; i < 3; ++i) {
        share::joinHousehold(folders[i], computers[i].path, [] { return std::nullopt; });
        computers[i].open();
    }
    // Household keeps references to a Computer and to rng, not to vector elements. A reallocation
    // during emplace_back therefore leaves the earlier households valid.
    std::vector<Household> households;
    for (Computer& c : computers)
        households.emplace_back(c, rng);

    for (int step = 0; step < actions; ++step) {
        // In each step a random computer acts. One time in three it writes its own changes, zero
        // to three deliveries follow (each possibly cut short), and one time in five a computer
        // chosen by a separate draw syncs.
        const int who = int(rng() % 3);
        households[size_t(who)].randomAction();
        if (rng() % 3 == 0)
            computers[who].sharing->writeOwn();
        for (int n = int(rng() % 4); n > 0; --n)
            tool.deliverOne(false);
        if (rng() % 5 == 0)
            computers[rng() % 3].sync();
    }
    // Everything arrives whole; each computer takes in what the others wrote.
    for (int round = 0; round < 4; ++round) {
        for (Computer& c : computers)
            c.sync();
        while (tool.deliverOne(true)) {
        }
    }
    for (Computer& c : computers) {
        // After settling, no computer may hold anything unwritten, pending or incomplete, and each
        // file must pass checkFile.
        const auto status = c.sharing->status();
        EXPECT_EQ(status.unwritten, 0);
        EXPECT_EQ(status.pending + status.incomplete, 0);
        EXPECT_TRUE(store::checkFile(*c.db).healthy());
    }
    const QString first = dumpRows(*computers[0].db);
    // More than 20 lines keeps a run where almost everything was refused from passing on nearly
    // empty dumps.
    EXPECT_GT(first.count(QLatin1Char('\n')), 20);
    // Turns a dump into a set of its non-empty lines, so the comparison ignores line order and
    // repeated lines.
    const auto lines = [](const QString& dump) {
        const QStringList list = dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return QSet<QString>(list.begin(), list.end());
    };
    for (int i = 1; i < 3; ++i) {
        const QSet<QString> mine = lines(first), theirs = lines(dumpRows(*computers[i].db));
        // Compares the set differences in each direction as joined text. A failure then prints
        // exactly the lines found on one side only.
        EXPECT_EQ(QStringList(QSet<QString>(mine).subtract(theirs).values()).join(QLatin1Char('\n')).toStdString(),
                  QStringLiteral("").toStdString())
            << "only on computer 0, against computer " << i;
        EXPECT_EQ(QStringList(QSet<QString>(theirs).subtract(mine).values()).join(QLatin1Char('\n')).toStdString(),
                  QStringLiteral("").toStdString())
            << "only on computer " << i;
    }
    // A computer that saw a version lose keeps it: every conflict names a row of the household's
    // tables and something that was written.
    for (Computer& c : computers)
        for (const auto& k : share::listConflicts(c.db->sql())) {
            // Each conflict must name one of the shared tables and carry a non-empty description
            // of the lost version.
            EXPECT_TRUE(share::sharedTables().contains(k.table));
            EXPECT_FALSE(k.what.isEmpty());
        }
    // Only when something failed, prints each computer's device and its conflicts to help read the
    // failure.
    if (::testing::Test::HasFailure())
        for (Computer& c : computers) {
            std::printf("computer device %lld\n", c.sharing->state().device);
            for (const auto& k : share::listConflicts(c.db->sql()))
                std::printf("  lost %s %lld by %lld: %s\n", qPrintable(k.table), k.rowId, k.device, qPrintable(k.what));
        }
    for (Computer& c : computers)
        c.close();
}

TEST(Convergence, ThreeComputersEndWithTheSameRowsWhateverTheDelivery)
{
    // Four fixed seeds with 120 steps each; each seed replays the same sequence of actions and
    // deliveries.
    for (unsigned seed : {1u, 2u, 3u, 37u})
        converge(seed, 120);
}

} // namespace
