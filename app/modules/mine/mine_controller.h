#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/mine/models/feature_service.h"
#include "modules/mine/models/user_profile.h"

#include <QString>
#include <QStringList>
#include <functional>

#include <QCoroTask>

#include <optional>

/// The personal-centre tab's state and actions: the signed-in user's profile, the feature tiles,
/// sign-in and sign-out, and the routes the tab's parts open. It follows the signed-in flag and
/// the stored user, so the tab shows the right user without being told. Lives as long as the app
/// (registered permanently by `MineBinding`); every failure is logged under "MineController" and
/// none leaves it.
class MineController : public BaseController {
    Q_OBJECT
public:
    /// The pause after signing in before the profile is read, so the stored user has settled.
    static constexpr qint64 loginLoadDelayMs = 100;
    static constexpr int tabIndex = 4;
    /// The tiles whose screens the app has today, in display order; the others join the tab as
    /// their features arrive.
    static const QStringList availableFeatureIds;
    /// Opens the learner's own word books (the word-book feature sits above this one, so the app
    /// installs it at start-up); without it the tile says "功能开发中".
    static void setMyWordbookOpener(std::function<void()> open);

    explicit MineController(QObject *parent = nullptr);

    fw::Observable<std::optional<UserProfile>> userProfile;
    fw::ObservableList<FeatureService> featureServices;

    void onInit() override;
    void onReady() override;

    bool isSignedIn() const;

    /// Reloads the profile and the tiles; shows "刷新失败，请稍后重试" on an unexpected failure.
    QCoro::Task<> refreshData();
    /// Acts on a tapped tile of a signed-in user; an id it does not know shows "功能开发中".
    void handleFeatureServiceTap(const QString &id);
    /// A tile tap from the page: signed in as `handleFeatureServiceTap`, signed out the sign-in
    /// screen, except for the study settings, which work for a guest too.
    void onServiceTap(const QString &id);
    /// Makes the personal centre the home screen's current tab.
    void recordCurrentTabState();

    void openLogin();
    void openRegister();
    void openSettings();
    /// The profile editor; a result from it reloads the tab.
    QCoro::Task<> openProfileEditor();
    /// Signs out and says so ("您已退出登录").
    QCoro::Task<> signOut();

private:
    struct LoadOptions {
        bool loadProfile = true;
        bool loadFeatureServices = true;
        bool silent = false;
    };

    void _setupLoginStateListener();
    void _setupUserInfoListener();
    QCoro::Task<> _onLoginStateChanged(bool signedIn);
    QCoro::Task<> _loadInitialDataSafe();
    QCoro::Task<> _loadDataSafe(LoadOptions options);
    /// A failure shows "加载数据失败，请稍后重试" unless `options.silent`.
    QCoro::Task<> _loadData(LoadOptions options);
    void _clearUserData();
    static void _open(const QString &route, const QString &where);
    void _openCustomerService();

    bool _initialized = false;
    std::optional<QString> _lastUserId;
    bool _loadInProgress = false;
};
