#pragma once

#include "base/json.h"
#include "modules/epub_reader/epub_reader_palette.h"

#include <QColor>
#include <QString>

#include <optional>

/// The reader's display settings, one set for every book.
struct EpubReaderSettings {
    double fontSize = 16;
    double lineHeight = 1.6;
    double pagePadding = 20;
    qint64 textColorValue = EpubReaderPalette::defaultText;
    qint64 backgroundColorValue = EpubReaderPalette::defaultBackground;
    std::optional<QString> backgroundImagePath;
    bool isVerticalScroll = false;
    qint64 clickWordAction = 0;

    /// Absent or null keys take their defaults; integers read for the reals. Throws
    /// JsonDecodeError on a wrongly typed value.
    static EpubReaderSettings fromJson(const Json &json);
    /// The reals always with a fractional part (16.0).
    Json toJson() const;

    QColor textColor() const { return QColor::fromRgba(QRgb(quint32(textColorValue))); }
    QColor backgroundColor() const { return QColor::fromRgba(QRgb(quint32(backgroundColorValue))); }
};
