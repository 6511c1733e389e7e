#pragma once

#include "documents/page_documents.h"

namespace vx::store {
struct AccountsOverview;
class Register;
struct DebtsOverview;
struct DebtRegister;
enum class DebtKind;
} // namespace vx::store

// What the accounts page and the account register would show, made straight from the store for
// the command line (the pages take theirs from their grids): the same texts cell for cell. The
// debt pages and the command line share the debt views, so both give the same texts.
namespace vx::documents {

AccountsListView accountsListView(const store::AccountsOverview& overview);
AccountRegisterView accountRegisterView(const store::Register& reg);
DebtsOverviewView debtsOverviewView(const store::DebtsOverview& overview);
// The rows in the register's order and view; kind is the page title's kind.
DebtRegisterView debtRegisterView(const store::DebtRegister& reg, store::DebtKind kind);

} // namespace vx::documents
