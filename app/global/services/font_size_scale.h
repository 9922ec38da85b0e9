#pragma once

#include "framework/observable.h"

#include <QList>
#include <QString>

/// A named app-wide text scale with its Chinese label.
class FontSizeScale {
public:
    enum Value { extraSmall, small, standard, large, extraLarge, huge };

    constexpr FontSizeScale(Value value = standard) : m_value(value) {}

    Value value() const { return m_value; }
    qreal scale() const;
    QString label() const;
    /// "FontSizeScale." and the value's name.
    QString toString() const;

    /// The value whose scale is nearest to `x`; on a tie the smaller one, `standard` for NaN.
    static FontSizeScale fromScale(qreal x);
    /// The six values, smallest first.
    static QList<FontSizeScale> values();

    bool operator==(const FontSizeScale &other) const = default;

private:
    Value m_value;
};

template <>
struct fw::IsSimpleValue<FontSizeScale> : std::true_type {};
