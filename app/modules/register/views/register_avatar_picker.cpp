/*
 * Lets the user pick, see and clear an avatar. The circle and the choose button both start the
 * controller's gallery pick, and the clear button calls clearAvatar(); none of them touches the
 * display itself. The display follows `selectedAvatarPath`: a change of it runs sync(), which
 * hands the path to the circle and shows or hides the clear button. The circle then has three
 * states: no path, a decoded picture, or a path whose file gave no picture.
 */
#include "modules/register/views/register_avatar_picker.h"

#include "design/app_font.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "modules/register/register_controller.h"
#include "widgets/default_avatar_widget.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

/// The circle: picture, default avatar or the person outline of an undecodable picture.
class AvatarCircle : public QWidget {
public:
    AvatarCircle(RegisterController *controller) : m_controller(controller)
    {
        // 88 + 8 gives a 96-pixel square, so the circle has 4 pixels free on all sides. The badge
        // needs that room: it ends at 94, and its 3-pixel ring reaches 95.5.
        setFixedSize(RegisterAvatarPicker::avatarSize + 8, RegisterAvatarPicker::avatarSize + 8);
        setCursor(Qt::PointingHandCursor);
    }

    // Switches between the generated avatar, a child widget, and the states that paintEvent()
    // draws. An empty path builds the child anew with the nickname as it reads at this call,
    // trimmed; without a controller the nickname is empty. A file that can't be decoded leaves
    // `m_picture` null while `m_path` stays set, which is how paintEvent() tells it from "nothing
    // picked".
    void setPicture(const QString &path)
    {
        m_path = path;
        m_picture = path.isEmpty() ? QPixmap() : QPixmap(path);
        // The old child has to go even when a picture follows, since a child widget would cover
        // what paintEvent() draws. The pointer is reset because the next call deletes it again.
        delete m_default;
        m_default = nullptr;
        if (path.isEmpty()) {
            const QString nickname = m_controller ? m_controller->nicknameController.text().trimmed() : QString();
            m_default = new DefaultAvatarWidget(RegisterAvatarPicker::avatarSize, nickname, std::nullopt, false,
                                                DefaultAvatarStyle::gradient, this);
            // Lets clicks on the child reach mouseReleaseEvent() of the circle, which opens the
            // gallery.
            m_default->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_default->move(4, 4);
            // Qt doesn't show a child by itself when it is added to a parent already on screen.
            m_default->show();
        }
        update();
    }
    // Both tests matter: the path says that something was picked, the pixmap that it could be
    // decoded.
    bool showsPicture() const { return !m_path.isEmpty() && !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF circle(4, 4, RegisterAvatarPicker::avatarSize, RegisterAvatarPicker::avatarSize);
        QPainterPath clip;
        clip.addEllipse(circle);
        // With an empty path nothing is drawn here, as the default avatar child fills the circle.
        if (!m_path.isEmpty()) {
            if (!m_picture.isNull()) {
                p.save();
                p.setClipPath(clip);
                // Scales until the shorter side fills the circle, then centres and lets the clip
                // cut the rest. A 200x100 picture becomes 176x88 and is drawn from x = -40 to 136,
                // so 44 pixels are lost on the left and on the right.
                const QSizeF scaled = QSizeF(m_picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
                p.drawPixmap(QRectF(circle.center().x() - scaled.width() / 2, circle.center().y() - scaled.height() / 2,
                                    scaled.width(), scaled.height()),
                             m_picture, m_picture.rect());
                // Drops the clip. The badge's centre lies just outside the circle, so most of it
                // would be cut away otherwise.
                p.restore();
            } else {
                QLinearGradient g(circle.topLeft(), circle.bottomRight());
                g.setColorAt(0, withOpacity(DesignTokens::primary(), 0.15));
                g.setColorAt(1, withOpacity(DesignTokens::secondary(), 0.15));
                p.fillPath(clip, g);
                // Taking 24 off all sides of 88 leaves a 40-pixel icon in the middle.
                AppIcon::paint(p, Icons::person, circle.adjusted(24, 24, -24, -24), DesignTokens::primary());
            }
        }
        // The camera badge; its ring is stronger while a picture is chosen.
        const QRectF badge(circle.right() - 26, circle.bottom() - 26, 28, 28);
        // The badge overhangs the circle by 2 pixels at the right and the bottom (92 - 26 + 28 =
        // 94).
        p.setPen(
            QPen(m_path.isEmpty() ? Palette::withAlpha(Qt::white, 200) : QColor(Qt::white), m_path.isEmpty() ? 2 : 3));
        p.setBrush(DesignTokens::primary());
        p.drawEllipse(badge);
        AppIcon::paint(p, Icons::photo_camera, badge.adjusted(6, 6, -6, -6), Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_controller)
            fw::fireAndForget(m_controller->pickAvatarFromGallery(), QStringLiteral("RegisterAvatarPicker.pick"));
    }

private:
    QPointer<RegisterController> m_controller;
    QString m_path;
    QPixmap m_picture;
    // Owned as a child widget; set just while no path is chosen, else null.
    DefaultAvatarWidget *m_default = nullptr;
};

/// A small text button with an icon.
class IconTextButton : public QAbstractButton {
public:
    IconTextButton(IconName glyph, const QString &text, QColor colour) : m_glyph(glyph), m_colour(colour)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // sizeHint() depends on the scaled font, so the layout has to ask for it again.
        ThemeWatch::onTextScaleChanged(this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override
    {
        // The 48 extra pixels cover the icon and the margins. A text 60 wide gives a button 108
        // wide; paintEvent() then leaves the text 108 - 40 = 68 pixels from x = 34, 8 more than it
        // needs. Change both places together.
        QFont f = labelFont();
        return {QFontMetrics(f).horizontalAdvance(text()) + 48, std::max(34, QFontMetrics(f).height() + 12)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A radius of 17 is half the least height of 34, which makes the ends nearly round; a
        // taller button keeps the same corners.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17, 17);
        p.fillPath(shape, withOpacity(m_colour, 0.1));
        AppIcon::paint(p, m_glyph, QRectF(12, (height() - 16) / 2.0, 16, 16), m_colour);
        p.setFont(labelFont());
        p.setPen(m_colour);
        TextPaint::draw(p, QRectF(34, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    // Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn with.
    QFont labelFont() const
    {
        return AppFont::font(13, QFont::Bold);
    }
    IconName m_glyph;
    QColor m_colour;
};

} // namespace

RegisterAvatarPicker::RegisterAvatarPicker(RegisterController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("头像"));
    AppFont::setScaledFont(title, 14, QFont::Bold);
    ThemeWatch::followColour(title, QPalette::WindowText, &DesignTokens::mainText);
    auto *tag = new QLabel(QStringLiteral("可选"));
    // HexArgb keeps the alpha of the background; plain name() would drop it and give a solid
    // colour.
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 8px; }")
                           .arg(DesignTokens::primary().name(), withOpacity(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
    AppFont::setScaledFont(tag, 11);
    heading->addWidget(title);
    heading->addWidget(tag);
    heading->addStretch(1);
    column->addLayout(heading);

    auto *circle = new AvatarCircle(controller);
    // Kept as a plain QWidget pointer because AvatarCircle is known in this .cpp alone; the casts
    // further down rely on this assignment.
    m_circle = circle;
    column->addWidget(m_circle, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_choose = new IconTextButton(Icons::photo, QStringLiteral("选择图片"), DesignTokens::primary());
    m_choose->setObjectName(QStringLiteral("chooseAvatarButton"));
    m_clear = new IconTextButton(Icons::delete_outline, QStringLiteral("清除"), DesignTokens::error());
    m_clear->setObjectName(QStringLiteral("clearAvatarButton"));
    buttons->addWidget(m_choose);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    column->addLayout(buttons);

    if (controller) {
        QPointer<RegisterController> c(controller);
        // `this` as context ends the connection with the picker; the QPointer covers a controller
        // that goes first.
        connect(m_choose, &QAbstractButton::clicked, this, [c] {
            if (c)
                fw::fireAndForget(c->pickAvatarFromGallery(), QStringLiteral("RegisterAvatarPicker.pick"));
        });
        connect(m_clear, &QAbstractButton::clicked, this, [c] {
            if (c)
                c->clearAvatar();
        });
        fw::bindView(this, {controller->selectedAvatarPath.notifier()}, [this] { sync(); });
    }
    // Sets the first state, also without a controller: default avatar, no clear button.
    sync();
}

bool RegisterAvatarPicker::showsPicture() const
{
    return static_cast<AvatarCircle *>(m_circle)->showsPicture();
}

void RegisterAvatarPicker::sync()
{
    const QString path = m_controller ? m_controller->selectedAvatarPath.value() : QString();
    static_cast<AvatarCircle *>(m_circle)->setPicture(path);
    m_clear->setVisible(!path.isEmpty());
}
