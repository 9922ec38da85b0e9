#pragma once

#include <QString>
#include <QStringView>

#include <optional>

/// One laid-out page: a span of its chapter's plain text. Every page of a chapter shares that one
/// text (Qt's implicit sharing); a page holds where its span lies, never a copy of it.
struct EpubPageModel {
    int chapterIndex = 0;
    int pageIndexInChapter = 0;
    int globalPageIndex = 0;
    /// The chapter's whole plain text, shared by its pages.
    QString chapterText;
    int startOffset = 0;
    /// Characters of the chapter text the page shows from `startOffset` on.
    int length = 0;
    std::optional<QString> title;
    /// Whether its chapter is laid out shaped (`EpubTextEngine::needsShaping`): drawn as measured.
    bool shaped = true;

    /// The page's text: a view into the chapter text, valid as long as this page is.
    QStringView text() const
    {
        const qsizetype size = chapterText.size();
        const qsizetype from = qBound(qsizetype(0), qsizetype(startOffset), size);
        return QStringView(chapterText).sliced(from, qBound(qsizetype(0), qsizetype(length), size - from));
    }
};
