#pragma once

#include "store/accounts.h"
#include "store/search.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The search's results as the page shows them and as a document: the cells of each row, the
// summary (rows found, totals per currency), the HTML and the CSV.
namespace vx::documents {

// The grid's columns: date, account, description, income, expense, comment.
QStringList searchColumns();

// The cells of a found entry; amounts with the account's currency sign, empty when zero.
QStringList searchCells(const store::FoundEntry& entry, const QString& sign);

// Income and expense of every row found, summed per currency sign (in the sign's order).
struct SignTotal {
    QString sign;
    store::Money income;
    store::Money expense;
};
std::vector<SignTotal> searchTotals(const store::SearchResult& result,
                                    const QHash<QString, store::AccountCurrency>& currencies);

// "Найдено записей: N" and, per currency sign, "Приход: X руб.   Расход: Y руб.".
QStringList searchSummary(const store::SearchResult& result, const QHash<QString, store::AccountCurrency>& currencies);

// What was searched for, in words ("Текст: \"чай\"; Счет: Кошелек").
QString searchCriteria(const store::SearchQuery& query);

struct SearchView {
    QString criteria;
    std::vector<QStringList> rows; // searchCells, in the order shown
    std::vector<QString> signs;    // each row's currency sign, for the CSV
    QStringList summary;
    qint64 found = 0;              // every row found, shown or not
    std::vector<SignTotal> totals; // of every row found
};

// The view's summary, count and totals, from the whole result.
void summarize(SearchView& view, const store::SearchResult& result,
               const QHash<QString, store::AccountCurrency>& currencies);

// The view of a result in its stored order (the command line).
SearchView searchView(const store::SearchQuery& query, const store::SearchResult& result,
                      const QHash<QString, store::AccountCurrency>& currencies);

// HTML (write with toWindows1251) and CSV (UTF-8, ";", amounts as numbers with their currency). The
// CSV ends as the HTML does, with the count and the totals per currency, in records whose first
// field is a word ("Найдено записей", "Итого") where a row has its date.
QString searchDocument(const SearchView& view, const QDate& today);
QString searchCsv(const SearchView& view);
// For a terminal (UTF-8): what was searched for, the rows as aligned columns, under a rule the totals
// of each currency in the amounts' columns ("Итого"), and the count on a line of its own.
QString searchText(const SearchView& view);

} // namespace vx::documents
