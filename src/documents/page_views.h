#pragma once

#include "documents/page_documents.h"
#include "documents/text_out.h"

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
// One row of it, as the view holds it.
AccountRegisterView::Row accountRegisterRow(const store::Register& reg, std::size_t i);
// The register's document and its CSV made row by row into out, without the view: the same text
// as accountRegisterDocument(accountRegisterView(reg), today) and accountRegisterCsv(...), for a
// register of any length.
void writeAccountRegisterDocument(const store::Register& reg, const QDate& today, const TextOut& out);
void writeAccountRegisterCsv(const store::Register& reg, const TextOut& out);
// The rows in the register's order and view; kind is the page title's kind.
DebtRegisterView debtRegisterView(const store::DebtRegister& reg, store::DebtKind kind);
// The rows in the register's order, in the currency view it was loaded with.
PlanRegisterView planRegisterView(const store::PlanRegister& reg);

} // namespace vx::documents
