#include "framework/platform/malloc_arenas.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The arena a block comes from: a chunk from any arena but the main one carries NON_MAIN_ARENA
// (0x4) in its size word, just before the block, and lies in a heap whose first word (at the heap's
// 64 MB alignment) names its arena.
const void *arenaOf(const void *block)
{
    if ((reinterpret_cast<const std::size_t *>(block)[-1] & 0x4) == 0)
        return nullptr; // the main arena
    constexpr std::uintptr_t heapSize = std::uintptr_t(64) << 20;
    return *reinterpret_cast<const void *const *>(reinterpret_cast<std::uintptr_t>(block) & ~(heapSize - 1));
}

// How many arenas eight threads, all alive at once, allocate from besides the main one.
int arenasOfEightThreads()
{
    constexpr int threads = 8;
    std::vector<const void *> arenas(threads);
    std::barrier allAlive(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&arenas, &allAlive, i] {
            allAlive.arrive_and_wait(); // none has ended, so none hands its arena on
            void *block = std::malloc(4000);
            arenas[i] = arenaOf(block);
            allAlive.arrive_and_wait();
            std::free(block);
        });
    }
    for (std::thread &t : running)
        t.join();
    std::set<const void *> distinct(arenas.begin(), arenas.end());
    distinct.erase(nullptr);
    return int(distinct.size());
}

// Each case in a process of its own, whose threads have made no arena yet: without the setting
// the threads get arenas of their own, with it they share one besides the main one.
TEST(MallocArenasTest, ThreadsShareOneArenaBesidesTheMainOneOnceAsked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(arenasOfEightThreads() > 1 ? 0 : 1), ::testing::ExitedWithCode(0), "")
        << "threads should get arenas of their own by default (is malloc glibc's?)";
    EXPECT_EXIT(
        {
            fw::limitMallocArenas();
            _exit(arenasOfEightThreads() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Whether a block of a large answer's size, asked for again once one was freed, is mapped apart
// (IS_MMAPPED, 0x2, in the size word before it) rather than cut from the heap.
bool secondLargeBlockIsMapped()
{
    constexpr std::size_t size = std::size_t(31) << 20;
    void *first = std::malloc(size);
    std::free(first);
    void *second = std::malloc(size);
    const bool mapped = (reinterpret_cast<const std::size_t *>(second)[-1] & 0x2) != 0;
    std::free(second);
    return mapped;
}

// By default glibc raises its threshold past the freed block, so the second comes from the heap;
// once asked, the threshold holds and each large block is mapped.
TEST(MallocArenasTest, LargeBlocksStayMappedOnceAsked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(secondLargeBlockIsMapped() ? 1 : 0), ::testing::ExitedWithCode(0), "")
        << "glibc's threshold should rise after a large free by default";
    EXPECT_EXIT(
        {
            fw::limitMallocArenas();
            _exit(secondLargeBlockIsMapped() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// What this process holds resident, in kilobytes (/proc/self/statm counts pages).
long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Pages freed between blocks still in use stay resident until the heap is trimmed; asked for
// twice, the release waits for the loop's turn and then hands them back.
TEST(MallocArenasTest, FreedHeapGoesBackOnceTheLoopHasRun)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    QCoreApplication::processEvents(); // nothing queued from before
    constexpr int blocks = 160;
    constexpr std::size_t blockSize = 64 * 1024; // from the heap, below any mapping threshold
    std::vector<char *> held;
    for (int i = 0; i < blocks; ++i) {
        held.push_back(static_cast<char *>(std::malloc(blockSize)));
        std::memset(held.back(), 1, blockSize);
    }
    const long before = residentKb();
    // Every eighth block stays, the last one too: what is freed lies between blocks in use and
    // never at the heap's top, which free() itself would shrink.
    std::vector<char *> kept;
    for (int i = 0; i < blocks; ++i) {
        if (i % 8 == 7)
            kept.push_back(held[i]);
        else
            std::free(held[i]);
    }
    fw::releaseFreedHeapWhenIdle();
    fw::releaseFreedHeapWhenIdle();
    EXPECT_GT(residentKb(), before - 2048) << "nothing is handed back before the loop runs";
    QCoreApplication::processEvents();
    EXPECT_LT(residentKb(), before - 4096) << "most of the 8.75 MB freed is handed back";
    for (char *block : kept)
        std::free(block);
}

} // namespace
