#pragma once

#include "documents/page_documents.h"

namespace vx::store {
struct AccountsOverview;
struct PlanRegister;
class Register;
} // namespace vx::store

// What the accounts page, the account register and the plan register show, made straight from
// the store: the command line uses all three, the plan page its own (the other pages read
// theirs from their grids); the same texts cell for cell.
namespace vx::documents {

AccountsListView accountsListView(const store::AccountsOverview& overview);
AccountRegisterView accountRegisterView(const store::Register& reg);
// The rows in the register's order, in the currency view it was loaded with.
PlanRegisterView planRegisterView(const store::PlanRegister& reg);

} // namespace vx::documents
