#pragma once

#include "base/http_utils.h"

#include <utility>

/// Frees the answer it watches beside the UI thread when it leaves its scope, whichever way the
/// caller leaves (HttpUtils::releaseBesideUi): for a caller that reads a few keys of an answer on
/// the UI thread and then holds it across other waits. Declare it after the answer.
template <class T>
class ReleasedBesideUi {
public:
    explicit ReleasedBesideUi(HttpResponse<T> &answer) : m_answer(answer) { }
    ~ReleasedBesideUi() { HttpUtils::releaseBesideUi(std::move(m_answer)); }
    ReleasedBesideUi(const ReleasedBesideUi &) = delete;
    ReleasedBesideUi &operator=(const ReleasedBesideUi &) = delete;

private:
    HttpResponse<T> &m_answer;
};
