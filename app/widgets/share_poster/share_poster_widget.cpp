/*
 * Paints the share poster on a fixed canvas in logical pixels, in one of four layouts chosen by
 * the record's type. paintEvent hands its painter to paintPoster, which reads the user's name and
 * invite code and calls the layout. A layout fills the background, places the header from the top
 * and the footer or QR code from the bottom, and gives the card what is left between them. Many
 * helpers return the height they used, which moves the running y on. The card methods measure
 * their text first and then draw it, so both passes must use the same fonts, widths, gaps and line
 * limits.
 */
#include "widgets/share_poster/share_poster_widget.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "global/user_manager.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/share_poster/poster_paint.h"
#include "utils/share_poster/share_poster_image_painter.h"
#include "widgets/default_avatar_widget.h"
#include "widgets/share_poster/invite_poster_components.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using PosterPaint::drawText;

namespace {

// The canvas in logical pixels, 375 × 600. The worked numbers in the comments below use this size.
constexpr qreal kW = SharePosterWidget::posterWidth;
constexpr qreal kH = SharePosterWidget::posterHeight;
constexpr qreal kSide = 20;  // left and right margin of the content column
// Distance from the top edge to the first header element, shared by the four layouts.
constexpr qreal kTop = 22;
// Space under the footer in the standard and milestone layouts; the check-in and invite layouts
// use 20 and 18 instead.
constexpr qreal kBottom = 16;

const QColor kGrey = QColor(Palette::grey600);
const QColor kDarkGrey = QColor(Palette::grey700);
const QColor kLightGrey = QColor(Palette::grey300);
const QColor kSharePosterWidgetAmber = QColor(Palette::amber600);
const QColor kWhite = Qt::white;

// White at the given opacity, for shapes and text that should let the background gradient through.
QColor white(qreal opacity)
{
    return withOpacity(kWhite, opacity);
}

/// Measures of the achievement card: the statistics poster is compact so six rows and a footer fit.
struct CardMetrics {
    // The rowPad is added above and below a row, so it counts twice per row. The side inset of the
    // card is padding + 6, while top and bottom use padding alone.
    qreal padding, iconSize, titleSize, gapTitle, subtitleSize, gapSubtitle, rowPad, labelSize, valueSize,
        gapFooter, footerSize, footerLineHeight;
};

constexpr CardMetrics kLearningCard{16, 24, 18, 6, 13, 12, 4, 14, 16, 10, 13, 1.3};
// Six rows cost 12 pixels of row padding here (6 × 2 × 1) against 48 with the learning card's
// value of 4.
constexpr CardMetrics kStatisticsCard{8, 18, 15, 1.5, 10, 4, 1, 11, 13, 1.5, 10, 1.15};

// Runs from the top left to the bottom right corner with b halfway, and covers the whole canvas,
// so it has to be painted before anything else.
void diagonalGradient(QPainter &p, const QColor &a, const QColor &b, const QColor &c)
{
    QLinearGradient g(0, 0, kW, kH);
    g.setColorAt(0, a);
    g.setColorAt(0.5, b);
    g.setColorAt(1, c);
    p.fillRect(QRectF(0, 0, kW, kH), g);
}

// A missing name and an unknown one both give the trophy icon, so a new milestone icon needs its
// own branch here.
IconName milestoneGlyph(const std::optional<QString> &name)
{
    const QString n = name.value_or(QString());
    if (n == QLatin1String("local_fire_department"))
        return Icons::local_fire_department;
    if (n == QLatin1String("library_books"))
        return Icons::library_books;
    if (n == QLatin1String("star"))
        return Icons::star;
    return Icons::emoji_events;
}

// The shadow goes first so that the white box covers its inner part and just the soft edge, moved
// down by 6, remains visible.
void cardWithShadow(QPainter &p, const QRectF &card, qreal radius)
{
    PosterPaint::shadow(p, card, radius, Palette::withAlpha(Qt::black, 40), QPointF(0, 6), 16);
    PosterPaint::roundedBox(p, card, radius, kWhite);
}

} // namespace

SharePosterWidget::SharePosterWidget(SharePosterData data, QImage avatar, QImage qrCode, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_avatar(std::move(avatar)), m_qr(std::move(qrCode))
{
    // The fixed size keeps the widget equal to the canvas that the layouts are computed for.
    setFixedSize(posterWidth, posterHeight);
    // Qt does not clear the background before paintEvent with this attribute, which is why the
    // layouts start with a fill over the whole canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString SharePosterWidget::userName()
{
    const QString nickname = UserManager::instance().getNickname();
    return nickname.isEmpty() ? QStringLiteral("俄语学习者") : nickname;
}

// An empty result means there is no code; the standard and milestone layouts then drop the code
// pill and give its space to the card.
QString SharePosterWidget::inviteCode()
{
    return UserManager::instance().userInfo.value().inviteCode.value_or(QString());
}

QString SharePosterWidget::defaultAvatarLetter()
{
    const QString nickname = UserManager::instance().getNickname();
    if (nickname.isEmpty())
        return QStringLiteral("俄");
    return DefaultAvatarWidget::displayCharacter(nickname, QStringLiteral("俄"));
}

void SharePosterWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPoster(painter);
}

// Takes any painter, not just the widget's own, and gives it back in the state it came in through
// save() and restore().
void SharePosterWidget::paintPoster(QPainter &p) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Several decoration circles reach beyond the canvas; the clip cuts them off at its edge when
    // the painter's surface is larger.
    p.setClipRect(QRectF(0, 0, kW, kH));
    switch (m_data.type) {
    case SharePosterType::inviteFriend:
        _buildInvitePosterLayout(p, userName(), inviteCode());
        break;
    case SharePosterType::dailyCheckIn:
        _buildDailyCheckInPosterLayout(p, userName());
        break;
    case SharePosterType::milestoneAchievement:
        _buildMilestonePosterLayout(p, userName(), inviteCode());
        break;
    // Learning results and statistics come here; _buildAchievementCard tells the two apart by the
    // type.
    default:
        _buildStandardLayout(p);
        break;
    }
    p.restore();
}

// --- standard layout ---------------------------------------------------------------------------

void SharePosterWidget::_buildStandardLayout(QPainter &p) const
{
    diagonalGradient(p, DesignTokens::primary(), DesignTokens::secondary(), DesignTokens::tertiary());
    _buildDecorations(p);

    qreal y = kTop;
    // With the current sizes y goes from 22 to 82 after the header (48 + 12) and to 146 after the
    // user row (50 + 14).
    y += _buildHeader(p, y) + 12;
    y += _buildUserInfo(p, y, userName()) + 14;

    // From the bottom up: footer, then the invite code section; the card takes what is left.
    const qreal footerHeight = 137;
    // 600 - 16 - 137 puts the footer at 447. The 137 is a reserve for what _buildFooter draws, a
    // 100 pixel box and two captions; the returned height is not used, so larger captions need
    // this number raised.
    const qreal footerTop = kH - kBottom - footerHeight;
    _buildFooter(p, footerTop);
    // Without an invite code the card ends 12 above the footer, at 435.
    qreal cardBottom = footerTop - 12;
    const QString code = inviteCode();
    if (!code.isEmpty()) {
        // The 30 must equal the height set in _buildInviteCodeSection. The pill starts at 447 - 10
        // - 30 = 407 and the card then ends at 397.
        const qreal sectionTop = footerTop - 10 - 30;
        _buildInviteCodeSection(p, sectionTop, code);
        cardBottom = sectionTop - 10;
    }
    // The height is kept from going negative; a height of 0 makes _buildAchievementCard return
    // without drawing. Starting at 146, the card is 251 high with a code and 289 without.
    _buildAchievementCard(p, QRectF(kSide, y, kW - 2 * kSide, std::max<qreal>(0, cardBottom - y)));
}

// Returns the logo box height of 48, which is also the height of the row, as the name is centred
// against the box.
qreal SharePosterWidget::_buildHeader(QPainter &p, qreal top) const
{
    const QFont nameFont = PosterPaint::font(28, QFont::ExtraBold);
    const QString name = QStringLiteral("Zorvik");
    const qreal box = 48, gap = 12;
    // Logo, gap and name are centred as one group, so the name is measured before the logo can be
    // placed. A name 100 wide gives a row of 160 and a left edge of 107.5.
    const qreal rowWidth = box + gap + PosterPaint::textWidth(name, nameFont);
    const QRectF logo((kW - rowWidth) / 2, top, box, box);
    PosterPaint::shadow(p, logo, 12, Palette::withAlpha(Qt::black, 50), QPointF(0, 3), 8);
    PosterPaint::roundedBox(p, logo, 12, kWhite);
    // When the logo picture cannot be loaded, an icon inset by 10 takes its place in the same
    // white box.
    const QImage image = PosterAssets::image(PosterAssets::Asset::appLogo);
    if (!image.isNull())
        PosterPaint::coverImage(p, image, logo, 12);
    else
        AppIcon::paint(p, Icons::language, logo.adjusted(10, 10, -10, -10), DesignTokens::primary());
    const qreal lineHeight = PosterPaint::linesHeight(nameFont, 1);
    drawText(p, QRectF(logo.right() + gap, top + (box - lineHeight) / 2, kW, lineHeight), name, nameFont, kWhite);
    return box;
}

qreal SharePosterWidget::_buildUserInfo(QPainter &p, qreal top, const QString &userName) const
{
    const qreal side = 50, gap = 12;
    const QFont nameFont = PosterPaint::font(18, QFont::Bold);
    // Shortens a long name to the width left beside the avatar, 375 - 40 - 50 - 12 = 273, before
    // the row is measured, so the centred row stays within the side margins.
    const QString shown = PosterPaint::elided(userName, nameFont, kW - 2 * kSide - side - gap);
    const qreal rowWidth = side + gap + PosterPaint::textWidth(shown, nameFont);
    const QRectF avatar((kW - rowWidth) / 2, top, side, side);
    // The radius is 2 larger than the avatar's, so a white ring shows once the avatar is painted
    // over it.
    PosterPaint::circle(p, avatar.center(), side / 2 + 2, kWhite);
    _buildAvatar(p, avatar);
    const qreal lineHeight = PosterPaint::linesHeight(nameFont, 1);
    drawText(p, QRectF(avatar.right() + gap, top + (side - lineHeight) / 2, kW, lineHeight), shown, nameFont, kWhite);
    return side;
}

// Draws the avatar cut to a circle, or the letter avatar when there is no picture.
void SharePosterWidget::_buildAvatar(QPainter &p, const QRectF &box) const
{
    if (m_avatar.isNull()) {
        _buildDefaultAvatar(p, box, 24);
        return;
    }
    p.save();
    QPainterPath clip;
    clip.addEllipse(box);
    // IntersectClip narrows the current clip; replacing it would lift the canvas clip set in
    // paintPoster.
    p.setClipPath(clip, Qt::IntersectClip);
    // SharePosterImagePainter is given a size and no position, so the origin is moved to the box
    // first. The restore() below undoes both the move and the clip.
    p.translate(box.topLeft());
    SharePosterImagePainter(m_avatar).paint(p, box.size());
    p.restore();
}

void SharePosterWidget::_buildDefaultAvatar(QPainter &p, const QRectF &box, qreal letterSize)
{
    // The gradient on top is just 30% opaque; without this white disc the poster background would
    // show through it.
    PosterPaint::circle(p, box.center(), box.width() / 2, kWhite);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, withOpacity(DesignTokens::primary(), 0.3));
    g.setColorAt(1, withOpacity(DesignTokens::secondary(), 0.3));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(box);
    p.restore();
    const QFont letterFont = PosterPaint::font(letterSize, QFont::ExtraBold);
    const qreal lineHeight = PosterPaint::linesHeight(letterFont, 1);
    // The rect is one line high and centred on the box, which places the letter in the middle
    // vertically while AlignHCenter does so horizontally.
    drawText(p, QRectF(box.left(), box.center().y() - lineHeight / 2, box.width(), lineHeight), defaultAvatarLetter(),
             letterFont, DesignTokens::primary(), Qt::AlignHCenter, 1);
}

// Draws the white card for learning results and statistics: title with icon, subtitle, label and
// value rows, and an optional footer. The card's size is given; the content is centred in it.
void SharePosterWidget::_buildAchievementCard(QPainter &p, const QRectF &card) const
{
    // No room was left between header and footer, so not even the shadow is drawn.
    if (card.height() <= 0)
        return;
    const bool statistics = m_data.type == SharePosterType::statistics;
    const CardMetrics &m = statistics ? kStatisticsCard : kLearningCard;
    cardWithShadow(p, card, 16);

    // For a card 335 wide this leaves 291 for the learning content (22 off each side) and 307 for
    // the statistics (14 off each side).
    const QRectF inner = card.adjusted(m.padding + 6, m.padding, -(m.padding + 6), -m.padding);
    const QFont titleFont = PosterPaint::font(m.titleSize, QFont::ExtraBold);
    const QFont subtitleFont = PosterPaint::font(m.subtitleSize);
    const QFont labelFont = PosterPaint::font(m.labelSize);
    const QFont valueFont = PosterPaint::font(m.valueSize, QFont::Bold);
    const QFont footerFont = PosterPaint::font(m.footerSize);

    // Height first, so the column sits in the middle of the card.
    const qreal titleLine = std::max(m.iconSize, PosterPaint::linesHeight(titleFont, 1));
    // The rows share one height, the larger of the label and value lines, and both texts are
    // centred in it.
    const qreal rowLine = std::max(PosterPaint::linesHeight(labelFont, 1), PosterPaint::linesHeight(valueFont, 1));
    // Has to add up the same parts that are drawn below; a gap changed in one place alone moves
    // the column off centre.
    qreal contentHeight = titleLine + m.gapTitle + PosterPaint::linesHeight(subtitleFont, 1) + m.gapSubtitle +
                          m_data.rows.size() * (rowLine + 2 * m.rowPad);
    if (m_data.footerText)
        contentHeight += m.gapFooter +
                         PosterPaint::measureText(*m_data.footerText, footerFont, inner.width(), 2, m.footerLineHeight);
    // Content taller than the card starts at the top of the inner area instead of above it, and
    // the clip below cuts what runs past the card.
    qreal y = inner.top() + std::max<qreal>(0, (inner.height() - contentHeight) / 2);

    p.save();
    p.setClipRect(card);
    // Icon and title, centred together.
    const QString title = PosterPaint::elided(m_data.title, titleFont, inner.width() - m.iconSize - 8);
    const qreal titleRow = m.iconSize + 8 + PosterPaint::textWidth(title, titleFont);
    const qreal rowLeft = inner.left() + (inner.width() - titleRow) / 2;
    AppIcon::paint(p, statistics ? Icons::bar_chart : Icons::emoji_events,
        QRectF(rowLeft, y + (titleLine - m.iconSize) / 2, m.iconSize, m.iconSize), kSharePosterWidgetAmber);
    const qreal titleHeight = PosterPaint::linesHeight(titleFont, 1);
    drawText(p, QRectF(rowLeft + m.iconSize + 8, y + (titleLine - titleHeight) / 2, inner.width(), titleHeight), title,
             titleFont, DesignTokens::primary(), Qt::AlignLeft, 1);
    y += titleLine + m.gapTitle;
    // drawText returns the height it used, which moves y on; the 100 is room for drawing and does
    // not count as height.
    y += drawText(p, QRectF(inner.left(), y, inner.width(), 100), m_data.subtitle, subtitleFont, kGrey,
                  Qt::AlignHCenter, 1);
    y += m.gapSubtitle;

    for (const auto &[label, value] : m_data.rows) {
        y += m.rowPad;
        // The value is drawn whole; the label gives way.
        const qreal valueWidth = PosterPaint::textWidth(value, valueFont);
        // With 291 available and a value 60 wide the label gets 291 - 60 - 10 = 221. A value wider
        // than the card leaves the label a width of 0, not a negative one.
        const qreal labelWidth = std::max<qreal>(0, inner.width() - valueWidth - 10);
        const qreal labelTop = y + (rowLine - PosterPaint::linesHeight(labelFont, 1)) / 2;
        const qreal valueTop = y + (rowLine - PosterPaint::linesHeight(valueFont, 1)) / 2;
        drawText(p, QRectF(inner.left(), labelTop, labelWidth, rowLine), PosterPaint::elided(label, labelFont, labelWidth),
                 labelFont, kGrey);
        // The rect is one pixel wider than the measured text and starts one pixel earlier, so its
        // right edge still lies on inner.right().
        drawText(p, QRectF(inner.right() - valueWidth - 1, valueTop, valueWidth + 1, rowLine), value, valueFont,
                 DesignTokens::primary(), Qt::AlignRight);
        y += rowLine + m.rowPad;
    }
    // Uses the same limit of two lines and the same line height as the measurement above.
    if (m_data.footerText) {
        y += m.gapFooter;
        drawText(p, QRectF(inner.left(), y, inner.width(), 100), *m_data.footerText, footerFont, kGrey,
                 Qt::AlignHCenter, 2, m.footerLineHeight);
    }
    p.restore();
}

// Draws the rounded pill with gift icon, label and code, and returns its height. The callers
// reserve this height as a literal 30 before they call, so it must be changed in all three places.
qreal SharePosterWidget::_buildInviteCodeSection(QPainter &p, qreal top, const QString &code) const
{
    const QFont labelFont = PosterPaint::font(12);
    const QFont codeFont = PosterPaint::font(15, QFont::ExtraBold);
    const QString label = QStringLiteral("邀请码：");
    const qreal icon = 16, height = 30, padding = 14;
    // The sum follows the order of drawing: padding, icon, gap of 6, label, code, padding. A part
    // added to the pill has to be added here too.
    const qreal width = padding + icon + 6 + PosterPaint::textWidth(label, labelFont) +
                        PosterPaint::textWidth(code, codeFont) + padding;
    const QRectF pill((kW - width) / 2, top, std::min(width, kW - 2 * kSide), height);
    PosterPaint::roundedBox(p, pill, height / 2, white(0.2), QPen(white(0.6), 1));
    qreal x = pill.left() + padding;
    AppIcon::paint(p, Icons::card_giftcard, QRectF(x, top + (height - icon) / 2, icon, icon), kWhite);
    x += icon + 6;
    const qreal labelHeight = PosterPaint::linesHeight(labelFont, 1);
    drawText(p, QRectF(x, top + (height - labelHeight) / 2, 200, labelHeight), label, labelFont, kWhite);
    // The code starts right where the label's measured width ends; the colon in the label serves
    // as the gap.
    x += PosterPaint::textWidth(label, labelFont);
    const qreal codeHeight = PosterPaint::linesHeight(codeFont, 1);
    drawText(p, QRectF(x, top + (height - codeHeight) / 2, pill.right() - x, codeHeight),
             PosterPaint::elided(code, codeFont, pill.right() - x - padding + 2), codeFont, kWhite);
    return height;
}

// Draws the QR box and two captions downwards from top and returns the height really used.
qreal SharePosterWidget::_buildFooter(QPainter &p, qreal top) const
{
    const QRectF box((kW - 100) / 2, top, 100, 100);
    PosterPaint::shadow(p, box, 12, Palette::withAlpha(Qt::black, 40), QPointF(0, 3), 8);
    PosterPaint::roundedBox(p, box, 12, kWhite);
    // The inset of 8 leaves an 84 pixel code with a white border, which scanners need to find the
    // edge of a QR code.
    _buildQRCode(p, box.adjusted(8, 8, -8, -8));
    qreal y = box.bottom() + 6;
    const QFont captionFont = PosterPaint::font(12, QFont::DemiBold);
    y += drawText(p, QRectF(0, y, kW, 30), QStringLiteral("扫码下载 ZorvikAPP"), captionFont, kWhite, Qt::AlignHCenter,
                  1, 1.3);
    y += 2;
    y += drawText(p, QRectF(0, y, kW, 30), PosterAssets::downloadHost(), PosterPaint::font(10), white(0.75), Qt::AlignHCenter, 1,
                  1.3);
    return y - top;
}

// Tries three sources in turn: the image given to the constructor, the bundled asset, and a drawn
// placeholder. The box therefore has content even when the service could not load or decode the
// code.
void SharePosterWidget::_buildQRCode(QPainter &p, const QRectF &box) const
{
    if (!m_qr.isNull()) {
        p.save();
        p.translate(box.topLeft());
        SharePosterImagePainter(m_qr).paint(p, box.size());
        p.restore();
        return;
    }
    const QImage asset = PosterAssets::image(PosterAssets::Asset::qr);
    if (!asset.isNull()) {
        PosterPaint::fitImage(p, asset, box);
        return;
    }
    _buildQRCodePlaceholder(p, box);
}

void SharePosterWidget::_buildQRCodePlaceholder(QPainter &p, const QRectF &box)
{
    PosterPaint::roundedBox(p, box, 4, QColor(Palette::grey200));
    // The icon is at most 60 and shrinks with a smaller box. In the footer's 84 pixel box it is
    // 60, centred with a margin of 12.
    const qreal icon = std::min<qreal>(60, std::min(box.width(), box.height()));
    AppIcon::paint(p, Icons::qr_code,
                        QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon), kGrey);
}

// Called right after the background, so header, card and footer cover the circles. The last one
// has its centre 10 below the canvas and shows just its upper part, from y = 530 down.
void SharePosterWidget::_buildDecorations(QPainter &p) const
{
    PosterPaint::circle(p, QPointF(kW - 30, 40), 90, white(0.10));
    PosterPaint::circle(p, QPointF(-20, kH * 0.55), 70, white(0.08));
    PosterPaint::circle(p, QPointF(kW - 60, kH + 10), 80, white(0.07));
}

// --- milestone layout --------------------------------------------------------------------------

void SharePosterWidget::_buildMilestonePosterLayout(QPainter &p, const QString &userName,
                                                    const QString &inviteCode) const
{
    // The colours are optional in the record; a missing one is replaced by the theme colour on its
    // own, so one given colour can be paired with one default.
    const QColor main = m_data.primaryColor ? QColor::fromRgba(*m_data.primaryColor) : DesignTokens::primary();
    const QColor second = m_data.secondaryColor ? QColor::fromRgba(*m_data.secondaryColor) : DesignTokens::secondary();
    diagonalGradient(p, main, second, withOpacity(second, 0.8));
    _buildMilestoneDecorations(p);

    qreal y = kTop;
    y += _buildHeader(p, y) + 12;
    y += _buildUserInfo(p, y, userName) + 14;
    // Same reserve and same position as in the standard layout, 447, because _buildFooter draws
    // both.
    const qreal footerTop = kH - kBottom - 137;
    _buildFooter(p, footerTop);
    qreal areaBottom = footerTop - 12;
    if (!inviteCode.isEmpty()) {
        // The 30 is the pill height from _buildInviteCodeSection, as in the standard layout.
        const qreal sectionTop = footerTop - 10 - 30;
        _buildInviteCodeSection(p, sectionTop, inviteCode);
        areaBottom = sectionTop - 10;
    }
    // Passes the whole free area; unlike the achievement card, the milestone card takes just the
    // height it needs from it.
    _buildMilestoneCard(p, QRectF(kSide, y, kW - 2 * kSide, std::max<qreal>(0, areaBottom - y)), main, second);
}

// Measures the content first, sizes the card to it and centres the card in the area, then draws
// badge, title, subtitle, description and footer from top to bottom.
void SharePosterWidget::_buildMilestoneCard(QPainter &p, const QRectF &area, QColor main, QColor second) const
{
    if (area.height() <= 0)
        return;
    const qreal padding = 18;
    const qreal textWidth = area.width() - 2 * padding;
    const QFont titleFont = PosterPaint::font(22, QFont::ExtraBold);
    const QFont subtitleFont = PosterPaint::font(14);
    const QFont descriptionFont = PosterPaint::font(13);
    const QFont footerFont = PosterPaint::font(12);
    // The label must be the one milestoneRecord writes; with another label the description is
    // missing from both the height and the drawing.
    const std::optional<QString> description = m_data.rowValue(QStringLiteral("成就描述"));

    // The fixed parts are 18 + 60 + 12 + 6 + 18 = 114, and the measured title and subtitle come on
    // top. The line limits here, 2 and 2, must match the drawText calls below.
    qreal natural = padding + 60 + 12 + PosterPaint::measureText(m_data.title, titleFont, textWidth, 2) + 6 +
                    PosterPaint::measureText(m_data.subtitle, subtitleFont, textWidth, 2) + padding;
    // The optional blocks bring their own gap of 8, so a missing block leaves no empty space in
    // the card.
    if (description)
        natural += 8 + PosterPaint::measureText(*description, descriptionFont, textWidth, 3);
    if (m_data.footerText)
        natural += 8 + PosterPaint::measureText(*m_data.footerText, footerFont, textWidth, 2);
    // As tall as it needs, never taller than the space left; centred in that space.
    const qreal height = std::min(natural, area.height());
    // In an area 251 high, a card that needs 200 is moved down by 25.5.
    const QRectF card(area.left(), area.top() + (area.height() - height) / 2, area.width(), height);
    cardWithShadow(p, card, 20);

    p.save();
    // When the area is smaller than the natural height, the text that does not fit is cut at the
    // card's edge.
    p.setClipRect(card);
    qreal y = card.top() + padding;
    const QRectF badge(card.center().x() - 30, y, 60, 60);
    // Tinted with the milestone's main colour, and drawn before the badge so that the circle
    // covers its middle.
    PosterPaint::shadow(p, badge, 30, withOpacity(main, 0.4), QPointF(0, 4), 14);
    QLinearGradient g(badge.topLeft(), badge.bottomRight());
    g.setColorAt(0, main);
    g.setColorAt(1, second);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(badge);
    // The inset of 15 leaves a 30 pixel icon in the 60 pixel badge.
    AppIcon::paint(p, milestoneGlyph(m_data.iconName), badge.adjusted(15, 15, -15, -15), kWhite);
    y += 60 + 12;
    const QRectF column(card.left() + padding, 0, textWidth, 0);
    // The 200 is drawing room for wrapped lines; y moves on by the height that is returned.
    y += drawText(p, QRectF(column.left(), y, textWidth, 200), m_data.title, titleFont, main, Qt::AlignHCenter, 2);
    y += 6;
    y += drawText(p, QRectF(column.left(), y, textWidth, 200), m_data.subtitle, subtitleFont, kDarkGrey,
                  Qt::AlignHCenter, 2);
    if (description) {
        y += 8;
        y += drawText(p, QRectF(column.left(), y, textWidth, 200), *description, descriptionFont, kGrey,
                      Qt::AlignHCenter, 3);
    }
    if (m_data.footerText) {
        y += 8;
        drawText(p, QRectF(column.left(), y, textWidth, 200), *m_data.footerText, footerFont, kGrey, Qt::AlignHCenter,
                 2);
    }
    p.restore();
}

// Both circles lie partly outside the canvas, so the clip in paintPoster shapes them.
void SharePosterWidget::_buildMilestoneDecorations(QPainter &p) const
{
    PosterPaint::circle(p, QPointF(kW + 10, 70), 100, white(0.12));
    PosterPaint::circle(p, QPointF(-30, kH - 120), 90, white(0.09));
}

// --- daily check-in layout ---------------------------------------------------------------------

void SharePosterWidget::_buildDailyCheckInPosterLayout(QPainter &p, const QString &userName) const
{
    // This layout has fixed colours and ignores both the theme gradient and the record's colours.
    diagonalGradient(p, QColor(Palette::flatPurple), QColor(Palette::flatLavender), QColor(Palette::flatPink));
    PosterPaint::circle(p, QPointF(kW - 20, 60), 90, white(0.12));
    PosterPaint::circle(p, QPointF(10, kH - 60), 80, white(0.10));

    qreal y = kTop;
    // Logo and product name.
    const QFont nameFont = PosterPaint::font(20, QFont::ExtraBold);
    const QString name = QStringLiteral("Zorvik");
    // Logo (32), gap (8) and name are centred as a group, a smaller form of the row in
    // _buildHeader.
    const qreal rowWidth = 32 + 8 + PosterPaint::textWidth(name, nameFont);
    const QRectF logo((kW - rowWidth) / 2, y, 32, 32);
    const QImage image = PosterAssets::image(PosterAssets::Asset::logo);
    if (!image.isNull())
        PosterPaint::coverImage(p, image, logo, 6);
    else
        AppIcon::paint(p, Icons::school, logo, kWhite);
    const qreal nameHeight = PosterPaint::linesHeight(nameFont, 1);
    drawText(p, QRectF(logo.right() + 8, y + (32 - nameHeight) / 2, kW, nameHeight), name, nameFont, kWhite);
    y += 32 + 10;
    // The heading is a literal, so a title changed in dailyCheckInRecord reaches the share text
    // but not the picture.
    y += drawText(p, QRectF(kSide, y, kW - 2 * kSide, 60), QStringLiteral("📚 今日学习打卡"), PosterPaint::font(24, QFont::ExtraBold),
                  kWhite, Qt::AlignHCenter, 1);
    y += 2;
    y += drawText(p, QRectF(kSide, y, kW - 2 * kSide, 40), m_data.subtitle, PosterPaint::font(14), white(0.9), Qt::AlignHCenter, 1);
    y += 14;

    // Without a QR code the card may reach down to 580.
    qreal cardBottom = kH - 20;
    // Unlike _buildQRCode there is no substitute picture here: a null image leaves the box out and
    // the card takes the space.
    if (!m_qr.isNull()) {
        const QRectF qrBox((kW - 120) / 2, kH - 20 - 120, 120, 120);
        PosterPaint::roundedBox(p, qrBox, 14, kWhite);
        p.save();
        // Moves the origin 10 into the 120 pixel box, which centres the 100 pixel code with a
        // white border around it.
        p.translate(qrBox.topLeft() + QPointF(10, 10));
        SharePosterImagePainter(m_qr).paint(p, QSizeF(100, 100));
        p.restore();
        // The box starts at 600 - 20 - 120 = 460, so the card ends at 446.
        cardBottom = qrBox.top() - 14;
    }
    _buildCheckInCard(p, QRectF(kSide, y, kW - 2 * kSide, std::max<qreal>(0, cardBottom - y)), userName);
}

// Draws the check-in card: the record's rows centred one by one, a divider, the user's avatar and
// name, and an optional footer.
void SharePosterWidget::_buildCheckInCard(QPainter &p, const QRectF &card, const QString &userName) const
{
    if (card.height() <= 0)
        return;
    cardWithShadow(p, card, 20);
    const qreal padding = 20;
    const qreal width = card.width() - 2 * padding;
    const QColor primary = DesignTokens::primary();
    const QString inviteLabel = QStringLiteral("邀请码");
    const qreal rowHeight = 30, rowGap = 6;
    const QFont nameFont = PosterPaint::font(14, QFont::DemiBold);
    const QFont footerFont = PosterPaint::font(11);

    // Three rows give 3 × 36 = 108, and divider with gaps (29) and user row (36) bring the total
    // to 173 before the footer.
    qreal contentHeight = m_data.rows.size() * (rowHeight + rowGap) + 14 + 1 + 14 + 36;
    if (m_data.footerText)
        contentHeight += 12 + PosterPaint::measureText(*m_data.footerText, footerFont, width, 2);
    // The content is centred but starts at least 20 below the card's top edge; if it is too tall,
    // it runs down into the clip.
    qreal y = card.top() + std::max<qreal>(padding, (card.height() - contentHeight) / 2);

    p.save();
    p.setClipRect(card);
    for (const auto &[label, value] : m_data.rows) {
        // The invite code row has smaller fonts and no icon; it is known by its label, which
        // dailyCheckInRecord sets.
        const bool invite = label == inviteLabel;
        const QFont labelFont = PosterPaint::font(invite ? 13 : 15);
        const QFont valueFont = PosterPaint::font(invite ? 16 : 18, QFont::Bold);
        const qreal icon = invite ? 0 : 18;
        const qreal iconGap = invite ? 0 : 6;
        const QString &labelText = label;
        // The 8 is the gap between label and value, counted as part of the label so that total and
        // x below both include it.
        const qreal labelWidth = PosterPaint::textWidth(labelText, labelFont) + 8;
        // Here the value gives way to the label, the opposite of the achievement card, so a long
        // invite code is the part that gets shortened.
        const QString shownValue = PosterPaint::elided(value, valueFont, width - icon - iconGap - labelWidth);
        const qreal total = icon + iconGap + labelWidth + PosterPaint::textWidth(shownValue, valueFont);
        qreal x = card.left() + padding + std::max<qreal>(0, (width - total) / 2);
        if (!invite) {
            // "今日学习" gets the book; another label that is not the invite code gets the timer, so a
            // new kind of row needs its own case.
            AppIcon::paint(p, label == QStringLiteral("今日学习") ? Icons::menu_book : Icons::timer,
                                QRectF(x, y + (rowHeight - icon) / 2, icon, icon), primary);
            x += icon + iconGap;
        }
        const qreal labelHeight = PosterPaint::linesHeight(labelFont, 1);
        drawText(p, QRectF(x, y + (rowHeight - labelHeight) / 2, labelWidth, labelHeight), labelText, labelFont, kGrey);
        x += labelWidth;
        const qreal valueHeight = PosterPaint::linesHeight(valueFont, 1);
        drawText(p, QRectF(x, y + (rowHeight - valueHeight) / 2, card.right() - x, valueHeight), shownValue, valueFont,
                 primary);
        y += rowHeight + rowGap;
    }
    y += 14;
    // The divider is inset by a further 10 on both sides; its 1 pixel height and the gaps of 14
    // are part of contentHeight.
    p.fillRect(QRectF(card.left() + padding + 10, y, width - 20, 1), kLightGrey);
    y += 1 + 14;

    // Avatar (only a real one: this layout has no default avatar) and name.
    const QString shownName = PosterPaint::elided(userName, nameFont, width - 44);
    // Measured after shortening. The limit of width - 44 keeps room for the avatar (36) and its
    // gap (8), whether or not there is an avatar.
    const qreal nameWidth = PosterPaint::textWidth(shownName, nameFont);
    // Without an avatar the row is the name alone, which keeps it centred in the card.
    const qreal rowWidth = (m_avatar.isNull() ? 0 : 36 + 8) + nameWidth;
    qreal x = card.left() + padding + (width - rowWidth) / 2;
    if (!m_avatar.isNull()) {
        const QRectF box(x, y, 36, 36);
        // The coloured disc is 36 wide and the picture on top 32, which leaves a 2 pixel ring.
        PosterPaint::circle(p, box.center(), 18, primary);
        const QRectF inner = box.adjusted(2, 2, -2, -2);
        p.save();
        QPainterPath clip;
        clip.addEllipse(inner);
        p.setClipPath(clip, Qt::IntersectClip);
        p.translate(inner.topLeft());
        SharePosterImagePainter(m_avatar).paint(p, inner.size());
        p.restore();
        x += 36 + 8;
    }
    const qreal nameHeight = PosterPaint::linesHeight(nameFont, 1);
    // The row stays 36 high without an avatar, as contentHeight assumes, and the name is centred
    // in it.
    drawText(p, QRectF(x, y + (36 - nameHeight) / 2, nameWidth + 1, nameHeight), shownName, nameFont, primary);
    y += 36;
    if (m_data.footerText) {
        y += 12;
        drawText(p, QRectF(card.left() + padding, y, width, 100), *m_data.footerText, footerFont, kGrey,
                 Qt::AlignHCenter, 2);
    }
    p.restore();
}

// --- invite layout -----------------------------------------------------------------------------

void SharePosterWidget::_buildInvitePosterLayout(QPainter &p, const QString &userName,
                                                 const QString &inviteCode) const
{
    // The gradient runs straight down here, because start and end share the same x, instead of
    // diagonally as in the other layouts.
    QLinearGradient g(0, 0, 0, kH);
    g.setColorAt(0, DesignTokens::primary());
    g.setColorAt(0.5, DesignTokens::secondary());
    g.setColorAt(1, DesignTokens::tertiary());
    p.fillRect(QRectF(0, 0, kW, kH), g);
    InvitePosterComponents::buildInviteDecorations(p, QSizeF(kW, kH));

    qreal y = kTop;
    // The header gets a box 56 high, but y moves on by the height it reports as used, plus a gap
    // of 14.
    y += InvitePosterComponents::buildInviteHeader(p, QRectF(0, y, kW, 56)) + 14;
    const qreal footerHeight = InvitePosterComponents::inviteFooterHeight;
    // The height comes from InvitePosterComponents so that the space reserved here matches the
    // footer drawn there. With 100 the footer starts at 600 - 18 - 100 = 482.
    const QRectF footer(kSide, kH - 18 - footerHeight, kW - 2 * kSide, footerHeight);
    InvitePosterComponents::buildInviteFooter(p, footer, m_qr);
    // Ends 14 above the footer, at 468, and has a height of 0 rather than a negative one if the
    // header takes too much.
    const QRectF area(kSide, y, kW - 2 * kSide, std::max<qreal>(0, footer.top() - 14 - y));
    // Depends on the invite code, as the code display adds height just when there is a code; the
    // same code must be passed to the drawing call below.
    const qreal natural = InvitePosterComponents::mainContentCardHeight(area.width(), inviteCode);
    // The card takes its natural height or, if that is too much, the whole area. A need of 200 in
    // an area of 300 leaves 50 above and below.
    const qreal height = std::min(natural, area.height());
    InvitePosterComponents::buildMainContentCard(
        p, QRectF(area.left(), area.top() + (area.height() - height) / 2, area.width(), height), userName, inviteCode,
        m_avatar);
}
