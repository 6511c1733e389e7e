#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace vx::store { class Database; }

namespace vx::bench {

// A generated household of the given number of entries: 8 accounts over 20 years, seed 1. Kept
// between runs in $VEXALOR_BENCH_DATA (default /tmp/vexalor-bench), since a million entries take
// seconds to write.
QString household(std::int64_t entries);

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
