#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/deep_link_parser.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class DeepLinkChannel;

/// Turns links of the app's schemes ("zorvik://", "reroror://") and shared text into navigation:
/// a dictionary lookup, the dictionary page, or registration with an invitation code.
///
/// Links come from the command line (the launch link), from later starts of the app through the
/// local link channel, from the routing callback and from the not-found page (DeepLinkHook).
/// Navigation runs on fw::Clock timers; nothing reaches the caller.
class DeepLinkService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 initDelayMs = 100;
    static constexpr qint64 initialLinkDelayMs = 300;
    static constexpr qint64 settleDelayMs = 500;
    static constexpr qint64 dictionaryAfterHomeMs = 200;
    static constexpr qint64 dictionaryAfterResetMs = 500;
    static constexpr qint64 dictionaryFromLinkRouteMs = 300;
    static constexpr qint64 registerAfterSplashMs = 500;
    static constexpr qint64 retryDelayMs = 1000;
    /// A page held over the start-up pages opens this long after the home shows.
    static constexpr qint64 openAfterStartupMs = 200;
    /// New tries of a failed navigation before it is given up.
    static constexpr int maxRetries = 3;
    /// Longer texts are refused before parsing.
    static constexpr int maxLinkLength = 2048;
    /// Outside values are cut to what the receiving field takes (see ParsedDeepLink).
    static constexpr int maxQueryLength = ParsedDeepLink::maxQueryLength;
    static constexpr int maxInviteCodeLength = ParsedDeepLink::maxInviteCodeLength;
    static constexpr int maxInviteExtraLength = ParsedDeepLink::maxInviteExtraLength;

    explicit DeepLinkService(QObject *parent = nullptr);
    ~DeepLinkService() override;

    /// The registered instance, or null.
    static DeepLinkService *to();

    /// Whether `text` starts with "zorvik://" or "reroror://".
    static bool isDeepLink(const QString &text);
    /// Links the WeChat SDK answers itself: its callback on our server, its help site, its schemes.
    static bool isWeChatCallback(const QString &link);
    /// The links the process was started with (set by the entry before start-up).
    static void setLaunchLinks(QStringList links);
    /// Makes DeepLinkHook reach the registered service, unless a handler is installed already.
    static void installHook();

    /// The last accepted link; empty when none.
    fw::Observable<QString> pending;
    std::optional<QString> pendingLink() const;
    /// Empties the pending link and forgets the link in progress.
    void clearPendingLink();
    bool isInitialized() const { return m_initialized; }
    /// The link whose handling is under way, or empty.
    QString linkInProgress() const { return m_inProgress; }
    /// Pages waiting for the home: the splash and the terms replace the whole stack when they
    /// end, so a page a link opened over them would be gone with them.
    int heldPages() const { return int(m_heldUntilHome.size()); }

    /// Handles one link. Never throws.
    void handleDeepLink(const QString &link);
    /// A link handed over from outside (a later start of the app).
    void onDeepLink(const QString &link);
    /// Text shared to the app: looked up in the dictionary.
    void onSharedText(const QString &text);

    DeepLinkChannel *channel() const { return m_channel; }

    void onInit() override;

protected:
    /// Navigation seams (tests make them fail).
    virtual QString currentRoute() const;
    virtual void replaceStack(const QString &route);
    virtual void open(const QString &route, const QVariant &arguments);

private:
    void _initialize();
    void _takeInitialLink();
    void _handle(const QString &link);
    void _navigateToWord(QString link, QString word, int attempt);
    void _afterSettle(QString link, QString word, int attempt);
    void _openDictionaryWithWord(const QString &word);
    void _navigateToDictionary(QString link, int attempt);
    void _handleInvite(QString link, QString code, QString makeUpDate, QString challengeId);
    void _openRegister(const QString &code, const QString &makeUpDate, const QString &challengeId);
    /// The chain of `link` has ended: it may be handled again.
    void _finish(const QString &link);
    /// Runs `openPage` now, or once the home shows while a start-up page is current.
    void _whenPagesMayOpen(std::function<void()> openPage);
    void _onRouteShown(const QString &route);

    bool m_initialized = false;
    QString m_inProgress;
    DeepLinkChannel *m_channel = nullptr;
    QList<std::function<void()>> m_heldUntilHome;
};
