#pragma once

#include "documents/page_documents.h"

namespace vx::store {
struct AccountsOverview;
class Register;
} // namespace vx::store

// What the accounts page and the account register would show, made straight from the store for
// the command line (the pages take theirs from their grids): the same texts cell for cell.
namespace vx::documents {

AccountsListView accountsListView(const store::AccountsOverview& overview);
AccountRegisterView accountRegisterView(const store::Register& reg);

} // namespace vx::documents
