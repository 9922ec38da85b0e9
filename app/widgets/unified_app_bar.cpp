/*
 * Lays out and paints a page header in one of three looks, and turns clicks on its painted parts
 * into callbacks or navigation. The rectangle functions derive the parts' positions from the
 * current width, and layout, painting and hit testing all read them, so a geometry change belongs
 * there. Background, title, logo and back arrow are painted through a cached layer, while actions,
 * avatar, leading and bottom are real child widgets placed by hand. Whatever alters the painted
 * picture without a change of size, theme or text scale must invalidate that layer before asking
 * for a repaint.
 */
#include "widgets/unified_app_bar.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/app_logo.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "utils/log_utils.h"
#include "widgets/cached_layer.h"
#include "widgets/user_avatar.h"
#include "widgets/vip_glowing_avatar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <exception>

namespace {

const QString kUnifiedAppBarTag = QStringLiteral("UnifiedAppBar");

// Replaces size, weight and spacing but keeps the family of `base`. The pixel size goes through
// the text scale, and the spacing is in pixels, so a negative value draws the letters closer
// together.
QFont titleFont(const QFont &base, int pixelSize, int weight, qreal spacing)
{
    QFont f = base;
    f.setPixelSize(AppFont::scaledPixels(pixelSize));
    f.setWeight(QFont::Weight(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

} // namespace

QString appBarStyleText(AppBarStyle style)
{
    // Indexed by the enum's value, so the order must match the declaration of AppBarStyle:
    // standard is 1 and gives "AppBarStyle.standard". A new style needs a name here too, or the
    // read runs past the array.
    static const char *names[] = { "home", "standard", "simple" };
    return QStringLiteral("AppBarStyle.") + QLatin1String(names[int(style)]);
}

UnifiedAppBar::UnifiedAppBar(UnifiedAppBarFields fields, QWidget *parent) : QWidget(parent), m_fields(std::move(fields))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fw::markTopBar(this);

    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Adding an action to the row makes it a child of the box, which is how the bar comes to own
    // it. Null entries are skipped, and list order becomes row order.
    for (QWidget *action : std::as_const(m_fields.actions)) {
        if (action)
            row->addWidget(action, 0, Qt::AlignVCenter);
    }
    m_actionsBox = box;
    // An action that grows (a counter's text) asks for a new layout: the box is placed by hand.
    box->installEventFilter(this);

    // The bar takes ownership in every look, but the widget is visible in the standard look alone,
    // the one that has a box to hold it.
    if (m_fields.leading) {
        m_fields.leading->setParent(this);
        m_fields.leading->setVisible(m_fields.style == AppBarStyle::standard);
    }
    if (m_fields.bottom)
        m_fields.bottom->setParent(this);

    if (m_fields.style == AppBarStyle::home) {
        // The avatar follows the signed-in user; taps reach the bar.
        auto *inner = new UserAvatar(40, 40, std::nullopt, std::nullopt, std::nullopt, true);
        m_avatar = new VipGlowingAvatar(40, inner, this);
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Needs the bottom widget to be in place already, since its hint is part of the height: a
    // bottom 48 high gives 80 + 48 = 128.
    setFixedHeight(sizeHint().height());
    // Shadow, stroke and elided title are the same on every repaint of the bar: painted once per
    // size, theme and text scale.
    m_look = new CachedLayer(this, [this](QPainter &p) { paintLook(p); });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    layoutParts();
}

QSize UnifiedAppBar::sizeHint() const
{
    // The hint is raised to the bottom's explicit minimum size. An invalid hint (-1) therefore
    // counts as 0 and the bar stays 80 high.
    const int bottomHeight = m_fields.bottom
        ? qMax(0, m_fields.bottom->sizeHint().expandedTo(m_fields.bottom->minimumSize()).height())
        : 0;
    return { 480, barHeight + bottomHeight };
}

bool UnifiedAppBar::hasLeadingBox() const
{
    // A caller's own leading widget keeps the box even with `hideBackButton` set; the flag removes
    // just the built-in arrow. This is false for the simple look, whose back button has a
    // rectangle but no box.
    return m_fields.style == AppBarStyle::standard && (m_fields.leading || !m_fields.hideBackButton);
}

QRect UnifiedAppBar::panelRect() const
{
    // The panel is 64 high, and its width stops at 0 when the bar is narrower than the two 16
    // margins.
    return QRect(16, 8, qMax(0, width() - 32), barHeight - 16);
}

QRect UnifiedAppBar::contentRect() const
{
    // With 12 of padding this leaves a row 40 high, the side of the leading box, logo and avatar.
    // In a 480 wide bar it spans x 28 to 451 and y 20 to 59.
    return panelRect().adjusted(12, 12, -12, -12);
}

QRect UnifiedAppBar::leadingRect() const
{
    if (m_fields.style == AppBarStyle::simple)
        return m_fields.hideBackButton ? QRect() : QRect(4, (barHeight - 48) / 2, 48, 48);
    if (!hasLeadingBox())
        return {};
    const QRect c = contentRect();
    return QRect(c.left(), c.top(), 40, 40);
}

QRect UnifiedAppBar::logoRect() const
{
    if (m_fields.style != AppBarStyle::home)
        return {};
    const QRect c = contentRect();
    return QRect(c.left(), c.top(), 40, 40);
}

QRect UnifiedAppBar::avatarRect() const
{
    if (m_fields.style != AppBarStyle::home)
        return {};
    const QRect c = contentRect();
    // QRect::right() is the last pixel inside, so 39 is subtracted for a width of 40: at 480 wide,
    // 451 - 39 = 412, and the avatar ends exactly at 451.
    return QRect(c.right() - 39, c.top(), 40, 40);
}

void UnifiedAppBar::setTitleIcon(IconName icon)
{
    // The title's rectangle does not depend on the icon, because the text is shifted while
    // painting; no new layout is needed, only a fresh picture.
    m_fields.titleIcon = icon;
    m_look->invalidate();
    update();
}

QRect UnifiedAppBar::titleRect() const
{
    const int actionsWidth = m_actionsBox ? m_actionsBox->sizeHint().width() : 0;
    switch (m_fields.style) {
    case AppBarStyle::standard: {
        const QRect c = contentRect();
        // The + 1 turns the inclusive right edge into the first free pixel, then 12 is the gap.
        // With a leading box that is 67 + 1 + 12 = 80; without one the title starts at 28.
        const int left = hasLeadingBox() ? leadingRect().right() + 1 + 12 : c.left();
        return QRect(left, c.top(), qMax(0, c.right() + 1 - actionsWidth - left), c.height());
    }
    case AppBarStyle::home: {
        const QRect c = contentRect();
        const int left = logoRect().right() + 1 + 12;
        return QRect(left, c.top(), qMax(0, avatarRect().left() - 12 - left), c.height());
    }
    case AppBarStyle::simple: {
        // Centred across the bar, kept clear of the back button and the actions.
        const int side = qMax(56, actionsWidth + 16);
        return QRect(side, 0, qMax(0, width() - 2 * side), barHeight);
    }
    }
    return {};
}

void UnifiedAppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool UnifiedAppBar::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base class result is returned, so the box still receives it
    // and its own layout runs. The explicit repaint matters because the bar's size may not have
    // changed while the title's room did.
    if (watched == m_actionsBox && event->type() == QEvent::LayoutRequest) {
        layoutParts();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void UnifiedAppBar::layoutParts()
{
    // The title's room depends on the actions' width.
    if (m_look)
        m_look->invalidate();
    const QSize actions = m_actionsBox->sizeHint();
    if (m_fields.style == AppBarStyle::simple) {
        m_actionsBox->setGeometry(
            width() - actions.width() - 4, (barHeight - actions.height()) / 2, actions.width(), actions.height());
    } else {
        const QRect c = contentRect();
        m_actionsBox->setGeometry(c.right() + 1 - actions.width(), c.center().y() - actions.height() / 2 + 1,
            actions.width(), actions.height());
    }
    if (m_fields.leading && hasLeadingBox()) {
        // A widget without a hint is centred at the size it has; one is never placed smaller
        // than its minimum, which it would keep, growing from the corner it was placed at.
        QWidget *leading = m_fields.leading;
        // The limits apply in this order: raised to the minimum, cut to the maximum, then cut to
        // the 40 × 40 box.
        QSize hint = leading->sizeHint();
        if (!hint.isValid())
            hint = leading->size();
        hint = hint.expandedTo(leading->minimumSize()).boundedTo(leading->maximumSize()).boundedTo(QSize(40, 40));
        const QRect box = leadingRect();
        // QRect::center() rounds down for even sizes, and the - 1 makes up for it. In a box at x
        // 28 the centre is 47; a widget 24 wide starts at 47 - 11 = 36 and ends at 59, leaving 8
        // on each side.
        m_fields.leading->setGeometry(
            QRect(QPoint(0, 0), hint).translated(box.center() - QPoint(hint.width() / 2 - 1, hint.height() / 2 - 1)));
    }
    if (m_avatar)
        m_avatar->move(avatarRect().topLeft());
    if (m_fields.bottom)
        m_fields.bottom->setGeometry(0, barHeight, width(), sizeHint().height() - barHeight);
}

void UnifiedAppBar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    m_look->draw(p, event->region());
}

void UnifiedAppBar::paintLook(QPainter &p) const
{
    if (m_fields.style == AppBarStyle::simple)
        paintSimpleLook(p);
    else
        paintPanelLook(p);
}

void UnifiedAppBar::paintPanelLook(QPainter &p) const
{
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    const QRectF panel = panelRect();
    BoxShadowPainter::paint(p, panel, 16, DesignTokens::getDynamicShadow(dark, BoxShadowType::standard));
    QPainterPath shape;
    shape.addRoundedRect(panel, 16, 16);
    p.fillPath(shape, dark ? withOpacity(QColor(Palette::slate800), 0.85) : withOpacity(Qt::white, 0.85));
    // The 1.5 wide stroke is centred on its path, so the path is moved in by half of that, 0.75,
    // and the radius drops from 16 to 15.25. The stroke's outer edge then follows the panel's
    // edge.
    p.setPen(QPen(withOpacity(Qt::white, dark ? 0.05 : 0.8), 1.5));
    p.drawRoundedRect(panel.adjusted(0.75, 0.75, -0.75, -0.75), 15.25, 15.25);

    const QRectF title = titleRect();
    if (m_fields.style == AppBarStyle::standard) {
        if (hasLeadingBox()) {
            const QRectF box = leadingRect();
            BoxShadowPainter::paint(p, box, 8, { BoxShadow{ withOpacity(primary, 0.3), 8, { 0, 4 }, 0 } });
            QPainterPath boxPath;
            boxPath.addRoundedRect(box, 8, 8);
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, primary);
            fill.setColorAt(1, withOpacity(primary, 0.8));
            p.fillPath(boxPath, fill);
            // A caller's widget lies over the coloured box in place of the arrow.
            if (!m_fields.leading) {
                // The glyph's ink sits right of its em box's middle: centre the ink, not the box.
                const QPointF inkMiddle = AppIcon::outline(Icons::arrow_back_ios, 18).boundingRect().center();
                AppIcon::paint(p, Icons::arrow_back_ios, QRectF(box.center() - inkMiddle, QSizeF(18, 18)), Qt::white);
            }
        }
        const QFont f = titleFont(font(), 16, 600, 0.5);
        const QColor ink = dark ? QColor(Qt::white) : primary;
        QRectF text = title;
        if (!m_fields.titleIcon.isNull()) {
            constexpr qreal side = 22;
            AppIcon::paint(p, m_fields.titleIcon, QRectF(title.left(), title.center().y() - side / 2, side, side), ink);
            // The text moves right by the icon's 22 plus a gap of 8, and the elision below uses
            // the reduced width.
            text.setLeft(title.left() + side + 8);
        }
        p.setFont(f);
        p.setPen(ink);
        TextPaint::draw(p, text, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(f).elidedText(m_fields.title, Qt::ElideRight, int(text.width())));
        return;
    }

    // Home look.
    const QRectF logo = logoRect();
    BoxShadowPainter::paint(p, logo, 12, { BoxShadow{ withOpacity(Qt::black, 0.1), 4, { 0, 2 }, 0 } });
    AppLogo::paint(p, logo, 12);
    const QFont f = titleFont(font(), 18, 800, -0.5);
    p.setFont(f);
    p.setPen(dark ? QColor(Qt::white) : QColor(Palette::slate800));
    TextPaint::draw(p, title, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(f).elidedText(m_fields.title, Qt::ElideRight, int(title.width())));
}

void UnifiedAppBar::paintSimpleLook(QPainter &p) const
{
    const bool dark = DesignTokens::isDark();
    p.fillRect(QRect(0, 0, width(), barHeight), dark ? QColor(Palette::darkCard) : QColor(Qt::white));
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    if (!m_fields.hideBackButton) {
        const QRectF back = leadingRect();
        AppIcon::paint(p, Icons::arrow_back, QRectF(back.center() - QPointF(12, 12), QSizeF(24, 24)), text);
    }
    const QFont f = titleFont(font(), 18, 700, -0.5);
    const QRectF title = titleRect();
    p.setFont(f);
    p.setPen(text);
    TextPaint::draw(
        p, title, Qt::AlignCenter, QFontMetrics(f).elidedText(m_fields.title, Qt::ElideRight, int(title.width())));
}

// Keeps a std::exception thrown by a callback from escaping into Qt's event handling: it is logged
// with `what` as the action's name. Other exception types pass through.
void UnifiedAppBar::run(const std::function<void()> &fn, const char *what)
{
    try {
        fn();
    } catch (const std::exception &e) {
        LogUtils::printLog(kUnifiedAppBarTag,
            QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())), {}, LogLevel::error);
    }
}

void UnifiedAppBar::triggerLeading()
{
    if (m_fields.onLeadingPressed) {
        run(m_fields.onLeadingPressed, "leading action");
        return;
    }
    run(
        [this] {
            fw::Navigator &navigator = fw::Navigator::instance();
            if (m_fields.style == AppBarStyle::simple && !navigator.canBack())
                fw::fireAndForget(navigator.toNamed(QStringLiteral("/home")), kUnifiedAppBarTag);
            else
                navigator.back();
        },
        "back");
}

void UnifiedAppBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = {};
    const QPoint pos = event->position().toPoint();
    // Rectangles a look lacks are empty and skipped. There is no early exit, so where logo and
    // avatar overlap in a very narrow bar the avatar wins.
    for (const QRect &r : { leadingRect(), logoRect(), avatarRect() }) {
        if (!r.isEmpty() && r.contains(pos))
            m_pressed = r;
    }
    // A press outside the parts is left unaccepted and goes on to the parent widget.
    event->setAccepted(!m_pressed.isEmpty());
}

void UnifiedAppBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The remembered part is cleared before any check or callback, so each press can trigger one
    // action at most. A release counts only with the left button and inside the pressed part.
    const QRect pressed = std::exchange(m_pressed, QRect());
    if (pressed.isEmpty() || !pressed.contains(pos) || event->button() != Qt::LeftButton)
        return;
    // The rectangles are computed anew here. If the bar was resized between press and release and
    // the part moved, nothing matches and no action runs.
    if (pressed == leadingRect())
        triggerLeading();
    else if (pressed == logoRect() && m_fields.onLogoTap)
        run(m_fields.onLogoTap, "logo tap");
    else if (pressed == avatarRect() && m_fields.onAvatarTap)
        run(m_fields.onAvatarTap, "avatar tap");
}
