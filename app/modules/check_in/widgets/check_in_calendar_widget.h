#pragma once

#include "modules/check_in/models/check_in_models.h"

#include <QDate>
#include <QList>
#include <QWidget>

class CheckInController;
class GlyphButton;
class QLabel;
class WrapRow;

/// The painted grid of a month: seven square columns, 3 px apart, every row shown.
class CheckInCalendarGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = 3;

    explicit CheckInCalendarGrid(QWidget *parent = nullptr);

    void setDays(QList<CalendarDay> days, QDate displayedMonth, QDate today, bool dark);
    const QList<CalendarDay> &days() const { return m_days; }
    /// Whether the cell at `index` belongs to the displayed month (taps and icons only there).
    bool isInMonth(int index) const;
    QRectF cellRect(int index) const;
    /// The cell under `pos`, or -1.
    int cellAt(QPoint pos) const;

    std::function<void(const CalendarDay &)> onDayTapped;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int rows() const { return int((m_days.size() + 6) / 7); }
    qreal side(int width) const;

    QList<CalendarDay> m_days;
    QDate m_month;
    QDate m_today;
    bool m_dark = false;
};

/// The month calendar of the check-in page: the header with the month arrows, the weekday row,
/// the grid of the controller's days and the legend. A tap on a day of the month opens its
/// detail, or the make-up options when it can still be made up.
class CheckInCalendarWidget : public QWidget {
    Q_OBJECT
public:
    explicit CheckInCalendarWidget(CheckInController *controller, QWidget *parent = nullptr);

    /// "2026年3月".
    static QString monthTitle(const QDate &month);
    QString title() const;
    CheckInCalendarGrid *grid() const { return m_grid; }
    GlyphButton *previousButton() const { return m_previous; }
    GlyphButton *nextButton() const { return m_next; }

private:
    void refresh();
    void restyle();

    CheckInController *m_controller;
    QLabel *m_title = nullptr;
    GlyphButton *m_previous = nullptr;
    GlyphButton *m_next = nullptr;
    QList<QLabel *> m_weekdays;
    CheckInCalendarGrid *m_grid = nullptr;
    WrapRow *m_legend = nullptr;
};
