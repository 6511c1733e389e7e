#pragma once

namespace vx::store { class Database; }

namespace vx::share {

// Rows that still name an account or a kind renamed on some computer (another computer wrote them
// before it saw the rename) take the new name, once the old name is gone from its book. Every
// rename ever seen is kept (share_renames) and followed in the order made, so every computer
// ends with the same names whatever order the changes came in.
void followRenames(store::Database& db);

} // namespace vx::share
