// Reading a bank statement next to reading its file's bytes, and importing a statement whose every
// row brings a kind of its own.
#include "file/database.h"
#include "file/household.h"
#include "store/accounts.h"
#include "store/import/statement.h"
#include "store/import/statement_import.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// An OFX 1.x statement of n operations, as a bank writes it; kept between runs like the households.
QString ofxStatement(std::int64_t n)
{
    const char* env = std::getenv("VEXALOR_BENCH_DATA");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("/tmp/vexalor-bench");
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/statement-%2.ofx").arg(dir).arg(n);
    if (QFile::exists(path))
        return path;
    QByteArray ofx = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:UTF-8\r\nCHARSET:NONE\r\n"
                     "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1><STMTTRNRS>"
                     "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n<STMTRS><CURDEF>RUB<BANKACCTFROM><BANKID>1"
                     "<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20200101<DTEND>20261231\r\n";
    const QDate first(2020, 1, 1);
    for (std::int64_t i = 0; i < n; ++i) {
        const QDate day = first.addDays(i % 2500);
        ofx += QStringLiteral("<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>%1[+3:MSK]\r\n<TRNAMT>-%2.%3\r\n"
                              "<FITID>%4\r\n<NAME>ПЯТЁРОЧКА %5\r\n<MEMO>Покупка по карте\r\n</STMTTRN>\r\n")
                   .arg(day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("120000"))
                   .arg(100 + i % 5000)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .arg(i)
                   .arg(i % 977)
                   .toUtf8();
    }
    ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(ofx) != ofx.size())
        std::abort();
    f.close();
    QFile::rename(f.fileName(), path);
    return path;
}

void statementSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}

void BM_ReadOfx(benchmark::State& state)
{
    const QString path = ofxStatement(state.range(0));
    for (auto _ : state) {
        const auto rows = vx::store::readOfx(path);
        if (std::int64_t(rows.size()) != state.range(0))
            state.SkipWithError("rows lost");
    }
}

// What reading must at least do: the file's bytes into memory.
void BM_ReadOfx_Bare(benchmark::State& state)
{
    const QString path = ofxStatement(state.range(0));
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("open");
        benchmark::DoNotOptimize(f.readAll());
    }
}

// The preview, the new kinds and the writing of a statement whose every row names a category of
// its own, into a new household each time (not timed).
void BM_ImportDistinctKinds(benchmark::State& state)
{
    std::vector<vx::store::StatementRow> rows;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        rows.push_back({QDate(2026, 1, 1).addDays(i % 300), vx::store::Money::fromKopecks(-(100 + i)),
                        QStringLiteral("Магазин %1").arg(i), QStringLiteral("Категория %1").arg(i), int(i + 1)});
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.vxl"));
        vx::store::createHousehold(path);
        auto db = vx::store::Database::open(path);
        vx::store::createAccount(*db, {QStringLiteral("Карта"), QStringLiteral("0"), 1});
        state.ResumeTiming();
        const auto preview = vx::store::previewImport(*db, QStringLiteral("Карта"), rows, {});
        if (std::int64_t(vx::store::newKinds(*db, preview).size()) != state.range(0))
            state.SkipWithError("kinds");
        vx::store::importRows(*db, QStringLiteral("Карта"), preview);
    }
}

} // namespace

BENCHMARK(BM_ReadOfx)->Apply(statementSizes);
BENCHMARK(BM_ReadOfx_Bare)->Apply(statementSizes);
BENCHMARK(BM_ImportDistinctKinds)->Arg(20'000)->Unit(benchmark::kMillisecond);
