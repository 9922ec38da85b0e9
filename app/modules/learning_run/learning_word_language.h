#pragma once

#include <QString>

/// What every learning mode reads off a word or the learner's switches, alike in each.
namespace LearningWordLanguage {
/// True when the text holds a Russian letter.
bool hasCyrillic(const QString &text);
/// "ru" for a text with a Russian letter, else "zh": the voice a run speaks it in.
QString languageOf(const QString &text);
/// A switch the learner set for the learning screens (off when unset or with no store).
bool userSwitch(const QString &name);
} // namespace LearningWordLanguage
