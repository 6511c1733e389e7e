/*
 * Turns the store's results into the plain view structs that the documents and CSV writers read,
 * taking each cell as the text the store formats for it. accountRegisterRow builds one register
 * row by index and serves both here and the writers that walk a register row by row.
 */
#include "documents/page_views.h"

#include "store/accounts.h"
#include "store/amounts.h"
#include "store/entries.h"
#include "store/loans.h"
#include "store/plans.h"

namespace vx::documents {

AccountsListView accountsListView(const store::AccountsOverview& overview)
{
    AccountsListView view;
    view.rows.reserve(overview.accounts.size());
    for (const store::AccountBalance& a : overview.accounts)
        view.rows.push_back({a.name, a.balance.withSign(a.sign)});
    view.totalLine = store::totalLine(overview.totals);
    return view;
}

AccountRegisterView accountRegisterView(const store::Register& reg)
{
    AccountRegisterView view;
    view.account = reg.account();
    // Without a found account, the start and end lines stay empty.
    if (reg.accountFound()) {
        view.startLine = reg.startLine();
        view.endLine = reg.endLine();
    }
    view.rows.reserve(reg.size());
    for (std::size_t i = 0; i < reg.size(); ++i)
        view.rows.push_back(accountRegisterRow(reg, i));
    return view;
}

AccountRegisterView::Row accountRegisterRow(const store::Register& reg, std::size_t i)
{
    // The values go in the order Row declares its fields: date, description, income, expense,
    // balance.
    return {reg.dateText(i), reg.description(i), reg.incomeText(i), reg.expenseText(i), reg.balanceText(i)};
}

DebtRegisterView debtRegisterView(const store::DebtRegister& reg, store::DebtKind kind)
{
    DebtRegisterView view;
    view.kind = store::debtKindText(kind);
    view.rows.reserve(reg.rows.size());
    for (const store::DebtRow& r : reg.rows)
        view.rows.push_back({store::shortDate(r.lent), r.returnText(), r.account, r.description, r.sumText(),
                             r.returnedText(), r.owedText(), r.statusText()});
    view.totalLine = reg.totalLine;
    return view;
}

PlanRegisterView planRegisterView(const store::PlanRegister& reg)
{
    PlanRegisterView view;
    view.rows.reserve(reg.rows.size());
    for (const store::PlanRow& row : reg.rows)
        view.rows.push_back(
            {row.dateText(), row.account, row.kind, row.incomeText(), row.expenseText(), row.daysText()});
    return view;
}

} // namespace vx::documents
