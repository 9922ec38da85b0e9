#pragma once

#include "base/bean/feedback_response_dto.h"
#include "base/bean/user_feedback.h"
#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// The envelope of the feedback endpoints. Unlike the other endpoints' envelope, absent members
/// read as false, "" and -1, and a member of another JSON type fails the whole decoding
/// (JsonDecodeError). "extra", when present, must be an object; it is dropped.
template <class T>
struct ResultResponse {
    bool success = false;
    QString message;
    qint64 code = -1;
    std::optional<T> data;

    /// `success` true and code 0 or 2000: the rule every caller of the feedback endpoints applies.
    bool isSuccess() const { return success && (code == 0 || code == 2000); }

    /// `dataFromJson` reads a present, non-null "data".
    template <class F>
    static ResultResponse decode(const Json &json, F &&dataFromJson)
    {
        const Json &o = jsonread::object(json, "ResultResponse");
        ResultResponse r;
        if (const Json *v = jsonread::member(o, "success"))
            r.success = jsonread::as<bool>(*v, "success");
        r.message = jsonread::text(o, "message");
        r.code = jsonread::optInt(o, "code").value_or(-1);
        if (const Json *extra = jsonread::member(o, "extra"); extra && !extra->is_object())
            throw JsonDecodeError(std::string("\"extra\": expected an object, got ") + jsonTypeName(*extra));
        if (const Json *v = jsonread::member(o, "data"))
            r.data = dataFromJson(*v);
        return r;
    }
};

/// The create answer: data is the stored feedback.
struct ResultResponseUserFeedback : ResultResponse<UserFeedback> {
    static ResultResponseUserFeedback fromJson(const Json &json);
};

/// The list answer: data is the user's feedbacks in server order.
struct ResultResponseListFeedbackResponseDto : ResultResponse<QList<FeedbackResponseDto>> {
    static ResultResponseListFeedbackResponseDto fromJson(const Json &json);
};
