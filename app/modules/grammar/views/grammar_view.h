#pragma once

#include "design/icon_name.h"
#include "widgets/learning/phonetics_kit.h"
#include "widgets/transparent_scroll_area.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include "modules/grammar/grammar_controller.h"
class QVBoxLayout;
class QProgressBar;

/// The frame every grammar screen shares: the controller found in the container, a rebuild queued
/// once per event-loop turn on its changes and on theme changes, and the screen class taken from
/// the page's own width (mobile below 600, desktop from 1200).
class GrammarView : public QWidget {
    Q_OBJECT
public:
    enum class ScreenClass { mobile, tablet, desktop };

    explicit GrammarView(QWidget *parent = nullptr);
    GrammarController *controller() const { return m_controller; }
    ScreenClass screenClass() const { return m_class; }
    static ScreenClass classFor(int width);
    bool isWide() const { return m_class != ScreenClass::mobile; }
    /// The desktop, tablet or mobile value.
    qreal spacing(qreal desktop, qreal tablet, qreal mobile) const;

    /// Builds the page again now (tests and first paint).
    void rebuild();
    void scheduleRebuild();
    /// How many times the page was built (tests and benchmarks).
    int builds() const { return m_builds; }

protected:
    virtual QWidget *build() = 0;
    void resizeEvent(QResizeEvent *event) override;
    /// Follows the controller's change notification.
    void watchController();

    QPointer<GrammarController> m_controller;

private:
    QVBoxLayout *m_layout = nullptr;
    bool m_queued = false;
    int m_builds = 0;
    ScreenClass m_class = ScreenClass::desktop;
};

/// Small pieces the grammar screens build from.
namespace GrammarKit {
QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, bool wrap = true);
/// Five stars; star i is `on` while i is below the difficulty, else `off`.
QWidget *stars(int difficulty, qreal size, const QColor &on, const QColor &off);
/// A thin bar filled to `fraction`.
QWidget *bar(double fraction, int height, const QColor &fill, const QColor &track, int width = -1);
/// A bar along the bottom edge of a card with corners of `cardRadius`, clipped to them.
QWidget *edgeBar(double fraction, int height, const QColor &fill, const QColor &track, qreal cardRadius);
/// A full-width button with an icon; `outlined` draws a border on the card colour.
QWidget *button(IconName icon, const QString &text, const QColor &colour, bool outlined, qreal px,
    std::function<void()> onTap, const QString &objectName = {});
} // namespace GrammarKit
