#pragma once

#include "design/box_shadow.h"
#include "global/services/holiday_info.h"

#include <QWidget>

#include <functional>

class CachedLayer;
class QPainter;

/// The holiday card that drops in at the top of the window: the emoji badge, the holiday's name
/// and greeting (two lines at most) and a close mark. A click anywhere on the card runs
/// `onDismiss`, as the close mark does. It sits 16 px from the window's sides, 10 px below the app
/// bar at the top of the page on screen (or the window's top without one), and follows the
/// window's width. Under a top app bar it is as wide as the bar, so a side bar beside the page
/// stays uncovered.
class HolidayBannerOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 entranceMs = 600;

    HolidayBannerOverlay(HolidayInfo holiday, std::function<void()> onDismiss, QWidget *parent = nullptr);
    ~HolidayBannerOverlay() override;

    const HolidayInfo &holiday() const { return m_holiday; }
    /// The card's rectangle in this widget (the rest is room for its shadow).
    QRectF cardRect() const;
    /// The card's shadow as painted, under `cardRect()` with corner `cardRadius`.
    static constexpr qreal cardRadius = 16;
    QList<BoxShadow> cardShadows() const;
    /// The close mark's touch area in this widget.
    QRectF closeRect() const;
    /// The greeting as painted: at most two lines, the last cut with an ellipsis when needed.
    QStringList greetingLines() const;

    /// One stretch of a greeting line and whether it is emoji, drawn from the emoji face: the text
    /// face would break an emoji sequence ("🏃‍♂️") into its parts.
    struct TextRun {
        QString text;
        bool emoji = false;
        bool operator==(const TextRun &) const = default;
    };
    static QList<TextRun> textRuns(const QString &line);

    /// Taken out of its window by the dismiss action; it is deleted soon after.
    bool isRemoved() const { return m_removed; }
    void markRemoved() { m_removed = true; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    /// The page's top app bar in the window; empty without one.
    QRect topAppBar() const;
    int cardHeight(int cardWidth) const;
    QStringList greetingLinesFor(int textWidth) const;
    int textWidthFor(int cardWidth) const;
    double entrance() const;
    void scheduleFrame();
    /// The card at `entrance` (0 to 1): shadow, fill, badge, texts and close mark.
    void paintCard(QPainter &p, double entrance) const;

    HolidayInfo m_holiday;
    std::function<void()> m_onDismiss;
    qint64 m_createdMs = 0;
    bool m_removed = false;
    bool m_pressed = false;
    CachedLayer *m_card = nullptr;
};
