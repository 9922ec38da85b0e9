#pragma once

#include <QString>

/// One built-in question of the help centre with its answer.
struct HelpFaqItem {
    QString questionText;
    QString answerText;

    bool operator==(const HelpFaqItem &) const = default;
};
