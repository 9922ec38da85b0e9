#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

/// The judgements of one flashcard run (mastered or not, by word id), the count and accuracy the
/// screen shows, and their upload as learning records.
///
/// An upload sends only what no running upload carries; a successful one removes just the ids it
/// sent (judgements made meanwhile stay due), a failed one makes them due again. Judgements left
/// unsaved when a practice pass begins are set aside and go with the next save, practice or not,
/// while the practice judgements themselves never go.
class FlashcardLearningStatsService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit FlashcardLearningStatsService(QObject *parent = nullptr);

    fw::Observable<int> masteredCount{ 0 };
    fw::ObservableList<QString> masteredWordIds;
    fw::ObservableList<QString> unmasteredWordIds;

    void markAsMastered(const QString &id);
    void markAsUnmastered(const QString &id);
    void undoLastLearning(const QString &id);
    void resetStats();
    /// Percent; 0 with nothing judged.
    double accuracyRate() const;

    /// Uploads the due judgements (the lists and what was set aside). Never throws; safe to
    /// outlive the service.
    QCoro::Task<> saveLearningRecord(bool isReviewMode, bool isSentenceMode, QString bookId);
    /// The same for a practice pass: only what was set aside goes.
    QCoro::Task<> saveSetAside(bool isReviewMode, bool isSentenceMode, QString bookId);
    /// A practice pass begins: the judgements still unsaved leave the lists and wait apart.
    void setAsideUnsaved();
    /// Judgements that a save would send now (lists included or not).
    int dueCount(bool withLists) const;
    int setAsideCount() const { return int(m_setAside.size()); }

    /// Ids then results as an upload sends them: mastered ids (true), then the others (false).
    static QPair<QStringList, QList<bool>> uploadLists(const QStringList &mastered, const QStringList &unmastered);

private:
    using Records = QList<QPair<QString, bool>>;
    Records _due(bool withLists) const;
    static QCoro::Task<> _send(QPointer<FlashcardLearningStatsService> self, Records records, bool review,
        QString learningMode, QString bookId);
    void _settle(const Records &sent, bool saved);
    void _refreshVocabularyData();
    /// Refreshes one wordbook's progress on the wordbooks tab, or raises the learning-completed
    /// flag; needs no service, so a save that outlives its route still does it.
    static void _refreshWordbookProgress(const std::optional<QString> &bookId);

    std::optional<QString> _pendingRefreshBookId;
    Records m_setAside;
    QHash<QString, bool> m_inFlight;
};
