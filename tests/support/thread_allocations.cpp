/*
 * Replaces the global operator new with one that, while a meter runs on the calling thread, counts
 * blocks and keeps the largest size.
 */
#include "support/thread_allocations.h"

#include <cstdlib>
#include <new>

namespace {

// Only the thread of a live meter counts; every other allocation passes straight through.
thread_local bool t_counting = false;
thread_local qint64 t_blocks = 0;
thread_local qint64 t_largest = 0;

} // namespace

void *operator new(std::size_t size)
{
    if (t_counting) {
        ++t_blocks;
        if (qint64(size) > t_largest)
            t_largest = qint64(size);
    }
    // malloc(0) may return null, which would be thrown as bad_alloc here.
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

namespace testsupport {

ThreadAllocations::ThreadAllocations()
{
    t_blocks = 0;
    t_largest = 0;
    t_counting = true;
}

ThreadAllocations::~ThreadAllocations()
{
    stop();
}

void ThreadAllocations::stop()
{
    // A meter already stopped leaves the flag alone, so its destructor cannot end a later meter's
    // count.
    if (m_running)
        t_counting = false;
    m_running = false;
}

qint64 ThreadAllocations::blocks() const
{
    return t_blocks;
}

qint64 ThreadAllocations::largestBytes() const
{
    return t_largest;
}

} // namespace testsupport
