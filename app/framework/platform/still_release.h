#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

namespace fw {

/// Calls `release` whenever `residentKb` has not grown for `stillMs`, looking every `checkMs` on
/// fw::Clock, until `watchMs` after the call (or until `context` goes): pages the process reads back
/// in at times nothing announces (late texts, late loads) go again once it holds still.
void releaseWhenStill(QObject *context, std::function<qint64()> residentKb, std::function<qint64()> release,
    int checkMs, int stillMs, int watchMs);

} // namespace fw
