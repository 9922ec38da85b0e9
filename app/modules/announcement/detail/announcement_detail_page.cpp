/*
 * Shows one announcement as a title card, a content card and a customer-service card, or a loader
 * until the first load has ended. The constructor finds or creates the controller, builds the
 * first view, subscribes to the loading flag and starts the load last. rebuild() fills m_body and
 * discards the previous view whole; it runs when the flag or the theme changes and when a resize
 * switches between the narrow and the wide layout. The card builders read the controller's values
 * and the theme colours at that moment, so nothing in a card is updated in place.
 */
#include "modules/announcement/detail/announcement_detail_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/announcement/detail/announcement_detail_controller.h"
#include "modules/announcement/detail/markdown_view.h"
#include "modules/announcement/models/announcement.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"

#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/rounded_panel.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QFont announcementDetailPageUiFont(int px, QFont::Weight weight = QFont::Normal)
{
    return AppFont::font(px, weight);
}

// Creates a themed panel with a vertical layout that callers fill through panel->layout().
RoundedPanel *card(QColor fill, QColor border, const QMargins &padding)
{
    const bool dark = DesignTokens::isDark();
    auto *panel = new RoundedPanel;
    RoundedPanel::Style style;
    style.fill = fill;
    style.border = border;
    style.borderWidth = 1;
    style.radius = 24;
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    panel->setPanelStyle(style);
    // These margins leave room around the panel for its shadow, most of it below. The same amounts
    // are added to the layout's padding, so the content keeps its distance from the border: a
    // padding of 24 becomes 26 on three sides and 32 at the bottom.
    panel->setOuterMargins(QMargins(2, 2, 2, 8));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(padding + QMargins(2, 2, 2, 8));
    return panel;
}

// Wraps content in a see-through, vertically scrolling area, which takes ownership of it.
QScrollArea *scroller(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(scroll);
    scroll->setWidget(content);
    // Has to follow setWidget(), which turns background filling on for the widget it is given.
    content->setAutoFillBackground(false);
    return scroll;
}

/// A clickable card: the customer-service entry.
class ServiceCard : public RoundedPanel {
public:
    std::function<void()> onTap;

protected:
    // The tap counts on release and only inside the card, so pressing and then dragging off it
    // cancels. An unset onTap is ignored.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

/// The thin divider of the wide layout, fading out at both ends.
class FadingDivider : public QWidget {
public:
    FadingDivider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient spans the same stretch that is filled below, 16 px short of each end. At a
        // height of 400 it runs from 16 to 384 and is strongest at 200.
        QLinearGradient fade(0, 16, 0, height() - 16);
        const QColor c = DesignTokens::divider(DesignTokens::isDark());
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.5, c);
        fade.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, 16, 1, height() - 32), fade);
    }
};
} // namespace

QString AnnouncementDetailPage::customerServiceUrl()
{
    return AnnouncementDetailController::customerServiceUrl();
}

AnnouncementDetailPage::AnnouncementDetailPage(fw::RouteParameters parameters, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AnnouncementDetailPage"));
    // The route's binding registers the controller; a page built outside a route keeps its own.
    m_controller = fw::Container::instance().tryFind<AnnouncementDetailController>();
    // The fallback controller has the page as its parent and is destroyed with it.
    if (!m_controller)
        m_controller = new AnnouncementDetailController(nullptr, this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppBarFactory::standard(QStringLiteral("公告详情")));
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(content));
    // Colours are fixed when the cards are built, so a new theme needs a full rebuild.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
    rebuild();
    AnnouncementDetailController *c = m_controller;
    // The controller fills the record before it clears the loading flag: one rebuild shows it all.
    c->isLoadingDetail.subscribe(this, [this](bool) { rebuild(); });
    // "id" wins over "modelId". With neither present, load() gets an empty id, which ends the
    // loader and leaves the fields empty.
    QString id = parameters.value(QStringLiteral("id"));
    if (id.isEmpty())
        id = parameters.value(QStringLiteral("modelId"));
    // Started after the subscription above, because with an empty id load() clears the flag
    // without ever suspending, and that change would otherwise be missed.
    fw::fireAndForget(c->load(id), QStringLiteral("AnnouncementDetailPage._load"));
}

// Without a controller this is false and the getters below return empty strings, so rebuild()
// would show empty cards instead of a lasting loader.
bool AnnouncementDetailPage::isLoading() const
{
    return m_controller && m_controller->isLoadingDetail.value();
}

QString AnnouncementDetailPage::announcementTitle() const
{
    return m_controller ? m_controller->announcementTitle.value() : QString();
}

QString AnnouncementDetailPage::createdAt() const
{
    return m_controller ? m_controller->createdAt.value() : QString();
}

QString AnnouncementDetailPage::content() const
{
    return m_controller ? m_controller->content.value() : QString();
}

// Keeps the title card from being blank when the load failed or the record has no title.
QString AnnouncementDetailPage::shownTitle() const
{
    const QString title = announcementTitle();
    return title.isEmpty() ? QStringLiteral("公告") : title;
}

// The age is worked out against the clock when the title card is built, so the text moves on only
// with the next rebuild.
QString AnnouncementDetailPage::_formatTime(const QString &createdAt) const
{
    return Announcement::ageText(createdAt, fw::Clock::instance().now());
}

void AnnouncementDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = usesWideLayout(m_body->width(), m_body->height());
    // Widgets are replaced only when the size crosses from one layout to the other. While loading
    // there is no layout to switch, and m_wide is left as it was.
    if (wide != m_wide && !isLoading())
        rebuild();
}

void AnnouncementDetailPage::rebuild()
{
    // The old view leaves the layout and is hidden at once, so it never shows beside the new one.
    // Its deletion waits for the event loop, which lets a handler still running in one of its
    // widgets finish.
    if (m_shown) {
        m_bodyLayout->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
        m_shown = nullptr;
    }
    // The Markdown view belongs to the discarded cards. The pointer stays null during loading,
    // until buildContentCard() sets it again.
    m_markdown = nullptr;
    if (isLoading()) {
        m_shown = new QWidget;
        auto *centre = new QVBoxLayout(m_shown);
        centre->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("正在加载公告内容...")),
                          0, Qt::AlignCenter);
        m_bodyLayout->addWidget(m_shown);
        return;
    }
    // Measured afresh here, because resizes during loading did not update it.
    m_wide = usesWideLayout(m_body->width(), m_body->height());
    if (m_wide) {
        m_shown = new QWidget;
        auto *row = new QHBoxLayout(m_shown);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget;
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(24, 24, 24, 24);
        leftColumn->setSpacing(24);
        leftColumn->addWidget(buildTitleCard());
        leftColumn->addWidget(buildServiceCard());
        leftColumn->addStretch(1);
        QScrollArea *leftScroll = scroller(left);
        // The left column keeps this width and the right one takes the rest: a body 1000 wide
        // splits into 320, the 1 px divider and 679. Each side scrolls on its own.
        leftScroll->setFixedWidth(320);
        row->addWidget(leftScroll);
        row->addWidget(new FadingDivider);
        auto *right = new QWidget;
        auto *rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(24, 24, 24, 24);
        rightColumn->addWidget(buildContentCard());
        // The stretch takes up spare height, so a short announcement keeps its card at the top
        // instead of being pulled to full height.
        rightColumn->addStretch(1);
        row->addWidget(scroller(right), 1);
    } else {
        auto *inner = new QWidget;
        // Limits the line length of the single column. The service card comes last here, below the
        // text, whereas the wide layout puts it under the title.
        inner->setMaximumWidth(1000);
        auto *col = new QVBoxLayout(inner);
        col->setContentsMargins(20, 20, 20, 40);
        col->setSpacing(24);
        col->addWidget(buildTitleCard());
        col->addWidget(buildContentCard());
        col->addWidget(buildServiceCard());
        col->addStretch(1);
        // The scroll area resizes its direct child to the viewport, so this outer widget takes the
        // full width and the capped one is centred within it: at 1200 px, 100 are left free on
        // either side.
        auto *centring = new QWidget;
        auto *h = new QHBoxLayout(centring);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(inner, 1);
        m_shown = scroller(centring);
    }
    m_bodyLayout->addWidget(m_shown);
}

QWidget *AnnouncementDetailPage::buildTitleCard()
{
    const bool dark = DesignTokens::isDark();
    RoundedPanel *panel = card(DesignTokens::cardColor(dark), DesignTokens::cardBorder(dark), QMargins(24, 24, 24, 24));
    panel->setObjectName(QStringLiteral("titleCard"));
    // The cast relies on card() having installed a QVBoxLayout; a different layout there would
    // break it.
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->setSpacing(16);
    auto *top = new QHBoxLayout;
    auto *badge = new QLabel(QStringLiteral("公告"));
    AppFont::setScaledFont(badge, announcementDetailPageUiFont(12, QFont::DemiBold), 12);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 10px;")
                             .arg(Palette::css(Qt::white), DesignTokens::primary().name()));
    top->addWidget(badge);
    top->addStretch(1);
    // The clock icon and the age appear together or not at all; a failed load leaves the date
    // empty and so shows neither.
    if (!createdAt().isEmpty()) {
        top->addWidget(new GlyphIcon(Icons::access_time, 16, DesignTokens::secondaryText(dark)));
        auto *age = new QLabel(_formatTime(createdAt()));
        age->setObjectName(QStringLiteral("ageText"));
        AppFont::setScaledFont(age, announcementDetailPageUiFont(13), 13);
        age->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::secondaryText(dark).name()));
        top->addWidget(age);
    }
    layout->addLayout(top);
    QFont titleFont = announcementDetailPageUiFont(24, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    auto *title = new ElidedText(shownTitle(), titleFont, DesignTokens::mainText(dark), 6);
    title->setObjectName(QStringLiteral("titleText"));
    title->setLineHeight(1.3);
    layout->addWidget(title);
    return panel;
}

QWidget *AnnouncementDetailPage::buildContentCard()
{
    const bool dark = DesignTokens::isDark();
    RoundedPanel *panel = card(DesignTokens::cardColor(dark), DesignTokens::cardBorder(dark), QMargins(24, 24, 24, 24));
    panel->setObjectName(QStringLiteral("contentCard"));
    // Every rebuild makes a new view and gives it the full content again.
    m_markdown = new MarkdownView;
    QPointer<AnnouncementDetailController> c(m_controller);
    // Both callbacks hold a guarded pointer to the controller rather than the page, so a tap after
    // the controller is gone does nothing.
    m_markdown->onLink = [c](const QString &url) {
        if (c)
            c->openLink(url);
    };
    m_markdown->onImageTap = [c](const QString &url) {
        if (c)
            c->openImage(url);
    };
    m_markdown->setContent(content());
    panel->layout()->addWidget(m_markdown);
    return panel;
}

// Sets its own style instead of using card(), because it needs the clickable ServiceCard type. It
// asks for no shadow or outer margins, so the layout margins below need no extra allowance.
QWidget *AnnouncementDetailPage::buildServiceCard()
{
    const bool dark = DesignTokens::isDark();
    const QColor green = QColor(Palette::emerald500);
    auto *panel = new ServiceCard;
    panel->setObjectName(QStringLiteral("serviceCard"));
    panel->setCursor(Qt::PointingHandCursor);
    RoundedPanel::Style style;
    // The green tint is twice as strong in the dark theme, 16% against 8%.
    style.fill = withOpacity(green, dark ? 0.16 : 0.08);
    style.border = withOpacity(green, 0.3);
    style.borderWidth = 1;
    style.radius = 24;
    panel->setPanelStyle(style);
    panel->onTap = [c = QPointer<AnnouncementDetailController>(m_controller)] {
        if (c)
            c->openCustomerService();
    };
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(14);
    auto *tile = new QWidget;
    tile->setFixedSize(48, 48);
    // HexArgb carries the 18% opacity into the style sheet; the default colour name would make the
    // tile solid green.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(withOpacity(green, 0.18).name(QColor::HexArgb)));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new GlyphIcon(Icons::support_agent, 26, green), 0, Qt::AlignCenter);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("联系客服"));
    AppFont::setScaledFont(title, announcementDetailPageUiFont(18, QFont::Bold), 18);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(dark).name()));
    auto *line = new QLabel(QStringLiteral("联系我们的客服团队"));
    AppFont::setScaledFont(line, announcementDetailPageUiFont(13), 13);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::secondaryText(dark).name()));
    texts->addWidget(title);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(new GlyphIcon(Icons::chevron_right, 20, green));
    // Makes mouse events over icons and texts go straight to the card, whose release handler tests
    // the position against its own rectangle. It must come after the last child is added, since
    // widgets created later would not be covered; the search is recursive and so includes the icon
    // inside the tile.
    for (QWidget *w : panel->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return panel;
}
