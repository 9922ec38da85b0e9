#pragma once

#include "base/bean/learning_day_record_dto.h"
#include "base/bean/learning_time_slot_dto.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

/// The drawing rules of the statistics charts.
namespace StatisticsCharts {
/// The largest count × 1.2 when above 10, else 10.
double scaleTop(const QList<LearningDayRecordDto> &days);
/// The chart height minus 32, within 40..200.
int barAreaHeight(int available);
/// "今天", "昨天", else "M/d"; an unreadable date shows its last five characters (the whole text
/// when shorter).
QString _formatDateLabel(const QString &date, const QDate &today);
/// The day of the month without leading zeros; empty for an unreadable date.
QString _extractDay(const QString &date);
/// Fill opacity of a learned calendar day: words / 50 within 0.3..1.0.
double calendarOpacity(qint64 words);
} // namespace StatisticsCharts

/// The seven-day bar chart: one column per day (count, bar, date label). A held mouse press
/// selects a bar and shows its tooltip on the window's effects layer; a click opens the day's
/// figures in a dialog.
class SevenDaysBarChart : public QWidget {
    Q_OBJECT
public:
    /// Width : height.
    static constexpr double aspectRatio = 1.7;
    /// The tooltip's top-left corner from the press point.
    static constexpr QPoint tooltipOffset{ -50, -80 };

    explicit SevenDaysBarChart(QList<LearningDayRecordDto> days, QWidget *parent = nullptr);
    ~SevenDaysBarChart() override;

    int selected() const { return m_selected; }
    QSize sizeHint() const override { return { 340, heightForWidth(340) }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(width / aspectRatio); }
    QRectF barRect(int index) const;
    /// The tooltip on screen, or null.
    QWidget *tooltip() const { return m_tooltip; }

Q_SIGNALS:
    void dayClicked(const LearningDayRecordDto &day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int columnAt(const QPointF &pos) const;
    void showTooltip(int index, const QPoint &at);
    void removeTooltip();
    void _showDetailDialog(const LearningDayRecordDto &day);

    QList<LearningDayRecordDto> m_days;
    int m_selected = -1;
    int m_pressed = -1;
    bool m_held = false;
    quint64 m_pressSerial = 0;
    /// Lives on the window's effects layer, not in this chart: it goes with the chart.
    QPointer<QWidget> m_tooltip;
};

/// The 30-day calendar grid: rows of seven 36 px cells shaded by the words learned.
class LearningCalendarGrid : public QWidget {
    Q_OBJECT
public:
    explicit LearningCalendarGrid(QList<LearningDayRecordDto> days, QWidget *parent = nullptr);
    int rows() const { return int((m_days.size() + 6) / 7); }
    QSize sizeHint() const override { return { 320, rows() * 44 }; }
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF cellRect(int index) const;

    QList<LearningDayRecordDto> m_days;
};
