/*
 * Draws the two clickable cards of the announcement list. The announcement card is split: its
 * title and summary are child widgets placed by a layout, while the background, icon row and
 * footer are painted in paintEvent. The layout leaves blank strips for the painted rows, so its
 * margins and spacings must change together with the paint offsets. The annual report card has no
 * children and paints everything inside a fixed height.
 */
#include "modules/announcement/views/announcement_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "widgets/elided_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kAnnouncementCardRadius = 20;
// A widget cannot paint outside its own rectangle, so the card is drawn inset by this much to
// leave room for its shadow. The bottom gets more because the unread shadow is shifted 6 down.
const QMargins kShadowRoom(4, 4, 4, 10);

QFont announcementCardUiFont(int px, QFont::Weight weight = QFont::Normal)
{
    return AppFont::font(px, weight);
}

/// The tinted box behind the summary.
class SummaryBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        // Theme colours are read at each paint, and dark mode takes a stronger tint.
        p.fillPath(shape, withOpacity(DesignTokens::primary(), DesignTokens::isDark() ? 0.12 : 0.05));
    }
};
} // namespace

// The parameter is moved from in the initialiser list, so the body must read m_announcement.
AnnouncementCard::AnnouncementCard(Announcement announcement, bool unread, QWidget *parent)
    : QAbstractButton(parent), m_announcement(std::move(announcement)), m_unread(unread)
{
    setObjectName(QStringLiteral("AnnouncementCard"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_announcement.title);
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    // The shadow room plus the padding: the left margin is 4 + 18 = 22, which lines the texts up
    // with the icon tile that paintEvent puts at box.left() + 18.
    column->setContentsMargins(kShadowRoom + QMargins(18, 18, 18, 16));
    column->setSpacing(12);
    column->addSpacing(44); // the icon row is painted
    m_title = new ElidedText(
        m_announcement.title, announcementCardUiFont(16, QFont::Bold), DesignTokens::mainText(dark), 2);
    m_title->setLineHeight(1.25);
    column->addWidget(m_title);
    m_summaryBox = new SummaryBox;
    auto *boxLayout = new QVBoxLayout(m_summaryBox);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    m_summary
        = new ElidedText(m_announcement.summary, announcementCardUiFont(13), DesignTokens::secondaryText(dark), 2);
    m_summary->setLineHeight(1.35);
    boxLayout->addWidget(m_summary);
    // A hidden widget takes no space in the layout, so a card without a summary shows no empty
    // tinted box.
    if (m_announcement.summary.isEmpty())
        m_summaryBox->hide();
    column->addWidget(m_summaryBox);
    // Takes up any extra height, so the strip kept for the footer stays at the bottom, where
    // paintEvent measures from.
    column->addStretch(1);
    column->addSpacing(20); // the footer row is painted
    // The child texts were given their fonts at construction and need new ones here; paintEvent
    // asks for its fonts each time it runs.
    ThemeWatch::onTextScaleChanged(this, [this] {
        m_title->setTextFont(announcementCardUiFont(16, QFont::Bold));
        m_summary->setTextFont(announcementCardUiFont(13));
        updateGeometry();
    });
}

QString AnnouncementCard::timeText() const
{
    return m_announcement.formattedCreateTime();
}

// Paints from back to front: shadow, fill, unread tint, border, icon row, footer. The child
// widgets are drawn over it afterwards.
void AnnouncementCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    const QColor secondary = DesignTokens::secondary();
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom));
    const QList<BoxShadow> shadows = m_unread ? QList<BoxShadow>{BoxShadow{withOpacity(primary, 0.22), 18, QPointF(0, 6), 0}}
                                              : DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    BoxShadowPainter::paint(p, box, kAnnouncementCardRadius, shadows);
    QPainterPath shape;
    shape.addRoundedRect(box, kAnnouncementCardRadius, kAnnouncementCardRadius);
    // The unread tint is almost transparent, so it needs this fill beneath it; alone it would let
    // the shadow show through.
    p.fillPath(shape, dark ? Palette::withAlpha(Palette::slate800, 230) : QColor(Qt::white));
    if (m_unread) {
        QLinearGradient tint(box.topLeft(), box.bottomRight());
        tint.setColorAt(0, withOpacity(primary, dark ? 0.16 : 0.07));
        tint.setColorAt(1, withOpacity(secondary, dark ? 0.1 : 0.04));
        p.fillPath(shape, tint);
        p.setPen(QPen(withOpacity(primary, 0.7), 2));
    } else {
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    }
    // No brush has been set yet, so this strokes the outline and leaves the fill as it is.
    p.drawPath(shape);

    const QRectF tile(box.left() + 18, box.top() + 18, 44, 44);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 14, 14);
    if (m_unread) {
        QLinearGradient fill(tile.topLeft(), tile.bottomRight());
        fill.setColorAt(0, primary);
        fill.setColorAt(1, secondary);
        p.fillPath(tileShape, fill);
        AppIcon::paint(p, Icons::campaign, tile.adjusted(11, 11, -11, -11), Qt::white);
        // Set from the right edge and centred on the tile. With box.right() at 304 the pill spans
        // 224 to 286.
        const QRectF pill(box.right() - 18 - 62, tile.center().y() - 12, 62, 24);
        QPainterPath pillShape;
        pillShape.addRoundedRect(pill, 12, 12);
        p.fillPath(pillShape, primary);
        // The pen is off so that the dot gets no outline, and must be set again before the text is
        // drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(pill.left() + 14, pill.center().y()), 3, 3);
        p.setFont(announcementCardUiFont(12, QFont::DemiBold));
        p.setPen(Qt::white);
        // The dot ends 17 from the pill's left edge; the text starts at 22 and has 32 of width.
        TextPaint::draw(p, pill.adjusted(22, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("未读"));
    } else {
        p.fillPath(tileShape, dark ? Palette::withAlpha(Qt::white, 20) : QColor(Palette::slate100));
        AppIcon::paint(p, Icons::campaign, tile.adjusted(11, 11, -11, -11),
                                DesignTokens::secondaryText(dark));
    }

    const QColor muted = DesignTokens::secondaryText(dark);
    // The row is 18 high above 16 of padding. In a card 200 high box.bottom() is 190, so the row
    // runs from 156 to 174, inside the strip from 154 to 174 that the layout keeps free.
    const qreal footerY = box.bottom() - 16 - 18;
    AppIcon::paint(p, Icons::access_time, QRectF(box.left() + 18, footerY + 1, 16, 16), muted);
    p.setFont(announcementCardUiFont(12));
    p.setPen(muted);
    TextPaint::draw(p, QRectF(box.left() + 40, footerY, box.width() / 2, 18), Qt::AlignVCenter | Qt::AlignLeft, timeText());
    p.setPen(primary);
    p.setFont(announcementCardUiFont(12, QFont::DemiBold));
    // The label ends 36 before the right edge and the chevron starts at 34, which leaves a gap of
    // 2.
    TextPaint::draw(p, QRectF(box.right() - 18 - 70, footerY, 52, 18), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("查看"));
    AppIcon::paint(p, Icons::chevron_right, QRectF(box.right() - 18 - 16, footerY + 1, 16, 16), primary);
}

AnnualReportCard::AnnualReportCard(int year, QWidget *parent)
    : QAbstractButton(parent), m_title(QString::number(year) + QStringLiteral("年度报告"))
{
    setObjectName(QStringLiteral("AnnualReportCard"));
    setCursor(Qt::PointingHandCursor);
    // The button does not draw this text, as paintEvent is replaced; it gives accessibility tools
    // a name to read.
    setText(m_title);
    // The vertical offsets in paintEvent rely on this height: the box spans 2 to 88, the title 20
    // to 46 and the line below it 48 to 70.
    setFixedHeight(96);
}

void AnnualReportCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -8);
    BoxShadowPainter::paint(
        p, box, 22, { BoxShadow{ Palette::withAlpha(Palette::tailwindRed500, 70), 18, QPointF(0, 6), 0 } });
    QPainterPath shape;
    shape.addRoundedRect(box, 22, 22);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(Palette::tailwindRed500));
    fill.setColorAt(1, QColor(Palette::tailwindOrange500));
    p.fillPath(shape, fill);
    const QRectF tile(box.left() + 18, box.center().y() - 24, 48, 48);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 14, 14);
    p.fillPath(tileShape, Palette::withAlpha(Qt::white, 55));
    AppIcon::paint(p, Icons::calendar_today, tile.adjusted(12, 12, -12, -12), Qt::white);
    p.setPen(Qt::white);
    p.setFont(announcementCardUiFont(18, QFont::Bold));
    // The text starts 82 from the box's left edge, so a width of box.width() - 140 ends it 58
    // before the right edge, clear of the chevron that starts at 40.
    TextPaint::draw(p, QRectF(tile.right() + 16, box.top() + 18, box.width() - 140, 26), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    p.setFont(announcementCardUiFont(13));
    p.setPen(Palette::withAlpha(Qt::white, 220));
    TextPaint::draw(p, QRectF(tile.right() + 16, box.top() + 46, box.width() - 140, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("查看你的年度学习数据"));
    AppIcon::paint(p, Icons::chevron_right, QRectF(box.right() - 40, box.center().y() - 11, 22, 22),
                            Qt::white);
}
