#pragma once

#include <QVariant>

#include <QCoroTask>

class QWidget;

/// Pushes a built page with the app's standard right-to-left slide and completes with the value
/// it is popped with (empty if none).
class PageAnimationUtils {
public:
    static QCoro::Task<QVariant> navigateTo(QWidget *page);
    static QCoro::Task<QVariant> navigateWithSlide(QWidget *page);
};
