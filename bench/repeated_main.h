// The main of a benchmark program whose cases are repeated and reported by
// their median: every case runs at least five times, the repetitions of all
// cases interleaved in random order, so that a load on a shared machine
// falls on every case alike. Flags given on the command line come after
// these defaults and win over them.
#pragma once
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#define QX_BENCHMARK_MAIN_REPEATED()                                                          \
  int main(int argc, char** argv) {                                                           \
    std::vector<std::string> flags = {argv[0], "--benchmark_repetitions=5",                   \
                                      "--benchmark_enable_random_interleaving=true",          \
                                      "--benchmark_report_aggregates_only=true"};             \
    for (int i = 1; i < argc; ++i) flags.emplace_back(argv[i]);                               \
    std::vector<char*> args;                                                                  \
    for (std::string & f : flags) args.push_back(f.data());                                   \
    int n = static_cast<int>(args.size());                                                    \
    benchmark::Initialize(&n, args.data());                                                   \
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;                     \
    benchmark::RunSpecifiedBenchmarks();                                                      \
    benchmark::Shutdown();                                                                    \
    return 0;                                                                                 \
  }                                                                                           \
  static_assert(true, "")
