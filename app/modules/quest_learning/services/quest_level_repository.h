#pragma once

#include "base/json.h"
#include "modules/quest_learning/services/quest_level_validator.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The built-in quest levels as data: one file per level provider and the manifest
/// "level_shapes.json" that fixes each level's counts and id numbers, all read from one folder
/// (the resources ":/quest_levels" in the app). Nothing is written and no server is asked.
///
/// Each file is read and checked once, on first use, into constant records that every build of
/// a level shares. A level that breaks a rule or its manifest entry is left out and logged; a file
/// that cannot be read gives no levels. UI thread only, but for the reading `preload` hands to a
/// worker.
class QuestLevelRepository {
public:
    static inline const QString builtInRoot = QStringLiteral(":/quest_levels");
    static inline const QString manifestFile = QStringLiteral("level_shapes.json");

    explicit QuestLevelRepository(QString root = builtInRoot);

    /// The repository the providers read. Tests point it at a fixture folder; empty: the built-in data.
    static QuestLevelRepository &instance();
    static void useRootForTests(const QString &root);

    /// The level files in catalogue order.
    static const QStringList &fileNames();

    /// The levels of `file` that keep every rule, in file order.
    const QList<QuestStoredLevel> &levels(const QString &file);
    /// The level of `file` with the id `levelId`; null when it is absent or was left out.
    const QuestStoredLevel *level(const QString &file, const QString &levelId);
    /// What loading `file` found wrong (empty for clean data).
    QList<QuestLevelProblem> problems(const QString &file);

    /// Reads and checks every file of `instance()` on a worker ahead of its first use, so the quest
    /// map does not parse them while its page is built; the files are kept (and their problems
    /// logged) on the UI thread as a first use would. A file used meanwhile keeps what that use
    /// read, and a repository replaced meanwhile takes nothing.
    static QCoro::Task<> preload();

    /// Reads every file afresh and checks all of it against the manifest. Logs nothing.
    QList<QuestLevelProblem> validateAll() const;

private:
    struct LoadedFile {
        QList<QuestStoredLevel> levels;
        QList<QuestLevelProblem> problems;
    };

    LoadedFile load(const QString &file, const Json &manifest, QList<QuestLevelProblem> manifestProblems) const;
    const LoadedFile &loaded(const QString &file);
    Json readManifest(QList<QuestLevelProblem> &problems) const;

    QString m_root;
    std::optional<Json> m_manifest;
    QList<QuestLevelProblem> m_manifestProblems;
    QHash<QString, LoadedFile> m_files;
};
