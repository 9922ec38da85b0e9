#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

#include <QCoroTask>

class SpService;

/// Short haptic signals while the user's switch (preference "haptic_feedback_enabled", default
/// true) is on. Signals go to fw::Haptics, which records them on this desktop.
class HapticFeedbackService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr int sustainedPulseIntervalMs = 45;
    static constexpr int sustainedDurationMs = 1600;

    explicit HapticFeedbackService(QObject *parent = nullptr);
    ~HapticFeedbackService() override;

    /// The registered service; throws fw::ServiceNotFound when there is none.
    static HapticFeedbackService &to();

    fw::Observable<bool> hapticEnabled{true};

    void lightImpact();
    void mediumImpact();
    /// 35 pulses 45 ms apart (medium on every fourth, selection clicks between); stops before
    /// the next pulse once the switch is off. Never throws.
    QCoro::Task<> sustainedSuccessVibration();
    /// Flips and stores the switch; a medium impact when it is now on.
    void toggleHaptic();

    void onInit() override;

private:
    SpService *prefs() const;
    void loadSwitch();
};
