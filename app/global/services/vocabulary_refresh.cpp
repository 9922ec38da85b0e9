#include "global/services/vocabulary_refresh.h"

namespace VocabularyRefresh {

namespace {
// Filled once at start-up, long after static initialisation.
Refresh installed;
} // namespace

void setRefresh(Refresh refresh)
{
    installed = std::move(refresh);
}

bool request(const QString &where)
{
    return installed && installed(where);
}

} // namespace VocabularyRefresh
