#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/quest_learning/models/level_progress_data.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class SpService;

/// The learner's progress in the course, kept in the preferences (global to the installation):
/// unlocked ids, ids counted as completed, and one record per level id. Registered by whichever
/// quest page needs it first and kept for the run.
class QuestProgressService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr const char *unlockedKey = "quest_unlocked_levels";
    static constexpr const char *completedKey = "quest_completed_levels";
    static constexpr const char *progressKey = "quest_learning_progress";
    /// Where a progress text that could not be read in full is kept before a save replaces it.
    static constexpr const char *progressBackupKey = "quest_learning_progress_backup";

    /// `store` null: the process's preferences store.
    explicit QuestProgressService(SpService *store = nullptr, QObject *parent = nullptr);

    /// The registered service (throws ServiceNotFound when there is none).
    static QuestProgressService &to();
    /// The registered service, registered (and loaded) first when there is none. It belongs to no
    /// route, so it stays when the quest pages close.
    static QuestProgressService &ensureRegistered();

    fw::ObservableList<QString> unlockedLevels;
    fw::ObservableList<QString> completedLevels;
    fw::Observable<LevelProgressMap> levelProgress;

    void onInit() override { loadProgress(); }

    void loadProgress();
    /// Records that a level was opened (a record that is not completed); the level does not
    /// count as completed until `completeLevel`.
    void markLevelAsVisited(const QString &levelId);
    void completeLevel(const QString &levelId, int score, int correctCount, int totalCount);
    void unlockLevel(const QString &levelId);
    void unlockAllLevels();
    void resetAllProgress();
    void saveProgress();

    /// "level_<n+1>" for the first "level_<n>" inside `levelId`; none without one.
    static std::optional<QString> _getNextLevelId(const QString &levelId);

private:
    void _saveUnlockedLevels();
    void _saveCompletedLevels();
    void _saveDetailedProgress();
    void _keepUnreadableProgress(const QString &text, const QString &reason);
    void _dropVisitsFromCompleted();
    SpService *store() const;

    QPointer<SpService> m_store;
};
