/*
 * Paints the card in layers: paintEvent() lays down the shadow and halo, the frosted glass above
 * them holds a filled panel with the content, and a pointer-transparent layer on top draws the
 * outline and the light band. The ring, the panel fill and the band layer ask cardLookNow() for
 * their colours, which turns the holiday flags into a look and the look into a palette. One
 * animation moves the band; showEvent() starts it and hideEvent() stops it, and the band layer
 * reads its position back through shimmerValue(). The build methods read the stored profile and
 * fill in the label pointers that the accessors return.
 */
#include "modules/mine/views/user_profile_card.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "global/services/holiday_egg_service.h"
#include "modules/mine/views/check_in_promotion_card.h"
#include "modules/mine/views/gender_chip_palette.h"
#include "modules/mine/views/gradient_border_painter.h"
#include "widgets/glyph_icon.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/settings/mine_palette.h"
#include "widgets/settings/settings_text.h"
#include "widgets/user_avatar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include <iterator>

namespace {

// Nothing is cached, so a new holiday shows at the next repaint. The band layer calls this on
// every animation frame, so the service lookup and the palette functions behind it have to stay
// cheap.
MineCardsPalette::HolidayLook cardLookNow()
{
    return UserProfileCard::colours(UserProfileCard::lookFor(UserProfileCard::currentHolidayFlags()));
}

/// The ring with its glow behind the photo, in today's colours.
class UserCardAvatarRing : public QWidget {
public:
    explicit UserCardAvatarRing(QWidget *photo)
    {
        // The widget is 60 + 24 = 84 pixels square, which leaves 12 pixels around the ring for the
        // glow; a smaller margin would cut the glow off at the widget's edge.
        setFixedSize(UserProfileCard::avatarSide + 24, UserProfileCard::avatarSide + 24);
        photo->setParent(this);
        // (84 - 52) / 2 = 16, so the photo starts 4 pixels inside the ring, whose edge is at 12.
        // Those 4 pixels are the visible width of the ring, since the photo, as a child, is
        // painted over the disc.
        const int inset = (width() - UserProfileCard::photoSide) / 2;
        photo->setGeometry(inset, inset, UserProfileCard::photoSide, UserProfileCard::photoSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const MineCardsPalette::HolidayLook look = cardLookNow();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring(12, 12, UserProfileCard::avatarSide, UserProfileCard::avatarSide);
        // The glow goes first so that the ring's disc covers its middle.
        BoxShadowPainter::paint(p, ring, ring.width() / 2, { BoxShadow{ look.ringGlow, 10, QPointF(0, 0), 2 } });
        QLinearGradient gradient(ring.topLeft(), ring.topRight());
        // The colours are spread evenly from left to right: three of them land at 0, 0.5 and 1. A
        // single colour is placed at 0, because the division would otherwise be by zero.
        for (int i = 0; i < look.ring.size(); ++i)
            gradient.setColorAt(look.ring.size() == 1 ? 0 : qreal(i) / (look.ring.size() - 1), look.ring[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(ring);
    }
};

// The WCAG luminance, from 0 for black to 1 for white. Each sRGB channel is made linear before
// weighting; weighting the raw values would give wrong contrasts in chipFill().
qreal relativeLuminance(const QColor &c)
{
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

/// The gender colour, darkened until white text on it reads (a contrast of 4.5 at least).
QColor chipFill(QColor colour)
{
    // White has a luminance of 1, so its contrast with the colour is (1 + 0.05) / (luminance +
    // 0.05), and 4.5 is reached at a luminance of about 0.183. Each step divides the HSV value by
    // 1.1 and keeps the hue. Even pure white gets there after nine steps, so the limit of 20 only
    // bounds the loop.
    for (int i = 0; i < 20 && 1.05 / (relativeLuminance(colour) + 0.05) < 4.5; ++i)
        colour = colour.darker(110);
    return colour;
}

/// The fully rounded chip: filled with the gender colour, white icon and label on it. A tint of
/// the colour on the card's dark glass left a coloured label on grey that hardly read.
class UserCardGenderChip : public QWidget {
public:
    // The fill is worked out once here, as it depends on the gender colour alone and not on the
    // holiday.
    explicit UserCardGenderChip(const UserProfileCard::GenderChip &chip) : m_fill(chipFill(chip.colour))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 10, 3);
        row->setSpacing(4);
        const QColor ink = QColor::fromRgba(GenderChipPalette::ink);
        // With no icon the row holds the label alone, so no empty gap is left before it.
        if (!chip.icon.isNull())
            row->addWidget(new GlyphIcon(chip.icon, 14, ink));
        label = settingsui::label(chip.label, settingsui::font(12, QFont::DemiBold), ink);
        label->setObjectName(QStringLiteral("userCardGender"));
        row->addWidget(label);
        setObjectName(QStringLiteral("userCardGenderChip"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Public so that _buildUserInfo() can keep it for genderLabel(); the chip owns it.
    QLabel *label = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the 1 pixel pen, which keeps the whole outline inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(QColor::fromRgba(GenderChipPalette::ink), 0.25), 1));
        p.setBrush(m_fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QColor m_fill;
};

/// The glass panel's own fill and outline, over the frosted backdrop; holds the card's content.
class UserCardGlassFill : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        const MineCardsPalette::HolidayLook look = cardLookNow();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half of the 1.5 pixel outline, so that the stroke is not clipped at the edges. The inset
        // stays the same when the look has no outline.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, look.fillStart);
        fill.setColorAt(1, look.fillEnd);
        p.setBrush(fill);
        // A fully transparent outline colour is how a look says that it has none.
        p.setPen(look.outline.alpha() == 0 ? QPen(Qt::NoPen) : QPen(look.outline, 1.5));
        p.drawRoundedRect(box, UserProfileCard::panelRadius, UserProfileCard::panelRadius);
    }
};

/// The top layers: the gradient outline, then the light band. Ignores the pointer.
class UserCardBandLayer : public QWidget {
public:
    // The card is also made this layer's parent, so the pointer stays valid for as long as the
    // layer can paint.
    explicit UserCardBandLayer(const UserProfileCard *card) : m_card(card)
    {
        // The layer covers the whole card; without this it would take the clicks meant for the
        // check-in row below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const MineCardsPalette::HolidayLook look = cardLookNow();
        QGradientStops stops;
        const qreal at[] = { 0, 0.4, 0.7, 1.0 };
        // Colours are paired with the fixed positions in order. A fifth colour would be ignored,
        // and with fewer than four the last one given runs on to the end of the gradient.
        for (int i = 0; i < look.border.size() && i < 4; ++i)
            stops << QGradientStop(at[i], look.border[i]);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        GradientBorderPainter(stops, 2.0, UserProfileCard::borderRadius).paint(p, QSizeF(size()));
        // The band runs from alignment (2v - 1, -1) to (2v + 1, 1) of the card.
        const qreal v = m_card->shimmerValue();
        const QRectF box(rect());
        // Turns alignment coordinates into pixels: (-1, -1) is the top left corner, (0, 0) the
        // centre and (1, 1) the bottom right corner.
        auto at2 = [&box](qreal ax, qreal ay) {
            return QPointF(box.center().x() + ax * box.width() / 2, box.center().y() + ay * box.height() / 2);
        };
        // The bright middle of the band lies at alignment (2v, 0). At v = -1 that is x = -2, half
        // a card width beyond the left edge; at v = 0 it is the card's centre, with the gradient
        // running from corner to corner; at v = 1 it is x = 2, as far beyond the right edge.
        QLinearGradient band(at2(2 * v - 1, -1), at2(2 * v + 1, 1));
        band.setColorAt(0, MineCardsPalette::clear());
        band.setColorAt(0.5, MineCardsPalette::band());
        band.setColorAt(1, MineCardsPalette::clear());
        // Filling a rounded path instead of the whole rectangle keeps the light out of the card's
        // corners.
        QPainterPath clip;
        clip.addRoundedRect(box, UserProfileCard::borderRadius, UserProfileCard::borderRadius);
        p.fillPath(clip, band);
    }

private:
    const UserProfileCard *m_card;
};

} // namespace

// The profile is moved into m_profile before the body runs, and it must stay that way because both
// build methods read it from there. An empty `onTap` is allowed; mouseReleaseEvent() checks for
// it.
UserProfileCard::UserProfileCard(
    UserProfile userProfile, std::function<void()> onTap, std::optional<ActivityStatus> activityStatus, QWidget *parent)
    : QWidget(parent), m_profile(std::move(userProfile)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("UserProfileCard"));
    setCursor(Qt::PointingHandCursor);
    auto *fill = new UserCardGlassFill;
    auto *column = new QVBoxLayout(fill);
    column->setContentsMargins(14, 16, 22, 16);
    column->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(_buildAvatar());
    row->addWidget(_buildUserInfo(), 1);
    column->addLayout(row);
    // Without an activity, or with one whose entry is not shown, neither the divider nor the row
    // is built and m_promotion stays null.
    if (activityStatus && activityStatus->showEntry) {
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(
            QStringLiteral("background: %1;").arg(settingsui::css(MineCardsPalette::dividerOnGlass())));
        column->addWidget(divider);
        m_promotion = new CheckInPromotionCard(*activityStatus, true);
        column->addWidget(m_promotion);
    }
    // The colour passed here is clear because UserCardGlassFill paints the visible tint itself.
    m_glass = new OptimizedFrostedGlass(fill, std::nullopt, panelRadius, MineCardsPalette::clear());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_glass);
    // The layer is not in the layout, since it has to lie over the glass and not below it in the
    // column. Its geometry therefore comes from resizeEvent().
    m_band = new UserCardBandLayer(this);
    m_band->setParent(this);
    m_band->raise();

    // The range is that of v in the band layer, so each loop begins and ends with the band's
    // middle outside the card and the jump back from 1 to -1 is hardly seen. A loop count of -1
    // repeats until stop().
    m_shimmer.setStartValue(-1.0);
    m_shimmer.setEndValue(1.0);
    m_shimmer.setDuration(shimmerMs);
    m_shimmer.setEasingCurve(QEasingCurve::InOutCubic);
    m_shimmer.setLoopCount(-1);
    // Each frame repaints the band's layer only, not the page around the card.
    connect(&m_shimmer, &QVariantAnimation::valueChanged, m_band, qOverload<>(&QWidget::update));
}

// Only a running animation gives its own value; stopped or paused, the band rests at its start
// position. Stepping the animation by hand therefore shows only while it is running.
qreal UserProfileCard::shimmerValue() const
{
    return m_shimmer.state() == QAbstractAnimation::Running ? m_shimmer.currentValue().toReal() : -1.0;
}

QString UserProfileCard::_formatUserId(const QString &id)
{
    if (id.size() <= 10)
        return QStringLiteral("ID: ") + id;
    // "12345678901" becomes "ID: 1234***8901". As this needs at least 11 characters, the two ends
    // cannot overlap and at least three characters are hidden.
    return QStringLiteral("ID: ") + id.left(4) + QStringLiteral("***") + id.right(4);
}

UserProfileCard::GenderChip UserProfileCard::genderChip(int index)
{
    constexpr int count = int(std::size(GenderChipPalette::rows));
    // The last row doubles as the fallback, so new genders have to go before it. With four rows,
    // for example, both -1 and 4 would give row 3.
    const GenderChipPalette::Row &row = GenderChipPalette::rows[(index >= 0 && index < count) ? index : count - 1];
    return { QString::fromUtf8(row.label), Icons::find(QString::fromLatin1(row.icon)), QColor::fromRgba(row.colour) };
}

// The order of the tests is the priority when seasons overlap: with both `christmas` and `newYear`
// set, the result is Look::christmas.
UserProfileCard::Look UserProfileCard::lookFor(const HolidayFlags &flags)
{
    if (flags.green)
        return Look::greenHoliday;
    if (flags.spring)
        return Look::springFestival;
    if (flags.aprilFools)
        return Look::aprilFools;
    if (flags.christmas)
        return Look::christmas;
    if (flags.newYear)
        return Look::newYear;
    return Look::plain;
}

UserProfileCard::HolidayFlags UserProfileCard::currentHolidayFlags()
{
    auto *eggs = fw::Container::instance().tryFind<HolidayEggService>();
    if (!eggs)
        return {};
    // The values are matched to the fields of HolidayFlags by position. All are bool, so a changed
    // order on either side would still compile and pick the wrong look.
    return { eggs->isGreenHoliday(), eggs->isSpringFestivalSeason(), eggs->isAprilFools(), eggs->isChristmas(),
        eggs->isNewYear() };
}

MineCardsPalette::HolidayLook UserProfileCard::colours(Look look)
{
    // There is no default label, so a compiler can warn when a new Look has no case here.
    // Look::plain leaves the switch for the return below it.
    switch (look) {
    case Look::greenHoliday:
        return MineCardsPalette::greenLook();
    case Look::springFestival:
        return MineCardsPalette::springLook();
    case Look::aprilFools:
        return MineCardsPalette::aprilFoolsLook();
    case Look::christmas:
        return MineCardsPalette::christmasLook();
    case Look::newYear:
        return MineCardsPalette::newYearLook();
    case Look::plain:
        break;
    }
    return MineCardsPalette::plainLook();
}

QWidget *UserProfileCard::_buildAvatar()
{
    // The picture when the user has one (a failing one falls back by itself), else the generated avatar.
    auto *photo = new UserAvatar(photoSide, photoSide, m_profile.avatar, m_profile.username, m_profile.id);
    // The ring reparents the photo to itself and so owns it.
    return new UserCardAvatarRing(photo);
}

QWidget *UserProfileCard::_buildUserInfo()
{
    auto *info = new QWidget;
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // This stretch and the one at the end share the spare height, which centres the name and the
    // id beside the avatar.
    column->addStretch(1);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_name = settingsui::label(m_profile.username, settingsui::font(20, QFont::ExtraBold), MinePalette::gold());
    m_name->setObjectName(QStringLiteral("userCardName"));
    m_name->setMinimumWidth(40);
    // Ignored drops the text's own width from the layout, so a long name cannot widen the card or
    // push out the chip, which has a fixed size. The minimum of 40 keeps a piece of the name
    // visible. The id label below uses the same policy.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *glow = new QGraphicsDropShadowEffect(m_name);
    glow->setColor(MinePalette::goldShadow());
    glow->setBlurRadius(8);
    glow->setOffset(0, 0);
    m_name->setGraphicsEffect(glow);
    nameRow->addWidget(m_name, 1);
    auto *chip = new UserCardGenderChip(genderChip(userGenderIndex(m_profile.gender)));
    m_genderLabel = chip->label;
    nameRow->addWidget(chip, 0, Qt::AlignVCenter);
    column->addLayout(nameRow);
    QFont mono(QStringLiteral("Monospace"));
    // The hint makes Qt look for another fixed-width font where no family of that name is
    // installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(settingsui::font(13).pixelSize());
    m_id = settingsui::label(_formatUserId(m_profile.id), mono, MinePalette::idText());
    m_id->setObjectName(QStringLiteral("userCardId"));
    m_id->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_id);
    column->addStretch(1);
    return info;
}

// A widget is painted before its children, which is what puts all of this beneath the glass.
void UserProfileCard::paintEvent(QPaintEvent *)
{
    // Under the glass: its shadow and the fixed golden halo.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    BoxShadowPainter::paint(
        p, box, panelRadius, DesignTokens::getDynamicShadow(DesignTokens::isDark(), BoxShadowType::emphasis));
    // The halo reaches 1.5 times the shorter side: on a card of 360 by 120 the box is 358 by 118,
    // so it fades out 177 pixels from the centre, just before the left and right edges at 179.
    QRadialGradient halo(box.center(), qMin(box.width(), box.height()) * 1.5);
    halo.setColorAt(0, MinePalette::haloCentre());
    halo.setColorAt(1, MinePalette::clear());
    QPainterPath haloShape;
    haloShape.addRoundedRect(box, borderRadius, borderRadius);
    p.fillPath(haloShape, halo);
}

void UserProfileCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the band layer, so without this it would keep its old size when the card
    // changes.
    m_band->setGeometry(rect());
    m_band->raise();
}

void UserProfileCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must be inside the card, so dragging off before letting go cancels the tap.
    // Calling an empty std::function would throw, hence the last test. Children that ignore the
    // release pass it up to here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void UserProfileCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starts again from -1 after a hide. Calling start() on an animation that is already running
    // does nothing, so repeated show events do not make the band jump.
    m_shimmer.start();
}

void UserProfileCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Keeps a hidden card from using a timer and asking for repaints.
    m_shimmer.stop();
}
