/*
 * Measures how well text reads on a fill and picks a colour that does. A ratio first flattens the
 * text's alpha onto the background, then compares the two luminances. The readable-colour search
 * repeats that test for each candidate mix against the backgrounds.
 */
#include "design/contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

double luminance(const QColor &colour)
{
    const QColor c = colour.toRgb();
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor over(const QColor &colour, const QColor &under)
{
    const QColor c = colour.toRgb();
    const QColor u = under.toRgb();
    const double a = c.alphaF();
    return QColor::fromRgbF(float(c.redF() * a + u.redF() * (1 - a)), float(c.greenF() * a + u.greenF() * (1 - a)),
        float(c.blueF() * a + u.blueF() * (1 - a)));
}

double ratio(const QColor &text, const QColor &background)
{
    const QColor bg = background.toRgb();
    const double a = luminance(over(text, bg)) + 0.05;
    const double b = luminance(bg) + 0.05;
    // The larger luminance goes on top, so swapped colours give the same ratio: black and white
    // give 1.05 / 0.05 = 21.
    return std::max(a, b) / std::min(a, b);
}

QColor readableOn(const QColor &ink, std::initializer_list<QColor> backgrounds, const QColor &fallback, double minimum)
{
    const auto readsEverywhere = [&](const QColor &c) {
        return std::all_of(
            backgrounds.begin(), backgrounds.end(), [&](const QColor &bg) { return ratio(c, bg) >= minimum; });
    };
    constexpr int kSteps = 20;
    const QColor from = ink.toRgb();
    const QColor to = fallback.toRgb();
    // Step 0 tests the ink itself with its alpha dropped, and each later step moves 5% towards the
    // fallback. The first mix that passes stays nearest the ink.
    for (int step = 0; step <= kSteps; ++step) {
        const double t = double(step) / kSteps;
        const QColor mixed = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
            float(from.greenF() + (to.greenF() - from.greenF()) * t),
            float(from.blueF() + (to.blueF() - from.blueF()) * t));
        if (readsEverywhere(mixed))
            return mixed;
    }
    return to;
}

} // namespace Contrast
