#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>
#include <QString>

/// WeChat sign-in. There is no WeChat client on this desktop, so no authorisation ever starts;
/// the service holds the state that the sign-in page reads.
class WeChatLoginService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit WeChatLoginService(QObject *parent = nullptr) : QObject(parent) {}

    /// The last authorisation response (its code), empty when none.
    fw::Observable<QString> lastAuthResponse;
    fw::Observable<bool> isLoading{false};
    /// Whether the WeChat client is installed: never on this desktop.
    bool isWeChatInstalled() const { return false; }
};
