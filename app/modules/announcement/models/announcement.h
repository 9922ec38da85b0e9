#pragma once

#include "modules/announcement/models/announcement_dto.h"

#include <QDateTime>
#include <QString>

/// The list page's view of one announcement; its summary is made once, when the page arrives.
struct Announcement {
    static constexpr int summaryLimit = 120;

    QString modelId;
    QString title;
    QString summary;
    QString createdAt;

    static Announcement fromDto(const AnnouncementDto &dto);

    /// "yyyy-MM-dd HH:mm" in the zone the text was written in; the raw text when it is no date.
    QString formattedCreateTime() const;

    /// Markdown reduced to one plain line: code, link targets and block marks go, white space
    /// collapses; longer than `summaryLimit` UTF-16 units, it is cut and "..." follows.
    static QString _buildSummary(const QString &content);
    /// As `_buildSummary` for Markdown; plain text only has its white space collapsed and is cut.
    static QString buildPlainSummary(const QString &content, bool markdown);

    /// An ISO-8601 date-time in its own zone (local when it names none); invalid when it does not
    /// parse. Servers also write a blank for the "T" and more than three fraction digits.
    static QDateTime parseIso(const QString &text);
    /// The detail page's age text: "5分钟前", "3小时前" within a day, else "2025-3-7"; a time ahead
    /// of `now` counts as "0分钟前"; the text itself when it does not parse.
    static QString ageText(const QString &createdAt, const QDateTime &now);
};
