/*
 * Status reads and requests share one current value, so an answered request also changes what
 * later status reads return.
 */
#include "support/doubles/fake_microphone_permission.h"

#include <stdexcept>

namespace fw {

MicrophonePermission::Status FakeMicrophonePermission::status()
{
    if (!statusFailure.isEmpty())
        throw std::runtime_error(statusFailure.toStdString());
    return current;
}

QCoro::Task<MicrophonePermission::Status> FakeMicrophonePermission::request()
{
    ++requestCalls;
    // The request is counted, but current keeps its old value.
    if (!requestFailure.isEmpty())
        throw std::runtime_error(requestFailure.toStdString());
    current = answer;
    co_return current;
}

bool FakeMicrophonePermission::openAppSettings()
{
    ++settingsOpened;
    return true;
}

} // namespace fw
