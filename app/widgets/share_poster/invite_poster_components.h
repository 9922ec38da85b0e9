#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

/// The parts of the invite poster: header, main content card (user, welcome offer, invite code)
/// and footer (QR code and download hint). Each paints into the box it is given.
class InvitePosterComponents {
public:
    static constexpr qreal inviteFooterHeight = 100;

    /// Logo box and product name, centred; returns the height used.
    static qreal buildInviteHeader(QPainter &p, const QRectF &box);
    /// The height the main content card needs at `width` (the code display only with a code).
    static qreal mainContentCardHeight(qreal width, const QString &inviteCode);
    static void buildMainContentCard(QPainter &p, const QRectF &card, const QString &userName,
                                     const QString &inviteCode, const QImage &avatar);
    static void buildInviteFooter(QPainter &p, const QRectF &box, const QImage &qrCode);
    /// Three translucent circles and the darkening band along the bottom 120 pixels.
    static void buildInviteDecorations(QPainter &p, const QSizeF &size);

    /// The invitation's reward as its rules state it; the poster promises no more than this.
    static inline const QString rewardRule = QStringLiteral("邀请好友成功注册并登录，双方均可获得 1 天 VIP 会员奖励。");
    /// The welcome offer shown to new users who register with the code.
    static inline const QString rewardHeading = QStringLiteral("新用户专享福利");
    static inline const QString rewardHeadline = QStringLiteral("注册并登录得 1 天 VIP 会员");
    static inline const QString rewardNote = QStringLiteral("填写邀请码，双方均可获得奖励");

private:
    static qreal _buildCompactUserInfo(QPainter &p, const QRectF &box, const QString &userName, const QImage &avatar);
    static void _buildAvatar(QPainter &p, const QRectF &box, const QImage &avatar);
    static void _buildDefaultAvatar(QPainter &p, const QRectF &box);
    static qreal _buildRewardHighlight(QPainter &p, const QRectF &box);
    static qreal _buildInviteCodeDisplay(QPainter &p, const QRectF &box, const QString &inviteCode);
    static void _buildQRCode(QPainter &p, const QRectF &box, const QImage &qrCode);
};
