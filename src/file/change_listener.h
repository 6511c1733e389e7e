#pragma once

#include <QString>

struct sqlite3;
namespace SQLite { class Database; }

namespace vx::store {

// What a household shared with other computers hears of the connection's writes: each outermost
// write transaction begun, about to commit (still inside it, so what it writes lands with the
// action or not at all), committed or rolled back. At most one per connection.
class ChangeListener {
public:
    virtual ~ChangeListener() = default;
    virtual void begun() = 0;
    virtual void beforeCommit() = 0;
    virtual void committed() = 0;
    virtual void rolledBack() = 0;
    // Writes made while paused are not the action's own rows (a rename's move of its entries,
    // sent as the rename itself).
    virtual void pause(bool paused) = 0;
    // An account or a kind renamed, with every row that carried the old name.
    virtual void renamed(const QString& what, const QString& from, const QString& to) = 0;
};

// What renamed() names.
inline const QString kRenamedAccount = QStringLiteral("account");
inline const QString kRenamedIncomeKind = QStringLiteral("income-kind");
inline const QString kRenamedExpenseKind = QStringLiteral("expense-kind");

void setChangeListener(sqlite3* connection, ChangeListener* listener); // null removes it
ChangeListener* changeListener(sqlite3* connection);

// Tells the connection's listener, if any, of a rename (see ChangeListener::renamed).
void noteRenamed(SQLite::Database& db, const QString& what, const QString& from, const QString& to);

// Pauses the connection's listener while it lives.
class PausedListener {
public:
    explicit PausedListener(SQLite::Database& db);
    ~PausedListener();
    PausedListener(const PausedListener&) = delete;
    PausedListener& operator=(const PausedListener&) = delete;

private:
    ChangeListener* m_listener;
};

} // namespace vx::store
