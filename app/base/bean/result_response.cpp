/*
 * Decodes two feedback answers through the shared envelope decoder, each passing a function that
 * turns "data" into its own payload type. An element that fails to decode fails the whole list.
 */
#include "base/bean/result_response.h"

ResultResponseUserFeedback ResultResponseUserFeedback::fromJson(const Json &json)
{
    ResultResponseUserFeedback out;
    // decode returns the base type, so its result is assigned to the base part of out.
    static_cast<ResultResponse<UserFeedback> &>(out) =
        ResultResponse<UserFeedback>::decode(json, [](const Json &v) { return UserFeedback::fromJson(v); });
    return out;
}

ResultResponseListFeedbackResponseDto ResultResponseListFeedbackResponseDto::fromJson(const Json &json)
{
    ResultResponseListFeedbackResponseDto out;
    static_cast<ResultResponse<QList<FeedbackResponseDto>> &>(out) =
        ResultResponse<QList<FeedbackResponseDto>>::decode(json, [](const Json &v) {
            if (!v.is_array())
                throw JsonDecodeError(std::string("\"data\": expected an array, got ") + jsonTypeName(v));
            QList<FeedbackResponseDto> items;
            for (const Json &item : v)
                items.append(FeedbackResponseDto::fromJson(item));
            return items;
        });
    return out;
}
