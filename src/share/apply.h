#pragma once

#include "share/change.h"

namespace vx::store { class Database; }

namespace vx::share {

// Applies another computer's change inside the caller's transaction, without keeping it as
// this computer's own. Each row is decided the same way on every computer whatever order the
// changes arrive in: a column takes the value of the latest change that wrote it (by stamp), a
// deletion wins over changes made without seeing it, and a name taken on two computers (an
// account, a kind, a month's limit) stays with the later row. Every version that loses is kept in
// share_conflicts. Returns how many versions it kept there.
int applyChange(store::Database& db, const Change& change);

} // namespace vx::share
