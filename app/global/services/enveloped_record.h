#pragma once

#include "base/json.h"
#include "base/model/api_response.h"

/// An envelope whose record is read only from its "data" member: without one (absent or null) the
/// envelope has no record, instead of the whole body read as one.
template <class T> ApiResponse<T> decodeEnvelopedRecord(const Json *body, T (*decode)(const Json &))
{
    ApiResponse<T> r = ApiResponse<T>::fromJson(body, decode);
    if (body && body->is_object() && !jsonread::member(*body, "data"))
        r.data.reset();
    return r;
}
