#pragma once

#include "base/json.h"

#include <QString>
#include <QStringView>

/// Secrets never reach a log line in full. The secret keys are "sessionToken", "session-token",
/// "password" and "newPassword" (compared without case, so header names match too).
///
/// Form of the mask: a token of 16 characters or more keeps its first and last 4 characters
/// ("abcd***wxyz") so two sessions can be told apart in a log; shorter values, passwords and
/// values that are not text become "***". A result "code" is never masked: it is the envelope's
/// outcome, not a secret.

bool isSecretKey(QStringView key);

/// The masked form of one secret value. `keepEnds` false always gives "***".
QString maskSecret(const QString &value, bool keepEnds = true);

/// A copy of `value` with every secret member (at any depth, inside arrays too) masked.
Json maskSecrets(const Json &value);

/// Masks secrets in a text body: JSON text is parsed and masked; in other text (truncated bodies,
/// header lists, form bodies, query strings) `"key": "…"`, `"key": …`, `key: …` and `key=…` are.
QString maskSecrets(const QString &text);

/// `value` masked and written compactly for a log line; never throws (bad UTF-8 is replaced).
QString maskedDump(const Json &value);
