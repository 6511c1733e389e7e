#pragma once

#include <QString>
#include <optional>
#include <vector>

// The reference books of kinds of income (spr_prih) and of expense (spr_rash). Entries and plans
// hold a copy of a kind's text, so changing or deleting a kind leaves them as they are, unless a
// rename is asked to carry its uses along. Two kinds may share a name.
namespace vx::store {

class Database;

enum class KindBook { Income, Expense };

// The length of a kind typed anew (one already stored may be longer and is kept whole).
inline constexpr int kKindMaxLength = 25;

struct Kind {
    qint64 id = 0;
    QString name; // Вид
};

// Russian alphabetical order (letter case ignored, ё beside е), then by ID.
std::vector<Kind> listKinds(const Database& db, KindBook book);

// "Необходимо ввести вид прихода." / "Необходимо ввести вид расхода.", title "Внимание!".
// A name of blanks only counts as empty.
QString emptyKindMessage(KindBook book);
bool isEmptyKind(const QString& name);

// What a kind's name may not be: empty (emptyKindMessage()) or beginning with a description the
// program writes for its own rows (reservedKindMessage()). Nothing when the name will do.
[[nodiscard]] std::optional<QString> kindProblem(KindBook book, const QString& name);

// Throw StoreError (title "Внимание!") with kindProblem()'s message. The name is stored as given.
// Returns the new kind's ID.
qint64 createKind(Database& db, KindBook book, const QString& name);
void changeKind(Database& db, KindBook book, qint64 id, const QString& name);
// As changeKind, and with alsoUses the entries and plans of the book's side (income or expense)
// that hold the kind's old name get the new one too, in the same transaction.
void changeKind(Database& db, KindBook book, qint64 id, const QString& name, bool alsoUses);
// Entries and plans of that side whose kind is `from` take `to` (a rename's rows, or rows another
// computer wrote under a kind renamed here).
void moveKindRows(Database& db, KindBook book, const QString& from, const QString& to);

// How many entries and plans of the book's side hold exactly this name: what a rename of the kind
// could carry along. Reads the entries whole (no index serves the descriptions).
struct KindUses {
    qint64 entries = 0;
    qint64 plans = 0;
    bool any() const { return entries > 0 || plans > 0; }
};
KindUses kindUses(Database& db, KindBook book, const QString& name);
// The kind's present name; nothing when the row is gone.
std::optional<QString> kindName(Database& db, KindBook book, qint64 id);
void deleteKind(Database& db, KindBook book, qint64 id);

// Whether the book holds a kind of exactly this text (case-sensitive), as the entry and plan
// editors compare before offering a new kind.
bool bookHasKind(const Database& db, KindBook book, const QString& name);
// Adds the name to the book unless it is empty or the book already holds it exactly. Returns
// whether a row was added. The editors call it once the user agreed to the offer. A reserved
// beginning throws as createKind does.
bool spradd(Database& db, KindBook book, const QString& name);

} // namespace vx::store
