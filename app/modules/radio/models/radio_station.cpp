/*
 * Gives radio categories and playback states their texts and colours, and builds, copies, keys and
 * serialises stations. One table holds a row per category, and the name, label, colour and listing
 * functions read from it, so a new category needs an enum value and a row at the same position.
 * Stations are plain values: copying one leaves the original as it was.
 */
#include "modules/radio/models/radio_station.h"

#include "design/design_tokens.h"
#include "modules/radio/models/radio_category_palette.h"

namespace {

struct CategoryRow {
    RadioCategory category;
    const char *name;
    const char *label;
    QRgb light;
    QRgb dark;
};

// `other` takes the theme's primary colour; its cells are unused.
constexpr CategoryRow kCategories[] = {
    { RadioCategory::news, "news", "新闻", RadioCategoryPalette::news.light, RadioCategoryPalette::news.dark },
    { RadioCategory::music, "music", "音乐", RadioCategoryPalette::music.light, RadioCategoryPalette::music.dark },
    { RadioCategory::talk, "talk", "谈话", RadioCategoryPalette::talk.light, RadioCategoryPalette::talk.dark },
    { RadioCategory::culture, "culture", "文化", RadioCategoryPalette::culture.light,
        RadioCategoryPalette::culture.dark },
    { RadioCategory::sports, "sports", "体育", RadioCategoryPalette::sports.light, RadioCategoryPalette::sports.dark },
    { RadioCategory::other, "other", "其他", 0, 0 },
};

// Takes the enum value as the row index without a range check, so the rows must stand in enum
// order: `sports` is 4 and finds the fifth row.
const CategoryRow &rowOf(RadioCategory category)
{
    return kCategories[int(category)];
}

} // namespace

QString radioCategoryName(RadioCategory category)
{
    return QString::fromLatin1(rowOf(category).name);
}

QString radioCategoryText(RadioCategory category)
{
    return QStringLiteral("RadioCategory.") + radioCategoryName(category);
}

QString radioPlaybackStateText(RadioPlaybackState state)
{
    // Indexed by the enum value too; a new state needs its name at the same position here.
    static const char *const names[] = { "idle", "loading", "playing", "paused", "error" };
    return QStringLiteral("RadioPlaybackState.") + QString::fromLatin1(names[int(state)]);
}

QList<RadioCategory> allRadioCategories()
{
    QList<RadioCategory> out;
    for (const CategoryRow &row : kCategories)
        out << row.category;
    return out;
}

QString RadioCategoryHelper::getLabel(RadioCategory category)
{
    return QString::fromUtf8(rowOf(category).label);
}

QColor RadioCategoryHelper::getColor(RadioCategory category, bool isDark)
{
    // Has to come before the table lookup: the zero cells of this row would give a fully
    // transparent colour.
    if (category == RadioCategory::other)
        return DesignTokens::primary();
    const CategoryRow &row = rowOf(category);
    return QColor::fromRgba(isDark ? row.dark : row.light);
}

std::optional<RadioCategory> RadioCategoryHelper::fromName(const QString &name)
{
    // The match is exact and case-sensitive, so "Music" finds nothing.
    for (const CategoryRow &row : kCategories)
        if (name == QLatin1String(row.name))
            return row.category;
    return std::nullopt;
}

// `directory` is not a parameter and starts empty; code that builds a directory station sets it
// afterwards.
RadioStation::RadioStation(QString id_, QString name_, QString streamUrl_, QString description_,
    std::optional<QString> iconUrl_, RadioCategory category_, bool isFavorite_)
    : id(std::move(id_)), name(std::move(name_)), streamUrl(std::move(streamUrl_)),
      description(std::move(description_)), iconUrl(std::move(iconUrl_)), category(category_), isFavorite(isFavorite_)
{
}

RadioStation RadioStation::copyWith(bool favorite) const
{
    RadioStation copy = *this;
    copy.isFavorite = favorite;
    return copy;
}

QString RadioStation::listingKey() const
{
    // A known address wins, so a station's key changes once its stream is resolved. Otherwise case
    // is levelled: "Radio One" with "ru" gives "directory:radio one|RU". With neither address nor
    // directory name the key is empty.
    if (!streamUrl.isEmpty() || directory.isEmpty())
        return streamUrl;
    return QStringLiteral("directory:") + directory.name.toLower() + QLatin1Char('|') + directory.countryCode.toUpper();
}

Json RadioStation::toJson() const
{
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["name"] = name.toStdString();
    out["streamUrl"] = streamUrl.toStdString();
    out["description"] = description.toStdString();
    // A missing icon becomes null, which keeps it apart from an empty address.
    out["iconUrl"] = iconUrl ? Json(iconUrl->toStdString()) : Json(nullptr);
    out["category"] = radioCategoryName(category).toStdString();
    out["isFavorite"] = isFavorite;
    return out;
}
