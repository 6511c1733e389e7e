#pragma once

#include "documents/page_documents.h"

namespace vx::store {
struct AccountsOverview;
struct PlanRegister;
class Register;
struct DebtRegister;
enum class DebtKind;
} // namespace vx::store

// What the accounts page, the account register, the plan register and the debt register show,
// made straight from the store: the command line uses them all, the plan and debt pages their own
// (the other pages read theirs from their grids); the same texts cell for cell.
namespace vx::documents {

AccountsListView accountsListView(const store::AccountsOverview& overview);
AccountRegisterView accountRegisterView(const store::Register& reg);
// The rows in the register's order and view; kind is the page title's kind.
DebtRegisterView debtRegisterView(const store::DebtRegister& reg, store::DebtKind kind);
// The rows in the register's order, in the currency view it was loaded with.
PlanRegisterView planRegisterView(const store::PlanRegister& reg);

} // namespace vx::documents
