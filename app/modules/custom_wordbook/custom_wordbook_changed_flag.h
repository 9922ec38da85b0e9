#pragma once

#include "framework/observable.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

/// The tagged flag through which screens learn that a custom wordbook was created, edited or
/// filled. Its first raise registers it permanently; listeners that set themselves up before that
/// never hear of it, and only changes are delivered (a raise while it is still true is silent).
namespace CustomWordbookChangedFlag {
inline const QString tag = QStringLiteral("custom_wordbook_changed");

/// The registered flag, or null.
fw::Observable<bool> *find();

/// Registers the flag when needed and sets it true. Failures are logged under `logTag`.
void raise(const QString &logTag);

/// Subscribes `onRaised` while `context` lives: called on each change to true; when it answers
/// true the flag is set back to false, after every listener has heard this raise (so a listener
/// that resets it does not hide the raise from the others). Not registered: logs the skip line
/// under `logTag` and returns none.
std::optional<fw::Worker> listen(QObject *context, const QString &logTag, std::function<bool()> onRaised);
} // namespace CustomWordbookChangedFlag
