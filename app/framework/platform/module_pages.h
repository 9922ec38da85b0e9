#pragma once

#include <QtGlobal>

class QObject;

namespace fw {

/// Hands back the pages of this module's code and read-only data (app.so's) that the process
/// holds. The start runs and reads far more of the module (the services, the splash, the first
/// pages' building) than the home at rest goes on to need, and the kernel maps 64 KB around every
/// touch: some 5 MB at the home. Only mappings of the file nothing has written are released: a
/// later call or read takes its page back from the page cache (a minor fault). Linux only;
/// elsewhere it does nothing.
class ModulePages {
public:
    ModulePages() = delete;

    /// Releases what the module's read-only mappings hold now; the kilobytes they held before.
    static qint64 release();
    /// Releases whenever the module's mappings have read nothing in for `stillMs`, looking every
    /// `checkMs` on fw::Clock, until `watchMs` after the call (or until `context` goes): the work
    /// the start leaves for after the first frame runs code at times nothing announces.
    static void releaseWhenStill(QObject *context, int checkMs = 500, int stillMs = 1000, int watchMs = 10000);
    /// What the module's read-only mappings hold now, in kilobytes (0 where unknown).
    static qint64 residentKb();
};

} // namespace fw
