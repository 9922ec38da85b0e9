#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>

#include <chrono>

/// The celebration effect that goes with a holiday egg; the order is its index.
enum class HolidayEffectType { none, heartRain, snowRain, fireworks };

/// "HolidayEffectType.fireworks".
QString holidayEffectTypeName(HolidayEffectType type);

/// One holiday egg: what the banner shows, how long, and the effect started with it.
struct HolidayInfo {
    QString name;
    QString greeting;
    QString emoji;
    QRgb color = 0;
    std::chrono::milliseconds displayDuration{3000};
    HolidayEffectType effectType = HolidayEffectType::none;
    QStringList alternativeGreetings;

    /// "HolidayInfo(name: …, greeting: …, emoji: …, effectType: HolidayEffectType.…)".
    QString toString() const;

    bool operator==(const HolidayInfo &) const = default;
};
