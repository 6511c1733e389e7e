// vexalor-gen: writes a household file.
//   vexalor-gen --demo FILE                 the demonstration household, and beside it
//                                           demo-statement.ofx and demo-statement.csv
//   vexalor-gen --entries N [--seed S] [--accounts A] [--years Y] [--end yyyy-MM-dd] FILE
//   --password P (with either) writes the household encrypted with that password
//   --counterparts (with --entries) gives each income and expense a bank's text as its comment
//   --hold-back STATEMENT.ofx (with --entries) keeps the last month of "Счет в банке" out of the
//                                           file and writes it as that statement, with the
//                                           generator's kinds in STATEMENT.ofx.kinds.csv
// The same options and end date (today by default) give the same file.
#include "generator.h"
#include "statements.h"

#include "cli/roff.h"
#include "file/database.h"
#include "file/error.h"

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {
// The options as --help and the manual page list them.
const std::vector<vx::cli::roff::Option>& options()
{
    // Built once on first call; both --help and the manual page and the parser's check read this
    // single table.
    static const std::vector<vx::cli::roff::Option> all = {
        {QStringLiteral("--demo ФАЙЛ"),
         QStringLiteral("Демонстрационная база данных, а рядом с ней выписки demo-statement.ofx и demo-statement.csv.")},
        {QStringLiteral("--entries N"), QStringLiteral("База данных из N случайных записей (для замеров скорости).")},
        {QStringLiteral("--seed S"), QStringLiteral("Начальное число случайной последовательности.")},
        {QStringLiteral("--accounts A"), QStringLiteral("Число счетов.")},
        {QStringLiteral("--years Y"), QStringLiteral("За сколько лет записи.")},
        {QStringLiteral("--end ГГГГ-ММ-ДД"), QStringLiteral("Дата последней записи (по умолчанию сегодня).")},
        {QStringLiteral("--counterparts"),
         QStringLiteral("С --entries: у каждого прихода и расхода комментарий — текст банка о получателе.")},
        {QStringLiteral("--hold-back ВЫПИСКА.ofx"),
         QStringLiteral("С --entries: последний месяц счета «Счет в банке» не заносится, а пишется выпиской.")},
        {QStringLiteral("--password P"), QStringLiteral("Зашифровать базу данных этим паролем.")},
        {QStringLiteral("-h, --help"), QStringLiteral("Показать эту справку.")},
    };
    return all;
}

// Two usage lines, one per mode, shared by --help and the manual page.
const char* const kSynopsis[] = {"vexalor-gen --demo ФАЙЛ [--end ГГГГ-ММ-ДД] [--password P]",
                                 "vexalor-gen --entries N [--seed S] [--accounts A] [--years Y] [--end ГГГГ-ММ-ДД] "
                                 "[--counterparts] [--hold-back ВЫПИСКА.ofx] [--password P] ФАЙЛ"};

void printHelp()
{
    // The second synopsis line is indented to sit under the first after the "Использование: "
    // prefix.
    QString text = QStringLiteral("Использование: %1\n               %2\n\n"
                                  "Пишет файл базы данных Vexalor: демонстрационный или из случайных записей. "
                                  "Одни и те же параметры и дата дают один и тот же файл.\n\nПараметры:\n")
                       .arg(QString::fromUtf8(kSynopsis[0]), QString::fromUtf8(kSynopsis[1]));
    // Option names are padded to 20 characters so descriptions line up; longer names push their
    // description right.
    for (const auto& o : options())
        text += QStringLiteral("  ") + o.names.leftJustified(20) + QLatin1Char(' ') + o.description + QLatin1Char('\n');
    std::fputs(text.toUtf8().constData(), stdout);
}

void printManPage()
{
    vx::cli::roff::Page page;
    page.name = QStringLiteral("vexalor-gen");
    // VEXALOR_VERSION is a build-time string macro, used both as the page date and in the source
    // line.
    page.date = QStringLiteral(VEXALOR_VERSION);
    page.source = QStringLiteral("Vexalor " VEXALOR_VERSION);
    page.manual = QStringLiteral("Руководство пользователя");
    page.summary = QStringLiteral("создает базы данных Vexalor для знакомства с программой и для замеров");
    for (const char* line : kSynopsis)
        page.synopsis << QString::fromUtf8(line);
    page.sections.push_back({QStringLiteral("ОПИСАНИЕ"),
                             QStringLiteral("vexalor-gen пишет файл базы данных Vexalor: демонстрационный, с которым "
                                            "удобно знакомиться с программой, или большой файл из случайных записей "
                                            "для замеров скорости. Одни и те же параметры и дата последней записи "
                                            "дают один и тот же файл."),
                             {}});
    // The options section takes the shared table, so it lists exactly what the parser accepts.
    page.sections.push_back({QStringLiteral("ПАРАМЕТРЫ"), QString(), options()});
    // These statuses match main: 0 on success, 1 when writing throws, 2 from usage.
    page.sections.push_back({QStringLiteral("КОД ВЫХОДА"),
                             QStringLiteral("0 - файл записан; 1 - файл не удалось записать; 2 - ошибка в параметрах "
                                            "(сообщение в стандартном потоке ошибок, файл не записывается)."),
                             {}});
    page.sections.push_back({QStringLiteral("СМОТРИТЕ ТАКЖЕ"), QStringLiteral("vexalor(1)"), {}});
    std::fputs(vx::cli::roff::write(page).toUtf8().constData(), stdout);
}

// A usage error: said in Russian with a pointer to --help, status 2.
int usage(const QString& message)
{
    // The message goes to stderr; callers return the 2 it yields as the exit status.
    std::fputs(("vexalor-gen: " + message + QStringLiteral(" (vexalor-gen --help)\n")).toUtf8().constData(), stderr);
    return 2;
}

// Whether the option table lists the word as an option, so the parser never knows more or less
// than --help and the manual page tell.
bool listed(const QString& word)
{
    // Names like "-h, --help" are split at ", " and only the first word is compared, so "--entries
    // N" matches "--entries".
    for (const auto& o : options())
        for (const QString& name : o.names.split(QStringLiteral(", ")))
            if (name.section(QLatin1Char(' '), 0, 0) == word)
                return true;
    // --man is accepted without appearing in the table, so --help and the manual page leave it
    // out.
    return word == QLatin1String("--man");
}

// A whole number within the bounds, or nothing.
std::optional<qint64> number(const QString& text, qint64 low, qint64 high)
{
    // Non-numbers and out-of-range values both give nothing, which callers report the same way.
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n >= low && n <= high ? std::optional<qint64>(n) : std::nullopt;
}
} // namespace

// Arguments are parsed in one pass, then the household is generated; statements and password
// follow, all of which read the written file.
int main(int argc, char** argv)
{
    vx::tools::GeneratorOptions o;
    QString path;
    QString password;
    QString heldBackPath;
    for (int i = 1; i < argc; ++i) {
        // Only the option word is checked by listed; a value consumed below via ++i is never
        // treated as an option, so "--seed -5" reaches the number check.
        const QString a = QString::fromLocal8Bit(argv[i]);
        // A lone "-" is longer than nothing but not longer than one, so it is taken as the file
        // path.
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1 && !listed(a))
            return usage(QStringLiteral("неизвестный параметр \"%1\"").arg(a));
        const bool takesValue = a == QLatin1String("--entries") || a == QLatin1String("--seed")
            || a == QLatin1String("--accounts") || a == QLatin1String("--years") || a == QLatin1String("--end")
            || a == QLatin1String("--hold-back") || a == QLatin1String("--password");
        // An empty next argument counts as a missing value.
        if (takesValue && (i + 1 >= argc || QString::fromLocal8Bit(argv[i + 1]).isEmpty()))
            return usage(QStringLiteral("после \"%1\" нужно значение").arg(a));
        const QString value = takesValue ? QString::fromLocal8Bit(argv[++i]) : QString();
        // Prints the usage message on a bad value but returns nothing; each caller then exits with
        // 2.
        const auto counted = [&](qint64 low, qint64 high) {
            const auto n = number(value, low, high);
            if (!n)
                usage(QStringLiteral("%1 принимает целое число от %2 до %3, а не \"%4\"").arg(a).arg(low).arg(high).arg(value));
            return n;
        };
        // Resets every generator option first, so --entries, --seed and the like given before
        // --demo are lost.
        if (a == QLatin1String("--demo")) {
            o = {};
            o.entries = 600;
            o.accounts = 5;
            o.demo = true;
        } else if (a == QLatin1String("--entries")) {
            // Up to 2^40 entries.
            const auto n = counted(0, qint64(1) << 40);
            if (!n)
                return 2;
            o.entries = *n;
        } else if (a == QLatin1String("--seed")) {
            // Any 32-bit unsigned value; the cast below cannot lose bits.
            const auto n = counted(0, 0xFFFFFFFFLL);
            if (!n)
                return 2;
            o.seed = std::uint32_t(*n);
        } else if (a == QLatin1String("--accounts")) {
            const auto n = counted(1, 1000);
            if (!n)
                return 2;
            o.accounts = int(*n);
        } else if (a == QLatin1String("--years")) {
            const auto n = counted(1, 1000);
            if (!n)
                return 2;
            o.years = int(*n);
        } else if (a == QLatin1String("--end")) {
            // Only ISO yyyy-MM-dd is accepted; an invalid date leaves the generator's default of
            // today unused.
            o.lastDate = QDate::fromString(value, Qt::ISODate);
            if (!o.lastDate.isValid())
                return usage(QStringLiteral("--end принимает дату ГГГГ-ММ-ДД, а не \"%1\"").arg(value));
        } else if (a == QLatin1String("--counterparts")) {
            o.counterparts = true;
        } else if (a == QLatin1String("--hold-back")) {
            heldBackPath = value;
            // --hold-back turns counterparts on as well, which the demo check below then rejects.
            o.counterparts = o.holdBackLastMonth = true;
        } else if (a == QLatin1String("--password")) {
            password = value;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            printHelp();
            return 0;
        } else if (a == QLatin1String("--man")) {
            printManPage();
            return 0;
        } else if (!path.isEmpty()) {
            return usage(QStringLiteral("лишний аргумент \"%1\": файл базы данных уже указан (%2)").arg(a, path));
        } else {
            path = a;
        }
    }
    if (path.isEmpty())
        return usage(QStringLiteral("не указан файл базы данных"));
    // Checked after the loop, so the order of --demo and the --entries-only options does not
    // matter.
    if (o.demo && (o.counterparts || o.holdBackLastMonth))
        return usage(QStringLiteral("--counterparts и --hold-back задаются с --entries, а не с --demo"));
    // Progress is shown only for large files, rewritten in place with a carriage return.
    const bool loud = o.entries >= 100000;
    try {
        std::vector<vx::tools::HeldBackRow> heldBack;
        // heldBack is filled only when holdBackLastMonth is set; otherwise it stays empty and is
        // not used.
        vx::tools::generateHousehold(path, o, [loud](std::int64_t done, std::int64_t total) {
            if (loud)
                std::fprintf(stderr, "\r%lld / %lld записей", static_cast<long long>(done), static_cast<long long>(total));
        }, &heldBack);
        if (!heldBackPath.isEmpty())
            vx::tools::writeHeldBackStatement(heldBack, heldBackPath);
        // The statements are read from the file just written, so this must follow generation.
        if (o.demo)
            vx::tools::writeDemoStatements(path, QFileInfo(path).absolutePath(),
                                           o.lastDate.isValid() ? o.lastDate : QDate::currentDate());
        // Encryption comes last, after every step that opens the file without a password.
        if (!password.isEmpty())
            vx::store::Database::open(path)->setPassword(password);
    } catch (const vx::store::StoreError& e) {
        std::fprintf(stderr, "vexalor-gen: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fputs("vexalor-gen: не хватило памяти.\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexalor-gen: непредвиденная ошибка (%s).\n", e.what());
        return 1;
    }
    // Ends the progress line so the shell prompt starts on a fresh line.
    if (loud)
        std::fputs("\n", stderr);
    return 0;
}
