// A computer of a shared household to be killed: opens its local file with its sharing attached and,
// until stopped, writes entries, hands them to the folder, takes in the other computer's changes and
// now and then writes a starting copy. The sharing crash test kills it at random moments.
// Usage: vexalor_share_crasher FILE SEED
#include "file/database.h"
#include "file/error.h"
#include "share/sharing.h"
#include "store/entries.h"

#include <QDate>
#include <cstdio>
#include <random>

using namespace vx;

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    auto db = store::Database::open(QString::fromLocal8Bit(argv[1]));
    auto sharing = share::Sharing::attach(*db);
    if (!sharing)
        return 3;
    std::mt19937 rng(unsigned(std::atoi(argv[2])));
    std::puts("ready");
    std::fflush(stdout);
    for (int n = 0;; ++n) {
        store::Entry e;
        e.type = store::EntryType::Expense;
        e.date = QDate(2026, 1 + int(rng() % 12), 1 + int(rng() % 28));
        e.kind = QStringLiteral("Продукты");
        e.amount = store::Money::fromKopecks(qint64(1 + rng() % 10000));
        store::createEntry(*db, QStringLiteral("Наличные"), e);
        switch (rng() % 4) {
        case 0: sharing->writeOwn(); break;
        case 1: sharing->applyOthers(); break;
        case 2: sharing->synchronize(); break;
        default:
            if (n % 7 == 0)
                share::writeStartingCopy(*db);
        }
    }
}
