#pragma once

#include <QCoroTask>

namespace fw {

/// The runtime permission to use the microphone. A desktop session asks nobody: the desktop layer
/// answers granted while the system lists an audio input and denied otherwise, and has no
/// settings page to open (that call is only logged). Tests install a fake through `setInstance`.
class MicrophonePermission {
public:
    /// `denied` means not decided yet: a request may still grant it.
    enum class Status { denied, granted, permanentlyDenied, restricted, limited };

    virtual ~MicrophonePermission() = default;

    /// Throws std::runtime_error when the status cannot be read.
    virtual Status status();
    /// Asks the user; completes with the new status. Throws when the request cannot be made.
    virtual QCoro::Task<Status> request();
    /// Opens the system's settings of this application; false when there is none.
    virtual bool openAppSettings();

    static MicrophonePermission &instance();
    /// Installs `layer` (not owned); null restores the desktop layer.
    static void setInstance(MicrophonePermission *layer);
};

} // namespace fw
