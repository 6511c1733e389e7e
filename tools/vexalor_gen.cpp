// vexalor-gen: writes a household file.
//   vexalor-gen --demo FILE                 the demonstration household, and beside it
//                                           demo-statement.ofx and demo-statement.csv
//   vexalor-gen --entries N [--seed S] [--accounts A] [--years Y] [--end yyyy-MM-dd] FILE
//   --password P (with either) writes the household encrypted with that password
// The same options and end date (today by default) give the same file.
#include "generator.h"
#include "statements.h"

#include "file/database.h"
#include "file/error.h"

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    vx::tools::GeneratorOptions o;
    QString path;
    QString password;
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
        } else if (a == "--password") {
            password = QString::fromLocal8Bit(next().c_str());
            if (password.isEmpty()) {
                std::fputs("vexalor-gen: --password takes a password\n", stderr);
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            std::puts("vexalor-gen --demo FILE | --entries N [--seed S] [--accounts A] [--years Y] [--end yyyy-MM-dd] "
                      "[--password P] FILE");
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
    try {
        vx::tools::generateHousehold(path, o, [loud](std::int64_t done, std::int64_t total) {
            if (loud)
                std::fprintf(stderr, "\r%lld / %lld entries", static_cast<long long>(done), static_cast<long long>(total));
        });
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
