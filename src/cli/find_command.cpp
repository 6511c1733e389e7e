/*
 * Runs the `find` subcommand: turns its options into a store::SearchQuery, opens the household and
 * searches every entry with no row limit. The result is written through writeResult as a terminal
 * table, CSV or HTML. Bad dates and amounts are thrown as StoreError by the two option readers,
 * while other usage errors return fail's status. An explicit output target is checked before the
 * household is opened.
 */
#include "cli/find_command.h"

#include "documents/html.h"
#include "documents/search_document.h"
#include "file/database.h"
#include "file/error.h"
#include "store/accounts.h"
#include "store/search.h"

#include <QCommandLineParser>
#include <QDate>

namespace vx::cli {

namespace {

QDate dateOption(const QCommandLineParser& parser, const QString& name)
{
    // Tries dd.MM.yyyy first and only then ISO yyyy-MM-dd. Text that matches neither is thrown,
    // ending the command with status 1.
    const QString text = parser.value(name);
    QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        throw store::StoreError(QStringLiteral("Неверная дата: %1 (нужно дд.мм.гггг или гггг-мм-дд)").arg(text));
    return d;
}

store::Money amountOption(const QCommandLineParser& parser, const QString& name)
{
    const QString text = parser.value(name);
    // A comma becomes a point before parsing, so "12,50" is read like "12.50"; the error message
    // quotes the text as typed.
    const auto m = store::Money::parse(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
    if (!m)
        throw store::StoreError(QStringLiteral("Неверная сумма: %1").arg(text));
    return *m;
}

int run(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    setUpParser(parser, command);
    parser.addOptions({
        {QStringLiteral("text"), QStringLiteral("Текст в виде (описании) или комментарии, в любом месте слова, без учета регистра."),
         QStringLiteral("текст")},
        {QStringLiteral("kind"), QStringLiteral("Вид целиком (пустой - записи без вида)."), QStringLiteral("вид")},
        {QStringLiteral("from"), QStringLiteral("С даты (дд.мм.гггг)."), QStringLiteral("дата")},
        {QStringLiteral("to"), QStringLiteral("По дату (дд.мм.гггг)."), QStringLiteral("дата")},
        {QStringLiteral("min"), QStringLiteral("Сумма от."), QStringLiteral("сумма")},
        {QStringLiteral("max"), QStringLiteral("Сумма до."), QStringLiteral("сумма")},
        {QStringLiteral("account"), QStringLiteral("Только этот счет."), QStringLiteral("счет")},
        {QStringLiteral("rows"), QStringLiteral("Какие записи, через запятую: income, expense, transfer, debt (по умолчанию все)."),
         QStringLiteral("записи")},
        {QStringLiteral("format"),
         QStringLiteral("text (таблица UTF-8, по умолчанию на терминале), csv (UTF-8, по умолчанию в файл и в канал) "
                        "или html (Windows-1251)."),
         QStringLiteral("формат")},
        {QStringLiteral("output"), QStringLiteral("Файл (по умолчанию стандартный вывод)."), QStringLiteral("файл")},
    });
    // --help gives status 0; a usage error, already printed by parse, gives 1.
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(QStringLiteral("укажите файл: vexalor find [параметры] файл.vxl"));
    // A terminal reads a table; a file or a pipe gets the CSV.
    const QString format = parser.isSet(QStringLiteral("format")) ? parser.value(QStringLiteral("format"))
                           : toTerminal(parser)                   ? QStringLiteral("text")
                                                                  : QStringLiteral("csv");
    // An explicit --format is compared as typed, without lowering its case.
    if (format != QLatin1String("html") && format != QLatin1String("csv") && format != QLatin1String("text"))
        return fail(QStringLiteral("неизвестный формат \"%1\": text, html или csv").arg(format));
    // --kind matches a kind whole and --text matches part of a word, and both fill q.text, so only
    // one of them may be given.
    if (parser.isSet(QStringLiteral("text")) && parser.isSet(QStringLiteral("kind")))
        return fail(QStringLiteral("--text и --kind задаются порознь"));

    store::SearchQuery q;
    // With --kind given empty, q.text is empty and wholeKind is set, which the help describes as
    // entries without a kind.
    if (parser.isSet(QStringLiteral("kind"))) {
        q.text = parser.value(QStringLiteral("kind"));
        q.wholeKind = true;
    } else {
        q.text = parser.value(QStringLiteral("text"));
    }
    if (parser.isSet(QStringLiteral("from")))
        q.from = dateOption(parser, QStringLiteral("from"));
    if (parser.isSet(QStringLiteral("to")))
        q.to = dateOption(parser, QStringLiteral("to"));
    if (parser.isSet(QStringLiteral("min")))
        q.minAmount = amountOption(parser, QStringLiteral("min"));
    if (parser.isSet(QStringLiteral("max")))
        q.maxAmount = amountOption(parser, QStringLiteral("max"));
    if (parser.isSet(QStringLiteral("rows"))) {
        // Naming --rows clears all four kinds first, so only the listed ones remain. Words are
        // trimmed and empty parts skipped: "income, debt" turns on income and debts, while a value
        // of only commas leaves all four off.
        q.income = q.expense = q.transfers = q.debts = false;
        for (const QString& r : parser.value(QStringLiteral("rows")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString w = r.trimmed();
            if (w == QLatin1String("income"))
                q.income = true;
            else if (w == QLatin1String("expense"))
                q.expense = true;
            else if (w == QLatin1String("transfer"))
                q.transfers = true;
            else if (w == QLatin1String("debt"))
                q.debts = true;
            else
                return fail(QStringLiteral("неизвестный вид записей \"%1\": income, expense, transfer или debt").arg(w));
        }
    }
    // Only an explicit --output is checked; without one, writeResult sends the result to stdout.
    if (parser.isSet(QStringLiteral("output")))
        checkOutputTarget(parser.value(QStringLiteral("output")));

    auto db = openHousehold(positional.at(0));
    // The account can only be checked after opening, since only the household knows its names; an
    // unknown one is thrown rather than returned.
    if (parser.isSet(QStringLiteral("account"))) {
        q.account = parser.value(QStringLiteral("account"));
        if (!store::accountNames(*db).contains(q.account))
            throw store::StoreError(QStringLiteral("Нет счета \"%1\".").arg(q.account));
    }
    // Every row goes to the file: the command has no screen to spare.
    const store::SearchResult result = store::searchEntries(*db, q, std::numeric_limits<qint64>::max());
    const documents::SearchView view = documents::searchView(q, result, store::accountCurrencies(*db));
    // csv and text are UTF-8; html is Windows-1251 and carries today's date.
    const QByteArray bytes = format == QLatin1String("csv")    ? documents::searchCsv(view).toUtf8()
                             : format == QLatin1String("text") ? documents::searchText(view).toUtf8()
                                 : documents::toWindows1251(documents::searchDocument(view, QDate::currentDate()));
    return writeResult(parser, bytes, QStringLiteral("результат"));
}
} // namespace

Subcommand findCommand()
{
    Subcommand c;
    c.name = QStringLiteral("find");
    c.description = QStringLiteral("Поиск записей по тексту, сумме, датам и счету таблицей, в CSV или HTML, без окна программы.");
    // The lambda captures a copy of c made before run is set; that copy carries the name and
    // description the parser needs.
    c.run = [c](const QStringList& arguments) { return run(c, arguments); };
    return c;
}

} // namespace vx::cli
