/*
 * Turns the table pages' views into spreadsheet text. Each page function writes a header record of
 * texts and then one record per row, where amountFields splits every shown amount cell into a
 * plain number and takes the row's currency sign from its first amount. appendCsvRecord is the one
 * place where fields are made safe and quoted, and everything else builds on it.
 * writeAccountRegisterCsv makes the same register records straight from the store's register and
 * hands them out in pieces rather than returning one string.
 */
#include "documents/page_csv.h"

#include "documents/page_views.h"
#include "store/entries.h"

#include <QRegularExpression>
#include <initializer_list>
#include <optional>

namespace vx::documents {

QString spreadsheetText(const QString& text)
{
    // Any of these first characters could make a spreadsheet read the cell as a formula; the debt
    // column's "-" is written "'-".
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

namespace {
// -?\d+(\.\d+)?
bool isPlainNumber(const QString& text)
{
    // Walks the text once: an optional minus, one or more digits, then optionally "." and one or
    // more digits, and nothing after. "-12.50" and "7" pass; "12.", ".5", "-" and "" fail.
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype n = text.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        if (!digits())
            return false;
    }
    return i == n;
}
} // namespace

void appendCsvRecord(QString& out, const QList<CsvField>& fields, QChar separator)
{
    bool first = true;
    for (const CsvField& field : fields) {
        if (!first)
            out += separator;
        first = false;
        // Only an amount that is a plain number skips spreadsheetText, so "-12.50" stays a
        // negative number instead of becoming the text "'-12.50".
        const QString f = field.amount && isPlainNumber(field.text) ? field.text : spreadsheetText(field.text);
        // Quoting is decided after the apostrophe is added, and inner quotes are doubled, so a"b
        // is written "a""b".
        if (f.contains(separator) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
            f.contains(QLatin1Char('\r')))
            out += QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            out += f;
    }
    out += QLatin1String("\r\n");
}

QString csvRecord(const QList<CsvField>& fields, QChar separator)
{
    QString out;
    appendCsvRecord(out, fields, separator);
    return out;
}

QString csvRecord(const QStringList& texts, QChar separator)
{
    QList<CsvField> fields;
    fields.reserve(texts.size());
    // Each text becomes a plain text field, never an amount, so header labels pass spreadsheetText
    // too.
    for (const QString& t : texts)
        fields.push_back({t});
    return csvRecord(fields, separator);
}

std::optional<ShownAmount> splitShownAmount(const QString& text)
{
    // Needs exactly two decimals; the sign after one space may be empty or hold anything, line
    // breaks included. "12.50 руб." gives "12.50" and "руб."; "12 д." and "12.5" give nothing.
    static const QRegularExpression amount(QStringLiteral("^(-?\\d+\\.\\d\\d)(?: (.*))?$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return ShownAmount{m.captured(1), m.captured(2).trimmed()};
}

namespace {
// The amount cells of a row as numbers, and the row's currency: the sign of its first amount.
struct AmountFields {
    QList<CsvField> numbers;
    QString sign;
};

AmountFields amountFields(std::initializer_list<const QString*> cells)
{
    AmountFields out;
    bool signFound = false;
    for (const QString* cell : cells) {
        // Example: income "", expense "50.00 руб.", balance "150.00 руб." give the fields "",
        // 50.00 and 150.00, the last two as amounts, and the sign "руб."; a row with no amount
        // cell gets an empty sign.
        if (const auto a = splitShownAmount(*cell)) {
            out.numbers.push_back({a->number, true});
            if (!signFound) {
                out.sign = a->sign;
                signFound = true;
            }
        } else {
            out.numbers.push_back({*cell}); // empty, or a text that is not an amount
        }
    }
    return out;
}
} // namespace

QString accountsListCsv(const AccountsListView& view)
{
    QString out = csvRecord({QStringLiteral("Счет"), QStringLiteral("Баланс"), QStringLiteral("Валюта")});
    for (const AccountsListView::Row& row : view.rows) {
        const AmountFields a = amountFields({&row.balance});
        out += csvRecord(QList<CsvField>{{row.name}} << a.numbers << CsvField{a.sign});
    }
    return out;
}

namespace {
QString registerCsvHeader()
{
    return csvRecord({QStringLiteral("Дата"), QStringLiteral("Описание"), QStringLiteral("Приход"),
                      QStringLiteral("Расход"), QStringLiteral("Баланс"), QStringLiteral("Валюта")});
}

void appendRegisterRow(QString& out, const AccountRegisterView::Row& row)
{
    const AmountFields a = amountFields({&row.income, &row.expense, &row.balance});
    appendCsvRecord(out, QList<CsvField>{{row.date}, {row.description}} << a.numbers << CsvField{a.sign});
}
} // namespace

QString accountRegisterCsv(const AccountRegisterView& view)
{
    QString out = registerCsvHeader();
    for (const AccountRegisterView::Row& row : view.rows)
        appendRegisterRow(out, row);
    return out;
}

void writeAccountRegisterCsv(const store::Register& reg, const TextOut& to)
{
    QString out = registerCsvHeader();
    for (std::size_t i = 0; i < reg.size(); ++i) {
        appendRegisterRow(out, accountRegisterRow(reg, i));
        // Hands the text out whenever about 128K characters have gathered, so the whole register
        // is never held as one string; the header leaves with the first piece.
        if (out.size() >= 128 * 1024) {
            to(out);
            out.resize(0);
        }
    }
    // Sends the rest, which is only the header when the register has no rows.
    to(out);
}

QString debtRegisterCsv(const DebtRegisterView& view)
{
    QString out = csvRecord({QStringLiteral("Дата займа"), QStringLiteral("Дата возврата"), QStringLiteral("Счет"),
                             QStringLiteral("Описание"), QStringLiteral("Сумма"), QStringLiteral("Возвращено"),
                             QStringLiteral("Долг"), QStringLiteral("Валюта"), QStringLiteral("Осталось")});
    for (const DebtRegisterView::Row& row : view.rows) {
        const AmountFields a = amountFields({&row.amount, &row.repaid, &row.debt});
        // The days-left column follows the currency, as in the header; it is not an amount, so its
        // "-" gets the apostrophe.
        out += csvRecord(QList<CsvField>{{row.loanDate}, {row.returnDate}, {row.account}, {row.description}}
                         << a.numbers << CsvField{a.sign} << CsvField{row.daysLeft});
    }
    return out;
}

QString planRegisterCsv(const PlanRegisterView& view)
{
    QString out = csvRecord({QStringLiteral("Дата по плану"), QStringLiteral("Счет"), QStringLiteral("Описание"),
                             QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Валюта"),
                             QStringLiteral("Осталось")});
    for (const PlanRegisterView::Row& row : view.rows) {
        const AmountFields a = amountFields({&row.income, &row.expense});
        out += csvRecord(QList<CsvField>{{row.date}, {row.account}, {row.description}} << a.numbers << CsvField{a.sign}
                                                                                       << CsvField{row.daysLeft});
    }
    return out;
}

} // namespace vx::documents
