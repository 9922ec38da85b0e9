/*
 * Loads the user's recordings, plays one through the shared TTS player and deletes them on the
 * server, publishing the results in observables. The list and playingId are the shared state:
 * loading and deleting replace the list, while playing, deleting and the player's own state
 * changes move playingId. The operations are coroutines that may outlive the controller, so they
 * hold a QPointer to it and test that after an await before touching members.
 */
#include "modules/mine/my_audio/my_audio_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/user_manager.h"
#include "modules/mine/services/mine_time_limit.h"
#include "modules/word_actions/word_pronunciation_api.h"
#include "utils/app_utils.h"
#include "utils/log_utils.h"
#include "utils/shown_failure.h"
#include "utils/toast_utils.h"

#include <QPointer>

namespace {

const QString kMyAudioTag = QStringLiteral("MyAudioController");

void myAudioLog(const QString &message, const QString &where = {})
{
    LogUtils::printLog(kMyAudioTag, message, where);
}

void myAudioError(const QString &where, std::exception_ptr error)
{
    LogUtils::printErrorStack(where + QStringLiteral(": ") + fw::describeException(error), where);
}

// One value for the whole process, returned by reference so that setLoadLimitMs can write it. It
// is read when a load starts, so a change does not affect a load already under way.
qint64 &myAudioLoadLimit()
{
    static qint64 ms = MyAudioController::defaultLoadLimitMs;
    return ms;
}

// Both the HTTP status and the code in the body must report success. An absent optional compares
// unequal to a value, so a missing status or code counts as a refusal.
bool myAudioAccepted(const std::optional<int> &status, const std::optional<double> &code)
{
    return status == 200 && code == BaseModel::successCode;
}

} // namespace

void MyAudioController::setLoadLimitMs(qint64 ms)
{
    myAudioLoadLimit() = ms;
}

qint64 MyAudioController::loadLimitMs()
{
    return myAudioLoadLimit();
}

MyAudioController::MyAudioController(QObject *parent) : BaseController(parent), _api(WordPronunciationApi::instance())
{
}

// Looked up on each call and null when no player is registered, so callers must check the result.
TtsAudioPlayer *MyAudioController::player() const
{
    return fw::Container::instance().tryFind<TtsAudioPlayer>();
}

void MyAudioController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadPronunciations(), QStringLiteral("MyAudioController.loadPronunciations"));
    if (TtsAudioPlayer *p = player())
        _playerStateWorker = fw::ever(p->ttsState, this, [this](const TtsState &state) {
            // Any state but playing clears the mark, so a recording that ends by itself also loses
            // its pause icon.
            if (state != TtsState::playing)
                playingId.set(std::nullopt);
        });
}

void MyAudioController::onClose()
{
    // Ends the player subscription before the base class closes, so later state changes no longer
    // reach this controller.
    _playerStateWorker.dispose();
    BaseController::onClose();
}

QCoro::Task<> MyAudioController::loadPronunciations()
{
    QPointer<MyAudioController> self(this);
    isLoading.set(true);
    try {
        co_await _load();
    } catch (...) {
        myAudioError(QStringLiteral("MyAudioController.loadPronunciations"), std::current_exception());
        if (self)
            pronunciations.set({});
    }
    // Reached after success and failure alike, because the catch block above swallows the
    // exception; otherwise a failed load would leave the loading flag set.
    if (self)
        isLoading.set(false);
}

QCoro::Task<> MyAudioController::_load()
{
    QPointer<MyAudioController> self(this);
    const std::optional<PronunciationListHttpResponse> answer = co_await minelimit::within(
        _api.getMyAllPronunciations(), loadLimitMs(), QStringLiteral("MyAudioController.getMyAllPronunciations"));
    if (!self)
        co_return;
    // An empty result means the time limit passed; a reply that arrived but was refused is handled
    // separately below.
    if (!answer) {
        myAudioLog(QStringLiteral("加载我的音频超时"), QStringLiteral("load"));
        pronunciations.set({});
        co_return;
    }
    const std::optional<PronunciationListEnvelope> &envelope = answer->data;
    if (!envelope || !myAudioAccepted(answer->statusCode, envelope->code)) {
        myAudioLog(QStringLiteral("加载我的音频失败: ")
                + (envelope && envelope->message ? *envelope->message : answer->statusMessage),
            QStringLiteral("load"));
        pronunciations.set({});
        co_return;
    }
    if (!envelope->data) {
        myAudioLog(QStringLiteral("数据为空或类型不匹配"), QStringLiteral("load"));
        pronunciations.set({});
        co_return;
    }
    const UserInfoBean user = UserManager::instance().userInfo.value();
    std::optional<QString> name = user.nickname;
    // The name falls back to the e-mail when the nickname is absent or empty. The avatar and
    // nickname of the signed-in user are put on each row as well, since the list holds only that
    // user's recordings.
    if (!name || name->isEmpty())
        name = user.email;
    QList<WordPronunciationModel> mine;
    for (const WordPronunciationModel &item : envelope->data->pronunciations)
        mine << item.copyWith(user.avatar, user.nickname, name, true);
    pronunciations.set(mine);
    myAudioLog(QStringLiteral("加载我的音频成功，数量: ") + QString::number(mine.size()), QStringLiteral("load"));
}

QString MyAudioController::playFailureText(const QString &error)
{
    // An error of exactly 50 characters stays whole; one of 51 becomes its first 50 plus "...".
    const QString cut = error.size() > 50 ? error.left(50) + QStringLiteral("...") : error;
    return QStringLiteral("播放失败: ") + cut;
}

// Starts the recording, or stops it when it is the one already playing. Models without an id or an
// audio address are turned away first, because playingId tracks rows by id.
QCoro::Task<> MyAudioController::playPronunciation(WordPronunciationModel model)
{
    if (!model.id) {
        ToastUtils::showError(QStringLiteral("发音ID缺失，无法播放"));
        co_return;
    }
    if (model.audioUrl.isEmpty()) {
        ToastUtils::showError(QStringLiteral("音频地址缺失，无法播放"));
        co_return;
    }
    QPointer<MyAudioController> self(this);
    const qint64 id = *model.id;
    // Filled in by the catch block and handled after it, so that one check covers both the error
    // and a controller that is gone.
    std::optional<QString> error;
    try {
        TtsAudioPlayer *p = player();
        if (!p)
            throw ShownFailure(QStringLiteral("音频播放器未注册"));
        // Both conditions matter: if the id matches but the player is no longer playing, the tap
        // starts the recording again instead of stopping it.
        if (playingId.value() == id && p->isPlaying.value()) {
            co_await p->stop();
            if (self)
                playingId.set(std::nullopt);
            co_return;
        }
        // Stopping comes before the new id is set, because the state listener clears playingId
        // when the player leaves the playing state and could wipe a mark set earlier.
        co_await p->stop();
        if (!self)
            co_return;
        playingId.set(id);
        const QString full = AppUtils::appendHost(model.audioUrl);
        myAudioLog(QStringLiteral("播放录音: %1 -> %2").arg(model.audioUrl, full), QStringLiteral("play"));
        const bool started = co_await p->playUserAudioUrl(full);
        if (!self)
            co_return;
        if (!started) {
            // Another row may have been tapped during the await. If recording 7 fails after 9 was
            // chosen, playingId is 9 and must stay.
            if (playingId.value() == id)
                playingId.set(std::nullopt);
            ToastUtils::showError(QStringLiteral("播放失败，请稍后重试"));
        }
    } catch (...) {
        myAudioError(QStringLiteral("MyAudioController.playPronunciation"), std::current_exception());
        error = FailureText::forError(std::current_exception());
    }
    if (!error || !self)
        co_return;
    playingId.set(std::nullopt);
    ToastUtils::showError(playFailureText(*error));
}

// Deletes on the server first and changes the local list only once the server has confirmed it, so
// a refused deletion leaves the row in place.
QCoro::Task<> MyAudioController::deletePronunciation(WordPronunciationModel model)
{
    if (!model.id) {
        ToastUtils::showError(QStringLiteral("无法删除：发音ID为空"));
        co_return;
    }
    QPointer<MyAudioController> self(this);
    const qint64 id = *model.id;
    std::optional<QString> error;
    try {
        const PronunciationDeleteHttpResponse response = co_await _api.deletePronunciation(id);
        if (!self)
            co_return;
        const std::optional<ApiResponse<QString>> &envelope = response.data;
        if (envelope && myAudioAccepted(response.statusCode, envelope->code)) {
            ToastUtils::showSuccess(QStringLiteral("删除成功"));
            QList<WordPronunciationModel> kept;
            // Filters the list as it stands after the await, so changes made while the request ran
            // are kept and no reload is needed.
            for (const WordPronunciationModel &item : pronunciations.value())
                if (item.id != id)
                    kept << item;
            pronunciations.set(kept);
            // The deleted recording may be the one playing. The mark is cleared even when no
            // player is registered.
            if (playingId.value() == id) {
                if (TtsAudioPlayer *p = player())
                    co_await p->stop();
                if (self)
                    playingId.set(std::nullopt);
            }
        } else {
            // The server's own message is preferred; when it is absent or empty, the text is
            // derived from the HTTP status.
            ToastUtils::showError(envelope && envelope->message && !envelope->message->isEmpty()
                    ? *envelope->message
                    : FailureText::forStatus(response.statusCode, response.statusMessage));
        }
    } catch (...) {
        myAudioError(QStringLiteral("MyAudioController.deletePronunciation"), std::current_exception());
        error = FailureText::forError(std::current_exception());
    }
    // Uses only the local error text and no member, so it needs no check that the controller still
    // exists.
    if (error)
        ToastUtils::showError(QStringLiteral("删除失败: ") + *error);
}
