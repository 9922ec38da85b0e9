#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

/// The word-data error report as one call: the sheet opens over the current screen and the call
/// returns at once.
class WordFeedbackUtils {
public:
    using ExtraLines = QList<QPair<QString, QVariant>>;

    static void showWordFeedbackDialog(const QString &word, const QString &translation,
        std::optional<QString> pronunciation = std::nullopt, std::optional<QVariant> wordId = std::nullopt,
        ExtraLines additionalInfo = {});
};
