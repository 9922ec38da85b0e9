/*
 * Draws the parts of an invitation poster with a painter the caller supplies: header, main card,
 * footer and background shapes. The card's blocks have fixed heights, so mainContentCardHeight()
 * can size the card before buildMainContentCard() fills it; both need the same invite code. Inside
 * the card each block draws in the box it is given and returns that box's height, which moves the
 * next one down. Nothing is kept between calls, and a missing logo, avatar or QR image is replaced
 * by a simpler drawing.
 */
#include "widgets/share_poster/invite_poster_components.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/share_poster/poster_paint.h"
#include "utils/share_poster/share_poster_image_painter.h"
#include "widgets/share_poster/invite_poster_style.h"
#include "widgets/share_poster/share_poster_widget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using PosterPaint::drawText;
using PosterPaint::font;

namespace {

constexpr qreal kPadding = 16;
constexpr qreal kUserInfoHeight = 36;
constexpr qreal kDividerBlock = 21; // 10 + line + 10
// The fixed parts of the block take 12 + 36 + 6 + 2 + 6 + 22 = 84, which leaves 58 for the
// heading, the headline and the space at the bottom.
constexpr qreal kRewardHeight = 142;
// A 20 label pill, a gap of 8, the 48 code box and 2 to spare.
constexpr qreal kCodeDisplayHeight = 78;

const QColor kNearBlack = QColor(Palette::gray800);
const QColor kInvitePosterComponentsGrey = QColor(Palette::grey600);
const QColor kAmber = QColor(Palette::amber500);
const QColor kOrange = QColor(Palette::orange500);

} // namespace

qreal InvitePosterComponents::buildInviteHeader(QPainter &p, const QRectF &box)
{
    const QFont nameFont = font(28, QFont::Black);
    const QString name = QStringLiteral("Zorvik");
    const qreal logoSide = 48, gap = 12;
    // Logo and name are centred as one row: a name 100 wide makes a row of 160, which starts at
    // 100 in a box of 360 and puts the text at 160.
    const qreal rowWidth = logoSide + gap + PosterPaint::textWidth(name, nameFont);
    const QRectF logo(box.left() + (box.width() - rowWidth) / 2, box.top() + (box.height() - logoSide) / 2, logoSide,
                      logoSide);
    PosterPaint::shadow(p, logo, 14, Palette::withAlpha(Qt::black, 50), QPointF(0, 3), 8);
    PosterPaint::roundedBox(p, logo, 14, Qt::white);
    const QImage image = PosterAssets::image(PosterAssets::Asset::appLogo);
    // Without the logo image the white box stays and holds an icon of 28, the 48 side less 10 at
    // each edge.
    if (!image.isNull())
        PosterPaint::coverImage(p, image, logo, 14);
    else
        AppIcon::paint(p, Icons::language, logo.adjusted(10, 10, -10, -10), DesignTokens::primary());
    const qreal lineHeight = PosterPaint::linesHeight(nameFont, 1);
    const QRectF text(logo.right() + gap, box.top() + (box.height() - lineHeight) / 2, box.width(), lineHeight);
    // The dark copy lies 2 lower and must be drawn first, or it would cover the white name.
    drawText(p, text.translated(0, 2), name, nameFont, Palette::withAlpha(Qt::black, 60));
    drawText(p, text, name, nameFont, Qt::white);
    return box.height();
}

// The blocks have fixed heights, so the width plays no part. Without a code the sum is 16 + 36 +
// 21 + 142 + 16 = 231, and with one 231 + 12 + 78 = 321. It must match the steps in
// buildMainContentCard(), which clips to the card: a taller block added only there would be cut
// off at the bottom.
qreal InvitePosterComponents::mainContentCardHeight(qreal, const QString &inviteCode)
{
    qreal height = kPadding + kUserInfoHeight + kDividerBlock + kRewardHeight + kPadding;
    if (!inviteCode.isEmpty())
        height += 12 + kCodeDisplayHeight;
    return height;
}

void InvitePosterComponents::buildMainContentCard(QPainter &p, const QRectF &card, const QString &userName,
                                                  const QString &inviteCode, const QImage &avatar)
{
    if (card.height() <= 0)
        return;
    // Drawn before the clip is set, since the shadow falls outside the card.
    PosterPaint::shadow(p, card, 20, Palette::withAlpha(Qt::black, 45), QPointF(0, 8), 18);
    QLinearGradient warm(card.topLeft(), card.bottomRight());
    warm.setColorAt(0, QColor(Palette::white));
    warm.setColorAt(0.6, QColor::fromRgba(InvitePosterStyle::paperCream));
    warm.setColorAt(1, QColor::fromRgba(InvitePosterStyle::paperGold));
    PosterPaint::roundedBox(p, card, 20, warm);

    p.save();
    p.setClipRect(card);
    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    qreal y = inner.top();
    y += _buildCompactUserInfo(p, QRectF(inner.left(), y, inner.width(), kUserInfoHeight), userName, avatar);
    y += 10;
    // Only x varies, so the line fades out towards both ends whatever its y is.
    QLinearGradient line(inner.left(), 0, inner.right(), 0);
    line.setColorAt(0, QColor(Qt::transparent));
    line.setColorAt(0.5, Palette::withAlpha(Qt::black, 40));
    line.setColorAt(1, QColor(Qt::transparent));
    p.fillRect(QRectF(inner.left(), y, inner.width(), 1), line);
    // The line itself and 10 below it; with the 10 above, this is the 21 of kDividerBlock.
    y += 11;
    y += _buildRewardHighlight(p, QRectF(inner.left(), y, inner.width(), kRewardHeight));
    if (!inviteCode.isEmpty()) {
        // The same gap that mainContentCardHeight() adds when there is a code.
        y += 12;
        _buildInviteCodeDisplay(p, QRectF(inner.left(), y, inner.width(), kCodeDisplayHeight), inviteCode);
    }
    p.restore();
}

qreal InvitePosterComponents::_buildCompactUserInfo(QPainter &p, const QRectF &box, const QString &userName,
                                                    const QImage &avatar)
{
    const QFont nameFont = font(16, QFont::ExtraBold);
    const QFont noteFont = font(11);
    const QString note = QStringLiteral("邀请你一起学俄语");
    // 44 covers the avatar (32), the gap (10) and 2 to spare, so a long name is shortened before
    // it can widen the row past the box.
    const QString name = PosterPaint::elided(userName, nameFont, box.width() - 44);
    // The wider of the two lines sets the row's width, so avatar and text are centred together.
    const qreal textWidth = std::max(PosterPaint::textWidth(name, nameFont), PosterPaint::textWidth(note, noteFont));
    const qreal rowWidth = 32 + 10 + textWidth;
    // A text width of 118 gives a row of 160, which starts 70 into a box of 300. The lower bound
    // of 0 holds a row that is too wide at the left edge.
    const qreal left = box.left() + std::max<qreal>(0, (box.width() - rowWidth) / 2);
    const QRectF avatarBox(left, box.top() + (box.height() - 32) / 2, 32, 32);
    // The ring is what the avatar leaves uncovered: the disc has a radius of 17.5 and the avatar
    // one of 14.5 (16 less 1.5), so 3 of the primary colour show around it.
    PosterPaint::circle(p, avatarBox.center(), 17.5, DesignTokens::primary());
    _buildAvatar(p, avatarBox.adjusted(1.5, 1.5, -1.5, -1.5), avatar);
    const qreal nameHeight = PosterPaint::linesHeight(nameFont, 1);
    const qreal noteHeight = PosterPaint::linesHeight(noteFont, 1);
    const qreal top = box.top() + (box.height() - nameHeight - noteHeight) / 2;
    drawText(p, QRectF(avatarBox.right() + 10, top, textWidth + 1, nameHeight), name, nameFont, kNearBlack);
    drawText(p, QRectF(avatarBox.right() + 10, top + nameHeight, textWidth + 1, noteHeight), note, noteFont,
        kInvitePosterComponentsGrey);
    return box.height();
}

void InvitePosterComponents::_buildAvatar(QPainter &p, const QRectF &box, const QImage &avatar)
{
    if (avatar.isNull()) {
        _buildDefaultAvatar(p, box);
        return;
    }
    p.save();
    QPainterPath clip;
    clip.addEllipse(box);
    // Intersecting keeps the card's own clip in force, where a plain replacement would drop it
    // until restore().
    p.setClipPath(clip, Qt::IntersectClip);
    // The image painter is given a size but no position, so the origin has to be moved to the box
    // first.
    p.translate(box.topLeft());
    SharePosterImagePainter(avatar).paint(p, box.size());
    p.restore();
}

void InvitePosterComponents::_buildDefaultAvatar(QPainter &p, const QRectF &box)
{
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, DesignTokens::primary());
    g.setColorAt(1, DesignTokens::secondary());
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(box);
    p.restore();
    const QFont letterFont = font(16, QFont::ExtraBold);
    // The letter is centred upwards and downwards through the line height, and sideways by the
    // alignment flag.
    const qreal lineHeight = PosterPaint::linesHeight(letterFont, 1);
    drawText(p, QRectF(box.left(), box.center().y() - lineHeight / 2, box.width(), lineHeight),
             SharePosterWidget::defaultAvatarLetter(), letterFont, Qt::white, Qt::AlignHCenter, 1);
}

qreal InvitePosterComponents::_buildRewardHighlight(QPainter &p, const QRectF &box)
{
    PosterPaint::shadow(p, box, 16, withOpacity(kAmber, 0.35), QPointF(0, 4), 12);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(Palette::amber50));
    fill.setColorAt(1, QColor(Palette::orange100));
    PosterPaint::roundedBox(p, box, 16, fill, QPen(withOpacity(kAmber, 0.7), 1.5));

    qreal y = box.top() + 12;
    const QRectF badge(box.center().x() - 18, y, 36, 36);
    QLinearGradient badgeFill(badge.topLeft(), badge.bottomRight());
    badgeFill.setColorAt(0, kAmber);
    badgeFill.setColorAt(1, kOrange);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(badgeFill);
    p.drawEllipse(badge);
    p.restore();
    AppIcon::paint(p, Icons::card_giftcard, badge.adjusted(8, 8, -8, -8), Qt::white);
    y += 36 + 6;
    // y moves by what drawText() returns and not by the 30 and 40 given as box heights, so the
    // headline and the pill follow the text.
    y += drawText(p, QRectF(box.left() + 8, y, box.width() - 16, 30), rewardHeading, font(13, QFont::Bold),
        QColor(Palette::brown500), Qt::AlignHCenter, 1);
    y += 2;
    y += drawText(p, QRectF(box.left() + 8, y, box.width() - 16, 40), rewardHeadline, font(20, QFont::Black),
                  DesignTokens::primary(), Qt::AlignHCenter, 1);
    y += 6;
    const QFont noteFont = font(11, QFont::DemiBold);
    // Edge 12, star 14, gap 6, text and edge 12: a note 100 wide gives 144. The cap keeps the pill
    // at least 12 from each side of the box.
    const qreal pillWidth = std::min(box.width() - 24, 12 + 14 + 6 + PosterPaint::textWidth(rewardNote, noteFont) + 12);
    const QRectF pill(box.center().x() - pillWidth / 2, y, pillWidth, 22);
    PosterPaint::roundedBox(p, pill, 11, withOpacity(Qt::white, 0.7));
    AppIcon::paint(p, Icons::star, QRectF(pill.left() + 12, pill.top() + 4, 14, 14), kAmber);
    const qreal noteHeight = PosterPaint::linesHeight(noteFont, 1);
    // The text starts at 12 + 14 + 6 = 32 and ends 8 before the pill's edge. A note of 100 in a
    // pill of 144 has 104 to use, so it is shortened only when the cap has narrowed the pill.
    drawText(p, QRectF(pill.left() + 32, pill.top() + (22 - noteHeight) / 2, pill.width() - 40, noteHeight),
        PosterPaint::elided(rewardNote, noteFont, pill.width() - 40), noteFont, QColor(Palette::brown400));
    // The fixed height, not the y reached above, so that the card stays in step with
    // mainContentCardHeight().
    return box.height();
}

qreal InvitePosterComponents::_buildInviteCodeDisplay(QPainter &p, const QRectF &box, const QString &inviteCode)
{
    const QColor primary = DesignTokens::primary();
    const QFont labelFont = font(10, QFont::Bold);
    const QString label = QStringLiteral("我的邀请码");
    // Edge 10, icon 12, gap 4, text and edge 10; the label below therefore starts at 10 + 12 + 4 =
    // 26.
    const qreal pillWidth = 10 + 12 + 4 + PosterPaint::textWidth(label, labelFont) + 10;
    const QRectF pill(box.center().x() - pillWidth / 2, box.top(), pillWidth, 20);
    QLinearGradient tint(pill.topLeft(), pill.topRight());
    tint.setColorAt(0, withOpacity(primary, 0.12));
    tint.setColorAt(1, withOpacity(DesignTokens::secondary(), 0.12));
    PosterPaint::roundedBox(p, pill, 10, tint);
    AppIcon::paint(p, Icons::qr_code, QRectF(pill.left() + 10, pill.top() + 4, 12, 12), primary);
    const qreal labelHeight = PosterPaint::linesHeight(labelFont, 1);
    drawText(p, QRectF(pill.left() + 26, pill.top() + (20 - labelHeight) / 2, pillWidth, labelHeight), label, labelFont,
             primary);

    QFont codeFont = font(24, QFont::Black);
    // Set before the code is measured, so that elided() counts the spacing too.
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    // Starts 8 below the 20 pill and ends at 76, within the 78 of kCodeDisplayHeight.
    const QRectF codeBox(box.left() + 20, box.top() + 28, box.width() - 40, 48);
    PosterPaint::roundedBox(p, codeBox, 12, withOpacity(Qt::white, 0.9), QPen(withOpacity(primary, 0.3), 1.5));
    const qreal codeHeight = PosterPaint::linesHeight(codeFont, 1);
    drawText(p, QRectF(codeBox.left() + 8, codeBox.top() + (48 - codeHeight) / 2, codeBox.width() - 16, codeHeight),
             PosterPaint::elided(inviteCode, codeFont, codeBox.width() - 16), codeFont, primary, Qt::AlignHCenter, 1);
    return box.height();
}

void InvitePosterComponents::buildInviteFooter(QPainter &p, const QRectF &box, const QImage &qrCode)
{
    PosterPaint::roundedBox(p, box, 16, withOpacity(Qt::white, 0.16), QPen(withOpacity(Qt::white, 0.35), 1));
    const QFont titleFont = font(13, QFont::ExtraBold);
    const QFont lineFont = font(11, QFont::DemiBold);
    const QFont hostFont = font(9);
    const QString title = QStringLiteral("扫码下载");
    const QString line = QStringLiteral("开启俄语学习之旅");
    const QString host = PosterAssets::downloadHost();
    // The widest of the three lines sets the column; the title also carries its icon disc (22) and
    // a gap of 6.
    const qreal columnWidth = std::max({22 + 6 + PosterPaint::textWidth(title, titleFont),
                                        PosterPaint::textWidth(line, lineFont), PosterPaint::textWidth(host, hostFont)});
    const qreal rowWidth = 80 + 14 + columnWidth;
    // A column of 106 makes a row of 80 + 14 + 106 = 200, which starts 60 into a box of 320. A row
    // too wide to centre begins 10 from the left instead.
    const qreal left = box.left() + std::max<qreal>(10, (box.width() - rowWidth) / 2);
    const QRectF qrBox(left, box.top() + (box.height() - 80) / 2, 80, 80);
    PosterPaint::roundedBox(p, qrBox, 10, Qt::white);
    _buildQRCode(p, qrBox, qrCode);

    const qreal x = qrBox.right() + 14;
    // The text may use all the room up to 10 before the right edge, so the lower two lines are
    // shortened only when they do not fit there.
    const qreal width = box.right() - 10 - x;
    // The height of the icon disc (radius 11), in which the title text is then centred.
    const qreal titleHeight = 22;
    const qreal lineHeight = PosterPaint::linesHeight(lineFont, 1);
    const qreal hostHeight = PosterPaint::linesHeight(hostFont, 1);
    // The title row, the gap of 4 and the two lines below are centred together against the QR box.
    qreal y = box.top() + (box.height() - titleHeight - 4 - lineHeight - hostHeight) / 2;
    PosterPaint::circle(p, QPointF(x + 11, y + 11), 11, withOpacity(Qt::white, 0.22));
    AppIcon::paint(p, Icons::qr_code_scanner, QRectF(x + 4, y + 4, 14, 14), Qt::white);
    const qreal titleTextHeight = PosterPaint::linesHeight(titleFont, 1);
    drawText(p, QRectF(x + 28, y + (titleHeight - titleTextHeight) / 2, width - 28, titleTextHeight), title, titleFont,
             Qt::white);
    y += titleHeight + 4;
    y += drawText(p, QRectF(x, y, width, lineHeight), PosterPaint::elided(line, lineFont, width), lineFont,
                  withOpacity(Qt::white, 0.9));
    drawText(p, QRectF(x, y, width, hostHeight), PosterPaint::elided(host, hostFont, width), hostFont,
             withOpacity(Qt::white, 0.7));
}

void InvitePosterComponents::_buildQRCode(QPainter &p, const QRectF &box, const QImage &qrCode)
{
    // The caller's code comes first and fills the whole box; the stored picture is tried only
    // without one, and a grey icon is the last resort.
    if (!qrCode.isNull()) {
        p.save();
        p.translate(box.topLeft());
        SharePosterImagePainter(qrCode).paint(p, box.size());
        p.restore();
        return;
    }
    const QImage asset = PosterAssets::image(PosterAssets::Asset::qr);
    if (!asset.isNull()) {
        // Inset by 4 on each side, which leaves 72 × 72 of the footer's 80 box.
        PosterPaint::fitImage(p, asset, box.adjusted(4, 4, -4, -4));
        return;
    }
    AppIcon::paint(p, Icons::qr_code, QRectF(box.center().x() - 30, box.center().y() - 30, 60, 60), kInvitePosterComponentsGrey);
}

// The shapes are translucent and go over whatever is already painted, so a call made after the
// other parts could tint them. No clip is set here although the circles cross the edges: the first
// has its centre 20 inside the right edge and a radius of 90, so it reaches 70 past it.
void InvitePosterComponents::buildInviteDecorations(QPainter &p, const QSizeF &size)
{
    PosterPaint::circle(p, QPointF(size.width() - 20, 50), 90, withOpacity(Qt::white, 0.10));
    PosterPaint::circle(p, QPointF(-30, size.height() * 0.45), 80, withOpacity(Qt::white, 0.08));
    PosterPaint::circle(p, QPointF(size.width() * 0.7, size.height() - 40), 70, withOpacity(Qt::white, 0.07));
    // Darkens the lowest 120 from nothing at the top of the band to an alpha of 26 out of 255,
    // about a tenth, at the bottom edge.
    QLinearGradient band(0, size.height() - 120, 0, size.height());
    band.setColorAt(0, QColor(Qt::transparent));
    band.setColorAt(1, Palette::withAlpha(Qt::black, 26));
    p.fillRect(QRectF(0, size.height() - 120, size.width(), 120), band);
}
