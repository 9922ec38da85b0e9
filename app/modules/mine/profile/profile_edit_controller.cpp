/*
 * Runs the profile form: it loads the saved profile, gender options and learning days, compares
 * the inputs with the saved profile, and sends changes to the server. The saved profile in
 * originalProfile is the baseline for change detection, for saving and for merging a reload into a
 * form that is being edited. Work is done in coroutines that can outlive the page, so after a
 * suspension they check both a guarded pointer and isDisposed before touching the controller. The
 * stored user record is written only after the server accepted a change. Avatar changes bypass the
 * form and are limited by a time kept per user on the device.
 */
#include "modules/mine/profile/profile_edit_controller.h"

#include "utils/image_picker.h"

#include "base/http_utils.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/worker.h"
#include "global/user_manager.h"
#include "modules/mine/services/user_profile_service.h"
#include "modules/register/avatar_image_step.h"
#include "utils/log_utils.h"
#include "utils/sensitive_words_validator.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent>

#include <exception>
#include <memory>

namespace {

const QString kProfileEditControllerTag = QStringLiteral("ProfileEditController");

// One slot shared by all controllers, created on first use, so a picker can be set before any
// controller exists. While it is unset, changeAvatar() opens the file dialog.
ProfileEditController::ImagePicker &pickerSlot()
{
    static ProfileEditController::ImagePicker picker;
    return picker;
}

// Works like the picker slot; while unset, changeAvatar() compresses with AvatarImageStep.
ProfileEditController::ImageCompressor &compressorSlot()
{
    static ProfileEditController::ImageCompressor compressor;
    return compressor;
}

// Turns an empty input into "not given" for UserProfile::copyWith, which then keeps the current
// value.
std::optional<QString> profileEditControllerNonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

/// Code 2000 or 0, and not explicitly refused: the rule under which a profile change may be kept.
bool accepted(const ApiResponse<Json> &envelope)
{
    // An explicit refusal outweighs the code: success false with code 2000 is not accepted, while
    // a missing success with code 0 is. A missing code is never accepted.
    if (envelope.success.has_value() && !*envelope.success)
        return false;
    return envelope.code && (*envelope.code == 2000 || *envelope.code == 0);
}

// An answer without a code matches no code.
bool hasCode(const ApiResponse<Json> &envelope, double code)
{
    return envelope.code && *envelope.code == code;
}

// A missing message and an empty one are treated alike, so a toast is never blank as long as the
// fallback has text.
QString profileEditControllerMessageOr(const ApiResponse<Json> &envelope, const QString &fallback)
{
    const QString message = envelope.message.value_or(QString());
    return message.isEmpty() ? fallback : message;
}

/// Decodes the whole picture off the UI thread: a file that only looks like an image is refused.
QCoro::Task<bool> decodesAsImage(QString path)
{
    // The path is copied into the worker's closure, which therefore does not depend on the
    // coroutine's frame.
    QFuture<bool> future = QtConcurrent::run([path] {
        QImageReader reader(path);
        // Reading the pixels, not just the header, is what exposes a file with a valid start and
        // broken content.
        return !reader.read().isNull();
    });
    const bool ok = co_await fw::afterWork(std::move(future));
    co_return ok;
}


} // namespace

ProfileEditController::ProfileEditController(QObject *parent)
    : BaseController(parent), userProfileService(UserProfileService::instance()), genderService(GenderService::instance()),
      mineApi(HttpUtils::instance())
{
}

void ProfileEditController::setImagePicker(ImagePicker picker)
{
    pickerSlot() = std::move(picker);
}

void ProfileEditController::setImageCompressor(ImageCompressor compressor)
{
    compressorSlot() = std::move(compressor);
}

// The listeners are connected before the loads start. The profile and the gender options load
// independently, neither waiting for the other, and the statistics are put off until onInit() has
// returned.
void ProfileEditController::onInit()
{
    BaseController::onInit();
    _addTextChangeListeners();
    fw::fireAndForget(_loadUserProfileFast(), QStringLiteral("ProfileEditController._loadUserProfileFast"));
    fw::fireAndForget(_loadGenderOptions(), QStringLiteral("ProfileEditController._loadGenderOptions"));
    fw::microtask(this, [this] { _loadLearningStatistics(); });
}

void ProfileEditController::onClose()
{
    // Set before the base class closes, so that a coroutine resuming from here on stops. The
    // guarded pointer alone would not do: it turns null only when the object is destroyed, which
    // may be later.
    isDisposed = true;
    BaseController::onClose();
}

void ProfileEditController::_addTextChangeListeners()
{
    // Only the change of the number matters: it signals that hasChanges() may have a new answer.
    // The gender needs no listener, being an observable itself.
    auto bump = [this] { formChangeCounter.set(formChangeCounter.value() + 1); };
    connect(&usernameController, &TextInputController::textChanged, this, bump);
    connect(&emailController, &TextInputController::textChanged, this, bump);
    connect(&phoneController, &TextInputController::textChanged, this, bump);
}

QCoro::Task<> ProfileEditController::reloadUserProfile()
{
    co_await _loadUserProfileFast();
}

// Loads the saved profile and brings the form in line with it. The first load fills the inputs;
// later ones go through _refreshFormData() so that edits survive.
QCoro::Task<> ProfileEditController::_loadUserProfileFast()
{
    QPointer<ProfileEditController> self(this);
    isLoadingProfile.set(true);
    UserProfileService *service = &userProfileService;
    std::optional<UserProfile> profile;
    bool failed = false;
    QString error;
    try {
        profile = co_await service->getUserProfile(true);
    } catch (...) {
        // Only noted here: log and toast wait until it is known that the controller is still in
        // use, so a page already left reports nothing.
        failed = true;
        error = fw::describeException(std::current_exception());
    }
    if (!self || isDisposed)
        co_return;
    if (failed) {
        LogUtils::printErrorStack(QStringLiteral("加载用户资料失败: ") + error, error, kProfileEditControllerTag);
        ToastUtils::showError(QStringLiteral("加载用户资料失败，请稍后重试"));
    } else {
        // Read before the new profile replaces it, since the merge needs both. If the load brings
        // no profile, the form is emptied and saveProfile() does nothing until a later load
        // succeeds.
        const std::optional<UserProfile> before = originalProfile.value();
        originalProfile.set(profile);
        if (before && profile)
            _refreshFormData(*before, *profile);
        else
            _initializeFormData(profile);
    }
    isLoadingProfile.set(false);
}

// Overwrites the inputs without looking at what they hold, so it suits only a form with no earlier
// baseline or with no profile to show.
void ProfileEditController::_initializeFormData(const std::optional<UserProfile> &profile)
{
    if (isDisposed)
        return;
    try {
        usernameController.setText(profile ? profile->username : QString());
        emailController.setText(profile ? profile->email.value_or(QString()) : QString());
        phoneController.setText(profile ? profile->phone.value_or(QString()) : QString());
        selectedGender.set(profile ? profile->gender : UserGender::unknown);
    } catch (...) {
        LogUtils::printLog(kProfileEditControllerTag,
            QStringLiteral("表单数据初始化失败: ") + fw::describeException(std::current_exception()), {},
            LogLevel::error);
    }
}

// Merges a reload field by field. If the phone was loaded as 123 and the learner typed 456, a
// reload bringing 789 leaves 456 in the input, and hasChanges() then compares it with 789. An
// untouched input moves on to 789.
void ProfileEditController::_refreshFormData(const UserProfile &before, const UserProfile &profile)
{
    if (isDisposed)
        return;
    // What the learner has edited since the last load is theirs until saved or left.
    auto follow = [](TextInputController &input, const QString &was, const QString &now) {
        // The comparison is exact, without trimming, so even an added space counts as an edit
        // here.
        if (input.text() == was)
            input.setText(now);
    };
    follow(usernameController, before.username, profile.username);
    follow(emailController, before.email.value_or(QString()), profile.email.value_or(QString()));
    follow(phoneController, before.phone.value_or(QString()), profile.phone.value_or(QString()));
    if (selectedGender.value() == before.gender)
        selectedGender.set(profile.gender);
}

// Fetches the flat list for the lookups by code, then the same options by category. A missing
// answer leaves the earlier values in place, and without a flat list the second request is not
// made.
QCoro::Task<> ProfileEditController::_loadGenderOptions()
{
    QPointer<ProfileEditController> self(this);
    isLoadingGenderOptions.set(true);
    GenderService *service = &genderService;
    try {
        const auto all = co_await service->getAllGenderOptions();
        if (!self || isDisposed)
            co_return;
        if (all) {
            genderOptions.set(*all);
            const auto grouped = co_await service->getGenderOptionsByCategory();
            if (!self || isDisposed)
                co_return;
            if (grouped)
                genderOptionsByCategory.set(*grouped);
        }
    } catch (...) {
        // No toast: the form works without the options, and the lookups by code fall back to fixed
        // texts.
        LogUtils::printLog(kProfileEditControllerTag,
            QStringLiteral("加载性别选项失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
    }
    // Reached after success and failure alike. The early returns above skip it because the
    // controller is then closed or gone.
    if (self && !isDisposed)
        isLoadingGenderOptions.set(false);
}

void ProfileEditController::_loadLearningStatistics()
{
    // Without a source the day count keeps its value.
    const UserProfileService::StatisticsSource source = userProfileService.statisticsSource();
    if (!source || isDisposed)
        return;
    // Whichever comes first wins: the answer, or the time limit (which leaves the value as it is).
    auto settled = std::make_shared<bool>(false);
    // The request is not cancelled at the limit. The flag only makes a later answer count for
    // nothing, and it is shared because timer and coroutine can each outlast the other.
    fw::Clock::instance().singleShot(statisticsLimitMs, this, [settled] { *settled = true; });
    // The lambda captures nothing and takes its data as parameters: they are copied into the
    // coroutine's frame, while captures would die with this function as soon as the first
    // suspension returned to it.
    auto run = [](QPointer<ProfileEditController> self, UserProfileService::StatisticsSource source,
                  std::shared_ptr<bool> settled) -> QCoro::Task<> {
        std::optional<LearningStatisticsDto> result;
        bool failed = false;
        try {
            result = co_await source();
        } catch (...) {
            failed = true;
        }
        if (*settled || !self || self->isDisposed)
            co_return;
        *settled = true;
        // A failed request shows 0 days, whereas an answer without statistics leaves the value
        // unchanged, as the time limit does.
        if (failed)
            self->continuousLearningDays.set(0);
        else if (result)
            self->continuousLearningDays.set(int(result->continuousLearningDays));
    };
    fw::fireAndForget(run(QPointer<ProfileEditController>(this), source, settled),
                      QStringLiteral("ProfileEditController._loadLearningStatistics"));
}

// Compares trimmed inputs with the baseline, so surrounding spaces are no change, and an empty
// input equals a missing e-mail or phone. Before a profile is loaded there is nothing to compare
// and the answer is false.
bool ProfileEditController::hasChanges() const
{
    (void)formChangeCounter.value();
    const std::optional<UserProfile> &profile = originalProfile.value();
    if (!profile)
        return false;
    return usernameController.text().trimmed() != profile->username
        || emailController.text().trimmed() != profile->email.value_or(QString())
        || phoneController.text().trimmed() != profile->phone.value_or(QString()) || selectedGender.value() != profile->gender;
}

// Checks the name, sends the change, stores it once accepted, and closes the route with the new
// profile as its result. A refused or failed save leaves the form open with its edits.
QCoro::Task<> ProfileEditController::saveProfile()
{
    if (!originalProfile.value())
        co_return;
    const QString name = usernameController.text().trimmed();
    if (name.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("用户名不能为空"));
        co_return;
    }
    // A stored name longer than the limit (registration allows it) is saved as it is.
    if (name != originalProfile.value()->username && name.size() > maxUsernameLength) {
        ToastUtils::showWarning(QStringLiteral("用户名最多只能输入8个汉字"));
        co_return;
    }
    // Applies to an unchanged name too, unlike the length limit above.
    const ValidationResult check = SensitiveWordsValidator::validateNickname(name);
    if (!check.isValid) {
        const QString message = check.message.value_or(QString());
        ToastUtils::showWarning(message.isEmpty() ? QStringLiteral("昵称包含敏感词汇") : message);
        co_return;
    }
    // Set only once the checks have passed, so the early returns have nothing to reset.
    isSaving.set(true);
    QPointer<ProfileEditController> self(this);
    std::optional<QString> failure;
    bool saved = false;
    UserProfile updated;
    try {
        // The picture is passed as not given and so stays as it is; changeAvatar() saves it
        // separately.
        updated = originalProfile.value()->copyWith(name, std::nullopt,
            profileEditControllerNonEmpty(emailController.text().trimmed()),
            profileEditControllerNonEmpty(phoneController.text().trimmed()), selectedGender.value());
        // Taken before the first suspension: the local pointer lets an accepted change be stored
        // even if the page was left while the request ran.
        UserProfileService *service = &userProfileService;
        // One update: the record is stored from this answer, so a stored change is one the server holds.
        const MineApi::HintAnswer response =
            co_await mineApi.updateUserInfo(updated.avatar, updated.gender, updated.username, updated.phone);
        // The cases are tried in order: no usable answer, accepted, expired sign-in, and last a
        // refusal, which shows the server's own message if there is one.
        const auto &envelope = response.data;
        if (!response.isOk() || !envelope)
            failure = QStringLiteral("保存失败，请稍后重试");
        else if (accepted(*envelope)) {
            co_await service->storeAcceptedProfile(updated);
            saved = true;
        } else if (hasCode(*envelope, 2004))
            failure = QStringLiteral("用户登录过期，请重新登录");
        else
            failure = profileEditControllerMessageOr(*envelope, QStringLiteral("保存失败，请稍后重试"));
    } catch (...) {
        LogUtils::printLog(kProfileEditControllerTag,
            QStringLiteral("保存资料失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::error);
        failure = QStringLiteral("保存失败，请稍后重试");
    }
    // The outcome is announced before the check on the controller, so a learner who has already
    // left the page still hears of it.
    if (failure)
        ToastUtils::showError(*failure);
    if (saved)
        ToastUtils::showSuccess(QStringLiteral("个人资料更新成功"));
    if (!self || isDisposed)
        co_return;
    isSaving.set(false);
    if (saved) {
        // The baseline moves before the route closes, so a question to hasChanges() during closing
        // is answered against the saved values.
        originalProfile.set(updated);
        fw::Navigator::instance().back(QVariant::fromValue(updated));
    }
}

// Counts full days between a stored ISO time and now. Text that is empty or does not parse gives
// no value, which _canChangeAvatar() takes as no earlier change.
std::optional<qint64> ProfileEditController::wholeDaysSince(const QString &stored, const QDateTime &now)
{
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    QDateTime then = QDateTime::fromString(stored.trimmed(), Qt::ISODateWithMs);
    if (!then.isValid())
        return std::nullopt;
    // A time written without an offset, as avatarTimeText() does, is taken as local time and
    // rebuilt through the app's clock, so that both ends of the difference use the same zone.
    if (then.timeSpec() == Qt::LocalTime)
        then = fw::Clock::instance().localDateTime(then.date(), then.time());
    constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
    // Integer division drops the started day: 6 days and 23 hours count as 6. A stored time ahead
    // of now gives zero or a negative number.
    return then.msecsTo(now) / dayMs;
}

// Writes no zone offset, which wholeDaysSince() relies on to recognise local time. Milliseconds
// take three digits, so 45 is written as 045.
QString ProfileEditController::avatarTimeText(const QDateTime &localTime)
{
    return localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The user's id is part of the key, so accounts sharing a device each have their own waiting time.
QString ProfileEditController::_getAvatarChangeTimeKey() const
{
    return avatarTimeKeyPrefix + UserManager::instance().getUserid();
}

// Without a store the text is empty, which reads as never changed.
QString ProfileEditController::_getLastAvatarChangeTime() const
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    return sp ? sp->getString(_getAvatarChangeTimeKey()) : QString();
}

void ProfileEditController::_saveAvatarChangeTime()
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    if (!sp)
        return;
    fw::fireAndForget(sp->setString(_getAvatarChangeTimeKey(), avatarTimeText(fw::Clock::instance().now())),
                      QStringLiteral("ProfileEditController._saveAvatarChangeTime"));
}

// Fills refusal only when it returns false. With an interval of 7 days and a change 2 days ago,
// the text says 5 more days; from the seventh full day on the change is allowed.
bool ProfileEditController::_canChangeAvatar(QString *refusal) const
{
    const std::optional<qint64> days = wholeDaysSince(_getLastAvatarChangeTime(), fw::Clock::instance().now());
    if (!days || *days >= avatarIntervalDays)
        return true;
    *refusal = QStringLiteral("每周只能修改一次头像，还需等待 %1 天").arg(avatarIntervalDays - *days);
    return false;
}

// Takes a picture through picking, decoding, compressing, size check and upload, then hands its
// address to _updateAvatar(). The waiting time is checked first, so nobody picks a picture in
// vain.
QCoro::Task<> ProfileEditController::changeAvatar()
{
    QString refusal;
    try {
        if (!_canChangeAvatar(&refusal)) {
            ToastUtils::showWarning(refusal);
            co_return;
        }
    } catch (...) {
        // If the check itself throws, the change is refused, not let through.
        ToastUtils::showWarning(QStringLiteral("每周只能修改一次头像"));
        co_return;
    }
    QPointer<ProfileEditController> self(this);
    try {
        // A copy, so the callable stays alive across the suspension even if another is set
        // meanwhile. Inside this class ImagePicker names the callable's type, hence the leading
        // colons on the dialog helper below.
        const ImagePicker picker = pickerSlot();
        std::optional<QString> picked;
        if (picker)
            picked = co_await picker();
        else
            picked = co_await ::ImagePicker::pickWithDialog(QStringLiteral("选择头像"), QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
        // Cancelling the choice ends quietly. The uploading flag is set only after this point, so
        // there is nothing to reset.
        if (!self || isDisposed || !picked || picked->isEmpty())
            co_return;
        isUploadingAvatar.set(true);
        const QString pickedPath = *picked;
        const bool isImage = co_await decodesAsImage(pickedPath);
        if (!self || isDisposed)
            co_return;
        if (!isImage) {
            ToastUtils::showError(notAnImageMessage);
            isUploadingAvatar.set(false);
            co_return;
        }
        const qint64 pickedSize = QFileInfo(pickedPath).size();
        const ImageCompressor compressor = compressorSlot();
        std::optional<QString> copy;
        if (compressor)
            copy = co_await compressor(pickedPath);
        else
            copy = co_await AvatarImageStep::compress(pickedPath);
        if (!self || isDisposed)
            co_return;
        QString file = pickedPath;
        // The copy is used only if it is under its own limit and really smaller: a 300 KB picture
        // whose copy comes out at 350 KB is sent as picked.
        if (copy && !copy->isEmpty()) {
            const qint64 copySize = QFileInfo(*copy).size();
            if (copySize < compressedLimitBytes && copySize < pickedSize)
                file = *copy;
        }
        // Measures the file that will be sent, so a picture over the limit still passes if its
        // compressed copy was chosen. A size exactly at the limit is refused.
        if (QFileInfo(file).size() >= avatarLimitBytes) {
            ToastUtils::showError(QStringLiteral("图片过大，请选择小于 5.0MB 的图片"));
            isUploadingAvatar.set(false);
            co_return;
        }
        const std::optional<QString> url = co_await AvatarImageStep::upload(file, pickedPath);
        if (!self || isDisposed)
            co_return;
        // Without an address the saved avatar stays as it was, and this method adds no message of
        // its own.
        if (url && !url->isEmpty())
            co_await _updateAvatar(*url);
    } catch (...) {
        LogUtils::printLog(kProfileEditControllerTag,
            QStringLiteral("修改头像失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
    }
    // Covers the normal end and exceptions; the refusals above reset the flag themselves.
    if (self && !isDisposed)
        isUploadingAvatar.set(false);
}

QCoro::Task<> ProfileEditController::_updateAvatar(QString url)
{
    QPointer<ProfileEditController> self(this);
    try {
        // The saved name and gender go with the picture: unsaved edits of the form stay unsaved.
        const UserInfoBean user = UserManager::instance().userInfo.value();
        const std::optional<UserProfile> saved = originalProfile.value();
        // While no profile is loaded, name and gender come from the signed-in user's record
        // instead.
        const QString nickname = saved ? saved->username : user.nickname.value_or(QString());
        const UserGender gender = saved ? saved->gender : userGenderFromIndex(user.gender);
        const MineApi::HintAnswer response = co_await mineApi.updateUserInfo(url, gender, nickname, std::nullopt);
        const auto &envelope = response.data;
        if (!response.isOk() || !envelope) {
            ToastUtils::showError(QStringLiteral("网络请求失败"));
            co_return;
        }
        if (accepted(*envelope)) {
            // Holds nothing but the new address. It is laid over the record as it stands after the
            // request, not over the copy read before it, so changes made to the record meanwhile
            // are kept.
            UserInfoBean changes;
            changes.avatar = url;
            const UserInfoBean updated = UserManager::instance().userInfo.value().copyWith(changes);
            co_await UserManager::instance().saveLoginUserInfo(updated);
            // The user record is already saved by now, whether or not the page is open; only the
            // controller's own state depends on it.
            if (self && !isDisposed) {
                if (const std::optional<UserProfile> current = originalProfile.value())
                    originalProfile.set(current->copyWith(std::nullopt, url));
                // Runs only after acceptance, so a refused or failed change does not start a new
                // waiting time.
                _saveAvatarChangeTime();
            }
            ToastUtils::showSuccess(QStringLiteral("头像更新成功"));
        } else if (hasCode(*envelope, 2004)) {
            ToastUtils::showError(QStringLiteral("用户未授权，请重新登录"));
        } else {
            ToastUtils::showError(QStringLiteral("头像更新失败: ") + envelope->message.value_or(QString()));
        }
    } catch (...) {
        LogUtils::printLog(kProfileEditControllerTag,
            QStringLiteral("头像更新异常: ") + fw::describeException(std::current_exception()), {}, LogLevel::error);
    }
}

// Binds the inviter's code and then reloads the profile. Answers with other codes are shown as
// information, with the server's message where there is one.
QCoro::Task<> ProfileEditController::bindInviteCode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入邀请人的邀请码"));
        co_return;
    }
    // A second tap while a request runs is ignored, so the code is not sent twice.
    if (isBindingInviteCode.value())
        co_return;
    isBindingInviteCode.set(true);
    QPointer<ProfileEditController> self(this);
    bool failed = false;
    QString error;
    try {
        const MineApi::HintAnswer response = co_await mineApi.bindInviteCode(trimmed);
        if (!self || isDisposed)
            co_return;
        const auto &envelope = response.data;
        if (!envelope)
            ToastUtils::showError(QStringLiteral("绑定失败，请稍后重试"));
        else if (hasCode(*envelope, 2000) || hasCode(*envelope, 0)) {
            ToastUtils::showSuccess(profileEditControllerMessageOr(*envelope, QStringLiteral("绑定成功")));
            // Set at once, so the bound code is known before the reload answers.
            boundInviteCode.set(trimmed);
            inviteCodeController.clear();
            // Not awaited. If a profile was loaded before, the reload merges into the form, so
            // binding a code does not cost the learner unsaved edits.
            fw::fireAndForget(_loadUserProfileFast(), QStringLiteral("ProfileEditController.bindInviteCode"));
        } else
            ToastUtils::showInfo(profileEditControllerMessageOr(*envelope, QStringLiteral("绑定失败")));
    } catch (...) {
        failed = true;
        error = fw::describeException(std::current_exception());
    }
    if (!self || isDisposed)
        co_return;
    if (failed) {
        LogUtils::printErrorStack(QStringLiteral("绑定邀请来源失败: ") + error, error, kProfileEditControllerTag);
        ToastUtils::showError(QStringLiteral("绑定失败，请稍后重试"));
    }
    isBindingInviteCode.set(false);
}

// A code outside the known range selects unknown.
void ProfileEditController::selectGenderByCode(int code)
{
    selectedGender.set(userGenderFromIndex(code));
}

// Narrows the grouped options to a keyword, while an empty keyword brings back the full grouping.
// The flat list is left alone, so names and icons can still be looked up during a search.
QCoro::Task<> ProfileEditController::searchGenderOptions(QString keyword)
{
    QPointer<ProfileEditController> self(this);
    GenderService *service = &genderService;
    // Only the answer to the newest keyword is shown: an older one may come after it.
    const quint64 asked = ++m_genderSearchSeq;
    try {
        if (!keyword.isEmpty()) {
            const auto found = co_await service->searchGenderOptions(keyword);
            // The controller is tested first because the counter is its member. If "a" was asked
            // as 1 and "ab" as 2, a late answer to 1 no longer matches the counter and is dropped.
            if (self && !isDisposed && found && asked == m_genderSearchSeq)
                genderOptionsByCategory.set(GenderService::groupByCategory(*found));
        } else {
            // Clearing the keyword takes a number as well, so a search still under way cannot
            // replace the full grouping afterwards.
            const auto grouped = co_await service->getGenderOptionsByCategory();
            if (self && !isDisposed && grouped && asked == m_genderSearchSeq)
                genderOptionsByCategory.set(*grouped);
        }
    } catch (...) {
        LogUtils::printLog(kProfileEditControllerTag,
            QStringLiteral("搜索性别选项失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
    }
}

// Searches the loaded options, so before they arrive, or for a code the server did not list, the
// name is the fallback.
QString ProfileEditController::getGenderDisplayName(int code) const
{
    for (const GenderOptionDto &option : genderOptions.value()) {
        if (option.code == code)
            return option.name;
    }
    return QStringLiteral("未知");
}

// Uses the same lookup as the name, with a neutral icon name as the fallback.
QString ProfileEditController::getGenderIcon(int code) const
{
    for (const GenderOptionDto &option : genderOptions.value()) {
        if (option.code == code)
            return option.icon;
    }
    return QStringLiteral("person");
}
