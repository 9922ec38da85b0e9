/*
 * Hands an already built page to the navigator as a slide route, after setting the page's own
 * slide time and curve.
 */
#include "utils/page_animation_utils.h"

#include "framework/navigator.h"
#include "framework/page_transition.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<QVariant> PageAnimationUtils::navigateTo(QWidget *page)
{
    fw::PageTransition::setStyle(page, slideMs, slideCurve);
    // The navigator asks for a builder; it hands back the page already built.
    QPointer<QWidget> built(page);
    // If the page is destroyed before the builder runs, the builder gives null rather than a
    // dangling pointer.
    fw::PageBuilder builder = [built](const fw::RouteContext &) -> QWidget * { return built.data(); };
    QString name = page ? QStringLiteral("/") + QLatin1String(page->metaObject()->className()) : QString();
    return fw::Navigator::instance().to(std::move(builder), {}, {}, std::move(name), fw::Transition::Slide);
}

QCoro::Task<QVariant> PageAnimationUtils::navigateWithSlide(QWidget *page)
{
    return navigateTo(page);
}
