#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// One chapter of a parsed book with its HTML source; made afresh at every open, never stored. The
/// reader's chapters leave `content` null and read the text through EpubChapterTexts.
struct EpubChapterModel {
    std::optional<QString> title;
    QString content;
    qint64 index = 0;
    std::optional<QString> id;

    Json toJson() const
    {
        Json o = Json::object();
        o["title"] = jsonwrite::text(title);
        o["content"] = jsonwrite::text(content);
        o["index"] = index;
        o["id"] = jsonwrite::text(id);
        return o;
    }
    static EpubChapterModel fromJson(const Json &json)
    {
        const Json &o = jsonread::object(json, "EpubChapterModel");
        return { jsonread::optText(o, "title"), jsonread::text(o, "content"), jsonread::integer(o, "index"),
            jsonread::optText(o, "id") };
    }
};

/// One entry of the book's table of contents as the drawer lists it: at any depth, linked to the
/// chapter (the reading-order file) it opens, and to a place in it when its link has a fragment.
struct EpubContentsEntry {
    QString label;
    int depth = 0; ///< 0 for a top-level entry
    int chapterIndex = 0;
    std::optional<QString> fragment;

    bool operator==(const EpubContentsEntry &) const = default;
};
