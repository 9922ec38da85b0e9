#pragma once

#include "framework/lifecycle.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

class HttpUtils;

/// The update check. The desktop build shows no update prompt, so a check only logs what it
/// learnt; nothing is called at registration.
class UpdateService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// `http` null: the client singleton.
    explicit UpdateService(HttpUtils *http = nullptr, QObject *parent = nullptr);

    /// The version this build runs (`Global::version`).
    QString currentVersion() const;
    /// Logs the check; no prompt on the desktop. Never throws.
    QCoro::Task<> checkAndHandleUpdate();
    /// Always false on the desktop (no update prompt there). Never throws.
    QCoro::Task<bool> silentCheckUpdate();

private:
    HttpUtils *m_http;
};
