// The one benchmark program: runs the suite named first on the command line, or every suite in a
// child process of its own (each makes its own application object and services).
#include "bench_suite.h"

#include "framework/container.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

namespace {

struct Registered {
    std::string ownBenchmarks;
    Entry entry;
};

std::map<std::string, Registered> &suites()
{
    static std::map<std::string, Registered> all;
    return all;
}

// The filter of the suite this process runs.
std::string g_ownBenchmarks;

int runChild(const std::string &name, int argc, char **argv)
{
    std::vector<char *> args{argv[0], const_cast<char *>(name.c_str())};
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0)
        return 1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

Suite::Suite(const char *name, const char *ownBenchmarks, Entry entry)
{
    suites().emplace(name, Registered{ownBenchmarks, entry});
}

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Every file's benchmarks are registered in this program; the others need set-ups of their own.
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "." || filter == "all")
        benchmark::SetBenchmarkFilter(g_ownBenchmarks);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int runInApp(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    runBenchmarks(argc, argv);
    fw::Container::instance().reset();
    return 0;
}

} // namespace bench

int main(int argc, char **argv)
{
    auto &suites = bench::suites();
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto &[name, suite] : suites)
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc > 1 && argv[1][0] != '-') {
        const auto suite = suites.find(argv[1]);
        if (suite == suites.end()) {
            std::fprintf(stderr, "zorvik_bench: no suite \"%s\" (--list names them)\n", argv[1]);
            return 2;
        }
        bench::g_ownBenchmarks = suite->second.ownBenchmarks;
        argv[1] = argv[0];
        return suite->second.entry(argc - 1, argv + 1);
    }
    int failures = 0;
    for (const auto &[name, suite] : suites) {
        std::printf("== %s\n", name.c_str());
        std::fflush(stdout);
        failures += bench::runChild(name, argc, argv) != 0;
    }
    return failures == 0 ? 0 : 1;
}
