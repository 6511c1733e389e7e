#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace SQLite { class Database; }
namespace vx::store { class Database; class FileKey; }

namespace vx::bench {

// A generated household of the given number of entries: 8 accounts over 20 years, seed 1. Kept
// between runs in $VEXALOR_BENCH_DATA (default /tmp/vexalor-bench), since a million entries take
// seconds to write. With $VEXALOR_BENCH_PASSWORD set, the same household encrypted with that
// password (made from the plain one and kept beside it), so a run with it and one without measure
// the pair.
QString household(std::int64_t entries);

// The password of an encrypted run; empty for a plain one.
QString password();
// The key of a household of this run (made once per file; empty in a plain run), so the store
// calls are timed without the key derivation, as the program derives it once per opening.
const store::FileKey& keyOf(const QString& path);
// The key made anew from the password, as opening a file with the password does.
store::FileKey deriveKey(const QString& path);
// The household opened through the store with its key.
std::unique_ptr<store::Database> open(const QString& path);
// Keys a bare connection to the household at path (or to a copy of it) before its first read.
void keyBare(SQLite::Database& db, const QString& path);

// The account with the most entries, and a currency that is not its own (0 when there is none).
struct Largest {
    QString account;
    qint64 otherCurrency = 0;
};
Largest largestAccount(store::Database& db);

// The sizes to measure: $VEXALOR_BENCH_SIZES ("10000,100000,1000000" by default).
const std::vector<std::int64_t>& sizes();

// Runs a benchmark once per size, timed in milliseconds.
inline void applySizes(benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : sizes())
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace vx::bench
