#pragma once

#include "framework/lifecycle.h"

#include <QObject>

/// When the user was last active and last opened the app, in ms since the epoch (preferences
/// "last_active_time" and "last_app_open_time"; 0 when never).
class UserActivityTracker : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit UserActivityTracker(QObject *parent = nullptr) : QObject(parent) {}

    void onInit() override;
    /// Both times become now and are stored. Never throws.
    void recordActivity();
    qint64 lastActiveMs() const { return m_lastActiveMs; }
    qint64 lastAppOpenMs() const { return m_lastAppOpenMs; }

private:
    qint64 m_lastActiveMs = 0;
    qint64 m_lastAppOpenMs = 0;
};
