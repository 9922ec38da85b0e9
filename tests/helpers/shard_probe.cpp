// A test program for the tests of scripts/test-shard: SHARD_PROBE_FAULTS names the faults to act
// out ("fail", "flaky", "crash", "crash-once", "hang", "exit"); a fault "once" happens on the first
// run only, remembered by a file in SHARD_PROBE_STATE.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool faultOn(const std::string &fault)
{
    const char *faults = std::getenv("SHARD_PROBE_FAULTS");
    const std::string list = std::string(",") + (faults ? faults : "") + ",";
    return list.find("," + fault + ",") != std::string::npos;
}

/// True on the first call for `fault` across the runs sharing SHARD_PROBE_STATE.
bool firstTime(const std::string &fault)
{
    const char *state = std::getenv("SHARD_PROBE_STATE");
    const std::string mark = std::string(state ? state : ".") + "/" + fault + ".done";
    if (std::ifstream(mark).good())
        return false;
    std::ofstream(mark) << "done\n";
    return true;
}

TEST(Probe, Passes)
{
    EXPECT_EQ(1 + 1, 2);
}

TEST(Probe, FailsOnce)
{
    if (faultOn("flaky") && firstTime("flaky"))
        ADD_FAILURE() << "the first failure of FailsOnce";
}

TEST(Probe, AlwaysFails)
{
    if (faultOn("fail"))
        ADD_FAILURE() << "AlwaysFails fails";
}

TEST(Probe, Crashes)
{
    if (faultOn("crash") || (faultOn("crash-once") && firstTime("crash")))
        std::abort();
}

TEST(Probe, Hangs)
{
    if (faultOn("hang"))
        std::this_thread::sleep_for(std::chrono::hours(1));
}

TEST(Probe, RunsAfterTheOthers)
{
    SUCCEED();
}

class ParamProbe : public ::testing::TestWithParam<int> { };

TEST_P(ParamProbe, Row)
{
    EXPECT_GE(GetParam(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ParamProbe, ::testing::Values(0, 1, 2));

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A program that crashes after its tests passed.
    if (faultOn("exit") && firstTime("exit"))
        std::_Exit(3);
    return result;
}
