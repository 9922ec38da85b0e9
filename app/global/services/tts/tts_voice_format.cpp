/*
 * Turns numeric voice settings into the signed text the speech services expect, rounding to whole
 * numbers before the sign is added.
 */
#include "global/services/tts/tts_voice_format.h"

#include "utils/log_utils.h"

#include <algorithm>
#include <cmath>

namespace ttsformat {

int roundHalfAway(double value)
{
    return int(std::round(value));
}

QString signedPercent(int n)
{
    if (n == 0)
        return QStringLiteral("+0%");
    return (n > 0 ? QStringLiteral("+") : QString()) + QString::number(n) + QLatin1Char('%');
}

QString edgeRateText(double rate)
{
    // A rate of 0.25 gives "+50%"; anything beyond ±0.5 stops at ±100%.
    return signedPercent(roundHalfAway(std::clamp(rate, -0.5, 0.5) * 200));
}

QString edgeV2RateText(const QString &text, const QString &language, double rate)
{
    QString result;
    // Rates within 0.01 of -0.4 count as normal speed; without this case -0.4 would give "-40%".
    if (std::abs(rate - -0.4) <= 0.01)
        result = QStringLiteral("+0%");
    else
        result = signedPercent(roundHalfAway(std::clamp(rate, -0.5, 0.5) * 100));
    // Tests the finished text, so a rate that merely rounds to zero, such as 0.004, is slowed down
    // too.
    if (language.toLower().startsWith(QLatin1String("ru")) && text.size() > 50 && result == QLatin1String("+0%")) {
        LogUtils::printLog(QStringLiteral("EdgeTtsV2Downloader"), QStringLiteral("Edge TTS V2: 俄语长文本自动降低语速至 -30%"));
        result = QStringLiteral("-30%");
    }
    return result;
}

QString volumeText(double volume)
{
    // Negative numbers bring their own minus sign, so 0.8 gives "-20%".
    const int n = roundHalfAway((volume - 1) * 100);
    return (n >= 0 ? QStringLiteral("+") : QString()) + QString::number(n) + QLatin1Char('%');
}

QString pitchText(double pitch)
{
    const int n = roundHalfAway((pitch - 1) * 50);
    return (n >= 0 ? QStringLiteral("+") : QString()) + QString::number(n) + QStringLiteral("Hz");
}

} // namespace ttsformat
