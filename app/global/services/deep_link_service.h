#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>
#include <QString>
#include <QStringList>

/// Deep links ("zorvik://…", "reroror://…"). On this desktop links arrive as command-line
/// arguments; 100 ms after registration the service starts listening and takes the first one as
/// the pending link, which the home page picks up.
class DeepLinkService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 listenDelayMs = 100;

    explicit DeepLinkService(QObject *parent = nullptr) : QObject(parent) {}

    /// Whether `text` is a link of the app's schemes.
    static bool isDeepLink(const QString &text);
    /// The links the process was started with (set by the entry before start-up).
    static void setLaunchLinks(QStringList links);

    /// The last received link, empty when none.
    fw::Observable<QString> link;
    QString pendingLink() const { return link.value(); }
    void clearPendingLink();
    bool isListening() const { return m_listening; }

    void onInit() override;

private:
    void _startListening();
    static QStringList &launchLinks();

    bool m_listening = false;
};
