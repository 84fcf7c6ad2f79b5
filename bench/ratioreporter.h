#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console report of Google Benchmark, keeping each benchmark's median time so that the run
// can end with ratios of ours against the bare library, both measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
                unit_ = benchmark::GetTimeUnitString(run.time_unit);
            }
        }
    }

    // Prints "label: ours / bare = r (ours / bare, in the benchmarks' time unit)" when both ran.
    void printRatio(const std::string& label, const std::string& ours, const std::string& bare) const
    {
        const auto o = medians_.find(ours);
        const auto b = medians_.find(bare);
        if (o != medians_.end() && b != medians_.end())
            std::printf("%s: ours / bare = %.3f (%.3f / %.3f %s)\n", label.c_str(), o->second / b->second,
                        o->second, b->second, unit_);
    }

private:
    std::map<std::string, double> medians_;
    const char* unit_ = "";
};
