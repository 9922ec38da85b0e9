#include "framework/platform/malloc_arenas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

// Whether a block a new thread allocates comes from glibc's main arena: a chunk from any other
// arena carries NON_MAIN_ARENA (0x4) in its size word, just before the block.
bool newThreadAllocatesFromTheMainArena()
{
    bool main = false;
    std::thread([&main] {
        void *block = std::malloc(4000);
        main = (reinterpret_cast<const std::size_t *>(block)[-1] & 0x4) == 0;
        std::free(block);
    }).join();
    return main;
}

// Each case in a process of its own, whose threads have made no arena yet: without the setting a
// new thread is given an arena of its own, with it the thread shares the main one.
TEST(MallocArenasTest, ThreadsShareTheMainArenaOnceAsked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(newThreadAllocatesFromTheMainArena() ? 0 : 1), ::testing::ExitedWithCode(1), "")
        << "a new thread should get an arena of its own by default (is malloc glibc's?)";
    EXPECT_EXIT(
        {
            fw::shareOneMallocArena();
            _exit(newThreadAllocatesFromTheMainArena() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
