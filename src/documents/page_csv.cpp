#include "documents/page_csv.h"

#include <QRegularExpression>
#include <initializer_list>
#include <optional>

namespace vx::documents {

QString spreadsheetText(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

QString csvRecord(const QList<CsvField>& fields, QChar separator)
{
    static const QRegularExpression plainNumber(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QStringList out;
    out.reserve(fields.size());
    for (const CsvField& field : fields) {
        const QString f = field.amount && plainNumber.match(field.text).hasMatch() ? field.text
                                                                                    : spreadsheetText(field.text);
        if (f.contains(separator) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
            f.contains(QLatin1Char('\r')))
            out << QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            out << f;
    }
    return out.join(separator) + QStringLiteral("\r\n");
}

QString csvRecord(const QStringList& texts, QChar separator)
{
    QList<CsvField> fields;
    fields.reserve(texts.size());
    for (const QString& t : texts)
        fields.push_back({t});
    return csvRecord(fields, separator);
}

std::optional<ShownAmount> splitShownAmount(const QString& text)
{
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

QString accountRegisterCsv(const AccountRegisterView& view)
{
    QString out = csvRecord({QStringLiteral("Дата"), QStringLiteral("Описание"), QStringLiteral("Приход"),
                             QStringLiteral("Расход"), QStringLiteral("Баланс"), QStringLiteral("Валюта")});
    for (const AccountRegisterView::Row& row : view.rows) {
        const AmountFields a = amountFields({&row.income, &row.expense, &row.balance});
        out += csvRecord(QList<CsvField>{{row.date}, {row.description}} << a.numbers << CsvField{a.sign});
    }
    return out;
}

QString debtRegisterCsv(const DebtRegisterView& view)
{
    QString out = csvRecord({QStringLiteral("Дата займа"), QStringLiteral("Дата возврата"), QStringLiteral("Счет"),
                             QStringLiteral("Описание"), QStringLiteral("Сумма"), QStringLiteral("Возвращено"),
                             QStringLiteral("Долг"), QStringLiteral("Валюта"), QStringLiteral("Осталось")});
    for (const DebtRegisterView::Row& row : view.rows) {
        const AmountFields a = amountFields({&row.amount, &row.repaid, &row.debt});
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
