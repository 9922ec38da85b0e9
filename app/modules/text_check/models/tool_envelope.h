#pragma once

#include "base/json.h"

/// Reads the envelope both language tools answer with, strictly: "success", "message", "code"
/// and the record under "data". Returns the object, for members of a tool's own.
template <typename Response> const Json &readToolEnvelope(const Json &json, Response &response)
{
    const Json &obj = jsonread::object(json, "envelope");
    response.success = jsonread::boolean(obj, "success");
    response.message = jsonread::text(obj, "message");
    response.code = jsonread::integer(obj, "code");
    response.data = jsonread::optRecord<typename decltype(response.data)::value_type>(obj, "data");
    return obj;
}
