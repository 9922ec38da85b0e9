#pragma once

#include "design/icon_name.h"
#include "modules/mine/models/user_profile.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QLabel;

/// The signed-in user's card at the top of the personal centre: avatar in a gold ring, the name
/// in gold, the gender chip and the masked id on a dark glass panel with a gold halo, a gradient
/// outline and a light band that crosses it every three seconds. A tap anywhere calls `onTap`.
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

    UserProfileCard(UserProfile userProfile, std::function<void()> onTap, QWidget *parent = nullptr);

    /// "ID: " and the whole id up to 10 characters; longer, its first 4, "***" and its last 4.
    static QString _formatUserId(const QString &id);
    /// The chip of the gender with that index; an index outside the table is the last row's.
    static GenderChip genderChip(int index);

    const UserProfile &userProfile() const { return m_profile; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *idLabel() const { return m_id; }
    QLabel *genderLabel() const { return m_genderLabel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *_buildAvatar();
    QWidget *_buildUserInfo();

    UserProfile m_profile;
    std::function<void()> m_onTap;
    QVariantAnimation m_shimmer;
    QLabel *m_name = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_genderLabel = nullptr;
};
