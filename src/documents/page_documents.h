#pragma once

#include <QDate>
#include <QString>
#include <vector>

// The documents the table pages print and save: plain functions of what a page shows (its grid
// cells as displayed and its summary lines), so filters, order and currency view carry over.
// Every value is escaped; the program's own markup is kept as the documents have always had it,
// stray "</b>" included. Lines end in CR LF; toWindows1251 gives the file's bytes.
namespace vx::documents {

// The accounts page (money): one row per account, and the total line ("Сумма: ...").
struct AccountsListView {
    struct Row {
        QString name;
        QString balance; // "1500.00 руб."
    };
    std::vector<Row> rows;
    QString totalLine;
};

// The account register (money_show) as shown: the account, the start and end lines, and the
// rows top to bottom in the order and currency of the view.
struct AccountRegisterView {
    struct Row {
        QString date;
        QString description;
        QString income; // empty when zero
        QString expense;
        QString balance;
    };
    QString account;
    QString startLine; // "Начальный остаток: 100.00 руб. "
    QString endLine;
    std::vector<Row> rows;
};

// The debts overview (loans): the two totals as the page shows them.
struct DebtsOverviewView {
    QString owedToYou; // "Вам должны"
    QString youOwe;    // "Вы должны"
};

// The debt register of one kind (loans_show): the grid's shown columns and the total bar.
struct DebtRegisterView {
    struct Row {
        QString loanDate;
        QString returnDate; // a date or "Бессрочный"
        QString account;
        QString description;
        QString amount;   // "100.00 руб."
        QString repaid;   // "Возвращено"
        QString debt;     // "Долг"
        QString daysLeft; // "Погашен", "-" or "12 д."
    };
    QString kind; // "Вам должны" or "Вы должны"
    std::vector<Row> rows;
    QString totalLine; // "Сумма: ..."
};

// The plan register (plan_show): the grid's shown columns; there is no total.
struct PlanRegisterView {
    struct Row {
        QString date;
        QString account;
        QString description;
        QString income; // empty when zero
        QString expense;
        QString daysLeft; // "5 д."
    };
    std::vector<Row> rows;
};

// The debt register is saved and printed with slightly different framing lines.
enum class DebtDocument { Saved, Printed };

// Titles carry today as "dd mmmm yyyy", headings as "dd.MM.yyyy".
QString accountsListDocument(const AccountsListView& view, const QDate& today);
QString accountRegisterDocument(const AccountRegisterView& view, const QDate& today);
QString debtsOverviewDocument(const DebtsOverviewView& view, const QDate& today);
QString debtRegisterDocument(const DebtRegisterView& view, DebtDocument variant, const QDate& today);
QString planRegisterDocument(const PlanRegisterView& view, const QDate& today);

} // namespace vx::documents

// The File menu's own copies of these documents ("Печать...", "Сохранить как HTML..."), one per
// page, laid out on the shared skeleton: "Бюджет от" for the accounts, "Баланс счета" for the
// register, "Состояние долгов от", "Долги (...)" and "Планирование от".
namespace vx::documents {

QString fileMenuDocument(const AccountsListView& view, const QDate& today);
QString fileMenuDocument(const AccountRegisterView& view, const QDate& today);
QString fileMenuDocument(const DebtsOverviewView& view, const QDate& today);
QString fileMenuDocument(const DebtRegisterView& view, const QDate& today);
QString fileMenuDocument(const PlanRegisterView& view, const QDate& today);

} // namespace vx::documents
