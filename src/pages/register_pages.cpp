/*
 * Registers every page and dialog of the program with the main window, each under a string key. A
 * page is given as a factory that builds it for a Frame and a history entry when it is opened. Two
 * of the pages registered with no title, the account and debt registers, are built with the title
 * carried by the history entry. keepPageBehind ties a page to the one that stays behind it for
 * Back. Every reference book gets its own dialog key, and all of them run through one book runner.
 */
#include "pages/register_pages.h"

#include "frame/main_window.h"
#include "pages/accounts/account_dialog.h"
#include "pages/accounts/accounts_page.h"
#include "pages/accounts/money_show_page.h"
#include "pages/budget/budget_page.h"
#include "pages/debts/loans_page.h"
#include "pages/debts/loans_show_page.h"
#include "pages/home/main_page.h"
#include "pages/import/import_dialog.h"
#include "pages/planning/plan_show_page.h"
#include "pages/reports/report_show_page.h"
#include "pages/reports/reports_page.h"
#include "pages/search/search_page.h"
#include "refbooks/books.h"

namespace vx::pages {

void registerPages(frame::MainWindow& window)
{
    window.registerPage(QStringLiteral("main"), QStringLiteral("Главная"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new MainPage(f); });
    window.registerPage(QStringLiteral("money"), QStringLiteral("Деньги"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new AccountsPage(f); });
    // A dialog is a function taking the frame and a parent widget, as the book lambdas below show;
    // the account and import dialogs pass theirs directly.
    window.registerDialog(QStringLiteral("add_acc"), &AccountDialog::runCreate);
    window.registerPage(QStringLiteral("moneyshow"), QString(),
                        [](frame::Frame& f, const frame::HistoryEntry& e) { return new MoneyShowPage(f, e.title); });
    window.registerPage(QStringLiteral("plan"), QStringLiteral("Планирование"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new PlanShowPage(f); });
    window.registerPage(QStringLiteral("loans"), QStringLiteral("Долги"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new LoansPage(f); });
    window.registerPage(QStringLiteral("loansshow"), QString(),
                        [](frame::Frame& f, const frame::HistoryEntry& e) { return new LoansShowPage(f, e.title); });
    window.registerPage(QStringLiteral("reports"), QStringLiteral("Отчеты"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new ReportsPage(f); });
    window.registerPage(QStringLiteral("reportsshow"), QString(),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new ReportShowPage(f); });
    // A report opened from the reports list keeps that list behind it, in the same way as the
    // search results further down.
    window.keepPageBehind(QStringLiteral("reportsshow"), QStringLiteral("reports"));
    window.registerPage(QStringLiteral("search"), QStringLiteral("Поиск"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new SearchPage(f); });
    // A register opened from the results keeps them behind it, for Back.
    window.keepPageBehind(QStringLiteral("moneyshow"), QStringLiteral("search"));
    window.registerPage(QStringLiteral("budget"), QStringLiteral("Бюджет"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new BudgetPage(f); });
    window.registerDialog(QStringLiteral("import"), &ImportDialog::run);
    // Each lambda captures its own book by value, so every key opens the book it was registered
    // for and not the one the loop ended on.
    for (refbooks::Book book : refbooks::kBooks)
        window.registerDialog(refbooks::dialogKey(book),
                              [book](frame::Frame& f, QWidget* parent) { refbooks::runBooks(f, parent, book); });
}

} // namespace vx::pages
