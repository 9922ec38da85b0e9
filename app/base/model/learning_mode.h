#pragma once

#include <QList>
#include <QString>

/// How the wordbooks tab learns. The order is fixed: other screens switch on the index, and the
/// index chooses the server's name.
enum class LearningMode { traditional, wordFlashcard, sentenceFlashcard, progressive };

/// The four modes in index order.
inline const QList<LearningMode> &allLearningModes()
{
    static const QList<LearningMode> modes{ LearningMode::traditional, LearningMode::wordFlashcard,
        LearningMode::sentenceFlashcard, LearningMode::progressive };
    return modes;
}

/// The server's name for a mode index: above 2 "progressive", 2 "combined", 1 "flashcard", 0 and
/// below "traditional".
inline QString learningModeWireNameForIndex(int index)
{
    if (index > 2)
        return QStringLiteral("progressive");
    if (index == 2)
        return QStringLiteral("combined");
    if (index == 1)
        return QStringLiteral("flashcard");
    return QStringLiteral("traditional");
}

inline QString learningModeWireName(LearningMode mode)
{
    return learningModeWireNameForIndex(int(mode));
}

/// The name on the mode tab: "传统模式", "单词闪卡", "句子闪卡", "渐进".
inline QString learningModeDisplayName(LearningMode mode)
{
    switch (mode) {
    case LearningMode::traditional:
        return QStringLiteral("传统模式");
    case LearningMode::wordFlashcard:
        return QStringLiteral("单词闪卡");
    case LearningMode::sentenceFlashcard:
        return QStringLiteral("句子闪卡");
    case LearningMode::progressive:
        return QStringLiteral("渐进");
    }
    return QStringLiteral("传统模式");
}

/// "LearningMode." + the value's name; the walkman derives a label from it.
inline QString learningModeText(LearningMode mode)
{
    static const char *const names[] = { "traditional", "wordFlashcard", "sentenceFlashcard", "progressive" };
    return QStringLiteral("LearningMode.") + QLatin1String(names[int(mode)]);
}
