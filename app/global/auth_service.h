#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

/// Whether a user is signed in, and the one road into and out of that state. Registered in the
/// container at start-up, after the session token was loaded (SecureTokenStore::load).
class AuthService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 studySettingsReloadDelayMs = 500;

    explicit AuthService(QObject *parent = nullptr);

    /// The registered service; throws fw::ServiceNotFound when there is none.
    static AuthService &to();

    /// Takes the signed-in state from the stored token.
    void onInit() override;

    /// Signs in with the server's token and refreshes the per-user state in the background. The
    /// caller stores the user record itself.
    void login(QString sessionToken);
    /// Clears the signed-in state and every per-user controller. Never fails; a call while one
    /// runs returns at once.
    QCoro::Task<> signOut();
    bool isSigningOut() const { return m_signingOut; }

    bool isLoggedInValue() const { return isLoggedIn.value(); }

    fw::Observable<bool> isLoggedIn{false};

private:
    void _initializeLoginStateSync();
    void _refreshStatesAfterLogin();
    QCoro::Task<> _refreshVocabularyStateAsync();
    void _refreshStudySettings();
    void _clearVocabularyState();
    void _clearOtherStates(const QString &userId);
    void _clearLeaderboardCache(const QString &userId);
    void _clearUserRelatedControllers();

    bool m_signingOut = false;
    quint64 m_session = 0; // bumped by every sign-in and sign-out, so late steps of an old one stop
};
