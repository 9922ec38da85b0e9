#pragma once

#include <QPointer>
#include <QWidget>

class FeatureServicesGrid;
class LogoutButton;
class MineController;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class UnifiedAppBar;

/// The personal-centre tab: an app bar titled "个人中心" with the settings entry, then the user
/// card (the sign-in prompt while signed out, a placeholder while the profile loads), the feature
/// tiles and, signed in, the sign-out bar, in one column at most 900 wide. Everything it shows
/// and does comes from `MineController`; the page only binds and paints.
class MinePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 900;

    explicit MinePage(QWidget *parent = nullptr);

    MineController *controller() const;
    UnifiedAppBar *appBar() const { return m_appBar; }
    QAbstractButton *settingsButton() const { return m_settings; }
    /// What stands in the user card's place now (LoginCtaCard, the placeholder or UserProfileCard).
    QWidget *userCard() const { return m_userCard; }
    FeatureServicesGrid *featureGrid() const { return m_grid; }
    /// Null while signed out.
    LogoutButton *logoutButton() const { return m_logout; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildContent();
    QWidget *_buildUserCard(bool signedIn);
    void _placeBottomGap();

    QPointer<MineController> m_controller;
    UnifiedAppBar *m_appBar = nullptr;
    QAbstractButton *m_settings = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_userCard = nullptr;
    FeatureServicesGrid *m_grid = nullptr;
    LogoutButton *m_logout = nullptr;
    QWidget *m_bottomGap = nullptr;
};
