#include "documents/page_csv.h"

#include <QRegularExpression>
#include <initializer_list>
#include <optional>

namespace vx::documents {

QString csvRecord(const QStringList& fields, QChar separator)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) {
        if (f.contains(separator) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
            f.contains(QLatin1Char('\r')))
            out << QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            out << f;
    }
    return out.join(separator) + QStringLiteral("\r\n");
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
    QStringList numbers;
    QString sign;
};

AmountFields amountFields(std::initializer_list<const QString*> cells)
{
    AmountFields out;
    bool signFound = false;
    for (const QString* cell : cells) {
        if (const auto a = splitShownAmount(*cell)) {
            out.numbers << a->number;
            if (!signFound) {
                out.sign = a->sign;
                signFound = true;
            }
        } else {
            out.numbers << *cell; // empty, or a text that is not an amount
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
        out += csvRecord(QStringList{row.name} << a.numbers << a.sign);
    }
    return out;
}

QString accountRegisterCsv(const AccountRegisterView& view)
{
    QString out = csvRecord({QStringLiteral("Дата"), QStringLiteral("Описание"), QStringLiteral("Приход"),
                             QStringLiteral("Расход"), QStringLiteral("Баланс"), QStringLiteral("Валюта")});
    for (const AccountRegisterView::Row& row : view.rows) {
        const AmountFields a = amountFields({&row.income, &row.expense, &row.balance});
        out += csvRecord(QStringList{row.date, row.description} << a.numbers << a.sign);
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
        out += csvRecord(QStringList{row.loanDate, row.returnDate, row.account, row.description} << a.numbers << a.sign
                                                                                                 << row.daysLeft);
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
        out += csvRecord(QStringList{row.date, row.account, row.description} << a.numbers << a.sign << row.daysLeft);
    }
    return out;
}

} // namespace vx::documents
