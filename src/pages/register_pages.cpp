#include "pages/register_pages.h"

#include "frame/main_window.h"
#include "pages/accounts/account_dialog.h"
#include "pages/accounts/accounts_page.h"
#include "pages/accounts/money_show_page.h"
#include "pages/home/main_page.h"
#include "pages/import/import_dialog.h"
#include "pages/planning/plan_show_page.h"
#include "refbooks/books.h"

namespace vx::pages {

void registerPages(frame::MainWindow& window)
{
    window.registerPage(QStringLiteral("main"), QStringLiteral("Главная"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new MainPage(f); });
    window.registerPage(QStringLiteral("money"), QStringLiteral("Деньги"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new AccountsPage(f); });
    window.registerDialog(QStringLiteral("add_acc"), &AccountDialog::runCreate);
    window.registerPage(QStringLiteral("moneyshow"), QString(),
                        [](frame::Frame& f, const frame::HistoryEntry& e) { return new MoneyShowPage(f, e.title); });
    window.registerPage(QStringLiteral("plan"), QStringLiteral("Планирование"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new PlanShowPage(f); });
    window.registerDialog(QStringLiteral("import"), &ImportDialog::run);
    for (refbooks::Book book : refbooks::kBooks)
        window.registerDialog(refbooks::dialogKey(book),
                              [book](frame::Frame& f, QWidget* parent) { refbooks::runBooks(f, parent, book); });
}

} // namespace vx::pages
