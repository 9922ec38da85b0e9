#pragma once

#include <QString>

/// How the wordbooks tab learns, in the server's order.
enum class LearningMode { traditional, wordFlashcard, sentenceFlashcard, progressive };

/// The server's name of a mode: "traditional", "flashcard", "combined", "progressive".
inline QString learningModeWireName(LearningMode mode)
{
    switch (mode) {
    case LearningMode::traditional:
        return QStringLiteral("traditional");
    case LearningMode::wordFlashcard:
        return QStringLiteral("flashcard");
    case LearningMode::sentenceFlashcard:
        return QStringLiteral("combined");
    case LearningMode::progressive:
        return QStringLiteral("progressive");
    }
    return QStringLiteral("traditional");
}
