/*
 * Paints a month of check-in days and turns taps into controller calls. Changes to the
 * controller's month or days run refresh(), which hands the list to the grid; taps travel back
 * through onDayTapped. The grid places days purely by list position, seven to a row, so the list
 * must begin on a Monday to match the weekday header. A theme switch goes through restyle(), which
 * recolours the header, replaces the legend and passes the days again with the new dark flag.
 */
#include "modules/check_in/widgets/check_in_calendar_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/clock.h"
#include "modules/check_in/check_in_controller.h"
#include "modules/check_in/check_in_palette.h"
#include "widgets/glyph_button.h"
#include "widgets/plain_ui.h"
#include "widgets/wrap_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Expects exactly the form "2026-03-05"; other text gives an invalid date. Such a cell counts as
// outside the month and is drawn without a number.
QDate dateOf(const CalendarDay &day)
{
    return QDate::fromString(day.date, QStringLiteral("yyyy-MM-dd"));
}

/// A small swatch and its label.
class LegendItem : public QWidget {
public:
    LegendItem(const QString &text, QColor fill, QColor border, bool dark) : m_fill(fill), m_border(border)
    {
        auto *row = PlainUi::hbox(this, 6);
        // The left margin keeps the text clear of the swatch, which is painted directly and
        // unknown to the layout: it covers x from 1 to 13, leaving 5 px before the label.
        row->setContentsMargins(18, 0, 0, 0);
        row->addWidget(PlainUi::label(text, 11, QFont::Normal, CheckInPalette::muted(dark)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF swatch(1, (height() - 12) / 2.0, 12, 12);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(swatch, 3, 3);
    }

private:
    QColor m_fill;
    QColor m_border;
};

} // namespace

// The cells are square, so the height follows from the width and the policy has to say so.
CheckInCalendarGrid::CheckInCalendarGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CheckInCalendarGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CheckInCalendarGrid::setDays(QList<CalendarDay> days, QDate displayedMonth, QDate today, bool dark)
{
    // Must be read before the list is replaced, since rows() counts the current days. Going from
    // 35 to 42 days changes 5 rows to 6 and needs a new layout; with the same row count a repaint
    // is enough.
    const int oldRows = rows();
    m_days = std::move(days);
    m_month = displayedMonth;
    m_today = today;
    m_dark = dark;
    if (oldRows != rows())
        updateGeometry();
    update();
}

// Accepts any index, including the -1 from cellAt, so callers need no bounds check of their own.
bool CheckInCalendarGrid::isInMonth(int index) const
{
    if (index < 0 || index >= m_days.size())
        return false;
    const QDate d = dateOf(m_days[index]);
    return d.isValid() && d.year() == m_month.year() && d.month() == m_month.month();
}

// Seven columns have six gaps between them: a width of 361 gives (361 - 18) / 7 = 49. Widths below
// 18 give 0 instead of a negative side.
qreal CheckInCalendarGrid::side(int width) const
{
    return std::max(0.0, (width - 6.0 * gap) / 7.0);
}

// Five rows at width 361 need 5 * 49 + 4 * 3 = 257. Rounding up keeps a fractional last row from
// being cut off, and the zero case avoids a height of -3 for an empty list.
int CheckInCalendarGrid::heightForWidth(int width) const
{
    const int r = rows();
    return r == 0 ? 0 : int(std::ceil(r * side(width) + (r - 1) * gap));
}

QSize CheckInCalendarGrid::sizeHint() const
{
    return { 320, heightForWidth(320) };
}

// Index 9 is row 1, column 2; with a side of 49 it starts at x 104, y 52. Painting and hit testing
// both use this, so they agree after a resize.
QRectF CheckInCalendarGrid::cellRect(int index) const
{
    const qreal s = side(width());
    const int row = index / 7;
    const int column = index % 7;
    return { column * (s + gap), row * (s + gap), s, s };
}

// A position inside one of the gaps belongs to no cell and also gives -1.
int CheckInCalendarGrid::cellAt(QPoint pos) const
{
    for (int i = 0; i < m_days.size(); ++i)
        if (cellRect(i).contains(pos))
            return i;
    return -1;
}

void CheckInCalendarGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = CheckInPalette::rgba(CheckInPalette::orange);
    for (int i = 0; i < m_days.size(); ++i) {
        const CalendarDay &day = m_days[i];
        const QRectF box = cellRect(i);
        const QDate date = dateOf(day);
        const bool inMonth = isInMonth(i);
        const bool today = date == m_today;
        const QString number = date.isValid() ? QString::number(date.day()) : QString();
        // The number takes 32% of the cell height, kept between 10 and 18: a 49 px cell gives
        // 15.68.
        QFont font = AppFont::font(
            std::clamp(box.height() * 0.32, 10.0, 18.0), today && inMonth ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        // Days of the neighbouring months get only a number, with no background, border or icons,
        // even if they have a status.
        if (!inMonth) {
            painter.setPen(CheckInPalette::outsideNumber(m_dark));
            TextPaint::draw(painter, box, Qt::AlignCenter, number);
            continue;
        }
        const CheckInPalette::CellLook look = CheckInPalette::cellLook(day.status, today, m_dark);
        QPainterPath path;
        // Half of the 1.5 px border falls outside its path, so the path is inset by 0.75 to keep
        // the stroke within the cell.
        const QRectF inner = box.adjusted(0.75, 0.75, -0.75, -0.75);
        path.addRoundedRect(inner, 8, 8);
        painter.fillPath(path, look.background);
        // The make-up badge of an earlier cell can leave a brush set, which would paint over the
        // background just filled.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(look.border, 1.5));
        painter.drawPath(path);
        painter.setPen(look.number);
        TextPaint::draw(painter, box, Qt::AlignCenter, number);
        // Icons take 30% of the cell width up to 12 px: a 30 px cell gets 9, a 49 px cell gets 12.
        const qreal icon = std::min(12.0, box.width() * 0.3);
        const QRectF corner(box.right() - icon - 2, box.top() + 2, icon, icon);
        if (day.status == CheckInDayStatus::checked && day.isMakeUp) {
            // A filled box with a plus: the day was made up.
            painter.setPen(Qt::NoPen);
            painter.setBrush(look.border);
            painter.drawRoundedRect(corner, 2, 2);
            // The plus uses the cell's background colour, so it looks cut out of the badge.
            AppIcon::paint(painter, Icons::add, corner.adjusted(1, 1, -1, -1), look.background);
        } else if (day.status == CheckInDayStatus::checked) {
            AppIcon::paint(painter, Icons::check, corner, look.border);
        }
        if (day.status == CheckInDayStatus::missed)
            AppIcon::paint(painter, Icons::close, corner, look.border);
        // Independent of the status and placed in the lower corner, so it can appear together with
        // the cross of a missed day.
        if (day.canMakeUp)
            AppIcon::paint(painter, Icons::add_circle_outline,
                QRectF(box.right() - icon - 2, box.bottom() - icon - 2, icon, icon), orange);
    }
}

void CheckInCalendarGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = cellAt(event->position().toPoint());
    if (!isInMonth(index) || !onDayTapped)
        return;
    // A copy, because the handler may lead to setDays(), which replaces the list while the day is
    // still in use.
    const CalendarDay day = m_days[index];
    onDayTapped(day);
}

// The controller may be null: the header, weekdays and legend are still built, but the title and
// the grid stay empty and the arrows do nothing.
CheckInCalendarWidget::CheckInCalendarWidget(CheckInController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("CheckInCalendarWidget"));
    const bool dark = DesignTokens::isDark();
    auto *column = PlainUi::vbox(this, 10);
    auto *header = PlainUi::hbox(nullptr, 8);
    m_previous = new GlyphButton(Icons::chevron_left, 24, CheckInPalette::heading(dark), 36);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_next = new GlyphButton(Icons::chevron_right, 24, CheckInPalette::heading(dark), 36);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_title = PlainUi::label(QString(), 17, QFont::Bold, CheckInPalette::heading(dark), Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    header->addWidget(m_previous);
    header->addWidget(m_title, 1);
    header->addWidget(m_next);
    column->addLayout(header);
    // The same gap as the grid and equal stretch factors keep the weekday names above their
    // columns.
    auto *weekdays = PlainUi::hbox(nullptr, CheckInCalendarGrid::gap);
    for (const QString &name : { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
             QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日") }) {
        QLabel *l = PlainUi::label(name, 12, QFont::DemiBold, CheckInPalette::muted(dark), Qt::AlignCenter);
        weekdays->addWidget(l, 1);
        m_weekdays << l;
    }
    column->addLayout(weekdays);
    m_grid = new CheckInCalendarGrid;
    column->addWidget(m_grid);
    m_legend = new WrapRow(14, 6);
    column->addWidget(m_legend);

    if (m_controller) {
        connect(m_previous, &GlyphButton::clicked, this, [this] { m_controller->previousMonth(); });
        connect(m_next, &GlyphButton::clicked, this, [this] { m_controller->nextMonth(); });
        m_grid->onDayTapped = [this](const CalendarDay &day) {
            if (day.canMakeUp)
                m_controller->mostrarMakeUpOptions(day);
            else
                m_controller->mostrarCheckInDetail(day);
        };
        fw::bindView(this, { m_controller->currentMonth.notifier(), m_controller->calendarDays.notifier() },
            [this] { refresh(); });
    }
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
    // Fills the legend, which is still an empty row at this point; refresh() then sets the title,
    // which restyle() leaves alone.
    restyle();
    refresh();
}

QString CheckInCalendarWidget::monthTitle(const QDate &month)
{
    return QString::number(month.year()) + QStringLiteral("年") + QString::number(month.month()) + QStringLiteral("月");
}

QString CheckInCalendarWidget::title() const
{
    return m_title->text();
}

// Today's date is read anew on each call. After midnight the highlight therefore moves only with
// the next data change or theme switch.
void CheckInCalendarWidget::refresh()
{
    if (!m_controller)
        return;
    const QDate month = m_controller->currentMonth();
    m_title->setText(monthTitle(month));
    m_grid->setDays(m_controller->calendarDays(), month, fw::Clock::instance().now().date(), DesignTokens::isDark());
}

void CheckInCalendarWidget::restyle()
{
    const bool dark = DesignTokens::isDark();
    PlainUi::setColour(m_title, CheckInPalette::heading(dark));
    m_previous->setColour(CheckInPalette::heading(dark));
    m_next->setColour(CheckInPalette::heading(dark));
    for (QLabel *l : m_weekdays)
        PlainUi::setColour(l, CheckInPalette::muted(dark));
    // Legend items keep the colours they were created with, so a theme switch needs new ones. The
    // new row takes the old one's place in the column before the old one is deleted with its
    // items.
    auto *legend = new WrapRow(14, 6);
    layout()->replaceWidget(m_legend, legend);
    delete m_legend;
    m_legend = legend;
    // Taken from the grid's own cell look, so this swatch matches the painted cells in both
    // themes.
    const CheckInPalette::CellLook past = CheckInPalette::cellLook(CheckInDayStatus::past, false, dark);
    m_legend->addWidget(
        new LegendItem(QStringLiteral("已打卡"), CheckInPalette::legendGreen(), CheckInPalette::legendGreen(), dark));
    m_legend->addWidget(
        new LegendItem(QStringLiteral("已断签"), CheckInPalette::legendRed(), CheckInPalette::legendRed(), dark));
    m_legend->addWidget(
        new LegendItem(QStringLiteral("今天"), CheckInPalette::legendBlue(), CheckInPalette::legendBlue(), dark));
    m_legend->addWidget(new LegendItem(QStringLiteral("过去无需签到"), past.background, past.border, dark));
    m_legend->addWidget(
        new LegendItem(QStringLiteral("未来"), CheckInPalette::legendGrey(), CheckInPalette::legendGrey(), dark));
    // The grid stores the dark flag and receives it only through setDays(), so the unchanged days
    // are sent again.
    if (m_controller)
        m_grid->setDays(
            m_controller->calendarDays(), m_controller->currentMonth(), fw::Clock::instance().now().date(), dark);
}
