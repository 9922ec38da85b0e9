/*
 * Shows the newest announcements as clickable painted rows inside a card and keeps them in step
 * with an observable list. The constructor builds the fixed frame, header, button and card, then
 * subscribes to the list; a change leads to rebuild, which drops the old rows and makes new ones.
 * Rows copy their item, so they paint and navigate without going back to the list. The list itself
 * is held by reference, and clicks leave through openDiscoverRoute.
 */
#include "modules/feeds/views/bottom_announcement_list.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "modules/feeds/views/discover_tile.h"
#include "design/app_icon.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QFont bottomAnnouncementListUiFont(int px, QFont::Weight weight = QFont::Normal)
{
    return AppFont::font(px, weight);
}

/// One announcement row: title and summary on one line each, a chevron at the end, and a thin
/// divider below unless it is the last row.
class AnnouncementRow : public QAbstractButton {
public:
    AnnouncementRow(AnnouncementData item, bool last) : m_item(std::move(item)), m_last(last)
    {
        setCursor(Qt::PointingHandCursor);
        // The fixed height fits the painted lines: the title takes 12 to 34 and the summary 36 to
        // 56, which leaves 12 below.
        setFixedHeight(68);
        // The texts are only painted, so the title is also set as accessible name and button text
        // for code that asks the widget.
        setAccessibleName(m_item.title);
        setText(m_item.title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        if (isDown() || underMouse())
            p.fillRect(rect(), withOpacity(DesignTokens::primary(), dark ? 0.12 : 0.05));
        // 16 is the left inset and 44 the room for the chevron. In a row 320 wide the text gets
        // 260 and ends at 276, 8 before the chevron at 284.
        const qreal textWidth = width() - 16 - 44;
        const QFont titleFont = bottomAnnouncementListUiFont(15, QFont::DemiBold);
        const QFont summaryFont = bottomAnnouncementListUiFont(12);
        p.setFont(titleFont);
        p.setPen(DesignTokens::mainText(dark));
        TextPaint::draw(p, QRectF(16, 12, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(m_item.title, Qt::ElideRight, textWidth));
        p.setFont(summaryFont);
        p.setPen(DesignTokens::secondaryText(dark));
        TextPaint::draw(p, QRectF(16, 36, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(summaryFont).elidedText(m_item.summary, Qt::ElideRight, textWidth));
        AppIcon::paint(p, Icons::chevron_right, QRectF(width() - 36, height() / 2.0 - 9, 18, 18),
                                DesignTokens::secondaryText(dark));
        if (!m_last) {
            p.setPen(QPen(DesignTokens::divider(dark), 1));
            // The half pixel centres the 1 wide pen on the bottom pixel row, y 67.5 in a row 68
            // high, so the line is not smeared over two rows by antialiasing.
            p.drawLine(QPointF(16, height() - 0.5), QPointF(width() - 16, height() - 0.5));
        }
    }

private:
    AnnouncementData m_item;
    bool m_last;
};

/// "查看全部 ›".
class ViewAllButton : public QAbstractButton {
public:
    ViewAllButton()
    {
        setText(QStringLiteral("查看全部"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(90, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(bottomAnnouncementListUiFont(13, QFont::Medium));
        p.setPen(DesignTokens::primary());
        // The label is right-aligned against the chevron: at the fixed width of 90 it ends at 74
        // and the chevron starts at 75.
        TextPaint::draw(p, QRectF(0, 0, width() - 16, height()), Qt::AlignRight | Qt::AlignVCenter, text());
        AppIcon::paint(p, Icons::chevron_right, QRectF(width() - 15, height() / 2.0 - 7, 14, 14),
                                DesignTokens::primary());
    }
};
} // namespace

BottomAnnouncementList::BottomAnnouncementList(const fw::ObservableList<AnnouncementData> &items, QWidget *parent)
    : QWidget(parent), m_items(items)
{
    setObjectName(QStringLiteral("BottomAnnouncementList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->addWidget(discoverHeader(QStringLiteral("最新公告"), QString()), 1);
    m_viewAll = new ViewAllButton;
    connect(m_viewAll, &QAbstractButton::clicked, this, [] { openDiscoverRoute(Routes::announcement); });
    header->addWidget(m_viewAll);
    column->addLayout(header);
    auto *rowsHolder = new QWidget;
    m_rowsLayout = new QVBoxLayout(rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_card = discoverCard(rowsHolder, QMargins(0, 6, 0, 6));
    column->addWidget(m_card);
    // The subscription covers later changes; the rebuild at the end of the constructor shows what
    // the list already holds.
    fw::ever(m_items, this, [this](const QList<AnnouncementData> &) { rebuild(); });
    // Rows and button look up their colours while painting, so a theme change needs a repaint and
    // no new rows.
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    rebuild();
}

void BottomAnnouncementList::rebuild()
{
    for (QAbstractButton *row : m_rows) {
        m_rowsLayout->removeWidget(row);
        // deleteLater lets a row finish an event it may still be handling. The list of rows is
        // cleared at once, so rows() does not return one that is about to go.
        row->deleteLater();
    }
    m_rows.clear();
    const QList<AnnouncementData> &items = m_items.value();
    // Hidden while empty; shown again only inside its page (a parentless show would open a window).
    if (items.isEmpty())
        hide();
    else if (parentWidget())
        show();
    const int n = std::min<int>(maxRows, int(items.size()));
    for (int i = 0; i < n; ++i) {
        // The last row is judged after the cap: with six items n is 4, and the fourth row goes
        // without a divider.
        auto *row = new AnnouncementRow(items[i], i == n - 1);
        // The id is captured by value, so the click still opens the right announcement after the
        // list has changed.
        const QString id = items[i].id;
        connect(row, &QAbstractButton::clicked, this, [id] { openDiscoverRoute(Routes::announcementDetailWithId(id)); });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}
