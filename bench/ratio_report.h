// A console reporter that also keeps each benchmark's time per iteration (the fastest of
// its repetitions), so that a benchmark program can print the ratios between the runs of
// one and the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      // With repetitions the fastest counts: a busy machine only ever slows a run down.
      const double seconds = run.real_accumulated_time / double(run.iterations);
      const auto found = seconds_.find(run.benchmark_name());
      if (found == seconds_.end() || seconds < found->second) seconds_[run.benchmark_name()] = seconds;
    }
  }
  // Seconds per iteration of a benchmark by its full name; 0 when it did not run.
  double Seconds(const std::string &name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0.0 : found->second;
  }
  // "label: time in microseconds", skipped when it did not run.
  void PrintMicroseconds(const char *label, double seconds) const {
    if (seconds <= 0.0) {
      std::printf("%-60s  n/a\n", label);
      return;
    }
    std::printf("%-60s %8.2f us\n", label, seconds * 1e6);
  }
  // "label: a / b = ratio", skipped when either did not run.
  void PrintRatio(const char *label, double numerator, double denominator) const {
    if (numerator <= 0.0 || denominator <= 0.0) {
      std::printf("%-60s  n/a\n", label);
      return;
    }
    std::printf("%-60s %8.2f\n", label, numerator / denominator);
  }

 private:
  std::map<std::string, double> seconds_;
};

// Runs the registered benchmarks with the reporter and then calls report(reporter).
template <class Report>
int RunWithRatios(int argc, char **argv, Report report) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  report(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
