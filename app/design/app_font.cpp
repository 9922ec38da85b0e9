#include "design/app_font.h"

#include "design/design_scheme.h"
#include "design/scaled_css.h"
#include "design/theme_watch.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
// Properties on a widget whose size follows the scale: the size before the scale, and whether
// it already listens for scale changes.
constexpr const char *kAppFontBasePx = "_appFontBasePx";
constexpr const char *kAppFontFollows = "_appFontFollows";
// On a widget whose font code set at a pixel size of its own: that size before the scale, and the
// size the last scale change gave it (a different size was set again since, at the scale then).
constexpr const char *kSetFontBasePx = "_appFontSetBasePx";
constexpr const char *kSetFontShownPx = "_appFontSetShownPx";

// The scale the fonts on screen were set at.
qreal &shownScale()
{
    static qreal shown = 1;
    return shown;
}
} // namespace

QStringList AppFont::families()
{
    return { QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Sans SC"), QStringLiteral("Source Han Sans SC"), QStringLiteral("PingFang SC"),
        QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif") };
}

QStringList AppFont::emojiFamilies()
{
    // Families that are not installed are skipped when the font is matched.
    QStringList out = { QStringLiteral("Noto Color Emoji"), QStringLiteral("Twemoji"), QStringLiteral("JoyPixels"),
        QStringLiteral("Apple Color Emoji"), QStringLiteral("Segoe UI Emoji") };
    out << families();
    return out;
}

QString AppFont::firstInstalledFamily(const QStringList &families)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : families) {
        // The match ignores case, but the caller gets the spelling from its own list, not the one
        // the database reports.
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return {};
}

QFont AppFont::emojiFont(qreal pixelSize)
{
    QFont f;
    f.setFamilies(emojiFamilies());
    f.setPixelSize(scaledPixels(pixelSize));
    return f;
}

qreal AppFont::scale()
{
    return DesignScheme::fontScale();
}

int AppFont::scaledPixels(qreal pixelSize)
{
    // At a scale of 1.25, 14 gives 17.5 and rounds to 18. The floor of 1 matters because
    // QFont::setPixelSize rejects zero and negative sizes.
    return std::max(1, qRound(pixelSize * scale()));
}

QFont AppFont::font(qreal pixelSize, int weight)
{
    QFont f;
    f.setFamilies(families());
    f.setPixelSize(scaledPixels(pixelSize));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont AppFont::applicationFont()
{
    return font(basePixelSize);
}

void AppFont::installApplicationFont()
{
    // Without a QApplication, neither the font nor the ScaledCss hook is installed.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::setFont(applicationFont());
    // Sizes written into style sheets and markup follow the scale from here on.
    ScaledCss::install();
}

void AppFont::setScaledFont(QWidget *widget, QFont font, qreal pixelSize)
{
    if (!widget)
        return;
    // Stored before the early return below, so a repeated call still replaces the size that the
    // existing listener reads.
    widget->setProperty(kAppFontBasePx, pixelSize);
    font.setPixelSize(scaledPixels(pixelSize));
    widget->setFont(font);
    if (widget->property(kAppFontFollows).toBool())
        return;
    // Marks the widget so that later calls do not add a second listener.
    widget->setProperty(kAppFontFollows, true);
    QPointer<QWidget> guard(widget);
    ThemeWatch::onTextScaleChanged(widget, [guard] {
        if (!guard)
            return;
        // Read at the time of the change instead of captured: a widget set to 14 and later to 18
        // goes to 27 at a scale of 1.5, not 21.
        const qreal base = unscaledPixelSize(guard);
        if (base <= 0)
            return;
        // Starting from the widget's current font keeps a family or weight set since then; only
        // the size is replaced.
        QFont scaled = guard->font();
        scaled.setPixelSize(scaledPixels(base));
        guard->setFont(scaled);
        guard->updateGeometry();
    });
}

void AppFont::setScaledFont(QWidget *widget, qreal pixelSize, int weight)
{
    setScaledFont(widget, font(pixelSize, weight), pixelSize);
}

void AppFont::followScale()
{
    const qreal from = shownScale();
    const qreal to = scale();
    shownScale() = to;
    if (from == to || from <= 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *w : QApplication::allWidgets()) {
        // Fonts of `setScaledFont` follow on their own; inherited ones follow their parent's.
        if (!w->testAttribute(Qt::WA_SetFont) || unscaledPixelSize(w) > 0)
            continue;
        QFont f = w->font();
        const int shown = f.pixelSize();
        if (!(f.resolveMask() & QFont::SizeResolved) || shown <= 0)
            continue;
        const QVariant passed = w->property(kSetFontShownPx);
        const qreal base = passed.isValid() && passed.toInt() == shown ? w->property(kSetFontBasePx).toReal()
                                                                         : shown / from;
        const int next = std::max(1, qRound(base * to));
        w->setProperty(kSetFontBasePx, base);
        w->setProperty(kSetFontShownPx, next);
        if (next == shown)
            continue;
        f.setPixelSize(next);
        w->setFont(f);
        w->updateGeometry();
    }
}

qreal AppFont::unscaledPixelSize(const QWidget *widget)
{
    return widget ? widget->property(kAppFontBasePx).toReal() : 0;
}
