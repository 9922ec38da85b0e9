#pragma once

#include "framework/app_window.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "widgets/toasts/toast_bar.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace feedbacktest {

/// A plain page filling the route host, in one colour (or split black | white to show blur).
class SolidPage : public QWidget {
public:
    explicit SolidPage(QColor colour, bool split = false) : m_colour(colour), m_split(split) {}

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_colour;
    bool m_split;
};

/// A shown main window holding one page; toasts appear and go without animation.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Replaces the page under the layers.
    void setPage(QColor colour, bool split = false);
    QList<ToastBar *> bars() const;
    /// The window's pixels (device-independent: the offscreen screen has ratio 1).
    QImage shot() const;

    std::unique_ptr<fw::AppWindow> window;
    QPointer<QWidget> page;
};

/// Largest channel difference of two colours.
int colourDistance(const QColor &a, const QColor &b);
/// `over` with `opacity` laid on `base`.
QColor blend(const QColor &base, const QColor &over, qreal opacity);
/// The pixel of `image` within `area` nearest to `target`, as its distance.
int nearestDistance(const QImage &image, const QRect &area, const QColor &target);

} // namespace feedbacktest
