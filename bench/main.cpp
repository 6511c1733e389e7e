// Runs every benchmark, then prints each store call next to its bare statement: a benchmark
// named X_Bare is the bare SQLite statement reading the same rows as X.
// With VEXALOR_BENCH_PAIR=PASSWORD, runs them twice, on the plain households and then on the same
// households encrypted with PASSWORD, and prints each encrypted figure next to the plain one.
// VEXALOR_BENCH_PAGES_MB=N caps the decrypted pages kept at N MB.
#include "file/shared_pages.h"
#include "frame/process_memory.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !m_seconds.count(r.run_name.str()))
                m_seconds[r.run_name.str()] = r.real_accumulated_time / double(r.iterations);
            // Repeated: the median of the repetitions.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && r.iterations > 0)
                m_seconds[r.run_name.str()] = r.real_accumulated_time / double(r.iterations);
        }
    }

    void printRatios() const
    {
        std::printf("\n%-44s %12s %12s %8s\n", "store call / size", "store ms", "bare ms", "ratio");
        for (const auto& [name, seconds] : m_seconds) {
            const auto slash = name.find('/');
            const std::string base = name.substr(0, slash);
            const std::string arg = slash == std::string::npos ? std::string() : name.substr(slash);
            if (base.size() > 5 && base.compare(base.size() - 5, 5, "_Bare") == 0)
                continue;
            const auto bare = m_seconds.find(base + "_Bare" + arg);
            if (bare == m_seconds.end()) {
                std::printf("%-44s %12.3f %12s %8s\n", name.c_str(), seconds * 1e3, "-", "-");
                continue;
            }
            std::printf("%-44s %12.3f %12.3f %8.2f\n", name.c_str(), seconds * 1e3, bare->second * 1e3,
                        seconds / bare->second);
        }
    }

    void printPair(const RatioReporter& plain) const
    {
        std::printf("\n%-44s %12s %12s %8s\n", "call / size", "plain ms", "encrypted ms", "ratio");
        for (const auto& [name, seconds] : m_seconds) {
            const auto other = plain.m_seconds.find(name);
            if (other == plain.m_seconds.end())
                continue;
            std::printf("%-44s %12.3f %12.3f %8.2f\n", name.c_str(), other->second * 1e3, seconds * 1e3,
                        seconds / other->second);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    vx::frame::releaseLargeBlocksToSystem(); // as the program does
    // VEXALOR_BENCH_PAGES_MB=N: the decrypted pages an encrypted household keeps, capped at N MB
    // instead of the program's limit, to measure what the cap costs.
    if (const QByteArray cap = qgetenv("VEXALOR_BENCH_PAGES_MB"); !cap.isEmpty())
        vx::store::setSharedPagesLimit(cap.toLongLong() * 1024 * 1024 / 4096);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QByteArray pair = qgetenv("VEXALOR_BENCH_PAIR");
    if (pair.isEmpty()) {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatios();
        benchmark::Shutdown();
        return 0;
    }
    RatioReporter plain;
    qunsetenv("VEXALOR_BENCH_PASSWORD");
    std::printf("plain households\n");
    benchmark::RunSpecifiedBenchmarks(&plain);
    RatioReporter encrypted;
    qputenv("VEXALOR_BENCH_PASSWORD", pair);
    std::printf("\nthe same households encrypted\n");
    benchmark::RunSpecifiedBenchmarks(&encrypted);
    plain.printRatios();
    encrypted.printRatios();
    encrypted.printPair(plain);
    benchmark::Shutdown();
    return 0;
}
