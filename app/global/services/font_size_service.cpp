/*
 * Keeps the app's text scale in step between the preference store, the observables and the
 * installed font. onInit hands the current scale to the design layer and starts the load; loading
 * and setting both clamp their value and pass it through apply(), which updates the observables,
 * the font and the listeners in that order. The store may be absent: the scale then still works
 * but is not saved. Both coroutines can outlive the service, so they check it after each wait
 * before touching a member.
 */
#include "global/services/font_size_service.h"

#include "design/app_font.h"
#include "design/design_scheme.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QLocale>

#include <cmath>
#include <exception>
#include <optional>

namespace {

const QString fontSizeServiceTag = QStringLiteral("FontSizeService");
const QString keyScale = QStringLiteral("app_font_size_scale");

// Numbers print as the log has always shown them: 1.0, 1.15, 0.75.
QString scaleText(qreal scale)
{
    // The shortest form would print 1.0 as "1", so whole numbers get one fixed decimal.
    if (scale == std::floor(scale))
        return QString::number(scale, 'f', 1);
    return QString::number(scale, 'g', QLocale::FloatingPointShortest);
}

qreal clampScale(qreal value)
{
    // NaN compares false with both bounds, so qBound cannot be relied on to catch it. Other values
    // land on the nearer bound: 2.0 becomes 1.6.
    if (std::isnan(value))
        return FontSizeService::defaultScale;
    return qBound(FontSizeService::minScale, value, FontSizeService::maxScale);
}

} // namespace

FontSizeService::FontSizeService(QObject *parent) : QObject(parent) {}

FontSizeService::~FontSizeService()
{
    // Withdrawn: the text goes back to the unscaled size unless a successor pushed its own.
    const qreal before = AppFont::scale();
    DesignScheme::clearFontScale(this);
    // An unchanged scale means the withdrawal had no visible effect, so neither the font nor the
    // listeners are bothered.
    if (AppFont::scale() != before) {
        AppFont::installApplicationFont();
        ThemeWatch::notifyTextScaleChanged();
    }
}

FontSizeService *FontSizeService::to()
{
    return fw::Container::instance().tryFind<FontSizeService>();
}

qreal FontSizeService::scaled(qreal pixelSize)
{
    // The design floor holds the scale in use, so this and every token font agree.
    return pixelSize * AppFont::scale();
}

// Null both without a registered store and with one that is not initialized yet; callers treat the
// two alike.
SpService *FontSizeService::prefs() const
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    return sp && sp->isInitialized() ? sp : nullptr;
}

void FontSizeService::onInit()
{
    // Registered now: the design floor scales its fonts by this service's scale from here on.
    DesignScheme::setFontScale(this, currentScale());
    // currentScale is public, so this also carries over a value set without apply().
    currentScale.subscribe(this, [this](const qreal &scale) { DesignScheme::setFontScale(this, scale); });
    fw::fireAndForget(loadFontSize(), QStringLiteral("FontSizeService.loadFontSize"));
}

QCoro::Task<> FontSizeService::loadFontSize()
{
    QPointer<FontSizeService> self(this);
    std::optional<QString> failure;
    qreal read = defaultScale;
    SpService *sp = prefs();
    try {
        if (sp) {
            try {
                read = sp->getDouble(keyScale, defaultScale);
            } catch (const SpKindMismatch &) {
                // A whole number is still a scale; any other kind counts as absent.
                try {
                    // A stored whole 2 is read as 2.0 here, then clamped to 1.6 and written back
                    // as a double.
                    read = qreal(sp->getInt(keyScale, 1));
                } catch (const SpKindMismatch &) {
                    read = defaultScale;
                }
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure) {
        const qreal clamped = clampScale(read);
        apply(clamped);
        // Writes back a default, which also covers a missing key or a wrong kind, and any value
        // the clamp changed. A stored 1.2 is left alone.
        if (sp && (read == defaultScale || clamped != read)) {
            QString key = keyScale;
            co_await sp->setDouble(std::move(key), clamped);
            if (!self)
                co_return;
        }
        LogUtils::printLog(fontSizeServiceTag,
            QStringLiteral("加载字体大小设置: %1 (%2x)")
                .arg(currentFontSizeScale().label(), scaleText(currentScale())));
        co_return;
    }
    LogUtils::printLog(fontSizeServiceTag, QStringLiteral("加载字体大小设置失败: ") + *failure, {}, LogLevel::error);
    // A failed read applies the default for this run but does not overwrite what is stored.
    apply(defaultScale);
}

QCoro::Task<> FontSizeService::setFontSizeValue(qreal value)
{
    QPointer<FontSizeService> self(this);
    const qreal clamped = clampScale(value);
    apply(clamped);
    // The new size stays on screen whatever the store says; a failed save is only logged.
    QString problem;
    std::exception_ptr failure;
    try {
        if (SpService *sp = prefs()) {
            QString key = keyScale;
            const bool saved = co_await sp->setDouble(std::move(key), clamped);
            if (!self)
                co_return;
            if (!saved)
                problem = QStringLiteral("偏好设置未能写入");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A write that throws skips the self check above, so the failure path down to its return must
    // not use a member.
    if (failure)
        problem = fw::describeException(failure);
    if (!problem.isEmpty()) {
        LogUtils::printLog(
            fontSizeServiceTag, QStringLiteral("设置字体大小失败: ") + problem, QStringLiteral("save-failed"), LogLevel::warn);
        co_return;
    }
    LogUtils::printLog(fontSizeServiceTag,
        QStringLiteral("设置字体大小: %1 (%2x)").arg(currentFontSizeScale().label(), scaleText(currentScale())));
}

void FontSizeService::apply(qreal scale)
{
    // Compared before the set below, which would make both sides equal.
    const bool changed = scale != currentScale();
    currentScale.set(scale);
    currentFontSizeScale.set(FontSizeScale::fromScale(scale));
    // Only the registered instance may push its scale here, and it must do so before the font is
    // installed, since the font derives from that scale.
    if (to() == this)
        DesignScheme::setFontScale(this, scale);
    AppFont::installApplicationFont();
    if (changed) {
        Q_EMIT textScaleChanged(scale);
        ThemeWatch::notifyTextScaleChanged();
    }
}
