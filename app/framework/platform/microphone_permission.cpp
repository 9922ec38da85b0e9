/*
 * Answers microphone permission from whether an audio input exists at the moment of the call,
 * through one process-wide layer that can be swapped.
 */
#include "framework/platform/microphone_permission.h"

#include "framework/log_sink.h"
#include "framework/platform/audio_recorder.h"

namespace fw {

namespace {
MicrophonePermission *&installedMicrophonePermission()
{
    static MicrophonePermission *layer = nullptr;
    return layer;
}
} // namespace

MicrophonePermission::Status MicrophonePermission::status()
{
    return AudioRecorder::hasAudioInput() ? Status::granted : Status::denied;
}

QCoro::Task<MicrophonePermission::Status> MicrophonePermission::request()
{
    co_return status();
}

bool MicrophonePermission::openAppSettings()
{
    taggedLog(QStringLiteral("MicrophonePermission"),
        QStringLiteral("桌面系统没有应用权限设置页，请检查系统的录音设备"), {}, LogSeverity::warn);
    return false;
}

MicrophonePermission &MicrophonePermission::instance()
{
    static MicrophonePermission desktop;
    MicrophonePermission *layer = installedMicrophonePermission();
    // The slot is read on each call, so references handed out earlier still name the old layer; an
    // installed one must be cleared with null before it is destroyed.
    return layer ? *layer : desktop;
}

void MicrophonePermission::setInstance(MicrophonePermission *layer)
{
    installedMicrophonePermission() = layer;
}

} // namespace fw
