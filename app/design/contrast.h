#pragma once

#include <QColor>

#include <initializer_list>

/// WCAG contrast arithmetic, for colours that must stay readable on fills the theme decides.
namespace Contrast {

/// WCAG's least contrast for body text.
inline constexpr double minimumText = 4.5;

/// WCAG relative luminance of an opaque colour.
double luminance(const QColor &colour);
/// `colour` (with its alpha) drawn over the opaque `under`.
QColor over(const QColor &colour, const QColor &under);
/// WCAG contrast ratio of `text` (drawn over `background`) and `background`.
double ratio(const QColor &text, const QColor &background);
/// `ink` when it reads at least `minimum` on every one of `backgrounds`; else `ink` mixed
/// towards `fallback` in small steps until it does (at worst `fallback` itself).
QColor readableOn(
    const QColor &ink, std::initializer_list<QColor> backgrounds, const QColor &fallback, double minimum = minimumText);

} // namespace Contrast
