#pragma once

#include <string>

/// Wall-clock marks of velmora's start-up, in milliseconds after the process began. Printed
/// beside the first shown frame when ZORVIK_STARTUP_TIMING is set, so a slow start can be put
/// down to one phase; without it nothing is recorded. Marks are taken on the UI thread only.
namespace StartupPhases {

/// Records `phase` (a string literal) now; a phase marked again keeps its first time.
void mark(const char *phase);
/// Records `phase` with a figure taken elsewhere (a duration on another thread, a count).
void note(const char *phase, long long figure);
/// "module 41, application 77, ..." in the order marked; empty before any mark.
std::string summary();
/// Milliseconds since the process started (its start time from /proc/self/stat), or -1.
long long msSinceProcessStart();
/// Processor time of all threads so far, in milliseconds.
long long cpuMs();
/// Processor time of the calling thread so far, in milliseconds.
long long threadCpuMs();
/// Notes the process's kernel time and page faults so far, and the faults of the calling thread
/// (in a virtual machine a fault can cost tens of microseconds: they weigh in the wall clock).
void noteKernelWork();
/// Notes how many other threads run and their processor time in ms ("other threads", "their cpu").
void noteOtherThreads();

} // namespace StartupPhases
