#pragma once

#include "store/money.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The search over every entry: one statement over money, text matched by a function registered on
// the connection (letter case ignored, ё read as е, anywhere in the word), nothing written. A text
// of three letters or more is first looked up in the search index (schema.h), which names the
// entries holding every triple of its letters; when they are few only they are read and matched,
// otherwise (a common text, a file without the index) the whole table is scanned in date order.
namespace vx::store {

class Database;

struct SearchQuery {
    QString text;           // found in the description (kind) or the comment; empty: any
    bool wholeKind = false; // the text is the whole kind instead: the description equal to it, trimmed
    std::optional<Money> minAmount, maxAmount; // the entry's amount (income or expense), bounds included
    std::optional<QDate> from, to;             // bounds included
    QString account;        // empty: every account
    bool income = true;     // the kinds of rows shown
    bool expense = true;
    bool transfers = true;
    bool debts = true;

    bool operator==(const SearchQuery&) const = default;
};

struct FoundEntry {
    qint64 id = 0;
    QDate date;
    QString account;
    QString description;
    Money income;
    Money expense;
    QString comment;
};

struct AccountTotal {
    Money income;
    Money expense;
};

struct SearchResult {
    std::vector<FoundEntry> rows;  // by date, then ID; at most the limit asked for
    qint64 found = 0;              // every row found, kept or not
    std::map<QString, AccountTotal> totals; // income and expense of every row found, by account
    bool cancelled = false;        // interrupted (interruptSearch) before the end
    bool complete() const { return qint64(rows.size()) == found; }
};

// Rows past `limit` are counted and summed, not kept. A sum past the 64-bit counter throws
// StoreError(sumOverflowMessage()).
inline constexpr qint64 kSearchRowLimit = 200000;
SearchResult searchEntries(Database& db, const SearchQuery& query, qint64 limit = kSearchRowLimit);

// When the rows found so far are handed over while the scan runs: the first batch once
// `firstRows` rows are found or `firstWait` has passed, then every `laterRows` rows or `laterWait`.
struct SearchPacing {
    qint64 firstRows = 200;
    std::chrono::milliseconds firstWait{50};
    qint64 laterRows = kSearchRowLimit;
    std::chrono::milliseconds laterWait{100};
};

// The same search handing its rows over in batches as they are found: each batch holds the rows
// kept since the one before, with `found` and `totals` so far. The result returned holds the rows
// not yet handed over, with the final count and totals.
using SearchSink = std::function<void(SearchResult&& batch)>;
SearchResult searchEntries(Database& db, const SearchQuery& query, qint64 limit, const SearchSink& sink,
                           const SearchPacing& pacing = {});

// Stops a search running on this connection from another thread; it ends with cancelled set.
void interruptSearch(Database& db);

// The text as the search compares it (UTF-8): Latin and Cyrillic letters in lower case, ё as е.
std::string foldedText(const QString& text);

} // namespace vx::store
