#pragma once

// Every benchmark file is one suite of the one benchmark program: its entry sets up what its
// benchmarks need (the application object, a data folder, services) and runs them, in a process
// of its own, as when each file was a program of its own. `zorvik_bench <suite> [flags]` runs one;
// `zorvik_bench [flags]` runs them all, one after the other.
namespace bench {

using Entry = int (*)(int argc, char **argv);

/// Registers `entry` under `name` (the file's name without "_bench.cpp"); `ownBenchmarks` is the
/// filter that picks the file's benchmarks out of every file's (the build writes it).
struct Suite {
    Suite(const char *name, const char *ownBenchmarks, Entry entry);
};

/// Initialises Google Benchmark from the flags and runs the suite's benchmarks (or those a
/// --benchmark_filter of the command line picks).
int runBenchmarks(int argc, char **argv);

/// The usual entry: the offscreen platform unless one is named, a data folder of its own that
/// goes with the run, the application object, the benchmarks, and the services released after.
int runInApp(int argc, char **argv);

} // namespace bench

/// Names a family of benchmarks the file registers at run time (benchmark::RegisterBenchmark), so
/// that its suite's filter includes them: ZORVIK_BENCH_REGISTERED(BM_Name);
#define ZORVIK_BENCH_REGISTERED(name) static_assert(true)

/// The entry of a benchmark file: ZORVIK_BENCH_MAIN("name")(int argc, char **argv) { ... }
/// Its names are numbered, as several files compile in one batch.
#define ZORVIK_BENCH_MAIN(name) ZORVIK_BENCH_MAIN_NUMBERED(name, __COUNTER__)
#define ZORVIK_BENCH_MAIN_NUMBERED(name, number) ZORVIK_BENCH_MAIN_NAMED(name, number)
#define ZORVIK_BENCH_MAIN_NAMED(name, number)                                                      \
    static int benchEntry##number(int, char **);                                                   \
    static const bench::Suite benchSuite##number(name, ZORVIK_BENCH_FILTER, benchEntry##number);   \
    static int benchEntry##number
