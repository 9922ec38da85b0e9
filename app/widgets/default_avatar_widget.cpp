#include "widgets/default_avatar_widget.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/text_paint.h"
#include "global/user_manager.h"
#include "utils/graphemes.h"
#include "widgets/default_avatar_palette.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

constexpr const auto &kColors = DefaultAvatarPalette::colors;
constexpr const auto &kGradients = DefaultAvatarPalette::gradients;

QColor defaultAvatarWidgetWithAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

QString firstGrapheme(const QString &text)
{
    return Graphemes::first(text).toUpper();
}

} // namespace

DefaultAvatarWidget::DefaultAvatarWidget(qreal size, std::optional<QString> name, std::optional<QString> seed,
                                         bool showBorder, DefaultAvatarStyle style, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_name(std::move(name))
    , m_seed(std::move(seed))
    , m_showBorder(showBorder)
    , m_style(style)
{
    // Rounds up to whole pixels, so 40.5 gives a 41 px square; painting then works from the real
    // widget size.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TranslucentBackground);
    if (followsCurrentUser()) {
        const auto follow = [this](const UserInfoBean &user) {
            setCurrentUser(user.userId.value_or(QString()), user.nickname.value_or(QString()));
        };
        const fw::Observable<UserInfoBean> &current = UserManager::instance().userInfo;
        // Applies the present value first, so the first paint already shows the user without
        // waiting for a change.
        follow(current.value());
        current.subscribe(this, follow);
    }
}

int DefaultAvatarWidget::colorIndex(const std::optional<QString> &seed)
{
    // FNV-1a over the UTF-16 units: stable across runs and builds, and unsigned throughout.
    quint32 hash = 2166136261u;
    for (QChar c : seed.value_or(QString())) {
        hash ^= c.unicode();
        // Wraps modulo 2^32, which is well defined for unsigned values and part of the hash.
        hash *= 16777619u;
    }
    // The remainder is taken before the cast, so the result stays within 0–9, matching the ten
    // entries of each table. A missing seed skips the loop and gives 2166136261 % 10 = 1.
    return int(hash % 10u);
}

QString DefaultAvatarWidget::displayCharacter(const std::optional<QString> &name, const QString &fallbackName)
{
    // An empty name counts as missing and falls through to the fallback, then to "U".
    if (name && !name->isEmpty())
        return firstGrapheme(*name);
    if (!fallbackName.isEmpty())
        return firstGrapheme(fallbackName);
    return QStringLiteral("U");
}

QColor DefaultAvatarWidget::tableColor(int index)
{
    // The unsigned cast and the remainder keep every index in bounds: 13 reads entry 3.
    return QColor::fromRgba(kColors[size_t(index) % kColors.size()]);
}

QPair<QColor, QColor> DefaultAvatarWidget::tableGradient(int index)
{
    // The tables do not run in parallel: at index 7 the gradient starts at 0xFF4FACFE, while the
    // solid colour is 0xFF43E97B.
    const auto &[start, end] = kGradients[size_t(index) % kGradients.size()];
    return {QColor::fromRgba(start), QColor::fromRgba(end)};
}

bool DefaultAvatarWidget::followsCurrentUser() const
{
    // This style shows no character, so a given name does not stop it from following the user;
    // only a seed does.
    if (m_style == DefaultAvatarStyle::icon)
        return !m_seed;
    return !m_name && !m_seed;
}

void DefaultAvatarWidget::setCurrentUser(const QString &userId, const QString &nickname)
{
    if (!followsCurrentUser())
        return;
    // Kept apart from m_seed: writing there would make followsCurrentUser() false and block every
    // later update.
    m_userSeed = userId;
    m_fallbackName = nickname;
    update();
}

void DefaultAvatarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal d = std::min(width(), height());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, d, d);
    const int i = index();

    QPainterPath clip;
    clip.addEllipse(circle);

    switch (m_style) {
    case DefaultAvatarStyle::gradient: {
        const auto [start, end] = tableGradient(i);
        // The shadow falls mostly outside the circle; what the widget's bounds allow is drawn.
        BoxShadowPainter::paint(
            painter, circle, d / 2, { BoxShadow{ defaultAvatarWidgetWithAlpha(start, 0.3), 8, { 0, 2 }, 0 } });
        // Runs corner to corner of the bounding square, so the circle shows only about 15% to 85%
        // of the blend.
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, start);
        fill.setColorAt(1, end);
        painter.fillPath(clip, fill);
        paintCharacter(painter, circle);
        break;
    }
    case DefaultAvatarStyle::solid:
        painter.fillPath(clip, tableColor(i));
        paintCharacter(painter, circle);
        break;
    case DefaultAvatarStyle::pattern: {
        const QColor c = tableColor(i);
        // Alignment (-0.3, -0.3) sits 35% of the way from the top-left corner; radius 1 is half the side.
        QRadialGradient fill(QPointF(d * 0.35, d * 0.35), d / 2);
        fill.setColorAt(0, c);
        fill.setColorAt(0.5, defaultAvatarWidgetWithAlpha(c, 0.7));
        fill.setColorAt(1, defaultAvatarWidgetWithAlpha(c, 0.4));
        painter.fillPath(clip, fill);
        painter.save();
        // At d = 100 the big dot reaches about 50.4 from the centre, just past the rim at 50, and
        // the clip trims it.
        painter.setClipPath(clip);
        painter.setPen(Qt::NoPen);
        const qreal big = 0.3 * d, small = 0.2 * d;
        painter.setBrush(defaultAvatarWidgetWithAlpha(Qt::white, 0.2));
        painter.drawEllipse(QRectF(d - 0.1 * d - big, 0.1 * d, big, big));
        painter.setBrush(defaultAvatarWidgetWithAlpha(Qt::white, 0.15));
        painter.drawEllipse(QRectF(0.15 * d, d - 0.15 * d - small, small, small));
        // Drops the clip and the dot brush before the character is drawn.
        painter.restore();
        paintCharacter(painter, circle);
        break;
    }
    case DefaultAvatarStyle::icon:
        painter.fillPath(clip, tableColor(i));
        paintPersonIcon(painter, circle);
        break;
    }

    if (m_showBorder) {
        // A 2 px pen straddles its path, so the 1 px inset below keeps the whole stroke inside the
        // circle.
        painter.setPen(QPen(defaultAvatarWidgetWithAlpha(Qt::white, 0.3), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

void DefaultAvatarWidget::paintCharacter(QPainter &painter, const QRectF &circle) const
{
    const qreal d = circle.width();
    QFont f = font();
    // QFont rejects a pixel size of zero, hence the floor of 1 for tiny avatars; a 40 px circle
    // gives 14.
    f.setPixelSize(std::max(1, int(std::round(0.35 * d))));
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(f);
    painter.setPen(Qt::white);
    TextPaint::draw(painter, circle, Qt::AlignCenter, character());
}

void DefaultAvatarWidget::paintPersonIcon(QPainter &painter, const QRectF &circle) const
{
    // The person icon in white, 0.5 of the diameter.
    const qreal s = 0.5 * circle.width();
    // Half the icon's side is taken off the centre to place it: a 40 px circle gets a 20 px icon
    // at (10, 10).
    AppIcon::paint(painter, Icons::person, QRectF(circle.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), Qt::white);
}
