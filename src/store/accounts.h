#pragma once

#include "store/money.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Accounts. Entries, debts and plans name their account by its name, so a rename or a delete
// rewrites them as well, each in one transaction: all of it lands or none of it.
namespace vx::store {

class Database;

struct AccountBalance {
    qint64 id = 0;
    QString name;
    Money balance; // start balance + income − expense, in the account's own currency
    qint64 currencyId = 0;
    QString sign; // the currency's sign, empty when the currency row is missing
};

// Accounts in Russian name order with their balances, from one statement over the accounts and
// their kept totals: the cost follows the number of accounts, not of entries. limit < 0: all.
std::vector<AccountBalance> accountBalances(const Database& db, int limit = -1);
// The account of that name (the first, should an older file hold two), or nothing.
std::optional<AccountBalance> accountBalance(const Database& db, const QString& name);

// The sum of the balances of the accounts kept in one currency.
struct CurrencyTotal {
    QString sign;
    Money total;
};

// What the accounts page shows: every account with its balance, and one total per currency
// sign in the order in which the signs first appear among the accounts.
struct AccountsOverview {
    std::vector<AccountBalance> accounts;
    std::vector<CurrencyTotal> totals;
};

// One statement for all accounts.
AccountsOverview loadAccountsOverview(const Database& db);
// An account's currency as reports and the plan register convert with it.
struct AccountCurrency {
    qint64 currencyId = 0;
    QString sign;
    double rate = 1.0;
    bool known = false; // false when the account's currency row is missing
};
// Every account by name; where an older file holds two accounts of one name, the first by ID
// stands for both, as everywhere else. One statement.
QHash<QString, AccountCurrency> accountCurrencies(const Database& db);

// How many entries the account has, from its kept totals (one row read).
qint64 accountEntryCount(const Database& db, const QString& name);
// The names alone, in the same order, without reading any entry (the account choosers).
QStringList accountNames(const Database& db);
// "amount sign" items joined by ", ", e.g. "1500.00 руб., 20.00 $".
QString totalsText(const std::vector<CurrencyTotal>& totals);
// The total line: "Сумма: " and totalsText, e.g. "Сумма: 1500.00 руб., 20.00 $".
QString totalLine(const std::vector<CurrencyTotal>& totals);

struct Account {
    qint64 id = 0;
    QString name;
    Money start; // Начальный баланс
    qint64 currencyId = 0;
};

std::optional<Account> findAccount(const Database& db, qint64 id);

// What the account dialog hands in: the name (blanks around it are dropped), the text of the
// "Текущая сумма:" field (stored as the start balance; an empty text counts as 0) and the chosen
// currency (0: none chosen).
struct AccountInput {
    QString name;
    QString amountText;
    qint64 currencyId = 0;
};

enum class AccountField { Name, Amount, Currency };

// A refused input: the message box to show (title "Ошибка!") and the field to put the focus on.
struct AccountProblem {
    AccountField field = AccountField::Name;
    QString message;
    QString title;
};

// The dialog's checks, in this order: empty name ("Введите название счета"); a name another
// account already has ("Счет с таким названием уже есть"), compared as the program orders names
// (russianEqual: letter case ignored, ё read as е); no currency or one not in the book ("Выберите
// валюту, в которой будет вестись учет этого счета"); an amount that is not a number with at
// most two decimals. editingId: the account being changed, 0 for a new one.
[[nodiscard]] std::optional<AccountProblem> checkAccount(const Database& db, const AccountInput& input, qint64 editingId = 0);

// Each runs checkAccount first and throws StoreError with its message and title when it refuses.
// Returns the new account's ID.
qint64 createAccount(Database& db, const AccountInput& input);
// Renames through entries ("Счет"), transfer descriptions on other accounts ("Перевод на счет: "
// and "Перевод со счета: " followed by the name), debts and plans, then saves the account row
// with its new start balance and currency. A currency change keeps every amount as it is.
void changeAccount(Database& db, qint64 id, const AccountInput& input);
// Moves every entry of account `from` (and its kept totals) to the name `to`: the part of a
// rename that undo keeps as the rename itself. Returns the number of entries moved.
qint64 renameEntries(Database& db, const QString& from, const QString& to);
// Every row still naming account `from` (entries, transfer descriptions on other accounts, debts,
// plans) takes the name `to`: rows another computer wrote to an account renamed here.
void moveAccountRows(Database& db, const QString& from, const QString& to);
// Deletes the account's entries, its debts with their repayments and its plans; transfers that
// named it on other accounts keep their amounts and read "---Перевод на удаленный счет---" or
// "---Перевод с удаленного счета---". Where an older file holds a second account of exactly the
// same name, those rows are that account's as well and stay; only the account row goes.
void deleteAccount(Database& db, qint64 id);

// Whether an account of exactly that name exists: entries, debts and plans find theirs so.
bool accountExists(const Database& db, const QString& name);
// "Счет \"X\" не найден."
QString accountMissingMessage(const QString& name);
// Throws StoreError(accountMissingMessage(name)) when no account has that name: a row written to
// an account that another copy of the program deleted meanwhile would never be seen again.
void requireAccount(const Database& db, const QString& name);
// Whether the account's kept income and expense totals are whole numbers within kMaxAccountTotal
// (true for a name without totals).
bool totalsWithinLimit(const Database& db, const QString& account);
// Throws StoreError(accountTotalMessage) for the first account whose totals are not. A write calls
// it before its commit, so a write that would take a total past the counter is refused whole.
void requireTotalsWithin(const Database& db, const QStringList& accounts);

// Generated descriptions of the two legs of a transfer, and what they become once the account
// they name is deleted.
inline const QString kTransferToPrefix = QStringLiteral("Перевод на счет: ");    // on the paying account
inline const QString kTransferFromPrefix = QStringLiteral("Перевод со счета: "); // on the receiving account
QString transferToText(const QString& account);   // kTransferToPrefix + account
QString transferFromText(const QString& account); // kTransferFromPrefix + account
inline const QString kTransferToDeleted = QStringLiteral("---Перевод на удаленный счет---");
inline const QString kTransferFromDeleted = QStringLiteral("---Перевод с удаленного счета---");

} // namespace vx::store
