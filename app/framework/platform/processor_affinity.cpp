/*
 * Takes the caller's current processor out of the caller's own allowed set and gives the remainder
 * to the other thread as its mask.
 */
#include "framework/platform/processor_affinity.h"

#include <pthread.h>
#include <sched.h>

namespace fw {

bool keepOffThisProcessor(std::thread &thread)
{
    if (!thread.joinable())
        return false;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    // With a single allowed processor, clearing it would leave an empty mask.
    if (!CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2)
        return false;
    CPU_CLR(here, &allowed);
    return pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed) == 0;
}

} // namespace fw
