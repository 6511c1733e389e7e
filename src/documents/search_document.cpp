/*
 * Turns a search query and its result into what the user sees: cells for each found entry, a
 * criteria line, and a summary with totals per currency sign, gathered into a SearchView. From
 * that view it writes an HTML document, a CSV file and terminal text; searchView must fill the
 * view first, because the three writers read only the view. Totals are grouped by currency sign
 * rather than by account and summed in kopecks. A sum that overflows raises a store error instead
 * of wrapping around.
 */
#include "documents/search_document.h"

#include "documents/html.h"
#include "documents/page_csv.h"
#include "documents/report_document.h"
#include "documents/text_table.h"
#include "file/error.h"
#include "store/amounts.h"
#include "store/limits.h"

#include <map>

namespace vx::documents {

namespace {
void add(qint64& sum, qint64 value)
{
    // __builtin_add_overflow writes the sum and reports overflow; on overflow a StoreError with
    // the store's overflow message is thrown rather than keeping a wrapped total.
    if (__builtin_add_overflow(sum, value, &sum))
        throw store::StoreError(store::sumOverflowMessage(), store::kAttentionTitle);
}

QString amountCell(store::Money m, const QString& sign)
{
    // A zero amount shows as an empty cell, so the side of an entry that holds no money stays
    // blank.
    return m.kopecks() == 0 ? QString() : m.withSign(sign);
}
} // namespace

QStringList searchColumns()
{
    // These six columns fix the order of searchCells' cells; the Приход and Расход amounts sit at
    // indexes 3 and 4, which searchText and searchCsv rely on.
    return {QStringLiteral("Дата"),   QStringLiteral("Счет"),   QStringLiteral("Описание"),
            QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Комментарий")};
}

QStringList searchCells(const store::FoundEntry& e, const QString& sign)
{
    return {store::shortDate(e.date), e.account, e.description, amountCell(e.income, sign), amountCell(e.expense, sign),
            e.comment};
}

QStringList searchSummary(const store::SearchResult& result, const QHash<QString, store::AccountCurrency>& currencies)
{
    QStringList lines;
    // With 250 found and 100 rows shown, this line reads "Найдено записей: 250 (показаны первые
    // 100)"; one line per currency sign follows.
    QString count = QStringLiteral("Найдено записей: %1").arg(result.found);
    if (!result.complete())
        count += QStringLiteral(" (показаны первые %1)").arg(result.rows.size());
    lines << count;
    for (const SignTotal& t : searchTotals(result, currencies))
        lines << QStringLiteral("Приход: %1   Расход: %2").arg(t.income.withSign(t.sign), t.expense.withSign(t.sign)).trimmed();
    return lines;
}

std::vector<SignTotal> searchTotals(const store::SearchResult& result,
                                    const QHash<QString, store::AccountCurrency>& currencies)
{
    // Keyed by sign, so each sign appears once and the totals come out sorted by the sign's text;
    // an account missing from currencies falls under the default value's sign.
    std::map<QString, std::pair<qint64, qint64>> bySign;
    for (const auto& [account, total] : result.totals) {
        // Accounts sharing a sign are added into one pair: the income goes to first and the
        // expense to second.
        auto& sums = bySign[currencies.value(account).sign];
        add(sums.first, total.income.kopecks());
        add(sums.second, total.expense.kopecks());
    }
    std::vector<SignTotal> totals;
    for (const auto& [sign, sums] : bySign)
        totals.push_back({sign, store::Money::fromKopecks(sums.first), store::Money::fromKopecks(sums.second)});
    return totals;
}

void summarize(SearchView& view, const store::SearchResult& result,
               const QHash<QString, store::AccountCurrency>& currencies)
{
    // searchSummary computes the totals for its own lines, and the totals are computed again here
    // for the CSV and text writers.
    view.summary = searchSummary(result, currencies);
    view.found = result.found;
    view.totals = searchTotals(result, currencies);
}

QString searchCriteria(const store::SearchQuery& q)
{
    QStringList parts;
    // A whole-kind search shows the trimmed text as the kind, and blank text means "Без вида";
    // otherwise the text is shown as typed, and only when it is not empty.
    if (q.wholeKind)
        parts << QStringLiteral("Вид: \"%1\"").arg(q.text.trimmed().isEmpty() ? QStringLiteral("Без вида") : q.text.trimmed());
    else if (!q.text.isEmpty())
        parts << QStringLiteral("Текст: \"%1\"").arg(q.text);
    if (q.minAmount)
        parts << QStringLiteral("Сумма от %1").arg(q.minAmount->text());
    if (q.maxAmount)
        parts << QStringLiteral("Сумма до %1").arg(q.maxAmount->text());
    if (q.from)
        parts << QStringLiteral("С %1").arg(store::shortDate(*q.from));
    if (q.to)
        parts << QStringLiteral("По %1").arg(store::shortDate(*q.to));
    parts << (q.account.isEmpty() ? QStringLiteral("Все счета") : QStringLiteral("Счет: ") + q.account);
    // The entry kinds are listed only when at least one of the four is switched off; with all four
    // off the line reads "Записи: никакие".
    if (!(q.income && q.expense && q.transfers && q.debts)) {
        QStringList kinds;
        if (q.income)
            kinds << QStringLiteral("приход");
        if (q.expense)
            kinds << QStringLiteral("расход");
        if (q.transfers)
            kinds << QStringLiteral("переводы");
        if (q.debts)
            kinds << QStringLiteral("долги");
        parts << QStringLiteral("Записи: ") + (kinds.isEmpty() ? QStringLiteral("никакие") : kinds.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}

SearchView searchView(const store::SearchQuery& query, const store::SearchResult& result,
                      const QHash<QString, store::AccountCurrency>& currencies)
{
    SearchView v;
    v.criteria = searchCriteria(query);
    // Rows and signs are pushed in step, one per shown entry, so signs[i] is the currency sign of
    // rows[i]; searchCsv relies on this pairing.
    for (const store::FoundEntry& e : result.rows) {
        const QString sign = currencies.value(e.account).sign;
        v.rows.push_back(searchCells(e, sign));
        v.signs.push_back(sign);
    }
    summarize(v, result, currencies);
    return v;
}

QString searchDocument(const SearchView& view, const QDate& today)
{
    // The document's title is "Поиск от " and today's date; its heading is the criteria line.
    DocumentWriter w(QStringLiteral("Поиск от "), store::longDate(today), QStringLiteral("Поиск: ") + view.criteria);
    const QString top = QStringLiteral(" VALIGN=TOP>");
    const QString widths[] = {QStringLiteral("<TD WIDTH=80"), QStringLiteral("<TD WIDTH=110"), QStringLiteral("<TD WIDTH=220"),
                              QStringLiteral("<TD WIDTH=110 align=right"), QStringLiteral("<TD WIDTH=110 align=right"),
                              QStringLiteral("<TD WIDTH=170")};
    std::vector<DocumentColumn> columns;
    const QStringList captions = searchColumns();
    // Widths and captions are paired by index, so the six widths must follow searchColumns' order.
    for (int i = 0; i < captions.size(); ++i)
        columns.push_back({widths[i] + top, captions[i]});
    w.header(800, columns);
    // Result rows are written without the empty line that report rows get.
    for (const QStringList& r : view.rows)
        w.row(r, false);
    // The summary sits between the closed result table and a fresh <TABLE> opened before close().
    w.markup(QStringLiteral("</TABLE><br>"));
    for (const QString& line : view.summary)
        w.markup(QStringLiteral("<FONT FACE=Arial SIZE=2><b>") + htmlEscape(line) + QStringLiteral("</b></FONT><br>"));
    w.markup(QStringLiteral("<TABLE>"));
    w.close();
    return w.text();
}

QString searchCsv(const SearchView& view)
{
    // Unlike the view's rows, the CSV has a Валюта column between Расход and Комментарий, filled
    // from view.signs.
    QString text = csvRecord(QStringList{QStringLiteral("Дата"), QStringLiteral("Счет"), QStringLiteral("Описание"),
                                         QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Валюта"),
                                         QStringLiteral("Комментарий")});
    for (size_t i = 0; i < view.rows.size(); ++i) {
        const QStringList& r = view.rows[i];
        // A row without a matching sign gets an empty currency field.
        const QString sign = i < view.signs.size() ? view.signs[i] : QString();
        // "12.50 руб." as the number alone; a text never holds a space inside the number.
        const auto number = [](const QString& shown) { return shown.section(QLatin1Char(' '), 0, 0); };
        text += csvRecord(QList<CsvField>{{r[0], false}, {r[1], false}, {r[2], false}, {number(r[3]), true},
                                          {number(r[4]), true}, {sign, false}, {r[5], false}});
    }
    // The count record names the shown rows only when their number differs from found.
    const QString shown = qint64(view.rows.size()) == view.found
                              ? QString()
                              : QStringLiteral("показаны первые %1").arg(view.rows.size());
    // Seven fields, to match the header record, so the count lines up under the first two columns.
    text += csvRecord(QList<CsvField>{{QStringLiteral("Найдено записей"), false}, {QString::number(view.found), true},
                                      {shown, false}, {QString(), false}, {QString(), false}, {QString(), false},
                                      {QString(), false}});
    // The totals under the amounts' own columns, so a spreadsheet reads them as numbers.
    for (const SignTotal& t : view.totals)
        text += csvRecord(QList<CsvField>{{QStringLiteral("Итого"), false}, {QString(), false}, {QString(), false},
                                          {t.income.text(), true}, {t.expense.text(), true}, {t.sign, false},
                                          {QString(), false}});
    return text;
}

QString searchText(const SearchView& view)
{
    // The text form holds the same content as the CSV: the totals become rows under the table,
    // amounts in columns 3 and 4 are aligned right, and the count comes last.
    QStringList out;
    out << flatText(QStringLiteral("Поиск: ") + view.criteria) << QString();
    std::vector<QStringList> totals;
    for (const SignTotal& t : view.totals)
        totals.push_back({QStringLiteral("Итого"), QString(), QString(), t.income.withSign(t.sign),
                          t.expense.withSign(t.sign), QString()});
    appendTextTable(out, searchColumns(), view.rows, totals, {3, 4});
    out << QString();
    QString count = QStringLiteral("Найдено записей: %1").arg(view.found);
    // As in searchCsv, the shown row count is added only when it differs from found.
    if (qint64(view.rows.size()) != view.found)
        count += QStringLiteral(" (показаны первые %1)").arg(view.rows.size());
    out << count;
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace vx::documents
