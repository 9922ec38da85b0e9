#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/mine/mine_api/mine_api.h"
#include "modules/mine/models/gender_option_dto.h"
#include "modules/mine/models/user_gender.h"
#include "modules/mine/models/user_profile.h"
#include "modules/mine/services/gender_service.h"
#include "widgets/account/text_input_controller.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class UserProfileService;

/// State and actions of "/mine/profile-edit": the form over the signed-in user's profile, saving
/// it, the avatar change (at most once in seven days), the gender options and the inviter code.
///
/// Nothing is stored locally before the server accepted it: the user record after an accepted
/// save or avatar update, the avatar time after an accepted avatar update. Every asynchronous step
/// checks `isDisposed` after each wait and leaves the observables alone once it is set.
class ProfileEditController : public BaseController {
    Q_OBJECT
public:
    static constexpr int maxUsernameLength = 8;
    static constexpr qint64 avatarIntervalDays = 7;
    static constexpr qint64 megabyte = 1048576;
    /// A compressed copy is used only below this size (and below the picked file's).
    static constexpr qint64 compressedLimitBytes = 3 * megabyte;
    /// A file this large or larger is refused before upload.
    static constexpr qint64 avatarLimitBytes = 5 * megabyte;
    static constexpr qint64 statisticsLimitMs = 15000;
    static inline const QString avatarTimeKeyPrefix = QStringLiteral("avatar_change_time_");
    static inline const QString notAnImageMessage = QStringLiteral("所选文件不是有效的图片，请重新选择");

    /// Picks one picture; none when cancelled.
    using ImagePicker = std::function<QCoro::Task<std::optional<QString>>()>;
    /// A smaller copy of the picture, or none when compression failed or did not shrink it.
    using ImageCompressor = std::function<QCoro::Task<std::optional<QString>>(QString path)>;

    explicit ProfileEditController(QObject *parent = nullptr);

    UserProfileService &userProfileService;
    GenderService &genderService;
    MineApi mineApi;
    TextInputController usernameController;
    TextInputController emailController;
    TextInputController phoneController;
    TextInputController inviteCodeController;

    fw::Observable<std::optional<UserProfile>> originalProfile;
    fw::Observable<UserGender> selectedGender{UserGender::unknown};
    fw::Observable<bool> isLoadingProfile{false};
    fw::Observable<bool> isSaving{false};
    fw::Observable<bool> isUploadingAvatar{false};
    fw::Observable<bool> isBindingInviteCode{false};
    fw::Observable<QString> boundInviteCode;
    fw::ObservableList<GenderOptionDto> genderOptions;
    fw::Observable<GenderOptionsByCategory> genderOptionsByCategory;
    fw::Observable<bool> isLoadingGenderOptions{false};
    fw::Observable<int> continuousLearningDays{0};
    /// Raised on every edit of the name, e-mail and phone texts, so observers of `hasChanges` re-run.
    fw::Observable<int> formChangeCounter{0};
    bool isDisposed = false;

    void onInit() override;
    void onClose() override;

    bool hasChanges() const;
    int selectedGenderCode() const { return userGenderIndex(selectedGender.value()); }

    /// Validates, sends one update and, once accepted, stores the record and closes the page with
    /// the saved profile.
    QCoro::Task<> saveProfile();
    QCoro::Task<> changeAvatar();
    QCoro::Task<> bindInviteCode(QString code);
    QCoro::Task<> reloadUserProfile();
    void selectGenderByCode(int code);
    QCoro::Task<> searchGenderOptions(QString keyword);
    /// The name of the first option with that code; "未知" when none.
    QString getGenderDisplayName(int code) const;
    /// The icon name of the first option with that code; "person" when none.
    QString getGenderIcon(int code) const;

    /// Whole days (rounded towards zero) from a stored avatar time to `now`; none when the text is
    /// empty or cannot be read.
    static std::optional<qint64> wholeDaysSince(const QString &stored, const QDateTime &now);
    /// The stored form of an avatar time: ISO-8601, milliseconds, no zone.
    static QString avatarTimeText(const QDateTime &localTime);

    static void setImagePicker(ImagePicker picker);
    static void setImageCompressor(ImageCompressor compressor);

private:
    quint64 m_genderSearchSeq = 0;
    QCoro::Task<> _loadUserProfileFast();
    void _initializeFormData(const std::optional<UserProfile> &profile);
    /// A reload over a profile already shown: each field the learner has not edited takes the new value.
    void _refreshFormData(const UserProfile &before, const UserProfile &profile);
    void _addTextChangeListeners();
    QCoro::Task<> _loadGenderOptions();
    void _loadLearningStatistics();
    bool _canChangeAvatar(QString *refusal) const;
    QString _getLastAvatarChangeTime() const;
    QString _getAvatarChangeTimeKey() const;
    void _saveAvatarChangeTime();
    QCoro::Task<> _updateAvatar(QString url);
};

Q_DECLARE_METATYPE(UserProfile)
