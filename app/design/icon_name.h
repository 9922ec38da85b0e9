#pragma once

#include <QMetaType>
#include <QString>

#include <cstring>
#include <iosfwd>

/// The font an icon comes from: Material Icons in rounded style, or the community set whose
/// names start with "mdi-".
enum class IconFont { materialRound, mdi };

/// One icon of the icon fonts: its name as the font names it and its code point there. Values
/// live in the `Icons` table (icons.h); a default-constructed name is "no icon".
class IconName {
public:
    constexpr IconName() = default;
    constexpr IconName(const char *name, char32_t codePoint, IconFont font)
        : m_name(name), m_codePoint(codePoint), m_font(font)
    {
    }

    constexpr bool isNull() const { return m_codePoint == 0; }
    constexpr const char *name() const { return m_name ? m_name : ""; }
    constexpr char32_t codePoint() const { return m_codePoint; }
    constexpr IconFont font() const { return m_font; }
    QString toString() const { return QString::fromLatin1(name()); }

    friend bool operator==(const IconName &a, const IconName &b)
    {
        return a.m_codePoint == b.m_codePoint && a.m_font == b.m_font;
    }

private:
    const char *m_name = nullptr;
    char32_t m_codePoint = 0;
    IconFont m_font = IconFont::materialRound;
};

Q_DECLARE_METATYPE(IconName)

/// Writes the icon's name (logs, test failures).
std::ostream &operator<<(std::ostream &os, const IconName &icon);
