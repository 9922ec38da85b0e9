/*
 * Reduces a server record to what the list shows and words its date for the list and detail pages.
 * Summaries are stripped of Markdown before they are collapsed and cut, so the limit counts only
 * text that remains. Both date forms hand back the original text when it does not parse, so the
 * reader still sees what the server sent.
 */
#include "modules/announcement/models/announcement.h"

#include "global/services/announcement_service.h"

#include "framework/clock.h"

#include <QRegularExpression>

Announcement Announcement::fromDto(const AnnouncementDto &dto)
{
    return Announcement{dto.modelId, dto.title, _buildSummary(dto.content), dto.createdAt};
}

namespace {

QString collapseAndCut(QString text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    text.replace(whitespace, QStringLiteral(" "));
    text = text.trimmed();
    // Exactly 120 units stay whole; 121 become 120 plus the three dots.
    if (text.size() <= Announcement::summaryLimit)
        return text;
    return text.left(Announcement::summaryLimit) + QStringLiteral("...");
}

// Must run while the line breaks are still there, because the block patterns match at the start of
// a line.
QString stripMarkdown(QString text)
{
    using RE = QRegularExpression;
    static const RE fenced(QStringLiteral("```.*?```"), RE::DotMatchesEverythingOption);
    static const RE link(QStringLiteral("\\[([^\\]]+)\\]\\([^\\)]+\\)"));
    static const RE heading(QStringLiteral("^\\s{0,3}#{1,6}\\s*"), RE::MultilineOption);
    static const RE bullet(QStringLiteral("^\\s*[-*+]\\s+"), RE::MultilineOption);
    static const RE numbered(QStringLiteral("^\\s*\\d+\\.\\s+"), RE::MultilineOption);
    static const RE quote(QStringLiteral("^\\s*>+\\s*"), RE::MultilineOption);
    // Fenced code goes before the single backticks: without its fences, the code would stay in the
    // summary. The match is the shortest one, so text between two code blocks survives.
    text.remove(fenced);
    text.remove(QLatin1Char('`'));
    // Keeps the label and drops the target: "[条款](a/b)" becomes "条款".
    text.replace(link, QStringLiteral("\\1"));
    text.remove(heading);
    text.remove(bullet);
    text.remove(numbered);
    text.remove(quote);
    text.remove(QLatin1Char('*'));
    text.remove(QLatin1Char('_'));
    return text;
}

} // namespace

QString Announcement::_buildSummary(const QString &content)
{
    return collapseAndCut(stripMarkdown(content));
}

QString Announcement::buildPlainSummary(const QString &content, bool markdown)
{
    return markdown ? _buildSummary(content) : collapseAndCut(content);
}

QDateTime Announcement::parseIso(const QString &text)
{
    return AnnouncementService::parseDateTime(text);
}

QString Announcement::formattedCreateTime() const
{
    if (createdAt.isEmpty())
        return {};
    const QDateTime parsed = parseIso(createdAt);
    if (!parsed.isValid())
        return createdAt;
    return parsed.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString Announcement::ageText(const QString &createdAt, const QDateTime &now)
{
    const QDateTime written = parseIso(createdAt);
    if (!written.isValid())
        return createdAt;
    // A time without a zone is the user's wall-clock time, as the clock in use tells it.
    const QDateTime instant = written.timeSpec() == Qt::LocalTime
                                  ? fw::Clock::instance().localDateTime(written.date(), written.time())
                                  : written;
    const qint64 elapsedMs = std::max<qint64>(0, instant.msecsTo(now));
    constexpr qint64 minute = 60'000;
    constexpr qint64 hour = 60 * minute;
    // Whole units are rounded down: 59 minutes 59 seconds gives 59分钟前, 90 minutes gives 1小时前.
    // Exactly 24 hours already shows the date.
    if (elapsedMs < 24 * hour) {
        if (elapsedMs < hour)
            return QString::number(elapsedMs / minute) + QStringLiteral("分钟前");
        return QString::number(elapsedMs / hour) + QStringLiteral("小时前");
    }
    // The day is taken in the zone of the text, not converted to that of `now`.
    const QDate day = written.date();
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}
