#pragma once
// A console reporter that also keeps each benchmark's real time in seconds,
// so a program can print its figures beside reference figures at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace miravel::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    std::map<std::string, double> seconds;
};

}  // namespace miravel::bench
