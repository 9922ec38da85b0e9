#pragma once

#include "base/base_controller.h"
#include "global/services/holiday_info.h"
#include "global/upload/img_url_bean.h"
#include "utils/image_picker.h"
#include "global/services/learning_milestone.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

/// The developer tools: log files, server switch, holiday override, speech test, upload test,
/// preference wipe, network addresses and triggers of the celebration effects. Everything it
/// changes lasts for the running process only, except clearing the logs and the preferences.
class DevController : public BaseController {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("DevController");

    /// One network interface as the address line reads it.
    struct NetworkInterfaceInfo {
        QString name;
        QList<QHostAddress> addresses;
    };
    /// The machine's interfaces without loopback ones and without link-local addresses.
    using InterfaceSource = std::function<QList<NetworkInterfaceInfo>()>;

    DevController();

    fw::ObservableList<QFileInfo> fileLogList;
    fw::Observable<QString> appVersion;
    fw::Observable<QString> versionCode;
    /// [0]: the development server is in use; [1]: the production server is in use.
    fw::ObservableList<bool> urlSelection{ QList<bool>{ true, false } };
    ImagePicker imagePicker;
    fw::Observable<QString> pickedImage;
    fw::Observable<QString> ipv4Text;
    fw::Observable<QString> ttsTestResult;
    fw::Observable<bool> isTtsTesting{ false };

    void onInit() override;

    QCoro::Task<> loadVersionInfo();
    /// Lists the log folder newest first into `fileLogList`.
    QCoro::Task<> getFileLogList();
    QCoro::Task<> clearLogCache();
    void shareLogFile(const QString &path);
    void jumpToLogPage(const QString &path);
    void jumpToTestInputPage();

    /// Segment 0 switches to the development server, 1 to production; nothing is stored.
    void switchServer(int segment);
    /// The production server: what `Api::baseUrl` is when the program starts.
    static QString productionBaseUrl();
    static QString developmentBaseUrl();

    QCoro::Task<QString> getLocalIpv4();
    /// "name:address/" for every IPv4 address that is not loopback, in order.
    static QString formatIpv4(const QList<NetworkInterfaceInfo> &interfaces);
    void setInterfaceSource(InterfaceSource source) { m_interfaces = std::move(source); }

    QCoro::Task<> onImageButtonPressed();
    QCoro::Task<ImgUrlBean> startUploadImg();
    void clearSpData();

    QVariantMap getAudioCacheStats() const;
    QCoro::Task<> testTtsService();
    QCoro::Task<> playTtsAudio(QString text, QString language);
    QCoro::Task<> clearAudioCache();

    /// The forced holiday of a chip; none for "无".
    static std::optional<HolidayInfo> testHoliday(const QString &name);
    /// A chip was selected: forces its holiday (or removes the override for none).
    void selectHoliday(std::optional<QString> name);

    void triggerCheckInConfetti();
    void triggerCheckInSuccessHaptic();
    QCoro::Task<> testCheckInPoster();
    void openCheckInPage();
    void openCheckInPosterPage();
    void triggerHolidayBanner();
    void triggerDancingBear();
    void triggerSnowRain();
    void triggerHeartRain();
    void triggerFireworks();
    void clearMilestoneQueue();
    QCoro::Task<> testMultipleMilestoneDialogs();
    QCoro::Task<> testSingleMilestoneDialog();
    /// The test records: "test_single", then "test_1" to "test_3".
    static LearningMilestone testMilestone(const QString &id);

    /// The sign-out button of the page; it deliberately changes nothing.
    QCoro::Task<> logout();

private:
    /// Runs `effect`, logging and toasting a failure as the trigger table says.
    void guarded(const QString &failureText, const QString &toastPrefix, const std::function<void()> &effect);
    /// The same for the effects that need the window's overlay.
    void guardedOverlay(
        const QString &failureText, const QString &toastPrefix, const std::function<void(QWidget *overlay)> &effect);
    void reportFailure(const QString &failureText, const QString &toastPrefix, std::exception_ptr error);
    void appendTtsResult(const QString &line);
    static QList<NetworkInterfaceInfo> systemInterfaces();

    InterfaceSource m_interfaces;
};
