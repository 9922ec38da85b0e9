#pragma once

#include "design/icon_name.h"
#include "modules/check_in/models/check_in_models.h"
#include "modules/mine/models/user_profile.h"
#include "modules/mine/views/mine_cards_palette.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class CheckInPromotionCard;
class QLabel;

/// The signed-in user's card at the top of the personal centre: avatar in a ring, the name in
/// gold, the gender chip and the masked id on a frosted glass panel with a gold halo, a gradient
/// outline and a light band that crosses it every three seconds; below them, while a check-in
/// activity is open, the check-in row. The colours follow today's holiday, read on every paint.
/// A tap anywhere but on the check-in row calls `onTap`.
class UserProfileCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int avatarSide = 60;
    static constexpr int photoSide = 52;
    static constexpr qreal borderRadius = 20;
    static constexpr qreal panelRadius = 24;
    static constexpr int shimmerMs = 3000;

    struct GenderChip {
        QString label;
        IconName icon;
        QColor colour;
    };
    enum class Look { greenHoliday, springFestival, aprilFools, christmas, newYear, plain };
    struct HolidayFlags {
        bool green = false, spring = false, aprilFools = false, christmas = false, newYear = false;
    };

    UserProfileCard(UserProfile userProfile, std::function<void()> onTap,
        std::optional<ActivityStatus> activityStatus = std::nullopt, QWidget *parent = nullptr);

    /// "ID: " and the whole id up to 10 characters; longer, its first 4, "***" and its last 4.
    static QString _formatUserId(const QString &id);
    /// The chip of the gender with that index; an index outside the table is the last row's.
    static GenderChip genderChip(int index);
    /// The first true flag in the order green, spring festival, April Fools, Christmas, New Year.
    static Look lookFor(const HolidayFlags &flags);
    /// Today's flags from the holiday service (all false without one).
    static HolidayFlags currentHolidayFlags();
    static MineCardsPalette::HolidayLook colours(Look look);

    const UserProfile &userProfile() const { return m_profile; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *idLabel() const { return m_id; }
    QLabel *genderLabel() const { return m_genderLabel; }
    /// Null unless an activity is open for entry.
    CheckInPromotionCard *promotion() const { return m_promotion; }
    /// The band's layer: the one widget each frame repaints.
    QWidget *bandLayer() const { return m_band; }
    const QVariantAnimation &shimmer() const { return m_shimmer; }
    /// Benchmarks and tests step it by hand.
    QVariantAnimation &shimmer() { return m_shimmer; }
    qreal shimmerValue() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *_buildAvatar();
    QWidget *_buildUserInfo();

    UserProfile m_profile;
    std::function<void()> m_onTap;
    QVariantAnimation m_shimmer;
    QWidget *m_glass = nullptr;
    QWidget *m_band = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_genderLabel = nullptr;
    CheckInPromotionCard *m_promotion = nullptr;
};
