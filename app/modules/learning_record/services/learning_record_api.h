#pragma once

#include "modules/learning_record/models/learned_word_dto.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// Client of the learned-words list. Keeps no state.
class LearningRecordApi {
public:
    static inline const QString learnedWordsPath = QStringLiteral("/api/learning/learned-words");

    /// `http` null: the client singleton.
    explicit LearningRecordApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// One page, or none when there was no envelope, its `success` was not true (whatever its
    /// code) or the page did not decode. Never throws.
    QCoro::Task<std::optional<LearnedWordsResponseDto>> getLearnedWords(LearnedWordsRequestDto request);

private:
    HttpUtils *m_http;
};
