#pragma once

// The response factories: each turns a parsed body (nullptr = no body) into the envelope of one
// kind of call and is passed as the decoder of an HttpUtils call. None of these is guarded: a
// wrong-typed envelope member or a body that is no object throws JsonDecodeError to the caller.

#include "base/bean/article_api_models.h"
#include "base/bean/config_bean.h"
#include "base/bean/learning_record_bean.h"
#include "base/bean/user_info_bean.h"
#include "base/bean/wordbook.h"
#include "base/bean/wordbooks_bean.h"
#include "base/json.h"
#include "base/model/api_response.h"
#include "base/model/learning_words_response.h"

#include <QList>
#include <QString>

/// `data` a boolean; a missing "data" gives none (not false).
class BoolModelFactory {
public:
    static ApiResponse<bool> fromJson(const Json *body);
};

/// `data` a text; a missing "data" gives none (not "").
class StringModelFactory {
public:
    static ApiResponse<QString> fromJson(const Json *body);
};

/// Answers that matter by code and message only; `data` is the raw value.
class HintModelFactory {
public:
    static ApiResponse<Json> fromJson(const Json *body);
};

/// Adding a store wordbook; `data` is the raw value.
class AddWordbookModelFactory {
public:
    static ApiResponse<Json> fromJson(const Json *body);
};

/// Sign-in, registration and user info.
class UserModelFactory {
public:
    static ApiResponse<UserInfoBean> fromJson(const Json *body);
};

/// One book's learning record.
class SingleLearningRecordModelFactory {
public:
    static ApiResponse<LearningRecordBean> fromJson(const Json *body);
};

/// The learning records; items that fail to decode are logged and dropped.
class LearningRecordsModelFactory {
public:
    static ApiResponse<QList<LearningRecordBean>> fromJson(const Json *body);
};

/// The user's wordbooks.
class UserWordbooksListModelFactory {
public:
    static ApiResponse<QList<Wordbook>> fromJson(const Json *body);
};

/// The app configuration.
class AppConfigModelFactory {
public:
    static ApiResponse<ConfigBean> fromJson(const Json *body);
};

/// The wordbook store: groups of wordbooks.
class WordbookModelFactory {
public:
    static ApiResponse<QList<WordbooksBean>> fromJson(const Json *body);
};

/// The learning words: never throws; a failing decode gives an envelope from the body's own
/// "success", "message" and "code" with the empty response as data.
class LearningWordsModelFactory {
public:
    static ApiResponse<LearningWordsResponse> fromJson(const Json *body);
    /// As above, the words handed to `sink` (LearningWordsResponse::WordSink) instead of kept.
    static ApiResponse<LearningWordsResponse> fromJson(const Json *body, const LearningWordsResponse::WordSink &sink);
};

/// The article page and search replies: an empty page (with the body's own "success", "message"
/// and "code") when the data fails to decode, logged with the body.
class ArticlePageModelFactory {
public:
    static ApiResponse<ArticlePageResponse> fromJson(const Json *body);
};

/// The article detail reply: no data (with the body's own "success", "message" and "code") when
/// it fails to decode.
class ArticleDetailModelFactory {
public:
    static ApiResponse<ArticleDetailResponse> fromJson(const Json *body);
};
