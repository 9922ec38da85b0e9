#pragma once

#include "base/json.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

/// The station categories; the order is the order of the category chips.
enum class RadioCategory { news, music, talk, culture, sports, other };

/// What a station is doing. `error`: the last attempt failed and the user may choose again.
enum class RadioPlaybackState { idle, loading, playing, paused, error };

/// "news" … "other".
QString radioCategoryName(RadioCategory category);
/// "RadioCategory.news".
QString radioCategoryText(RadioCategory category);
/// "RadioPlaybackState.idle".
QString radioPlaybackStateText(RadioPlaybackState state);
/// All categories in chip order.
QList<RadioCategory> allRadioCategories();

/// Labels and colours of the categories.
class RadioCategoryHelper {
public:
    /// "新闻", "音乐", "谈话", "文化", "体育", "其他".
    static QString getLabel(RadioCategory category);
    /// The category's colour for the theme; `other` is the theme's primary colour in both.
    static QColor getColor(RadioCategory category, bool isDark);
    /// The name read back ("music"); none for anything else.
    static std::optional<RadioCategory> fromName(const QString &name);
};

/// What finds a station in the directory: its name as the directory lists it, and its country
/// code or language where they tell it from namesakes. Built-in and fall-back stations carry one
/// instead of a fixed address; their stream is resolved through the directory on first play.
struct RadioDirectoryKey {
    QString name;
    QString countryCode;
    QString language;
    bool isEmpty() const { return name.isEmpty(); }
};

/// One station as the lists show it. Compared by `id` (selection, favourites) or `streamUrl`
/// (merging lists), never as a whole.
class RadioStation {
public:
    RadioStation() = default;
    RadioStation(QString id, QString name, QString streamUrl, QString description, std::optional<QString> iconUrl,
        RadioCategory category, bool isFavorite = false);

    QString id;
    QString name;
    QString streamUrl;
    QString description;
    std::optional<QString> iconUrl;
    RadioCategory category = RadioCategory::other;
    bool isFavorite = false;
    /// Set for built-in and fall-back stations; their `streamUrl` stays empty until resolved.
    RadioDirectoryKey directory;

    RadioStation copyWith(bool favorite) const;
    /// The name as screens, toasts and the media item show it: trimmed, every inner run of white
    /// space (tabs, line breaks) one space. `name` stays as the directory sent it.
    QString displayName() const { return name.simplified(); }
    /// What lists are merged by: the stream address, or the directory key of a station whose
    /// address is not known yet.
    QString listingKey() const;
    Json toJson() const;
};
