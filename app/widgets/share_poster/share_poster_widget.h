#pragma once

#include "utils/share_poster/share_poster_data.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

/// The share poster: 375 × 600 logical pixels drawn from a poster record and two optional ready
/// pictures (the user's avatar and the QR code). Four layouts, by the record's type: standard
/// (learning result, statistics), milestone, daily check-in and invite. Rendered off-screen only;
/// it has no controls. The user's name and invite code are read from UserManager at every paint.
class SharePosterWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int posterWidth = 375;
    static constexpr int posterHeight = 600;

    SharePosterWidget(SharePosterData data, QImage avatar = {}, QImage qrCode = {}, QWidget *parent = nullptr);

    const SharePosterData &data() const { return m_data; }
    const QImage &avatar() const { return m_avatar; }
    const QImage &qrCode() const { return m_qr; }

    /// Paints the whole poster in logical coordinates (0, 0, 375, 600).
    void paintPoster(QPainter &painter) const;

    /// The nickname, or "俄语学习者" when it is empty.
    static QString userName();
    /// The signed-in user's invite code; empty when absent.
    static QString inviteCode();
    /// The default avatar's letter: the nickname's first character in upper case, or "俄".
    static QString defaultAvatarLetter();

    QSize sizeHint() const override { return {posterWidth, posterHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _buildStandardLayout(QPainter &p) const;
    void _buildMilestonePosterLayout(QPainter &p, const QString &userName, const QString &inviteCode) const;
    void _buildDailyCheckInPosterLayout(QPainter &p, const QString &userName) const;
    void _buildInvitePosterLayout(QPainter &p, const QString &userName, const QString &inviteCode) const;

    qreal _buildHeader(QPainter &p, qreal top) const;
    qreal _buildUserInfo(QPainter &p, qreal top, const QString &userName) const;
    void _buildAvatar(QPainter &p, const QRectF &box) const;
    void _buildAchievementCard(QPainter &p, const QRectF &card) const;
    qreal _buildInviteCodeSection(QPainter &p, qreal top, const QString &code) const;
    qreal _buildFooter(QPainter &p, qreal top) const;
    void _buildQRCode(QPainter &p, const QRectF &box) const;
    void _buildMilestoneCard(QPainter &p, const QRectF &area, QColor main, QColor second) const;
    void _buildCheckInCard(QPainter &p, const QRectF &card, const QString &userName) const;
    void _buildDecorations(QPainter &p) const;
    void _buildMilestoneDecorations(QPainter &p) const;

    /// The default avatar: a primary-to-secondary circle at 30% with the letter (size `letterSize`).
    static void _buildDefaultAvatar(QPainter &p, const QRectF &box, qreal letterSize);
    static void _buildQRCodePlaceholder(QPainter &p, const QRectF &box);

    SharePosterData m_data;
    QImage m_avatar;
    QImage m_qr;
};
