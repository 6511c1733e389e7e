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
#include <string>
#include <vector>

namespace {
// The options as --help and the manual page list them.
const std::vector<vx::cli::roff::Option>& options()
{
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

const char* const kSynopsis[] = {"vexalor-gen --demo ФАЙЛ [--end ГГГГ-ММ-ДД] [--password P]",
                                 "vexalor-gen --entries N [--seed S] [--accounts A] [--years Y] [--end ГГГГ-ММ-ДД] "
                                 "[--counterparts] [--hold-back ВЫПИСКА.ofx] [--password P] ФАЙЛ"};

void printHelp()
{
    QString text = QStringLiteral("Использование: %1\n               %2\n\n"
                                  "Пишет файл базы данных Vexalor: демонстрационный или из случайных записей. "
                                  "Одни и те же параметры и дата дают один и тот же файл.\n\nПараметры:\n")
                       .arg(QString::fromUtf8(kSynopsis[0]), QString::fromUtf8(kSynopsis[1]));
    for (const auto& o : options())
        text += QStringLiteral("  ") + o.names.leftJustified(20) + QLatin1Char(' ') + o.description + QLatin1Char('\n');
    std::fputs(text.toUtf8().constData(), stdout);
}

void printManPage()
{
    vx::cli::roff::Page page;
    page.name = QStringLiteral("vexalor-gen");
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
    page.sections.push_back({QStringLiteral("ПАРАМЕТРЫ"), QString(), options()});
    page.sections.push_back({QStringLiteral("СМОТРИТЕ ТАКЖЕ"), QStringLiteral("vexalor(1)"), {}});
    std::fputs(vx::cli::roff::write(page).toUtf8().constData(), stdout);
}
} // namespace

int main(int argc, char** argv)
{
    vx::tools::GeneratorOptions o;
    QString path;
    QString password;
    QString heldBackPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--demo") {
            o = {};
            o.entries = 600;
            o.accounts = 5;
            o.demo = true;
        } else if (a == "--entries") {
            o.entries = std::stoll(next());
        } else if (a == "--seed") {
            o.seed = std::uint32_t(std::stoul(next()));
        } else if (a == "--accounts") {
            o.accounts = std::stoi(next());
        } else if (a == "--years") {
            o.years = std::stoi(next());
        } else if (a == "--end") {
            o.lastDate = QDate::fromString(QString::fromStdString(next()), Qt::ISODate);
            if (!o.lastDate.isValid()) {
                std::fputs("vexalor-gen: --end takes a date as yyyy-MM-dd\n", stderr);
                return 2;
            }
        } else if (a == "--counterparts") {
            o.counterparts = true;
        } else if (a == "--hold-back") {
            heldBackPath = QString::fromLocal8Bit(next().c_str());
            o.counterparts = o.holdBackLastMonth = true;
            if (heldBackPath.isEmpty()) {
                std::fputs("vexalor-gen: --hold-back takes a statement file\n", stderr);
                return 2;
            }
        } else if (a == "--password") {
            password = QString::fromLocal8Bit(next().c_str());
            if (password.isEmpty()) {
                std::fputs("vexalor-gen: --password takes a password\n", stderr);
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            printHelp();
            return 0;
        } else if (a == "--man") {
            printManPage();
            return 0;
        } else {
            path = QString::fromLocal8Bit(argv[i]);
        }
    }
    if (path.isEmpty()) {
        std::fputs("vexalor-gen: no output file given\n", stderr);
        return 2;
    }
    const bool loud = o.entries >= 100000;
    if (o.demo && (o.counterparts || o.holdBackLastMonth)) {
        std::fputs("vexalor-gen: --counterparts and --hold-back go with --entries, not --demo\n", stderr);
        return 2;
    }
    try {
        std::vector<vx::tools::HeldBackRow> heldBack;
        vx::tools::generateHousehold(path, o, [loud](std::int64_t done, std::int64_t total) {
            if (loud)
                std::fprintf(stderr, "\r%lld / %lld entries", static_cast<long long>(done), static_cast<long long>(total));
        }, &heldBack);
        if (!heldBackPath.isEmpty())
            vx::tools::writeHeldBackStatement(heldBack, heldBackPath);
        if (o.demo)
            vx::tools::writeDemoStatements(path, QFileInfo(path).absolutePath(),
                                           o.lastDate.isValid() ? o.lastDate : QDate::currentDate());
        if (!password.isEmpty())
            vx::store::Database::open(path)->setPassword(password);
    } catch (const vx::store::StoreError& e) {
        std::fprintf(stderr, "vexalor-gen: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexalor-gen: %s\n", e.what());
        return 1;
    }
    if (loud)
        std::fputs("\n", stderr);
    return 0;
}
