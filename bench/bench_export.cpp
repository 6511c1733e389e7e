// The whole-household exports written as they read (journal, QIF, CSV) into the document writer's
// stream, and the largest register's document, each beside the bare statement that steps the same
// rows and does nothing with them. The file written is counted in bytes.
#include "documents/household_export.h"
#include "documents/html.h"
#include "documents/page_views.h"
#include "households.h"
#include "file/database.h"
#include "file/document_file.h"
#include "store/entries.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

namespace {

using vx::bench::household;
using namespace vx;

using Export = void (*)(const store::Database&, const documents::TextOut&);

void runExport(benchmark::State& state, Export write)
{
    auto db = vx::bench::open(household(state.range(0)));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    for (auto _ : state)
        store::streamDocumentFile(target, [&](store::DocumentStream& stream) {
            write(*db, [&stream](QStringView block) { stream << block; });
        });
    state.counters["bytes"] = double(QFileInfo(target).size());
}

// The exports' statement: every entry by date, its seven columns read.
void runExportBare(benchmark::State& state)
{
    auto db = vx::bench::open(household(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        SQLite::Statement q(db->sql(), R"(SELECT ID, "Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий"
                                         FROM money ORDER BY "Дата", ID)");
        rows = 0;
        while (q.executeStep()) {
            benchmark::DoNotOptimize(q.getColumn(0).getInt64());
            benchmark::DoNotOptimize(q.getColumn(1).getText());
            benchmark::DoNotOptimize(q.getColumn(2).getText());
            benchmark::DoNotOptimize(q.getColumn(3).getText());
            benchmark::DoNotOptimize(q.getColumn(4).getInt64());
            benchmark::DoNotOptimize(q.getColumn(5).getInt64());
            benchmark::DoNotOptimize(q.getColumn(6).getText());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

// The largest register read and written as the saved HTML document (Windows-1251), as
// `vexalor export register` does; its bare side is bench_register's statement.
void runRegisterDocument(benchmark::State& state)
{
    auto db = vx::bench::open(household(state.range(0)));
    const QString account = vx::bench::largestAccount(*db).account;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("register.htm"));
    for (auto _ : state) {
        const store::Register reg = store::loadRegister(*db, account);
        store::streamDocumentFile(target, [&](store::DocumentStream& stream) {
            documents::writeAccountRegisterDocument(reg, QDate(2026, 12, 14), [&stream](QStringView block) {
                stream.write(documents::toWindows1251(block));
            });
        });
    }
    state.counters["bytes"] = double(QFileInfo(target).size());
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BM_ExportJournal", [](benchmark::State& s) { runExport(s, documents::writeHouseholdJournal); })
        ->Apply(vx::bench::applySizes);
    benchmark::RegisterBenchmark("BM_ExportQif", [](benchmark::State& s) { runExport(s, documents::writeHouseholdQif); })
        ->Apply(vx::bench::applySizes);
    benchmark::RegisterBenchmark("BM_ExportCsv", [](benchmark::State& s) { runExport(s, documents::writeHouseholdCsv); })
        ->Apply(vx::bench::applySizes);
    benchmark::RegisterBenchmark("BM_Export_Bare", runExportBare)->Apply(vx::bench::applySizes);
    benchmark::RegisterBenchmark("BM_ExportRegisterDocument", runRegisterDocument)->Apply(vx::bench::applySizes);
    return true;
}();

} // namespace
