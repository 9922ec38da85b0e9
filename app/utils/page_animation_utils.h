#pragma once

#include <QEasingCurve>
#include <QVariant>

#include <QCoroTask>

class QWidget;

/// Pushes a built page with the app's standard right-to-left slide and completes with the value
/// it is popped with (empty if none).
class PageAnimationUtils {
public:
    static constexpr int slideMs = 350;
    static constexpr QEasingCurve::Type slideCurve = QEasingCurve::OutCubic;

    static QCoro::Task<QVariant> navigateTo(QWidget *page);
    static QCoro::Task<QVariant> navigateWithSlide(QWidget *page);
};
