/*
 * Bounds figures before they are compared or printed: a count outside its range collapses to 0,
 * while a score is clamped to the nearest bound and then formatted.
 */
#include "base/bean/sensible_count.h"

#include <algorithm>
#include <cmath>

namespace sensible {

qint64 count(qint64 value)
{
    return value < 0 || value > maxCount ? 0 : value;
}

qint64 count(double value)
{
    // Checked before the cast, because converting a NaN or an out-of-range double to an integer is
    // undefined; 12.9 passes and becomes 12.
    if (!std::isfinite(value) || value < 0 || value > double(maxCount))
        return 0;
    return qint64(std::trunc(value));
}

QString scoreText(double value)
{
    // std::clamp would let NaN through, since every comparison with it is false.
    if (std::isnan(value))
        value = 0;
    // Rounding comes before the suffix test, so 11.96 becomes "12.0" and then "12", and -0.04
    // becomes "-0.0" and then "0".
    const QString text = QString::number(std::clamp(value, -maxScore, maxScore), 'f', 1);
    // A whole score reads as one: "1500 分", not "1500.0 分".
    return text.endsWith(QLatin1String(".0")) ? (text == QLatin1String("-0.0") ? QStringLiteral("0") : text.chopped(2))
                                              : text;
}

} // namespace sensible
