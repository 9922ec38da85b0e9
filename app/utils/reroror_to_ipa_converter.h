#pragma once

#include <QString>

/// Rule-based Reroror-to-IPA transcription; pure, never fails.
class RerororToIpaConverter {
public:
    /// "" for "", the input when it is already "[...]", else the transcription in brackets.
    static QString convertToIpa(const QString &text);
};
