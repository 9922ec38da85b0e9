#pragma once

#include "base/http_response.h"
#include "utils/network_utils.h"

#include <QString>

#include <optional>

namespace AccountFailure {

/// The learner's text for an account request whose answer never came (refused, unreachable, timed
/// out): the network's message, never a verdict on what was typed. Nothing when the server answered.
template <class T> std::optional<QString> unanswered(const HttpResponse<T> &response)
{
    if (response.statusCode)
        return std::nullopt;
    return NetworkUtils::getNetworkErrorMessage(response.statusMessage);
}

} // namespace AccountFailure
