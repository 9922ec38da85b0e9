#pragma once

#include "base/bean/learning_achievement.h"
#include "design/icon_name.h"
#include "widgets/plain_ui.h"
#include "widgets/rounded_panel.h"

#include <QBoxLayout>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class BackdropBlur;

/// The frosted card of the statistics tabs: the page background blurred behind it, a translucent
/// fill under a diagonal white sheen, a thin light border and one soft shadow outside it. With a
/// tap action the whole card takes taps.
class StatisticsGlassCard : public PlainUi::TapPanel {
    Q_OBJECT
public:
    static constexpr qreal radius = 24;
    static constexpr qreal borderWidth = 1.5;
    static constexpr qreal blurSigma = 12;

    explicit StatisticsGlassCard(bool dark, QWidget *parent = nullptr);

    bool isDark() const { return m_dark; }
    /// How many times the blurred backdrop has been made.
    int blurCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dark;
    BackdropBlur *m_backdrop;
};

/// A rounded 8 px bar: the track in `colour` at 12%, the fill `fraction` (0 to 1) of it.
class StatisticsFractionBar : public QWidget {
    Q_OBJECT
public:
    StatisticsFractionBar(double fraction, const QColor &colour, QWidget *parent = nullptr);
    double fraction() const { return m_fraction; }
    /// Draws the track in `track` instead of the colour at 12%.
    void setTrack(const QColor &track);
    /// Fills with a gradient from the colour at the left to the colour at `opacity` where the fill ends.
    void setFadeTo(qreal opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_colour;
    std::optional<QColor> m_track;
    qreal m_fadeTo = 1;
};

/// The achievement badges: two columns when the grid's own width is at least 360 px and one
/// below, each cell 2.8 times as wide as high, 12 px apart; as high as its rows.
class StatisticsAchievementGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int twoColumnsFrom = 360;
    static constexpr int spacing = 12;
    static constexpr double cellRatio = 2.8;

    explicit StatisticsAchievementGrid(const QList<QWidget *> &badges, QWidget *parent = nullptr);
    static int columnsFor(int width) { return width >= twoColumnsFrom ? 2 : 1; }
    int columns() const { return columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static double cellWidth(int width);

    QList<QWidget *> m_badges;
};

/// The card builders the statistics page's tabs share.
namespace StatisticsCards {
/// A glass card, `padding` inside, a vertical layout with `spacing`; with `onTap` it is tappable.
StatisticsGlassCard *buildGlassCard(bool dark, int padding = 16, int spacing = 12, std::function<void()> onTap = {});
/// The accent bar (primary to secondary), the icon in the primary colour and the bold title.
QWidget *buildSectionTitle(bool dark, const QString &title, IconName icon);
/// A glass card whose first row is `buildSectionTitle`.
StatisticsGlassCard *buildSectionCard(bool dark, IconName icon, const QString &title);
/// The gradient card "学习概览" with `row` at its bottom.
QWidget *buildHeaderSummaryCard(QWidget *row);
/// A centred column: the icon on a tile tinted with `colour`, the value (with `unit` in grey on
/// its baseline when there is one), the label in grey.
QWidget *buildStatItem(
    bool dark, IconName icon, const QColor &colour, const QString &label, const QString &unit, const QString &value);
/// The tile of one achievement: its icon circle, title, status mark, value and description.
QWidget *buildAchievementBadge(bool dark, const LearningAchievement &achievement);
/// The icon of an achievement's icon name; an unknown name gives the trophy.
IconName _getIconFromName(const QString &name);
/// A small figure tile tinted with `accent`: the value in bold in the colour over the label.
QWidget *buildMetricTile(bool dark, const QString &value, const QString &label, const QColor &accent);
} // namespace StatisticsCards

/// The phone layout's appear animation: each card fades in over 600 ms (ease-out cubic) while it
/// rises 20 px into place, once. A card built again under the same key while its animation runs
/// continues it; built again after it finished, it shows at once, fully visible.
class FadeInAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 600;
    static constexpr qreal rise = 20;

    using QObject::QObject;

    /// Animates `widget` as the card `key`.
    void apply(QWidget *widget, const QString &key);
    /// The progress (0 to 1, after the curve) of the card `key`; 1 once it has finished, 0 before
    /// it started.
    qreal progress(const QString &key) const;

private:
    QHash<QString, QPointer<QVariantAnimation>> m_running;
    QHash<QString, bool> m_done;
};
