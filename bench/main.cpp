// Runs every benchmark, then prints each store call next to its bare statement: a benchmark
// named X_Bare is the bare SQLite statement reading the same rows as X.
#include "frame/process_memory.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                m_seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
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

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    vx::frame::releaseLargeBlocksToSystem(); // as the program does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
