#pragma once

#include <QString>

#include <optional>

/// One laid-out page: a slice of its chapter's plain text.
struct EpubPageModel {
    int chapterIndex = 0;
    int pageIndexInChapter = 0;
    int globalPageIndex = 0;
    QString text;
    int startOffset = 0;
    std::optional<QString> title;
};
