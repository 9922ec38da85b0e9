#include "modules/mine/views/user_profile_card.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/mine/views/gender_chip_palette.h"
#include "widgets/glyph_icon.h"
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

/// The gold ring with its glow behind the photo.
class UserCardAvatarRing : public QWidget {
public:
    explicit UserCardAvatarRing(QWidget *photo)
    {
        setFixedSize(UserProfileCard::avatarSide + 24, UserProfileCard::avatarSide + 24);
        photo->setParent(this);
        const int inset = (width() - UserProfileCard::photoSide) / 2;
        photo->setGeometry(inset, inset, UserProfileCard::photoSide, UserProfileCard::photoSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring(12, 12, UserProfileCard::avatarSide, UserProfileCard::avatarSide);
        BoxShadowPainter::paint(
            p, ring, ring.width() / 2, { BoxShadow{ MinePalette::ringGlow(), 10, QPointF(0, 0), 2 } });
        QLinearGradient gradient(ring.topLeft(), ring.topRight());
        gradient.setColorAt(0, MinePalette::ringStart());
        gradient.setColorAt(1, MinePalette::ringEnd());
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(ring);
    }
};

qreal relativeLuminance(const QColor &c)
{
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

/// The gender colour, darkened until white text on it reads (a contrast of 4.5 at least).
QColor chipFill(QColor colour)
{
    for (int i = 0; i < 20 && 1.05 / (relativeLuminance(colour) + 0.05) < 4.5; ++i)
        colour = colour.darker(110);
    return colour;
}

/// The fully rounded chip: filled with the gender colour, white icon and label on it. A tint of
/// the colour on the card's dark glass left a coloured label on grey that hardly read.
class UserCardGenderChip : public QWidget {
public:
    explicit UserCardGenderChip(const UserProfileCard::GenderChip &chip) : m_fill(chipFill(chip.colour))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 10, 3);
        row->setSpacing(4);
        const QColor ink = QColor::fromRgba(GenderChipPalette::ink);
        if (!chip.icon.isNull())
            row->addWidget(new GlyphIcon(chip.icon, 14, ink));
        label = settingsui::label(chip.label, settingsui::font(12, QFont::DemiBold), ink);
        label->setObjectName(QStringLiteral("userCardGender"));
        row->addWidget(label);
        setObjectName(QStringLiteral("userCardGenderChip"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QLabel *label = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(QColor::fromRgba(GenderChipPalette::ink), 0.25), 1));
        p.setBrush(m_fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QColor m_fill;
};

} // namespace

UserProfileCard::UserProfileCard(UserProfile userProfile, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_profile(std::move(userProfile)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("UserProfileCard"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 16, 22, 16);
    row->setSpacing(4);
    row->addWidget(_buildAvatar());
    row->addWidget(_buildUserInfo(), 1);

    m_shimmer.setStartValue(-1.0);
    m_shimmer.setEndValue(1.0);
    m_shimmer.setDuration(shimmerMs);
    m_shimmer.setEasingCurve(QEasingCurve::InOutCubic);
    m_shimmer.setLoopCount(-1);
    connect(&m_shimmer, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QString UserProfileCard::_formatUserId(const QString &id)
{
    if (id.size() <= 10)
        return QStringLiteral("ID: ") + id;
    return QStringLiteral("ID: ") + id.left(4) + QStringLiteral("***") + id.right(4);
}

UserProfileCard::GenderChip UserProfileCard::genderChip(int index)
{
    constexpr int count = int(std::size(GenderChipPalette::rows));
    const GenderChipPalette::Row &row = GenderChipPalette::rows[(index >= 0 && index < count) ? index : count - 1];
    return { QString::fromUtf8(row.label), Icons::find(QString::fromLatin1(row.icon)), QColor::fromRgba(row.colour) };
}

QWidget *UserProfileCard::_buildAvatar()
{
    // The picture when the user has one, else the generated avatar of the name.
    auto *photo = new UserAvatar(photoSide, photoSide, m_profile.avatar, m_profile.username, m_profile.id);
    return new UserCardAvatarRing(photo);
}

QWidget *UserProfileCard::_buildUserInfo()
{
    auto *info = new QWidget;
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addStretch(1);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_name = settingsui::label(m_profile.username, settingsui::font(20, QFont::ExtraBold), MinePalette::gold());
    m_name->setObjectName(QStringLiteral("userCardName"));
    m_name->setMinimumWidth(40);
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
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(settingsui::font(13).pixelSize());
    m_id = settingsui::label(_formatUserId(m_profile.id), mono, MinePalette::idText());
    m_id->setObjectName(QStringLiteral("userCardId"));
    m_id->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_id);
    column->addStretch(1);
    return info;
}

void UserProfileCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool dark = DesignTokens::isDark();
    // Halo, then the glass panel with its shadow.
    QRadialGradient halo(box.center(), box.width() * 0.75);
    halo.setColorAt(0, MinePalette::haloCentre());
    halo.setColorAt(1, MinePalette::clear());
    BoxShadowPainter::paint(p, box, panelRadius, DesignTokens::getDynamicShadow(dark, BoxShadowType::emphasis));
    QPainterPath panel;
    panel.addRoundedRect(box, panelRadius, panelRadius);
    QPainterPath haloShape;
    haloShape.addRoundedRect(box, borderRadius, borderRadius);
    p.fillPath(haloShape, halo);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, MinePalette::cardFillStart());
    fill.setColorAt(1, MinePalette::cardFillEnd());
    p.fillPath(panel, fill);
    // Gradient outline.
    QLinearGradient border(box.topLeft(), box.bottomRight());
    border.setColorAt(0, MinePalette::borderStop0());
    border.setColorAt(0.4, MinePalette::borderStop1());
    border.setColorAt(0.7, MinePalette::borderStop2());
    border.setColorAt(1, MinePalette::borderStop0());
    p.setPen(QPen(QBrush(border), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), borderRadius, borderRadius);
    // The light band, diagonal, from (2v - 1, -1) to (2v + 1, 1) in the card's alignment space.
    const qreal v = m_shimmer.state() == QAbstractAnimation::Running ? m_shimmer.currentValue().toReal() : -1.0;
    auto at = [&box](qreal ax, qreal ay) {
        return QPointF(box.center().x() + ax * box.width() / 2, box.center().y() + ay * box.height() / 2);
    };
    QLinearGradient band(at(2 * v - 1, -1), at(2 * v + 1, 1));
    band.setColorAt(0, MinePalette::clear());
    band.setColorAt(0.5, MinePalette::sheen());
    band.setColorAt(1, MinePalette::clear());
    p.fillPath(panel, band);
}

void UserProfileCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void UserProfileCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shimmer.start();
}

void UserProfileCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_shimmer.stop();
}
