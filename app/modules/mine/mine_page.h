#pragma once

#include "base/bean/learning_statistics_dto.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class FeatureServicesGrid;
class LearningStatisticsCard;
class LogoutButton;
class MessageNotificationButton;
class MineController;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class SwayingDecoration;
class UnifiedAppBar;

/// The personal-centre tab: an app bar titled "个人中心" with the check-in entry, the share button,
/// the settings entry and the message bell; then the user card (the sign-in prompt while signed
/// out, placeholders while the profile loads), the learning statistics, the feature tiles and,
/// signed in, the sign-out bar, in one column at most 900 wide; wider than high and than 700, the
/// card and a compact statistics panel sit side by side. Holiday lanterns or trees hang in the top
/// corners. Everything it shows and does comes from `MineController`; the page only binds and paints.
class MinePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 900;
    static constexpr int landscapeMinWidth = 700;

    /// The statistics the share button reads (the statistics service once it is part of the app).
    using StatisticsLoader = std::function<QCoro::Task<std::optional<LearningStatisticsDto>>()>;
    static void setStatisticsLoader(StatisticsLoader loader);

    explicit MinePage(QWidget *parent = nullptr);

    /// Landscape when wider than high and than 700.
    static bool isLandscape(QSize size);

    MineController *controller() const;
    UnifiedAppBar *appBar() const { return m_appBar; }
    QAbstractButton *settingsButton() const { return m_settings; }
    QWidget *checkInButton() const { return m_checkIn; }
    QWidget *shareButton() const { return m_share; }
    MessageNotificationButton *messageButton() const { return m_message; }
    /// What stands in the user card's place now (LoginCtaCard, the placeholder or UserProfileCard).
    QWidget *userCard() const { return m_userCard; }
    /// Null in landscape.
    LearningStatisticsCard *statisticsCard() const { return m_statistics; }
    /// Null in portrait.
    QWidget *compactStatistics() const { return m_compact; }
    /// Null while the full-page placeholder shows.
    FeatureServicesGrid *featureGrid() const { return m_grid; }
    /// Null while signed out.
    LogoutButton *logoutButton() const { return m_logout; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool showsFullPageSkeleton() const { return m_fullSkeleton; }
    bool landscape() const { return m_landscape; }
    /// The pair of decorations shown now (empty, two lanterns or two trees).
    QList<SwayingDecoration *> decorations() const { return m_decorations; }

    QCoro::Task<> _shareDailyCheckIn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildAppBar();
    void _refreshAppBar();
    void _buildContent();
    QWidget *_buildPortraitLayout(bool signedIn);
    QWidget *_buildLandscapeLayout(bool signedIn);
    QWidget *_buildUserCard(bool signedIn);
    QWidget *_buildLearningStatisticsCard(bool signedIn);
    QWidget *_buildFeatureServices(bool signedIn);
    QWidget *_buildCompactStatsCard(bool signedIn, bool dark);
    QWidget *_buildLogout();
    void _placeDecorations();
    void _updateDecorations();

    QPointer<MineController> m_controller;
    UnifiedAppBar *m_appBar = nullptr;
    QAbstractButton *m_settings = nullptr;
    QWidget *m_checkIn = nullptr;
    QWidget *m_share = nullptr;
    MessageNotificationButton *m_message = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_userCard = nullptr;
    LearningStatisticsCard *m_statistics = nullptr;
    QWidget *m_compact = nullptr;
    FeatureServicesGrid *m_grid = nullptr;
    LogoutButton *m_logout = nullptr;
    bool m_fullSkeleton = false;
    bool m_landscape = false;
    QList<SwayingDecoration *> m_decorations;
    int m_decorationKind = 0;
};
