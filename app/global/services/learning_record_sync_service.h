#pragma once

#include "base/api/vocabulary_api.h"
#include "framework/lifecycle.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

/// Uploads the answers of one learning run (which words, right or wrong) for a wordbook and mode.
class LearningRecordSyncService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// `api` null: a client on the HTTP client singleton.
    explicit LearningRecordSyncService(std::unique_ptr<VocabularyApi> api = nullptr, QObject *parent = nullptr);

    /// The registered service; throws fw::ServiceNotFound when there is none.
    static LearningRecordSyncService &to();

    /// True when the server confirmed the save. `correctList` runs parallel to `wordIds`; lists of
    /// different lengths are not sent. Never throws.
    QCoro::Task<bool> saveLearningRecord(QString wordbookId, QList<bool> correctList, bool review,
                                         QString learningMode, QStringList wordIds);

private:
    std::unique_ptr<VocabularyApi> m_api;
};
