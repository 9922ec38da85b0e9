#pragma once

#include "framework/container.h"

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// The per-user steps that `AuthService` runs around a sign-in and a sign-out, by name. A feature
/// registers the handler of its step when its binding or start-up step runs, so this floor never
/// names the feature. A step without a handler, or whose handler reports that its object is not
/// there, counts as "not registered": `AuthService` skips it and logs nothing for it.
class SessionHandoffRegistry {
public:
    // The steps, in the order of a sign-out; the two sign-in steps follow.
    static inline const QString resetVocabulary = QStringLiteral("vocabulary.resetForUserSwitch");
    static inline const QString deleteStudySettings = QStringLiteral("studySettings.delete");
    static inline const QString clearLeaderboardCache = QStringLiteral("leaderboard.clearAllCache");
    static inline const QString deleteLearningRecord = QStringLiteral("learningRecord.delete");
    static inline const QString deleteFavoriteWords = QStringLiteral("favoriteWords.delete");
    static inline const QString deleteLearningStatistics = QStringLiteral("learningStatistics.delete");
    static inline const QString refreshVocabulary = QStringLiteral("vocabulary.refreshData");
    static inline const QString reloadStudySettings = QStringLiteral("studySettings.reloadSettingsForNewUser");

    /// Runs at once; `userId` is the user leaving (sign-out) or arriving (sign-in). False: the
    /// feature's object is not there (not registered). An exception is the step's failure.
    using Handler = std::function<bool(const QString &userId)>;
    /// Awaited; completes with false when the feature's object is not there.
    using AsyncHandler = std::function<QCoro::Task<bool>()>;

    static SessionHandoffRegistry &instance();

    /// Replaces the step's handler (a binding that runs again registers again).
    void registerStep(const QString &step, Handler handler);
    void registerAsyncStep(const QString &step, AsyncHandler handler);
    /// A step that deletes `T` from the container when it is registered there (`force` also
    /// removes a permanent registration).
    template <class T> void registerDeletion(const QString &step, bool force)
    {
        registerStep(step, [force](const QString &) {
            fw::Container &container = fw::Container::instance();
            if (!container.isRegistered<T>())
                return false;
            container.remove<T>({}, force);
            return true;
        });
    }
    void unregisterStep(const QString &step);
    bool hasStep(const QString &step) const;
    void clear();

    /// Whether the step ran: false when it has no handler or its handler said so. Rethrows the
    /// handler's exception.
    bool run(const QString &step, const QString &userId = {}) const;
    /// The awaited step's handler, or nothing when it has none.
    std::optional<AsyncHandler> asyncHandler(const QString &step) const;

private:
    QHash<QString, Handler> m_handlers;
    QHash<QString, AsyncHandler> m_asyncHandlers;
};
