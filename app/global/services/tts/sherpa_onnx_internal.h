#pragma once

// Shared by the files of SherpaOnnxTtsService (synthesis, WAV encoding, model downloads).

#include "framework/async.h"
#include "utils/log_utils.h"

#include <QString>

#include <exception>

namespace sherpaonnx {

// Each kind of line has its own secondary tag, so the per-key throttle never swallows one kind
// because of another.
inline void log(const QString &secTag, const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("SherpaOnnxTtsService"), message, secTag, level);
}

inline QString errorText(std::exception_ptr error)
{
    return fw::describeException(error);
}

} // namespace sherpaonnx
