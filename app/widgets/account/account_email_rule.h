#pragma once

#include <QString>

/// The e-mail rule of sign-in, registration and password retrieval, applied to the trimmed
/// text: a local part of ASCII letters, digits, "_", "-" and "."; then "@", one or more labels
/// of letters, digits, "_" and "-" each followed by a dot, and a last label of 2 to 4 of them.
/// Case-sensitive only in the sense that `\w` stays ASCII: no letter outside ASCII passes.
class AccountEmailRule {
public:
    /// The pattern as Qt's engine reads it (the hyphen first in the class, so it is literal).
    static const QString pattern;

    static bool isValidEmail(const QString &text);
    /// Whether the pattern compiled (a pattern the engine rejects would refuse every address).
    static bool patternIsValid();
};

/// "发送验证码" at 0; otherwise minutes and seconds, each two digits: 300 → "05:00", 65 → "01:05".
QString verificationCountdownText(int seconds);
