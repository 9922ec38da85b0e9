#pragma once

#include "framework/platform/microphone_permission.h"

#include <QString>

namespace fw {

/// A microphone permission whose answers tests set; installed for its lifetime. A request turns
/// `current` into `answer`.
class FakeMicrophonePermission : public MicrophonePermission {
public:
    FakeMicrophonePermission() { setInstance(this); }
    ~FakeMicrophonePermission() override { setInstance(nullptr); }

    Status status() override;
    QCoro::Task<Status> request() override;
    bool openAppSettings() override;

    Status current = Status::granted;
    Status answer = Status::granted;
    /// Non-empty: reading the status throws it.
    QString statusFailure;
    /// Non-empty: a request throws it.
    QString requestFailure;

    int requestCalls = 0;
    int settingsOpened = 0;
};

} // namespace fw
