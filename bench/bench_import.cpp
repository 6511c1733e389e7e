// Reading a bank statement next to reading its file's bytes, importing a statement whose every
// row brings a kind of its own, and the proposals (kinds from the history, duplicates) for a
// statement against a large household next to the bare reading of that history.
#include "file/database.h"
#include "file/household.h"
#include "households.h"
#include "store/accounts.h"
#include "store/import/statement.h"
#include "store/import/kind_history.h"
#include "store/import/statement_import.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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

// A month's statement of 2,000 operations as the bank words them, in the household's last month.
std::vector<vx::store::StatementRow> monthStatement(vx::store::Database& db)
{
    SQLite::Statement last(db.sql(), R"(SELECT max("Дата") FROM money)");
    last.executeStep();
    const QDate end = QDate::fromString(QString::fromStdString(last.getColumn(0).getString()), Qt::ISODate);
    const char* const texts[] = {"ПЯТЁРОЧКА %1 МОСКВА", "ЯНДЕКС ТАКСИ", "*%1 АПТЕКА 36,6", "ТЕАТР ЛЕНКОМ %1",
                                 "OZON.RU %1 MOSCOW RUS", "по карте", "ИП СИДОРОВ %1"};
    std::vector<vx::store::StatementRow> rows;
    for (int i = 0; i < 2000; ++i) {
        QString text = QString::fromUtf8(texts[i % 7]);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(1000 + i % 9000);
        rows.push_back({end.addDays(-(i % 30)), vx::store::Money::fromKopecks(-(1000 + 37 * i)), text, {}, i + 1});
    }
    return rows;
}

// The dialog's work before it shows a statement: the history read and every row's kind and
// duplicate found (no rules, so that each row asks the history).
void BM_ImportProposals(benchmark::State& state)
{
    const QString path = vx::bench::household(state.range(0));
    auto db = vx::bench::open(path);
    const QString account = vx::bench::largestAccount(*db).account;
    const auto rows = monthStatement(*db);
    for (auto _ : state) {
        const vx::store::KindHistory history = vx::store::loadKindHistory(*db);
        const auto preview = vx::store::previewImport(*db, account, rows, {}, &history);
        benchmark::DoNotOptimize(preview.data());
    }
}

// What the proposals must at least do: step through the history's rows with the bare library.
void BM_ImportProposals_Bare(benchmark::State& state)
{
    const QString path = vx::bench::household(state.range(0));
    SQLite::Database bare(path.toStdString(), SQLite::OPEN_READONLY);
    vx::bench::keyBare(bare, path);
    for (auto _ : state) {
        SQLite::Statement q(bare, R"(SELECT "Описание", "Комментарий", "Приход" > 0 FROM money
                                     WHERE "Комментарий" <> '' AND "Описание" <> '' ORDER BY ID DESC LIMIT ?)");
        q.bind(1, vx::store::kHistoryEntries);
        std::int64_t n = 0;
        while (q.executeStep())
            n += q.getColumn(1).size();
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(BM_ImportProposals)->Apply(vx::bench::applySizes);
BENCHMARK(BM_ImportProposals_Bare)->Apply(vx::bench::applySizes);
BENCHMARK(BM_ReadOfx)->Apply(statementSizes);
BENCHMARK(BM_ReadOfx_Bare)->Apply(statementSizes);
BENCHMARK(BM_ImportDistinctKinds)->Arg(20'000)->Unit(benchmark::kMillisecond);
