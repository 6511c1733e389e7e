#include "share/follow.h"

#include "file/database.h"
#include "file/change_listener.h"
#include "store/accounts.h"
#include "store/kinds.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::share {

namespace {

bool named(store::Database& db, const char* table, const char* column, const QString& name)
{
    SQLite::Statement q(db.sql(), std::string("SELECT 1 FROM ") + table + " WHERE \"" + column + "\" = ? LIMIT 1");
    q.bind(1, name.toStdString());
    return q.executeStep();
}

} // namespace

void followRenames(store::Database& db)
{
    struct Renamed {
        QString what, from, to;
    };
    std::vector<Renamed> renames;
    {
        SQLite::Statement q(db.sql(), "SELECT what, old, new FROM share_renames ORDER BY hlc, device");
        while (q.executeStep())
            renames.push_back({QString::fromStdString(q.getColumn(0).getString()),
                               QString::fromStdString(q.getColumn(1).getString()),
                               QString::fromStdString(q.getColumn(2).getString())});
    }
    for (std::size_t i = 0; i < renames.size(); ++i) {
        const Renamed& r = renames[i];
        const bool account = r.what == store::kRenamedAccount;
        const bool income = r.what == store::kRenamedIncomeKind;
        const char* book = account ? "accounts" : income ? "spr_prih" : "spr_rash";
        const char* column = account ? "Название" : "Вид";
        if (r.from == r.to || named(db, book, column, r.from))
            continue;
        // Renamed again since: the rows go to the name it has now.
        QString to = r.to;
        for (std::size_t j = i + 1; j < renames.size() && !named(db, book, column, to); ++j)
            if (renames[j].what == r.what && renames[j].from == to)
                to = renames[j].to;
        if (to == r.from || !named(db, book, column, to))
            continue;
        if (account)
            store::moveAccountRows(db, r.from, to);
        else
            store::moveKindRows(db, income ? store::KindBook::Income : store::KindBook::Expense, r.from, to);
    }
}

} // namespace vx::share
