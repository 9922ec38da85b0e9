#pragma once

#include <QtGlobal>

namespace fw {

/// Changes with every `Clock::setInstance`: a time read or a timer set under another clock means
/// nothing under this one.
quint64 clockGeneration();

} // namespace fw
