#include "cli/cli_process.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
vx::test::Outcome gen(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(VEXALOR_GEN_BINARY), arguments);
    p.closeWriteChannel();
    const bool ended = p.waitForFinished(30000);
    return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
} // namespace

// A mistaken command line is refused in Russian with status 2, and no file is written: before, an
// unknown option was taken for the file's name and a word for a number ended the program unasked.
TEST(GenCli, RefusesABadCommandLineInRussianWritingNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("g.vxl"));
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--bogus", file}, "неизвестный параметр \"--bogus\""},
        {{"--entries", "много", file}, "--entries принимает целое число"},
        {{"--entries", "12abc", file}, "--entries принимает целое число"},
        {{"--accounts", "0", file}, "--accounts принимает целое число от 1"},
        {{"--end", "31.12.2026", file}, "--end принимает дату ГГГГ-ММ-ДД"},
        {{file, "--seed"}, "после \"--seed\" нужно значение"},
        {{"--entries", "10"}, "не указан файл базы данных"},
        {{"--entries", "10", file, dir.filePath(QStringLiteral("h.vxl"))}, "лишний аргумент"},
        {{"--demo", "--counterparts", file}, "--counterparts и --hold-back задаются с --entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const vx::test::Outcome r = gen(c.arguments);
        EXPECT_EQ(r.status, 2);
        const QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.startsWith(QStringLiteral("vexalor-gen: ") + QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(err.endsWith(QStringLiteral("(vexalor-gen --help)\n"))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("--bogus")));
    }

    // The help and the manual page list the same options, the ones the parser takes.
    const QString help = QString::fromUtf8(gen({QStringLiteral("--help")}).out);
    const QString page = QString::fromUtf8(gen({QStringLiteral("--man")}).out);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Использование: vexalor-gen ")));
    EXPECT_TRUE(page.startsWith(QStringLiteral(".TH VEXALOR-GEN 1 "))) << page.left(40).toStdString();
    for (const char* option : {"demo", "entries", "seed", "accounts", "years", "end", "counterparts", "hold-back", "password"}) {
        EXPECT_TRUE(help.contains(QStringLiteral("  --%1").arg(QString::fromLatin1(option)))) << option;
        EXPECT_TRUE(page.contains(QStringLiteral("\\fB\\-\\-%1").arg(QString(QString::fromLatin1(option)).replace(
            QLatin1Char('-'), QStringLiteral("\\-"))))) << option;
    }

    // A good command line still makes its file.
    const vx::test::Outcome made = gen({"--entries", "20", "--seed", "3", "--end", "2026-12-31", file});
    EXPECT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(QFileInfo(file).size() > 0);
}
