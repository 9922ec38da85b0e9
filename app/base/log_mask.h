#pragma once

#include "base/json.h"
#include "base/outside_json.h"

#include <QString>
#include <QStringView>

/// Secrets never reach a log line in full. The secret keys are "sessionToken", "session-token",
/// "password", "newPassword" and the personal "email" and "phone" (compared without case, so
/// header names match too).
///
/// Form of the mask: a token of 16 characters or more keeps its first and last 4 characters
/// ("abcd***wxyz") so two sessions can be told apart in a log; shorter values, passwords and
/// values that are not text become "***". Verification codes ("verifyCode", "smsCode", and "code"
/// below the top level) become "***" too; the top-level "code" is the envelope's outcome, not a
/// secret, and is never masked.
///
/// Walks are bounded: JSON text nested deeper than maxJsonDepth is masked as text, and a value
/// nested deeper is cut at that depth.

bool isSecretKey(QStringView key);

/// The masked form of one secret value. `keepEnds` false always gives "***".
QString maskSecret(const QString &value, bool keepEnds = true);

/// Whether `key` names a verification code at `depth` (0: the members of the outermost object).
bool isCodeKey(QStringView key, int depth);

/// A copy of `value` with every secret member (at any depth, inside arrays too) masked.
Json maskSecrets(const Json &value);

/// Masks secrets in a text body: JSON text is parsed and masked; in other text (truncated bodies,
/// header lists, form bodies, query strings) `"key": "…"`, `"key": …`, `key: …` and `key=…` are.
QString maskSecrets(const QString &text);

/// Longest text maskedDump gives: a log line shows the start of a huge value and its size.
constexpr qsizetype maxDumpChars = 64 * 1024;

/// `value` masked and written compactly for a log line, cut after maxDumpChars characters with the
/// full length named; never throws (bad UTF-8 is replaced). Holds no masked copy and no more of the
/// text than the head in memory, whatever the value's size.
QString maskedDump(const Json &value);
/// The first `chars` characters of maskedDump's text, without its length: stops writing once the
/// head is full, so a huge value costs no more than its head.
QString maskedHead(const Json &value, qsizetype chars);

/// What boundedDump puts after a head it cut.
inline const QString boundedDumpCut = QStringLiteral("…(已截断)");
/// `value` written compactly for a log line: its first maxDumpChars characters and, when longer,
/// boundedDumpCut. Only the head is walked and written, so a value of any size costs no more than
/// its head; a head that reaches deeper than maxJsonDepth gives "<nested too deep>". Never throws.
QString boundedDump(const Json &value);
/// A body for a log line, in the HTTP log's form: the text of a short one, otherwise its first
/// maxDumpChars characters and "…(共 N 字节)". Only the head is decoded.
QString cutForLog(const QByteArray &body);
/// As above for a text: its first maxDumpChars characters and "…(共 N 字符)".
QString cutForLog(const QString &text);
/// The length of `utf8` as text (UTF-16 units, as QString::fromUtf8 would give), without building it.
qsizetype textLength(const QByteArray &utf8);
