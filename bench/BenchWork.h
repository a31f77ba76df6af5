// What every benchmark reports beside its times: counters of the work it did
// (frames drawn, steps walked, enemies drawn). A benchmark whose work count
// is 0 (or far below one unit per iteration), or that cannot set up what it
// measures, measured nothing: it is marked failed and the program ends with
// status 1 instead of printing a figure that looks like a result.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

inline bool& AnyFailed() {
  static bool failed = false;
  return failed;
}

// Marks the running benchmark failed; the program's status becomes 1.
inline void Fail(benchmark::State& state, const std::string& why) {
  AnyFailed() = true;
  state.SkipWithError(why.c_str());
}

// Reports `count` as the counter `name` (a plain number, or a rate with
// flags) and asks for at least one unit of that work in every `every`
// iterations: less (above all none) fails the benchmark. A run shorter than
// `every` iterations is not judged (the library first tries a benchmark with
// a single iteration, and a step takes several ticks). With `every` 0 the
// count is of the run as a whole (the enemies a round draws) and only 0
// fails.
inline void CountWork(benchmark::State& state, const std::string& name, double count,
                      benchmark::IterationCount every = 1,
                      benchmark::Counter::Flags flags = benchmark::Counter::kDefaults) {
  state.counters[name] = benchmark::Counter(count, flags);
  const benchmark::IterationCount iterations = state.iterations();
  if (iterations < every) return;
  if (count <= 0)
    Fail(state, name + " is 0: the benchmark did none of the work it measures");
  else if (every > 0 && count < static_cast<double>(iterations / every))
    Fail(state, name + " is " + std::to_string(static_cast<int64_t>(count)) + " in " +
                    std::to_string(iterations) + " iterations: most of them did no work");
}

// Runs the benchmarks the command line chose; the program's exit status.
inline int RunBenchmarks(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return AnyFailed() ? 1 : 0;
}

}  // namespace bench
