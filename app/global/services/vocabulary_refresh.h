#pragma once

#include <QString>

#include <functional>

/// Lets a feature below the wordbooks have them reload their data, without naming them (they sit
/// above it); start-up hands the wordbooks' reload over.
namespace VocabularyRefresh {

/// Starts the reload, not awaited; `where` names the caller in a failure's log line. False when
/// no wordbook controller is there to reload.
using Refresh = std::function<bool(const QString &where)>;

void setRefresh(Refresh refresh);
bool request(const QString &where);

} // namespace VocabularyRefresh
