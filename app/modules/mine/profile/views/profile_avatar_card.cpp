/*
 * Keeps a picture widget, an upload overlay and a painted ring with badge aligned to one centred
 * 124-pixel square. Changes to the controller's saved profile or upload flag run sync(), which
 * rebuilds the picture if needed, toggles the overlay and calls place(); a resize calls only
 * place(). The ring and badge are painted on the card itself, beneath its child widgets.
 */
#include "modules/mine/profile/views/profile_avatar_card.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/async.h"
#include "modules/mine/profile/profile_edit_controller.h"
#include "widgets/ex_image.h"
#include "widgets/loading_animation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

/// The dark translucent circle shown over the picture while an avatar is processed.
class UploadOverlay : public QWidget {
public:
    UploadOverlay()
    {
        setFixedSize(ProfileAvatarCard::pictureSide, ProfileAvatarCard::pictureSide);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::small, std::nullopt, QColor(Qt::white)), 0,
                          Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::withAlpha(Qt::black, 140));
        p.drawEllipse(rect());
    }
};

} // namespace

ProfileAvatarCard::ProfileAvatarCard(ProfileEditController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ProfileAvatarCard"));
    setMinimumHeight(blockSide + 8);
    setCursor(Qt::PointingHandCursor);
    // The overlay must exist before the first sync(), which uses it without a null check.
    m_overlay = new UploadOverlay;
    m_overlay->setParent(this);
    m_overlay->hide();
    if (m_controller)
        fw::bindView(this, {m_controller->originalProfile.notifier(), m_controller->isUploadingAvatar.notifier()}, [this] { sync(); });
    sync();
}

QRect ProfileAvatarCard::blockRect() const
{
    return QRect((width() - blockSide) / 2, (height() - blockSide) / 2, blockSide, blockSide);
}

// Runs in the constructor and after each bound change. Without a controller or saved avatar the
// string is empty, and ExImage is built with that empty string.
void ProfileAvatarCard::sync()
{
    const auto profile = m_controller ? m_controller->originalProfile.value() : std::nullopt;
    const QString avatar = profile ? profile->avatar.value_or(QString()) : QString();
    // The picture is rebuilt only when the avatar string differs, so toggling the upload flag
    // alone keeps the loaded image.
    if (!m_picture || avatar != m_shownAvatar) {
        delete m_picture;
        m_picture = new ExImage(ExImageType::bigAvatar, QString(), avatar, {}, pictureSide, pictureSide, this);
        // A child created after its parent became visible stays hidden until it is shown.
        m_picture->show();
        m_shownAvatar = avatar;
    }
    m_overlay->setVisible(m_controller && m_controller->isUploadingAvatar.value());
    place();
    // A newly created picture is stacked above its siblings, so the overlay has to be raised again
    // after each rebuild.
    m_overlay->raise();
}

void ProfileAvatarCard::place()
{
    const QRect block = blockRect();
    // QRect::center() rounds down: for a block starting at 0 it gives 61, so 61 - 50 + 1 = 12
    // leaves 12 pixels on both sides of the 100-pixel picture.
    const QPoint corner(block.center().x() - pictureSide / 2 + 1, block.center().y() - pictureSide / 2 + 1);
    if (m_picture)
        m_picture->setGeometry(QRect(corner, QSize(pictureSide, pictureSide)));
    m_overlay->move(corner);
}

void ProfileAvatarCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ProfileAvatarCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF block = blockRect();
    QColor ring = DesignTokens::primary();
    ring.setAlphaF(0.35);
    p.setPen(QPen(ring, 3));
    p.setBrush(Qt::NoBrush);
    // Radius 56 with a 3-pixel pen reaches 57.5, inside the block's half side of 62.
    p.drawEllipse(block.center(), pictureSide / 2.0 + 6, pictureSide / 2.0 + 6);
    const QRectF badge(block.right() - 36, block.bottom() - 36, 34, 34);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(DesignTokens::primary());
    p.drawEllipse(badge);
    AppIcon::paint(p, Icons::photo_camera, badge.adjusted(8, 8, -8, -8), Qt::white);
}

void ProfileAvatarCard::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !blockRect().contains(event->position().toPoint()) || !m_controller)
        return;
    fw::fireAndForget(m_controller->changeAvatar(), QStringLiteral("ProfileAvatarCard.changeAvatar"));
}
