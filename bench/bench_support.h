// What the benchmark programs share: running the benchmarks the command line
// picks, and a reporter that keeps each run's time for the figures a program
// prints beside its floor afterwards.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Keeps the time per iteration of every run (one per repetition) by
// "function/arguments", as well as reporting it on the console; failed runs
// are left out.
class TRunTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
        seconds_[run.run_name.function_name + "/" + run.run_name.args].push_back(run.real_accumulated_time /
                                                                                 static_cast<double>(run.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the runs' seconds per iteration; 0 when there was none.
  double Median(const std::string& name) const { return MedianOf(Seconds(name)); }
  // The runs' seconds per iteration, in the order they ran.
  std::vector<double> Seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? std::vector<double>() : it->second;
  }
  static double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

// Runs the benchmarks the command line picks, reporting to times as well
// when it is given; 1 for an argument the benchmark library does not know.
inline int RunBenchmarks(int& argc, char** argv, TRunTimes* times = nullptr) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (times != nullptr) {
    benchmark::RunSpecifiedBenchmarks(times);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
