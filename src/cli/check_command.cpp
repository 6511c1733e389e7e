/*
 * Implements the check subcommand. It opens a household without upgrading it, then runs the file
 * check, the amount scan, the budget check and the name scan, and prints every finding to standard
 * output before choosing one exit status. Failures are ranked: a damaged file first, then bad
 * budget limits, then names with control characters, then diverging totals (rebuilt only with
 * --repair), then impossible amounts, then sums past the counter. The user therefore sees the
 * whole report, but only the first failing rank supplies the error message and status 1.
 */
#include "cli/check_command.h"

#include "file/database.h"
#include "file/shared_pages.h"
#include "store/amount_check.h"
#include "store/budget.h"
#include "store/file_check.h"
#include "store/name_check.h"
#include "store/limits.h"

#include <QCommandLineParser>
#include <cstdio>

namespace vx::cli {

namespace {

// Writes one line to standard output in the local encoding. Findings go through here, while
// failures go through fail to standard error.
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
}

// Adds --repair to the shared parser setup. --help exits 0 and a bad command line exits 1, both
// before anything is opened. Exactly one positional argument, the file, is accepted.
int run(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    setUpParser(parser, command);
    parser.addOption({QStringLiteral("repair"),
                      QStringLiteral("Построить итоги счетов заново по записям, если они расходятся.")});
    // parse returns false both after --help and after a parse error, so the help flag decides
    // between status 0 and 1.
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(QStringLiteral("укажите файл: vexalor check файл.vxl"));

    // Checking writes nothing: an older file is not brought up to date here.
    auto db = openHousehold(positional.at(0), OpenMode::AsItIs);
    // The integrity check, the totals and the amounts each read the file: pages kept between them.
    store::setSharedPagesLimit(store::kDefaultSharedPages);
    // checkFile carries the integrity lines, the totals state and the past-counter lines. Its
    // damaged() result later decides the first failure.
    const store::FileCheck check = store::checkFile(*db);
    if (check.integrity.isEmpty())
        say(QStringLiteral("Проверка целостности SQLite: ok"));
    for (const QString& line : check.integrity)
        say(QStringLiteral("Проверка целостности SQLite: ") + line);
    // These three totals messages exclude each other. Unreadable entries win over an older file
    // without kept totals, and "totals match" prints only when totals are kept, readable and show
    // no difference.
    if (!check.totalsUnreadable.isEmpty())
        say(QStringLiteral("Итоги счетов не проверены: записи не читаются (") + check.totalsUnreadable
            + QStringLiteral(")."));
    else if (!check.totalsKept)
        say(QStringLiteral("Итоги счетов в файле не ведутся: файл более ранней версии. Они будут построены, "
                           "когда файл откроет программа."));
    else if (check.totals.empty())
        say(QStringLiteral("Итоги счетов совпадают с записями."));
    // Each difference prints on its own line in every branch. The failure for them comes only
    // after the higher-ranked checks.
    for (const store::TotalsDifference& d : check.totals)
        say(store::differenceText(d));
    for (const QString& line : check.pastCounter)
        say(line);

    const QStringList amounts = store::impossibleAmounts(*db);
    for (const QString& line : amounts)
        say(QStringLiteral("Суммы: ") + line);

    // A file without the budget table is reported but does not fail. Only budget.problems leads to
    // status 1.
    const store::BudgetCheck budget = store::checkBudget(*db);
    if (!budget.present)
        say(QStringLiteral("Бюджета в файле нет: файл более ранней версии. Таблица будет добавлена, когда файл "
                           "откроет программа."));
    else if (budget.problems.isEmpty())
        say(QStringLiteral("Бюджет: лимитов %1, все читаются.").arg(budget.limits));
    for (const QString& line : budget.problems)
        say(QStringLiteral("Бюджет: ") + line);

    // Names a line break or a control character would split in every document and export.
    const QStringList names = store::namesWithControlCharacters(*db);
    if (names.isEmpty())
        say(QStringLiteral("Названия: без управляющих символов."));
    for (const QString& line : names)
        say(QStringLiteral("Названия: ") + line);

    // This return comes before the totals rebuild, so a damaged file is never repaired. With
    // --repair the store's damaged-file message replaces the backup hint.
    if (check.damaged())
        return fail(parser.isSet(QStringLiteral("repair"))
                        ? store::damagedFileMessage()
                        : QStringLiteral("файл поврежден: проверка целостности SQLite нашла ошибки. Восстановите его "
                                         "из резервной копии (меню \"Файл\", \"Резервные копии...\")."));
    if (!budget.problems.isEmpty())
        return fail(QStringLiteral("лимиты бюджета с неверными значениями: исправьте или удалите их на странице "
                                   "\"Бюджет\"."));
    if (!names.isEmpty())
        return fail(QStringLiteral("названия с переводом строки или управляющими символами: переименуйте эти счета, "
                                   "валюты и виды в программе."));
    // Totals are rebuilt only on request and only once damage, budget problems and bad names are
    // ruled out. The comparison is run again so that differences the rebuild left are reported one
    // by one.
    if (!check.totals.empty()) {
        if (!parser.isSet(QStringLiteral("repair")))
            return fail(
                QStringLiteral("итоги счетов расходятся с записями (исправить: vexalor check --repair файл.vxl)."));
        // The rebuild runs on the same connection. An empty result from compareTotals afterwards
        // means every difference was settled.
        store::repairTotals(*db);
        const std::vector<store::TotalsDifference> left = store::compareTotals(*db);
        if (!left.empty()) {
            // What the entries themselves cannot settle is explained, not sent to --repair again.
            QStringList reasons;
            for (const store::TotalsDifference& d : left) {
                say(QStringLiteral("После построения заново: ") + store::differenceText(d));
                reasons << store::whyNotRebuilt(d);
            }
            return fail(reasons.join(QLatin1Char('\n')));
        }
        say(QStringLiteral("Итоги счетов построены заново по записям."));
    }
    // These two failures still apply after a successful rebuild. The past-counter message itself
    // says a rebuild does not help.
    if (!amounts.isEmpty())
        return fail(QStringLiteral("в файле суммы, которых программа не записывает (отрицательные, дробные или больше "
                                   "%1); восстановите файл из резервной копии.")
                        .arg(store::kMaxAmount.text()));
    if (!check.pastCounter.isEmpty())
        return fail(QStringLiteral("суммы записей выходят за пределы, которые может сосчитать программа; перестроение "
                                   "итогов этого не исправит. Восстановите файл из резервной копии."));
    return 0;
}

} // namespace

// The lambda captures a copy of c taken before c.run is assigned. run therefore sees the name and
// description but an empty run member, which it never calls.
Subcommand checkCommand()
{
    Subcommand c;
    c.name = QStringLiteral("check");
    c.description = QStringLiteral("Проверка файла: целостность SQLite, итоги счетов и лимиты бюджета.");
    c.run = [c](const QStringList& arguments) { return run(c, arguments); };
    return c;
}

} // namespace vx::cli
