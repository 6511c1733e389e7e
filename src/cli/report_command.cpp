/*
 * Builds the `report` subcommand. run parses the options and answers --list without opening any
 * file. It then checks the report name, the format and the chart options, opens the household and
 * turns the options into ReportParams with readParams, whose StoreError messages need the file's
 * accounts and currencies. buildReport makes the report. If a chart was asked for it is written
 * first, and the document then goes to writeResult as csv, text or html bytes, unless only a chart
 * was wanted. A report with no rows exits with status 2.
 */
#include "cli/report_command.h"

#include "documents/report_document.h"
#include "documents/reports.h"
#include "documents/text_table.h"
#include "file/database.h"
#include "file/error.h"
#include "pages/reports/chart_render.h"
#include "store/accounts.h"
#include "store/currencies.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>

namespace vx::cli {

namespace {
// Printed through fail when buildReport returns no report; that case exits with 2, not with fail's
// own status.
const QString kNothingToShow =
    QStringLiteral("Невозможно вывести отчет: нет записей для выполнения запроса за выбранный период.");

// A terminal reads the names and captions as two aligned columns; a script splits lines at the tab.
QString listText(bool table)
{
    // Filled only on the tab-separated path; the table path returns its own joined lines.
    QString text;
    if (table) {
        // One row per report, in the order reportInfos gives them, under the two headings.
        std::vector<QStringList> rows;
        for (const documents::ReportInfo& r : documents::reportInfos())
            rows.push_back({r.name, r.caption});
        QStringList lines;
        documents::appendTextTable(lines, {QStringLiteral("Имя"), QStringLiteral("Отчет")}, rows, {}, {});
        // The table lines are joined with newlines and end with one, as each tab-separated line
        // does.
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    for (const documents::ReportInfo& r : documents::reportInfos())
        text += r.name + QLatin1Char('\t') + r.caption + QLatin1Char('\n');
    return text;
}

// A whole number within the bounds, or nothing.
std::optional<int> number(const QString& text, int low, int high)
{
    // ok stays false when the text is not a whole number. Example: "2024" within 1000..9999 gives
    // 2024, "24" gives nothing, and "13" for a month gives nothing.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= low && n <= high ? std::optional<int>(n) : std::nullopt;
}

// Checks the parameters against the file; throws StoreError with the message for the user.
documents::ReportParams readParams(store::Database& db, const QCommandLineParser& parser, documents::ReportId id)
{
    documents::ReportParams p;
    p.id = id;
    // Defaults before the options: the current year and month. With neither --year nor --month,
    // the year is the current one, byMonths is true and month is 1. With only --month 3, the
    // report covers month 3 of the current year by days.
    p.today = QDate::currentDate();
    p.year = p.today.year();
    p.month = p.today.month();
    if (parser.isSet(QStringLiteral("year"))) {
        // Only four-digit years pass; anything else throws with the text as typed.
        const auto year = number(parser.value(QStringLiteral("year")), 1000, 9999);
        if (!year)
            throw store::StoreError(QStringLiteral("Неверный год: %1").arg(parser.value(QStringLiteral("year"))));
        p.year = *year;
    }
    // A month gives the month by days; without one the report runs over the year by months.
    if (parser.isSet(QStringLiteral("month"))) {
        const auto month = number(parser.value(QStringLiteral("month")), 1, 12);
        if (!month)
            throw store::StoreError(QStringLiteral("Неверный месяц: %1 (нужно число от 1 до 12)")
                                        .arg(parser.value(QStringLiteral("month"))));
        p.month = *month;
    } else {
        p.byMonths = true;
        p.month = 1;
    }

    // The report's panel decides which options apply: Short reports fall back to the first
    // account, Kinds reports refuse --kinds and --transfers, and all other panels refuse --debts.
    const documents::ReportPanel panel = documents::reportInfo(id).panel;
    const QStringList accounts = store::accountNames(db);
    if (parser.isSet(QStringLiteral("account"))) {
        p.account = parser.value(QStringLiteral("account"));
        // The name must be one of accountNames exactly as the list holds it.
        if (!accounts.contains(p.account))
            throw store::StoreError(QStringLiteral("Нет счета \"%1\".").arg(p.account));
    } else if (panel == documents::ReportPanel::Short && !accounts.isEmpty()) {
        // Other panels leave account empty when --account is absent, and so does a Short report in
        // a file with no accounts.
        p.account = accounts.first(); // as the catalogue preselects it
    }
    if (parser.isSet(QStringLiteral("currency"))) {
        const QString wanted = parser.value(QStringLiteral("currency"));
        // currencyNamed resolves the text given; params keep the currency's stored name, which may
        // differ from what was typed.
        const auto named = currencyNamed(db, wanted);
        if (!named)
            throw store::StoreError(QStringLiteral("Нет валюты \"%1\".").arg(wanted));
        p.currency = named->name;
    }
    if (parser.isSet(QStringLiteral("kinds"))) {
        QStringList kinds;
        // Example: "food, ,rent" becomes [food, rent]. "," leaves no names and is refused, not
        // taken as all kinds.
        for (const QString& k : parser.value(QStringLiteral("kinds")).split(QLatin1Char(',')))
            if (!k.trimmed().isEmpty())
                kinds << k.trimmed();
        if (kinds.isEmpty())
            throw store::StoreError(QStringLiteral("Необходимо отметить хотя бы один вид"));
        // Assigned only when --kinds is given; the panel check below tests only whether it was
        // set.
        p.kinds = kinds;
    }
    p.transfers = parser.isSet(QStringLiteral("transfers"));
    p.debts = parser.isSet(QStringLiteral("debts"));
    // The panel checks come after every value is read, so a wrong account or currency is reported
    // before an option that does not fit the panel.
    const bool byKind = panel == documents::ReportPanel::Kinds;
    if (byKind && (p.kinds || p.transfers))
        throw store::StoreError(QStringLiteral("--kinds и --transfers не относятся к отчетам по видам: переводы в них не считаются"));
    if (!byKind && p.debts)
        throw store::StoreError(QStringLiteral("--debts задается только для отчетов по видам (expense-kinds, income-kinds)"));
    return p;
}

int run(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    setUpParser(parser, command);
    // The report's name comes before the file.
    parser.clearPositionalArguments();
    parser.addPositionalArgument(QStringLiteral("отчет"), QStringLiteral("Имя отчета (vexalor report --list)."));
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("База данных Vexalor (*.vxl)."),
                                 QStringLiteral("файл.vxl"));
    parser.addOptions({
        {QStringLiteral("list"), QStringLiteral("Перечислить отчеты.")},
        {QStringLiteral("account"), QStringLiteral("Счет (по умолчанию все счета или первый счет)."), QStringLiteral("счет")},
        {QStringLiteral("currency"), QStringLiteral("Валюта отчета: название или обозначение."), QStringLiteral("валюта")},
        {QStringLiteral("year"), QStringLiteral("Год (по умолчанию текущий)."), QStringLiteral("год")},
        {QStringLiteral("month"), QStringLiteral("Месяц 1-12: отчет за месяц по дням; без него - за год по месяцам."),
         QStringLiteral("месяц")},
        {QStringLiteral("kinds"), QStringLiteral("Только эти виды, через запятую."), QStringLiteral("виды")},
        {QStringLiteral("transfers"), QStringLiteral("Включая переводы между счетами.")},
        {QStringLiteral("debts"), QStringLiteral("Включая долги (отчеты по видам).")},
        {QStringLiteral("format"),
         QStringLiteral("text (таблица UTF-8, по умолчанию на терминале), html (Windows-1251, по умолчанию в файл и в "
                        "канал) или csv (UTF-8)."),
         QStringLiteral("формат")},
        {QStringLiteral("output"), QStringLiteral("Файл для отчета (по умолчанию стандартный вывод)."), QStringLiteral("файл")},
        {QStringLiteral("chart"),
         QStringLiteral("Нарисовать график отчета в файл .png или .bmp (отчет пишется тогда только в --output)."),
         QStringLiteral("рисунок")},
        {QStringLiteral("kind"), QStringLiteral("Вид графика: bar, line, pie, bar3d, line3d, area3d (по умолчанию вид отчета)."),
         QStringLiteral("вид")},
        {QStringLiteral("size"), QStringLiteral("Размер графика ШИРИНАxВЫСОТА в точках (по умолчанию 900x500)."),
         QStringLiteral("размер")},
    });
    // A failed parse exits 0 when --help was given and 1 otherwise.
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;
    // --list needs neither positional argument, so it is answered before they are counted.
    if (parser.isSet(QStringLiteral("list"))) {
        std::fputs(listText(toTerminal(parser)).toLocal8Bit().constData(), stdout);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return fail(QStringLiteral("укажите отчет и файл: vexalor report ОТЧЕТ файл.vxl (список: vexalor report --list)"));
    const auto id = documents::reportByName(positional.at(0));
    if (!id)
        return fail(QStringLiteral("нет отчета \"%1\" (список: vexalor report --list)").arg(positional.at(0)));
    // A terminal reads a table; a file or a pipe gets the document.
    const QString format = parser.isSet(QStringLiteral("format")) ? parser.value(QStringLiteral("format"))
                           : toTerminal(parser)                   ? QStringLiteral("text")
                                                                  : QStringLiteral("html");
    // Only an explicit --format can be wrong; both defaults are valid names.
    if (format != QLatin1String("html") && format != QLatin1String("csv") && format != QLatin1String("text"))
        return fail(QStringLiteral("неизвестный формат \"%1\": text, html или csv").arg(format));

    // The chart's options are checked before the password is asked.
    const bool chart = parser.isSet(QStringLiteral("chart"));
    // Passed unchanged to writeChartFile, as empty strings when the options are absent.
    const QString kind = parser.value(QStringLiteral("kind"));
    const QString size = parser.value(QStringLiteral("size"));
    // --kind or --size without --chart is refused, not silently ignored.
    if (!chart && (parser.isSet(QStringLiteral("kind")) || parser.isSet(QStringLiteral("size"))))
        return fail(QStringLiteral("--kind и --size задаются вместе с --chart"));
    if (chart) {
        // The suffix is lowercased: "Chart.PNG" passes, while "chart.jpg" or a name with no suffix
        // is refused.
        const QString suffix = QFileInfo(parser.value(QStringLiteral("chart"))).suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("bmp"))
            return fail(QStringLiteral("файл графика должен оканчиваться на .png или .bmp: %1")
                            .arg(parser.value(QStringLiteral("chart"))));
        if (parser.isSet(QStringLiteral("kind")) && !pages::chart::kindFromName(kind))
            return fail(QStringLiteral("неизвестный вид графика \"%1\": bar, line, pie, bar3d, line3d или area3d").arg(kind));
        if (parser.isSet(QStringLiteral("size")) && !pages::chart::chartSizeFromText(size))
            return fail(QStringLiteral("размер графика задается как ШИРИНАxВЫСОТА, от 100 до 8000 точек: %1").arg(size));
    }

    // A target no document may take is refused before the password is asked.
    if (parser.isSet(QStringLiteral("output")))
        checkOutputTarget(parser.value(QStringLiteral("output")));
    if (chart)
        checkOutputTarget(parser.value(QStringLiteral("chart")));
    // Everything that needs no file has been checked; from here the errors come from the opened
    // household.
    auto db = openHousehold(positional.at(1));
    const documents::ReportParams params = readParams(*db, parser, *id);
    const std::optional<documents::Report> report = documents::buildReport(*db, params);
    if (!report) {
        fail(kNothingToShow);
        return 2;
    }
    if (chart) {
        // Whether a chart exists is known only from the built report, so this check comes after
        // buildReport.
        if (!report->hasChart)
            return fail(QStringLiteral("отчет \"%1\" не строит графика").arg(documents::reportInfo(*id).caption));
        if (const auto problem =
                pages::chart::writeChartFile(report->chart, kind, size, parser.value(QStringLiteral("chart"))))
            return fail(*problem);
        // A chart without --output is the whole result; nothing goes to stdout.
        if (!parser.isSet(QStringLiteral("output")))
            return 0;
    }

    // Example: --format csv on a terminal still gives csv; only an absent --format falls back by
    // target.
    const QByteArray bytes = format == QLatin1String("csv")    ? report->csv()
                             : format == QLatin1String("text") ? report->text()
                                                               : report->bytes();
    return writeResult(parser, bytes, QStringLiteral("отчет"));
}
} // namespace

Subcommand reportCommand()
{
    Subcommand c;
    c.name = QStringLiteral("report");
    c.description = QStringLiteral("Отчет из базы данных таблицей, в HTML или CSV, без окна программы.");
    // Drawing a chart needs a GUI application (offscreen); the documents alone do not.
    c.needsGuiFor = [](const QStringList& arguments) {
        for (const QString& a : arguments)
            if (a == QLatin1String("--chart") || a.startsWith(QLatin1String("--chart=")))
                return true;
        return false;
    };
    // The lambda keeps a copy of c taken before run is assigned and gives it to run for the name
    // and description.
    c.run = [c](const QStringList& arguments) { return run(c, arguments); };
    return c;
}

} // namespace vx::cli
