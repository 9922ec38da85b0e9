#include "framework/platform/unavailable_media.h"

#include <stdexcept>

namespace fw {

QCoro::Task<bool> UnavailableAudioRecorder::hasPermission()
{
    co_return false;
}

QCoro::Task<> UnavailableAudioRecorder::start(RecordConfig, QString)
{
    throw std::runtime_error("No microphone: the media module is missing");
    // Never reached, but a co_return makes this a coroutine, so the exception travels in the task.
    co_return;
}

QCoro::Task<std::optional<QString>> UnavailableAudioRecorder::stop()
{
    co_return std::nullopt;
}

QCoro::Task<> UnavailableStreamPlayer::start(QUrl)
{
    throw StreamPlayerError(ErrorKind::missingBackend, QStringLiteral("the media module is missing"));
    co_return;
}

} // namespace fw
