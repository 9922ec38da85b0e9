/*
 * Draws day records as a bar chart that answers taps and holds, and as a calendar of seven cells a
 * row with tooltips. The free functions turn word counts and dates into scales, labels and
 * opacities for both widgets to paint with. In the chart, a press starts a timer and the release
 * decides what it was: a hold shows figures in a tooltip, a tap emits the day and opens its
 * dialog. The press state and its serial number link these steps. The tooltip belongs to the
 * window's effects layer, so the chart has to remove it itself.
 */
#include "modules/statistics/views/statistics_charts.h"

#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "global/services/learning_statistics_storage_service.h"
#include "modules/statistics/views/day_detail_dialog.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/outside_text.h"
#include "widgets/plain_ui.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace StatisticsCharts {

// The word count that would fill the whole bar area. It is at least 10, so an empty or all-zero
// list never causes a division by zero and small counts stay low: a maximum of 10 gives 10, while
// 50 gives 60 and the tallest bar fills five sixths.
double scaleTop(const QList<LearningDayRecordDto> &days)
{
    qint64 largest = 0;
    for (const LearningDayRecordDto &d : days)
        largest = std::max(largest, d.wordCount);
    return largest > 10 ? double(largest) * 1.2 : 10.0;
}

// Takes 32 px off for the text, 20 of them under the bars where barRect puts the base line. A
// height of 150 gives 118; heights under 72 give 40 and those over 232 give 200.
int barAreaHeight(int available)
{
    return std::clamp(available - 32, 40, 200);
}

QString _formatDateLabel(const QString &date, const QDate &today)
{
    const std::optional<QDate> day = LearningStatisticsStorageService::_parseDate(date);
    // Text that does not parse is still shown, cut to its last five characters, so a bad record
    // keeps its label.
    if (!day)
        return date.size() < 5 ? date : date.right(5);
    // Positive for past days. A future date is negative, misses both words below and is written as
    // month/day without padding, such as 3/7.
    const qint64 diff = day->daysTo(today);
    if (diff == 0)
        return QStringLiteral("今天");
    if (diff == 1)
        return QStringLiteral("昨天");
    return QStringLiteral("%1/%2").arg(day->month()).arg(day->day());
}

QString _extractDay(const QString &date)
{
    const std::optional<QDate> day = LearningStatisticsStorageService::_parseDate(date);
    return day ? QString::number(day->day()) : QString();
}

// Full colour from 50 words on and a floor of 0.3, so a learned day with few words stays visible:
// 10 words would be 0.2 and becomes 0.3, 25 words give 0.5.
double calendarOpacity(qint64 words)
{
    return std::clamp(double(words) / 50.0, 0.3, 1.0);
}

} // namespace StatisticsCharts

namespace {
constexpr qint64 holdMs = 500;
// Used as the reach to either side of a column's centre, so a target is up to 48 px wide.
constexpr int columnWidth = 24;
} // namespace

SevenDaysBarChart::SevenDaysBarChart(QList<LearningDayRecordDto> days, QWidget *parent)
    : QWidget(parent), m_days(std::move(days))
{
    setObjectName(QStringLiteral("sevenDaysBarChart"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

SevenDaysBarChart::~SevenDaysBarChart()
{
    // The layer owns the tooltip, and its tap handler captures this chart, so it must not outlive
    // the chart on screen.
    removeTooltip();
}

void SevenDaysBarChart::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    removeTooltip();
}

QRectF SevenDaysBarChart::barRect(int index) const
{
    if (index < 0 || index >= m_days.size())
        return {};
    const int n = int(m_days.size());
    const double slot = double(width()) / n;
    const double cx = slot * (index + 0.5);
    const int area = StatisticsCharts::barAreaHeight(height());
    const double top = StatisticsCharts::scaleTop(m_days);
    const double barWidth = index == m_selected ? 20 : 16;
    const double barHeight = double(m_days[index].wordCount) / top * area;
    const double bottom = height() - 20;
    return QRectF(cx - barWidth / 2, bottom - barHeight, barWidth, barHeight);
}

// Only x counts, so a press above a short bar or on its label still hits that day. In 50 px slots
// the outermost pixel on each side is more than 24 px from the centre and gives -1.
int SevenDaysBarChart::columnAt(const QPointF &pos) const
{
    if (m_days.isEmpty() || width() <= 0)
        return -1;
    const double slot = double(width()) / m_days.size();
    const int index = int(pos.x() / slot);
    const double cx = slot * (index + 0.5);
    if (index < 0 || index >= m_days.size() || std::abs(pos.x() - cx) > columnWidth)
        return -1;
    return index;
}

void SevenDaysBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor text = DesignTokens::mainText(dark);
    const int area = StatisticsCharts::barAreaHeight(height());
    const double bottom = height() - 20;
    const QDate today = fw::Clock::instance().now().date();
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    for (int i = 0; i < m_days.size(); ++i) {
        const LearningDayRecordDto &d = m_days[i];
        const QRectF bar = barRect(i);
        // Takes its x and width from the bar, so the track widens together with a selected bar.
        const QRectF track(bar.x(), bottom - area, bar.width(), area);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 6, 6);
        p.fillPath(trackPath, StatisticsPalette::withAlpha(text, 0.05));
        if (bar.height() > 0) {
            QLinearGradient g(bar.bottomLeft(), bar.topLeft());
            const bool selected = i == m_selected;
            if (selected)
                BoxShadowPainter::paint(p, bar, 6,
                    { BoxShadow{ StatisticsPalette::withAlpha(DesignTokens::primary(), 0.45), 12, QPointF(0, 2), 0 } });
            if (d.hasLearned) {
                g.setColorAt(0, StatisticsPalette::withAlpha(DesignTokens::primary(), selected ? 0.9 : 1.0));
                g.setColorAt(1, StatisticsPalette::withAlpha(DesignTokens::secondary(), selected ? 0.9 : 1.0));
            } else {
                g.setColorAt(0, StatisticsPalette::withAlpha(StatisticsPalette::lightSlate(), 0.3));
                g.setColorAt(1, StatisticsPalette::withAlpha(StatisticsPalette::lightSlate(), 0.2));
            }
            QPainterPath barPath;
            // The shape reaches 6 px below the bar and the clip cuts that part off, which leaves
            // the upper corners round and the foot flat on the base line.
            barPath.addRoundedRect(bar.adjusted(0, 0, 0, 6), 6, 6);
            p.save();
            p.setClipRect(bar);
            p.fillPath(barPath, g);
            p.restore();
        }
        const QRectF column(bar.center().x() - 30, 0, 60, height());
        p.setPen(text);
        if (d.wordCount > 0) {
            QFont bold = small;
            bold.setBold(true);
            p.setFont(bold);
            // Placed above the track and not above the bar, so the counts of all days share one
            // line whatever their heights.
            TextPaint::draw(p, QRectF(column.x(), bottom - area - 16, column.width(), 14), Qt::AlignCenter,
                QString::number(d.wordCount));
            p.setFont(small);
        }
        p.setPen(DesignTokens::secondaryText(dark));
        TextPaint::draw(p, QRectF(column.x(), bottom + 4, column.width(), 14), Qt::AlignCenter,
            StatisticsCharts::_formatDateLabel(d.date, today));
    }
}

void SevenDaysBarChart::mousePressEvent(QMouseEvent *event)
{
    m_pressed = columnAt(event->position());
    m_held = false;
    // Both press and release raise the serial, so a timer left over from an earlier press finds
    // another number and does nothing.
    const quint64 serial = ++m_pressSerial;
    if (m_pressed < 0)
        return;
    const QPoint at = event->position().toPoint();
    // A press held long enough selects the bar and shows its figures beside the pointer.
    fw::Clock::instance().singleShot(holdMs, this, [this, serial, at] {
        if (serial != m_pressSerial || m_pressed < 0)
            return;
        m_held = true;
        m_selected = m_pressed;
        update();
        showTooltip(m_pressed, at);
    });
}

void SevenDaysBarChart::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = m_pressed;
    const bool held = m_held;
    // Raised before anything else is decided, so a release within 500 ms cancels the pending hold.
    // The state is copied first because it is reset here.
    ++m_pressSerial;
    m_pressed = -1;
    m_held = false;
    if (held) {
        m_selected = -1;
        update();
        // The tooltip lingers 100 ms after the finger lifts. A new one needs another 500 ms hold,
        // so this timer cannot take away its successor.
        fw::Clock::instance().singleShot(100, this, [this] { removeTooltip(); });
        return;
    }
    // A tap counts only when it ends on the column where it began. The check for -1 is needed
    // because two misses would also compare equal.
    if (index >= 0 && index == columnAt(event->position())) {
        const LearningDayRecordDto day = m_days[index];
        Q_EMIT dayClicked(day);
        _showDetailDialog(day);
    }
}

void SevenDaysBarChart::_showDetailDialog(const LearningDayRecordDto &day)
{
    DayDetailDialog::open(day);
}

void SevenDaysBarChart::showTooltip(int index, const QPoint &at)
{
    removeTooltip();
    fw::AppWindow *window = fw::AppWindow::current();
    QWidget *layer = window ? window->effectsLayer() : nullptr;
    if (!layer)
        return;
    const bool dark = DesignTokens::isDark();
    const LearningDayRecordDto &d = m_days[index];
    // The 10 and 8 px of padding are enlarged by the same margins that setOuterMargins gets below,
    // so the two sets must change together.
    auto *tip = PlainUi::tapPanel(StatisticsPalette::withAlpha(DesignTokens::cardColor(dark), 0.96), 8,
        QBoxLayout::TopToBottom, QMargins(10, 8, 10, 8) + QMargins(4, 2, 4, 6), 2,
        StatisticsPalette::withAlpha(DesignTokens::primary(), 0.3), 1);
    tip->setObjectName(QStringLiteral("sevenDaysTooltip"));
    RoundedPanel::Style style = tip->panelStyle();
    style.shadows = { BoxShadow{ StatisticsPalette::withAlpha(StatisticsPalette::navy(), 0.15), 8, QPointF(0, 2), 0 } };
    tip->setPanelStyle(style);
    tip->setOuterMargins(QMargins(4, 2, 4, 6));
    tip->onTap = [this] { removeTooltip(); };
    PlainUi::boxOf(tip)->addWidget(PlainUi::label(d.date, 12, QFont::Bold, DesignTokens::mainText(dark)));
    for (const QString &line :
        { QStringLiteral("学习: %1 词").arg(d.wordCount), QStringLiteral("时长: %1 分钟").arg(d.durationMinutes) })
        PlainUi::boxOf(tip)->addWidget(PlainUi::label(line, 11, QFont::Normal, DesignTokens::secondaryText(dark)));
    // Hands ownership to the layer. Changing the parent also hides the widget, hence the show()
    // further down.
    tip->setParent(layer);
    // The size has to be settled before the position is clamped with it.
    tip->adjustSize();
    // The point goes from chart to window to layer coordinates; mapTo requires the window to be an
    // ancestor of the chart.
    const QPoint inLayer = layer->mapFrom(window, mapTo(window, at)) + tooltipOffset;
    // Keeps the tooltip inside the layer: one 120 px wide in a 360 px layer starts at 240 at most.
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow, so
    // an oversized tooltip starts at 0.
    tip->move(std::clamp(inLayer.x(), 0, std::max(0, layer->width() - tip->width())),
        std::clamp(inLayer.y(), 0, std::max(0, layer->height() - tip->height())));
    tip->show();
    tip->raise();
    m_tooltip = tip;
}

void SevenDaysBarChart::removeTooltip()
{
    if (m_tooltip) {
        m_tooltip->hide();
        // Deletion is deferred because this also runs from the tooltip's own tap handler, where
        // deleting it at once would destroy the object still handling the tap.
        m_tooltip->deleteLater();
        m_tooltip = nullptr;
    }
}

LearningCalendarGrid::LearningCalendarGrid(QList<LearningDayRecordDto> days, QWidget *parent)
    : QWidget(parent), m_days(std::move(days))
{
    setObjectName(QStringLiteral("learningCalendarGrid"));
    setMinimumHeight(rows() * 44);
}

// Cells are 36 px in rows 44 px apart, with equal gaps between and beside them. The gap depends on
// the row's own count, so a short last row spreads out: at 360 px seven cells have gaps of 13.5 px
// and three have 63 px. The index must be valid, as it is not checked.
QRectF LearningCalendarGrid::cellRect(int index) const
{
    const int row = index / 7;
    const int inRow = int(std::min<qsizetype>(7, m_days.size() - row * 7));
    const int col = index % 7;
    const double gap = (width() - inRow * 36.0) / (inRow + 1);
    return QRectF(gap + col * (36 + gap), row * 44, 36, 36);
}

void LearningCalendarGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor border = DesignTokens::getThemeBorderColor(dark);
    QFont f = font();
    f.setPixelSize(13);
    for (int i = 0; i < m_days.size(); ++i) {
        const LearningDayRecordDto &d = m_days[i];
        const QRectF cell = cellRect(i);
        QPainterPath path;
        // The pen is centred on the path, so the half pixel inset keeps the 1 px border within the
        // cell.
        path.addRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        if (d.hasLearned) {
            p.fillPath(path,
                StatisticsPalette::withAlpha(DesignTokens::primary(), StatisticsCharts::calendarOpacity(d.wordCount)));
            p.setPen(QPen(StatisticsPalette::withAlpha(DesignTokens::primary(), 0.5), 1));
        } else {
            p.fillPath(path, StatisticsPalette::withAlpha(border, 0.5));
            p.setPen(QPen(border, 1));
        }
        p.drawPath(path);
        f.setBold(d.hasLearned);
        p.setFont(f);
        p.setPen(d.hasLearned ? StatisticsPalette::white() : DesignTokens::secondaryText(dark));
        TextPaint::draw(p, cell, Qt::AlignCenter, StatisticsCharts::_extractDay(d.date));
    }
}

bool LearningCalendarGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < m_days.size(); ++i) {
            if (cellRect(i).contains(help->pos())) {
                const LearningDayRecordDto &d = m_days[i];
                // The date is the server's text.
                QToolTip::showText(help->globalPos(),
                    OutsideText::toolTip(QStringLiteral("%1\n学习: %2词\n时长: %3分钟")
                                             .arg(d.date)
                                             .arg(d.wordCount)
                                             .arg(d.durationMinutes)),
                    this);
                return true;
            }
        }
        // Between cells the previous day's text is hidden, and the event still counts as handled.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
