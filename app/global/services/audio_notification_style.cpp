/*
 * Builds the display strings of a now-playing item from an audio type, a title or a playlist
 * position. The functions hold no state and do not call one another, so they can be used singly
 * and in any order. An enum value outside the listed ones falls through its switch to a fixed
 * fallback.
 */
#include "global/services/audio_notification_style.h"

QString audioTypeName(AudioType type)
{
    switch (type) {
    case AudioType::walkman: return QStringLiteral("walkman");
    case AudioType::radio: return QStringLiteral("radio");
    case AudioType::article: return QStringLiteral("article");
    case AudioType::brainwash: return QStringLiteral("brainwash");
    }
    return QStringLiteral("walkman");
}

QString AudioNotificationStyle::formatMediaTitle(const QString &text)
{
    // size() counts UTF-16 units: a title of 50 stays whole, one of 51 becomes 50 plus three dots.
    if (text.size() > maxTitleLength)
        return text.left(maxTitleLength) + QStringLiteral("...");
    return text;
}

QString AudioNotificationStyle::addEmojiToArtist(const QString &artist, AudioType type)
{
    switch (type) {
    case AudioType::walkman: return QStringLiteral("🎧 ") + artist;
    case AudioType::radio: return QStringLiteral("📻 ") + artist;
    case AudioType::article: return QStringLiteral("📖 ") + artist;
    case AudioType::brainwash: return QStringLiteral("🧠 ") + artist;
    }
    return artist;
}

QString AudioNotificationStyle::buildWalkmanDescription(int index, const QString &language, int total)
{
    const QString kind = language == QLatin1String("ru") ? QStringLiteral("俄语") : QStringLiteral("中文");
    // The index is zero-based and shown from one, so index 0 of 12 reads 1/12.
    return QStringLiteral("正在播放 %1 内容 • 第 %2/%3 项").arg(kind).arg(index + 1).arg(total);
}

QString AudioNotificationStyle::buildRadioDescription(const QString &categoryName, const QString &stationDescription,
                                                      const QString &stationName)
{
    // The station's own description wins. The two-argument arg() fills both places in one pass, so
    // a "%2" inside a station name stays literal.
    if (!stationDescription.isEmpty())
        return stationDescription;
    return QStringLiteral("正在收听 %1 • %2").arg(stationName, categoryName);
}

QString AudioNotificationStyle::albumFor(AudioType type)
{
    switch (type) {
    case AudioType::walkman: return QStringLiteral("Zorvik随身听");
    case AudioType::radio: return QStringLiteral("Zorvik电台");
    case AudioType::article: return QStringLiteral("Zorvik阅读");
    case AudioType::brainwash: return QStringLiteral("Zorvik洗脑模式");
    }
    return QStringLiteral("Zorvik随身听");
}

QString AudioNotificationStyle::descriptionFor(AudioType type)
{
    // Radio and brainwash share the walkman text here.
    return type == AudioType::article ? QStringLiteral("正在朗读文章内容") : QStringLiteral("正在播放随身听内容");
}
