#pragma once

#include "frame/frame.h"

#include <array>

class QGridLayout;
class QLabel;
class QLayout;
class QWidget;

namespace vx::frame { class LinkLabel; }
namespace vx::controls { class Button; }
namespace vx::store { class Database; }

namespace vx::pages {

class BudgetLine;
class SpendingChart;
class Sparkline;

// main: balances of all accounts, debt totals, reminders and links; the welcome panel without
// a file. Also decides which menu items and bar links are enabled.
class MainPage : public frame::Page {
    Q_OBJECT
public:
    explicit MainPage(frame::Frame& frame, QWidget* parent = nullptr);
    void refr() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    frame::LinkLabel* link(const QString& text, const QString& name, QWidget* parent);
    void setNoFileState();
    void setAccountsFound(bool found);
    // The sections, each read on its own.
    void showDebts(store::Database& db);
    void showReminders(store::Database& db);
    void showAccounts(store::Database& db);
    void showTotals(store::Database& db);
    void showSpending(store::Database& db);
    // Opens a report of the catalogue for today's month.
    void openReport(int id, bool byMonths);
    // The links, the accounts and the month's spending side by side while the page has the room,
    // else the spending under the accounts, and on the narrowest page all in one column.
    void placeColumns();

    QLabel* m_date = nullptr;
    QWidget* m_welcome = nullptr;
    QWidget* m_content = nullptr;
    controls::Button* m_button1 = nullptr;
    controls::Button* m_button2 = nullptr;
    std::array<frame::LinkLabel*, 7> m_go{};
    std::array<frame::LinkLabel*, 21> m_account{};
    std::array<QLabel*, 21> m_balance{};
    QWidget* m_noAccounts = nullptr;
    frame::LinkLabel* m_createAccount = nullptr;
    std::array<frame::LinkLabel*, 2> m_loanDesc{};
    std::array<QLabel*, 2> m_lbalance{};
    QLabel* m_noMessages = nullptr;
    std::array<frame::LinkLabel*, 3> m_remind{};
    BudgetLine* m_budget = nullptr;
    QLabel* m_total = nullptr;        // "Итого: …" in the base currency
    QLabel* m_perCurrency = nullptr;  // the accounts' totals per currency, with several
    QLabel* m_netWorth = nullptr;     // "Чистые активы: …"
    frame::LinkLabel* m_trendLink = nullptr; // "Чистые активы за 12 месяцев"
    Sparkline* m_trend = nullptr;
    QWidget* m_spendingBox = nullptr;
    frame::LinkLabel* m_spendingTitle = nullptr;
    SpendingChart* m_spending = nullptr;
    QWidget* m_leftBar = nullptr;
    QWidget* m_right = nullptr;
    QGridLayout* m_columns = nullptr;
    QLayout* m_linksColumn = nullptr;
    QLayout* m_accountsColumn = nullptr;
    enum class Columns { None, One, Two, Three };
    Columns m_placed = Columns::None;
};

} // namespace vx::pages
