#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/app_lifecycle_service.h"
#include "modules/check_in/check_in_api.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <optional>
#include <utility>

class HttpUtils;

/// Counts one learning run's learned words and whole minutes and reports them as increments to
/// the check-in service when the app goes to the background and when the run ends. Increments
/// the server has not confirmed (HTTP 200 with code 2000) are kept and join the next report; those
/// still unconfirmed when the page closes are kept in the user's preferences and go with the next
/// report or the next start of tracking. One per open learning page, registered under its type.
class LearningProgressTracker : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// Per-user preference keys (after the user id) of the increments a closed page left unsent.
    static inline const QString unsentWordsKey = QStringLiteral("unsentLearnedWords");
    static inline const QString unsentMinutesKey = QStringLiteral("unsentLearningMinutes");

    /// `http` null: the client singleton.
    explicit LearningProgressTracker(HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~LearningProgressTracker() override;

    /// The registered tracker, or null.
    static LearningProgressTracker *to();

    /// Follows the registered AppLifecycleService, when there is one.
    void onInit() override;
    /// Stops following the lifecycle, then `stopTracking`.
    void onClose() override;

    void startTracking();
    void stopTracking();
    void recordLearnedWord();
    void undoLearnedWord();
    void recordLearnedSentence();
    void undoLearnedSentence();
    void didChangeAppLifecycleState(AppLifecycleState state);

    bool isTracking() const { return m_isTracking; }
    int sessionWordCount() const { return m_sessionWordCount; }
    int sessionSentenceCount() const { return m_sessionSentenceCount; }
    int reportedMinutes() const { return m_reportedMinutes; }
    std::optional<QDateTime> startTime() const { return m_startTime; }
    std::optional<QDateTime> pauseTime() const { return m_pauseTime; }
    /// Words and minutes sent but not confirmed (or refused), waiting for the next report.
    int unconfirmedWords() const { return m_unconfirmedWords; }
    int unconfirmedMinutes() const { return m_unconfirmedMinutes; }
    /// Reports still waiting for an answer.
    int reportsInFlight() const { return m_inFlight; }
    /// The signed-in user's increments kept from closed pages.
    static int unsentWords();
    static int unsentMinutes();

private:
    void _onAppPaused();
    void _onAppResumed();
    void _reportCurrentProgress();
    int _elapsedMinutes() const;
    void _sendReport(int minutesDelta, int wordsDelta);
    static QCoro::Task<> _reportLearningData(
        QPointer<LearningProgressTracker> self, HttpUtils *http, QString user, int minutes, int words);
    void _reportSettled(bool confirmed, int minutes, int words);
    /// Keeps the increments for `user`, the learner whose report they were.
    static void _keepUnsent(const QString &user, int minutes, int words);
    /// The kept increments (minutes, words), removed from the preferences.
    static std::pair<int, int> _takeUnsent();

    HttpUtils *m_http;
    bool m_isTracking = false;
    int m_sessionWordCount = 0;
    int m_sessionSentenceCount = 0;
    std::optional<QDateTime> m_startTime;
    int m_reportedMinutes = 0;
    std::optional<QDateTime> m_pauseTime;
    int m_unconfirmedWords = 0;
    int m_unconfirmedMinutes = 0;
    int m_inFlight = 0;
    fw::Worker m_lifecycleWorker;
};
