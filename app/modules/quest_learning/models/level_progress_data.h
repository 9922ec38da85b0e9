#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

/// What is kept of one level id: the last passed test and the number of passes.
struct LevelProgressData {
    QString levelId;
    bool isCompleted = false;
    int score = 0;
    int correctCount = 0;
    int totalCount = 0;
    std::optional<QDateTime> completedAt; ///< local time of the last pass
    int attempts = 0;

    Json toJson() const;
    /// Strict kinds for the five required keys (JsonDecodeError otherwise); "completedAt" absent or
    /// null → none, a text that is no date-time → error; "attempts" absent or null → 1.
    static LevelProgressData fromJson(const Json &value);
};

/// Level id → record, in insertion order; replacing a record keeps its place.
class LevelProgressMap {
public:
    bool contains(const QString &id) const { return indexOf(id) >= 0; }
    const LevelProgressData *value(const QString &id) const;
    void insert(const QString &id, LevelProgressData data);
    void clear() { m_entries.clear(); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<std::pair<QString, LevelProgressData>> &entries() const { return m_entries; }

private:
    qsizetype indexOf(const QString &id) const;
    QList<std::pair<QString, LevelProgressData>> m_entries;
};
