/*
 * Runs the entry search as one SELECT over money, built from whichever filters the query sets,
 * with text matched by two SQL functions registered on the connection. The user's text is folded
 * once by foldedText, and vx_has or vx_is fold each row's text the same way before comparing
 * bytes. Every matching row is counted and summed per account with overflow checks, but only the
 * first `limit` rows are kept. With a sink, kept rows go out in batches paced by SearchPacing.
 * interruptSearch ends the scan with cancelled set.
 */
#include "store/search.h"

#include "file/database.h"
#include "file/error.h"
#include "file/sqlite_text.h"
#include "store/amounts.h"
#include "store/limits.h"
#include "store/reports_kinds.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <cstring>
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vx::store {

namespace {

// Lower case for Latin and Cyrillic letters (U+0400–U+042F) and ё read as е, byte by byte over
// UTF-8, so a row is folded without being decoded.
void fold(std::string_view in, std::string& out)
{
    // Folding never changes the byte count: an ASCII byte maps to one byte and a D0/D1 pair maps
    // to another pair. The output is therefore exactly as long as the input, which hasFunction
    // relies on.
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : char(c));
            continue;
        }
        // A lead byte 0xD0 or 0xD1 followed by another byte is read as a two-byte Cyrillic letter.
        // A lead byte at the very end has no partner, so it falls through and is copied as is.
        if ((c == 0xD0 || c == 0xD1) && i + 1 < in.size()) {
            const auto n = static_cast<unsigned char>(in[i + 1]);
            unsigned char a = c, b = n;
            if ((c == 0xD0 && n == 0x81) || (c == 0xD1 && n == 0x91)) { // Ё, ё
                a = 0xD0;
                b = 0xB5;
            } else if (c == 0xD0 && n >= 0x90 && n <= 0x9F) { // А–П
                // Example: А is D0 90 and а is D0 B0, so only the second byte moves, by 0x20.
                b = n + 0x20;
            } else if (c == 0xD0 && n >= 0xA0 && n <= 0xAF) { // Р–Я
                // Р is D0 A0 but р is D1 80, so the lead byte changes as well and the second byte
                // drops by 0x20.
                a = 0xD1;
                b = n - 0x20;
            } else if (c == 0xD0 && n >= 0x80 && n <= 0x8F) { // Ѐ–Џ
                a = 0xD1;
                b = n + 0x10;
            }
            // A pair that matched none of the cases above is copied unchanged, including
            // lower-case letters already under D1.
            out.push_back(char(a));
            out.push_back(char(b));
            ++i;
            continue;
        }
        // Remaining bytes of other multi-byte sequences pass through unchanged, so text outside
        // Latin and Cyrillic is compared exactly.
        out.push_back(char(c));
    }
}

std::string_view argText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // A NULL value has no text and becomes an empty view. The byte count is read after the text
    // pointer, so it is the length of the UTF-8 form just produced.
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// vx_has(text, needle): the folded text holds the needle (already folded).
void hasFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // One buffer per thread is reused for every row, so folding a row does not allocate again once
    // the buffer is large enough.
    thread_local std::string folded;
    const std::string_view needle = argText(argv[1]);
    const std::string_view text = argText(argv[0]);
    // Folding keeps the length, so a needle longer than the raw text can never match. In that case
    // the fold is skipped.
    if (needle.size() > text.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    fold(text, folded);
    // A plain byte search is enough: both sides are folded, so letter case and ё versus е no
    // longer differ.
    sqlite3_result_int(ctx, memmem(folded.data(), folded.size(), needle.data(), needle.size()) != nullptr);
}

// vx_is(text, needle): the folded text is the needle.
void isFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    thread_local std::string folded;
    fold(argText(argv[0]), folded);
    // The comparison is byte for byte, so the caller must pass a needle that is already folded
    // and, for a whole kind, already trimmed.
    sqlite3_result_int(ctx, folded == argText(argv[1]));
}

void registerFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The functions are registered again on every search. Each call replaces the earlier
    // definition with the same one, so any connection passed in is covered.
    sqlite3_create_function_v2(db, "vx_has", 2, flags, nullptr, &hasFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "vx_is", 2, flags, nullptr, &isFunction, nullptr, nullptr, nullptr);
}

bool checkedAdd(qint64& sum, qint64 value)
{
    // Returns false when the addition overflows. `sum` then holds a wrapped value, but the caller
    // throws at once.
    return !__builtin_add_overflow(sum, value, &sum);
}

using Sums = std::unordered_map<std::string, std::pair<qint64, qint64>>;

std::map<QString, AccountTotal> totalsOf(const Sums& sums)
{
    std::map<QString, AccountTotal> totals;
    // Sums are keyed by the account's raw UTF-8 bytes and are converted to QString only here.
    for (const auto& [account, sum] : sums)
        totals[QString::fromStdString(account)] = {Money::fromKopecks(sum.first), Money::fromKopecks(sum.second)};
    return totals;
}

} // namespace

std::string foldedText(const QString& text)
{
    std::string out;
    fold(text.toStdString(), out);
    return out;
}

SearchResult searchEntries(Database& db, const SearchQuery& query, qint64 limit)
{
    return searchEntries(db, query, limit, nullptr);
}

SearchResult searchEntries(Database& db, const SearchQuery& query, qint64 limit, const SearchSink& sink,
                           const SearchPacing& pacing)
{
    registerFunctions(db.sql().getHandle());
    const std::string d = "IFNULL(\"Описание\", '')";
    const std::string transfer = transferCondition(d), debt = debtCondition(d);
    std::string sql = "SELECT ID, \"Дата\", \"Счет\", \"Описание\", \"Приход\", \"Расход\", \"Комментарий\" FROM money WHERE 1";
    // For a whole kind the text is trimmed before folding, to match the trim() applied to the
    // description in the SQL. A free search folds the text as typed, spaces included.
    const std::string needle = foldedText(query.wholeKind ? query.text.trimmed() : query.text);
    // With wholeKind and an empty needle the filter still applies, and then matches only
    // descriptions that trim() leaves empty.
    if (query.wholeKind)
        sql += " AND vx_is(trim(" + d + "), :text)";
    else if (!needle.empty())
        sql += " AND (vx_has(\"Описание\", :text) OR vx_has(\"Комментарий\", :text))";
    if (query.from)
        sql += " AND \"Дата\" >= :from";
    if (query.to)
        sql += " AND \"Дата\" <= :to";
    // The amount is income plus expense. For example, income 0 and expense 1500 kopecks gives
    // 1500, which is compared with :min.
    if (query.minAmount)
        sql += " AND \"Приход\" + \"Расход\" >= :min";
    if (query.maxAmount)
        sql += " AND \"Приход\" + \"Расход\" <= :max";
    if (!query.account.isEmpty())
        sql += " AND \"Счет\" = :account";
    // When all four kinds are on, no filter is added. Otherwise the chosen conditions are ORed
    // onto a leading 0, so choosing none leaves AND (0) and finds nothing.
    if (!(query.income && query.expense && query.transfers && query.debts)) {
        const std::string ordinary = "NOT " + transfer + " AND NOT " + debt;
        std::string kinds = "0";
        if (query.transfers)
            kinds += " OR " + transfer;
        if (query.debts)
            kinds += " OR " + debt;
        if (query.income)
            kinds += " OR (" + ordinary + " AND \"Приход\" <> 0)";
        // An ordinary entry whose income is not 0 counts as income. Every other ordinary entry
        // counts as expense, including one with both amounts 0.
        if (query.expense)
            kinds += " OR (" + ordinary + " AND \"Приход\" = 0)";
        sql += " AND (" + kinds + ")";
    }
    sql += " ORDER BY \"Дата\", ID";

    SearchResult result;
    Sums sums;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    qint64 kept = 0;   // rows kept, handed over or not
    bool sent = false; // a batch went out
    // The rows kept since the last batch go out with the count and totals so far.
    const auto handOver = [&] {
        SearchResult batch;
        // The kept rows move out of `result`, so each later batch, and the final result, holds
        // only rows kept after this point.
        batch.rows = std::exchange(result.rows, {});
        batch.found = result.found;
        // Totals are rebuilt from every row seen so far, whether kept or not, so each batch
        // carries running figures.
        batch.totals = totalsOf(sums);
        sink(std::move(batch));
        last = Clock::now();
        sent = true;
    };
    try {
        SQLite::Statement q(db.sql(), sql);
        if (query.wholeKind || !needle.empty())
            q.bind(":text", needle);
        if (query.from)
            q.bind(":from", isoDate(*query.from).toStdString());
        if (query.to)
            q.bind(":to", isoDate(*query.to).toStdString());
        if (query.minAmount)
            q.bind(":min", static_cast<int64_t>(query.minAmount->kopecks()));
        if (query.maxAmount)
            q.bind(":max", static_cast<int64_t>(query.maxAmount->kopecks()));
        if (!query.account.isEmpty())
            q.bind(":account", sql::utf8(query.account));
        while (q.executeStep()) {
            const qint64 income = q.getColumn(4).getInt64(), expense = q.getColumn(5).getInt64();
            auto& sum = sums[q.getColumn(2).getString()];
            if (!checkedAdd(sum.first, income) || !checkedAdd(sum.second, expense))
                throw StoreError(sumOverflowMessage(), kAttentionTitle);
            ++result.found;
            // Rows past the limit are still counted and summed. With a sink, a batch without rows
            // goes out at most once per laterWait, so the count and totals keep moving.
            if (kept >= limit) {
                if (sink && Clock::now() - last >= pacing.laterWait)
                    handOver();
                continue;
            }
            ++kept;
            FoundEntry e;
            e.id = q.getColumn(0).getInt64();
            e.date = QDate::fromString(sql::text(q.getColumn(1)), Qt::ISODate);
            e.account = sql::text(q.getColumn(2));
            e.description = sql::text(q.getColumn(3));
            e.income = Money::fromKopecks(income);
            e.expense = Money::fromKopecks(expense);
            e.comment = sql::text(q.getColumn(6));
            result.rows.push_back(std::move(e));
            if (sink) {
                // With the default pacing, the first batch goes at 200 rows or 50 ms, and each
                // later batch at 200000 rows or 100 ms, whichever comes first.
                const qint64 rows = sent ? pacing.laterRows : pacing.firstRows;
                if (qint64(result.rows.size()) >= rows || Clock::now() - last >= (sent ? pacing.laterWait : pacing.firstWait))
                    handOver();
            }
        }
    } catch (const SQLite::Exception& e) {
        // An interrupt returns the rows kept but not yet handed over and the count so far. It
        // returns before the totals are filled in, so they stay empty.
        if (e.getErrorCode() == SQLITE_INTERRUPT) {
            result.cancelled = true;
            return result;
        }
        throwIfOverflow(e);
        throw;
    }
    result.totals = totalsOf(sums);
    return result;
}

void interruptSearch(Database& db)
{
    // sqlite3_interrupt may be called from any thread. It stops whatever statement is running on
    // the connection, and the search sees this as SQLITE_INTERRUPT.
    sqlite3_interrupt(db.sql().getHandle());
}

} // namespace vx::store
