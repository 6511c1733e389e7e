/*
 * Holds the report catalogue and the helpers around it: lookup by id or by name, the period and
 * title texts, the year check, the Windows-1251 form of a document and the dispatch to each
 * builder. Catalogue entries are looked up by the numeric value of ReportId, so the catalogue's
 * order must stay the enum's order.
 */
#include "documents/reports.h"

#include "documents/html.h"
#include "store/amounts.h"

namespace vx::documents {

const std::vector<ReportInfo>& reportInfos()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid; the last field of each entry says whether the report draws a chart, and the
    // debt and plan reports draw none.
    static const std::vector<ReportInfo> infos = {
        {ReportId::Finances, QStringLiteral("Мои финансы"),
         QStringLiteral("Быстрый отчет и график показывающий состояние Ваших счетов"), QStringLiteral("finances"),
         ReportPanel::None, true},
        {ReportId::Income, QStringLiteral("Мои доходы"),
         QStringLiteral("Отчет и график показывающий Ваши доходы за определенный период времени"),
         QStringLiteral("income"), ReportPanel::Full, true},
        {ReportId::Expense, QStringLiteral("Мои расходы"),
         QStringLiteral("Отчет и график показывающий Ваши расходы за определенный период времени"),
         QStringLiteral("expense"), ReportPanel::Full, true},
        {ReportId::Balance, QStringLiteral("Баланс доходов и расходов"),
         QStringLiteral("Отчет и график показывающий соотношение доходов и расходов"), QStringLiteral("balance"),
         ReportPanel::Short, true},
        {ReportId::OwedToMe, QStringLiteral("Мне должны"),
         QStringLiteral("Отчет показывающий когда, кто и сколько Вам должен денег"), QStringLiteral("owed-to-me"),
         ReportPanel::None, false},
        {ReportId::IOwe, QStringLiteral("Я должен"),
         QStringLiteral("Отчет показывающий когда, кому и сколько Вы должны денег"), QStringLiteral("i-owe"),
         ReportPanel::None, false},
        {ReportId::PlannedIncome, QStringLiteral("Планируемые доходы"),
         QStringLiteral("Отчет показывающий какие вы запланировали доходы и когда их необходимо занести"),
         QStringLiteral("planned-income"), ReportPanel::None, false},
        {ReportId::PlannedExpense, QStringLiteral("Планируемые расходы"),
         QStringLiteral("Отчет показывающий какие вы запланировали расходы и когда их необходимо занести"),
         QStringLiteral("planned-expense"), ReportPanel::None, false},
        {ReportId::Dynamics, QStringLiteral("Динамика остатков"),
         QStringLiteral("Отчет показывающий изменения остатков на определенном счете"), QStringLiteral("dynamics"),
         ReportPanel::Short, true},
        {ReportId::ExpenseKinds, QStringLiteral("Расходы по видам"),
         QStringLiteral("Отчет и график показывающий на что Вы тратите деньги: расходы по видам за месяц или год"),
         QStringLiteral("expense-kinds"), ReportPanel::Kinds, true},
        {ReportId::IncomeKinds, QStringLiteral("Доходы по видам"),
         QStringLiteral("Отчет и график показывающий откуда приходят Ваши деньги: доходы по видам за месяц или год"),
         QStringLiteral("income-kinds"), ReportPanel::Kinds, true},
        {ReportId::Budget, QStringLiteral("Исполнение бюджета"),
         QStringLiteral("Отчет и график показывающий лимиты бюджета и сколько из них израсходовано"),
         QStringLiteral("budget"), ReportPanel::Period, true},
        {ReportId::NetWorth, QStringLiteral("Чистые активы"),
         QStringLiteral("Отчет и график показывающий, сколько у Вас денег с учетом долгов на конец каждого месяца года"),
         QStringLiteral("net-worth"), ReportPanel::Year, true},
    };
    return infos;
}

const ReportInfo& reportInfo(ReportId id)
{
    // Indexes by the enum's numeric value; at() throws std::out_of_range for a value outside the
    // thirteen entries.
    return reportInfos().at(size_t(id));
}


std::optional<ReportId> reportByName(const QString& name)
{
    // The match is exact and case-sensitive, on either the command line's name or the caption, and
    // the first entry in catalogue order wins; for example "income" and "Мои доходы" both give
    // ReportId::Income.
    for (const ReportInfo& r : reportInfos())
        if (r.name == name || r.caption == name)
            return r.id;
    return std::nullopt;
}

QString reportPeriodText(const ReportParams& params)
{
    const ReportInfo& info = reportInfo(params.id);
    // Reports without parameters cover no period, so their titles carry none.
    if (info.panel == ReportPanel::None)
        return {};
    // A by-months report, or any report on the Year panel, covers the whole year: year 2026 gives
    // "за 2026 год". The Year panel ignores byMonths.
    if (params.byMonths || info.panel == ReportPanel::Year)
        return QStringLiteral("за %1 год").arg(params.year);
    // Otherwise one month: its name, lower-cased, comes before the year.
    return QStringLiteral("за %1 %2").arg(store::monthName(params.month).toLower()).arg(params.year);
}

QString reportTitle(const ReportParams& params)
{
    const QString period = reportPeriodText(params);
    const QString caption = reportInfo(params.id).caption;
    // A report without a period keeps its bare caption, with no trailing space.
    return period.isEmpty() ? caption : caption + QLatin1Char(' ') + period;
}

int reportYear(const QString& text, const QDate& today)
{
    bool ok = false;
    // Surrounding spaces are trimmed first, so " 2026 " gives 2026, while a non-number or a year
    // outside 1000…9999, such as "99" or "20265", falls back to today's year.
    const int year = text.trimmed().toInt(&ok);
    return ok && year >= 1000 && year <= 9999 ? year : today.year();
}

QByteArray Report::bytes() const
{
    // Only the HTML document is converted; the CSV and text forms are UTF-8.
    return toWindows1251(html);
}

std::optional<Report> buildReport(const store::Database& db, const ReportParams& params)
{
    // Income and Expense share one builder, which tells the two apart by params.id; the debt, plan
    // and kind pairs are likewise each sent to one builder.
    switch (params.id) {
    case ReportId::Finances: return financesReport(db, params);
    case ReportId::Income:
    case ReportId::Expense: return incomeExpenseReport(db, params);
    case ReportId::Balance: return balanceReport(db, params);
    case ReportId::Dynamics: return dynamicsReport(db, params);
    case ReportId::OwedToMe:
    case ReportId::IOwe: return debtReport(db, params);
    case ReportId::PlannedIncome:
    case ReportId::PlannedExpense: return planReport(db, params);
    case ReportId::ExpenseKinds:
    case ReportId::IncomeKinds: return kindReport(db, params);
    case ReportId::Budget: return budgetReport(db, params);
    case ReportId::NetWorth: return netWorthReport(db, params);
    }
    // Reached only for a value outside the listed cases, since each of the thirteen cases returns
    // above.
    return std::nullopt;
}

} // namespace vx::documents
