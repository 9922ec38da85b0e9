#pragma once

#include "framework/lifecycle.h"

#include <QHash>
#include <QObject>
#include <QString>

/// The app-wide limiter of speech requests: counts the requests running per engine.
class GlobalTtsRequestThrottle : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit GlobalTtsRequestThrottle(QObject *parent = nullptr) : QObject(parent) {}

    void begin(const QString &engine) { ++m_running[engine]; }
    void end(const QString &engine);
    int running(const QString &engine) const { return m_running.value(engine); }
    int totalRunning() const;

private:
    QHash<QString, int> m_running;
};
