/*
 * Decodes the feedback answer member by member into a fresh envelope, so members that are absent
 * keep their defaults and a wrong type throws.
 */
#include "modules/settings/help/services/result_response_user_feedback.h"

ResultResponseUserFeedback ResultResponseUserFeedback::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "ResultResponseUserFeedback");
    ResultResponseUserFeedback out;
    if (const Json *v = jsonread::member(obj, "success"))
        out.success = jsonread::as<bool>(*v, "success");
    out.message = jsonread::text(obj, "message");
    // Without a code the value is -1, which `isSuccess` refuses even when `success` is true.
    out.code = jsonread::optInt(obj, "code").value_or(-1);
    if (const Json *v = jsonread::member(obj, "data"))
        out.data = jsonread::object(*v, "data");
    // Read for its type check alone; the result is dropped.
    if (const Json *v = jsonread::member(obj, "extra"))
        jsonread::object(*v, "extra");
    return out;
}
