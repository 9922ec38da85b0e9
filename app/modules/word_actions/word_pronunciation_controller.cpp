/*
 * Loads and caches the recordings of one word in two lists, everyone's and the signed-in user's,
 * and records, uploads, plays and deletes them. initWordPronunciations must come first: it sets
 * the word without which loads and uploads are refused. Both lists go through loadList, which
 * answers from a cache keyed by user and word or asks WordPronunciationApi. Code that resumes
 * after an await checks a QPointer before it touches members, as the controller may be gone. The
 * counters m_userGeneration, m_recordingToken and m_playbackToken make late replies and timers of
 * an earlier state give up.
 */
#include "modules/word_actions/word_pronunciation_controller.h"

#include "base/failure_text.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/audio_recorder.h"
#include "framework/platform/microphone_permission.h"
#include "global/auth_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/user_manager.h"
#include "modules/word_actions/word_pronunciation_api.h"
#include "utils/app_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <exception>

namespace {

void pronunciationLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("WordPronunciationController"), message, {}, level);
}

// Rethrows the stored exception to read its text; one that does not derive from std::exception
// gives a fixed text instead.
QString pronunciationError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

// Blank means missing or of zero length; a text of spaces counts as present.
bool pronunciationBlankText(const std::optional<QString> &v)
{
    return !v || v->isEmpty();
}

std::optional<QString> pronunciationNonEmpty(const std::optional<QString> &v)
{
    return pronunciationBlankText(v) ? std::nullopt : v;
}

// A container without an AuthService counts as signed out.
bool pronunciationLoggedIn()
{
    AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedIn.value();
}

} // namespace

// The player may be null, so later code tests m_player before using it. Taking the user key here
// gives userChanged a starting value to compare with.
WordPronunciationController::WordPronunciationController()
{
    m_player = fw::Container::instance().tryFind<TtsAudioPlayer>();
    m_recorder = fw::AudioRecorder::create(this);
    m_userKey = userKey();
}

WordPronunciationController::~WordPronunciationController() = default;

void WordPronunciationController::onInit()
{
    BaseController::onInit();
    watchPlayer();
    watchUser();
}

// Raising both tokens makes pending recording ticks and playback polls return without scheduling
// another. The recorder is null from here on, which startRecording and stopRecording test for.
void WordPronunciationController::onClose()
{
    cancelRecordingTimer();
    if (m_recorder) {
        m_recorder->dispose();
        m_recorder.reset();
    }
    for (fw::Worker &w : m_watchers)
        w.dispose();
    m_watchers.clear();
    ++m_playbackToken;
    BaseController::onClose();
}

// Clears the playing mark when the player stops for reasons outside this class, such as the end of
// the audio. Both player signals are watched: a change of ttsState clears it at once, a change of
// isPlaying after a short delay.
void WordPronunciationController::watchPlayer()
{
    if (!m_player)
        return;
    m_watchers.push_back(m_player->ttsState.subscribe(this, [this](const TtsState &state) {
        if (state != TtsState::playing && playingPronunciationId.value())
            playingPronunciationId.set(std::nullopt);
    }));
    m_watchers.push_back(m_player->isPlaying.subscribe(this, [this](const bool &playing) {
        if (playing || !playingPronunciationId.value())
            return;
        // Only the recording that was playing then: the next one may still be downloading.
        const std::optional<qint64> stopped = playingPronunciationId.value();
        // If 7 stopped and 9 was asked for within the 100 ms, the ids differ and 9 keeps its mark.
        // A player that is playing again by then keeps the mark too.
        fw::Clock::instance().singleShot(100, this, [this, stopped] {
            if (!playerIsPlaying() && playingPronunciationId.value() && playingPronunciationId.value() == stopped)
                playingPronunciationId.set(std::nullopt);
        });
    }));
}

// Login state and user data can change one after the other for a single sign-in. Both paths end in
// userChanged, which compares keys, so the second notice does nothing when the key is already
// current.
void WordPronunciationController::watchUser()
{
    if (AuthService *auth = fw::Container::instance().tryFind<AuthService>())
        m_watchers.push_back(auth->isLoggedIn.subscribe(this, [this](const bool &) { userChanged(); }));
    m_watchers.push_back(UserManager::instance().userInfo.subscribe(this, [this](const UserInfoBean &) {
        if (userKey() != m_userKey)
            userChanged();
    }));
}

// Another user's lists must never show as this user's: everything loaded is dropped, and the
// word shown loads again for whoever is signed in now.
void WordPronunciationController::userChanged()
{
    const QString now = userKey();
    if (now == m_userKey)
        return;
    m_userKey = now;
    // Replies still on their way carry the old generation, and loadList drops them.
    ++m_userGeneration;
    m_allCache.clear();
    m_myCache.clear();
    allPronunciations.clear();
    myPronunciations.clear();
    hasMoreAll.set(true);
    hasMoreMine.set(true);
    m_hasLoadedAll = false;
    m_hasLoadedMine = false;
    m_allCurrentPage = 1;
    m_myCurrentPage = 1;
    // Loads of the old generation return without counting themselves down, so the count has to
    // restart from zero here.
    m_firstPageLoads = 0;
    isLoading.set(false);
    isLoadingMore.set(false);
    // Must be reset before the reload below, or initWordPronunciations could take the word as
    // already being initialized and skip it.
    m_lastInitWordId.reset();
    m_isInitializing = false;
    pronunciationLog(QStringLiteral("用户已变化，清空发音列表和缓存"));
    if (m_currentWordId)
        fw::fireAndForget(
            initWordPronunciations(*m_currentWordId), QStringLiteral("WordPronunciationController.userChanged"));
}

// An empty key means signed out. A signed-in user without an id gets "?", so the two states never
// share a key or cache entries.
QString WordPronunciationController::userKey()
{
    if (!pronunciationLoggedIn())
        return QString();
    return UserManager::instance().userInfo.value().userId.value_or(QStringLiteral("?"));
}

// The user is part of the key, so an entry stored for one user is not found for another.
QString WordPronunciationController::cacheKey(const QString &wordId) const
{
    return m_userKey + u'|' + wordId;
}

fw::ObservableList<WordPronunciationModel> &WordPronunciationController::listOf(Kind kind)
{
    return kind == Kind::all ? allPronunciations : myPronunciations;
}

fw::Observable<bool> &WordPronunciationController::hasMoreOf(Kind kind)
{
    return kind == Kind::all ? hasMoreAll : hasMoreMine;
}

QHash<QString, WordPronunciationController::ListCacheEntry> &WordPronunciationController::cacheOf(Kind kind)
{
    return kind == Kind::all ? m_allCache : m_myCache;
}

// Makes the word current and loads both lists. An empty id is refused, and a repeated call for the
// same word returns early while its load runs or once both lists are loaded.
QCoro::Task<> WordPronunciationController::initWordPronunciations(QString wordId)
{
    if (wordId.isEmpty()) {
        pronunciationLog(QStringLiteral("单词ID为空，无法加载发音"), LogLevel::error);
        co_return;
    }
    static const QRegularExpression hex24(QStringLiteral("^[0-9a-fA-F]{24}$"));
    // An id that is not 24 hex digits is only logged; the load goes ahead with it.
    if (!hex24.match(wordId).hasMatch())
        pronunciationLog(QStringLiteral("单词ID格式可疑: ") + wordId, LogLevel::warn);
    if (m_lastInitWordId == wordId && m_hasLoadedAll && m_hasLoadedMine) {
        pronunciationLog(QStringLiteral("数据已加载，跳过重复加载"));
        co_return;
    }
    // The word is compared as well, so a switch to another word goes through even while the
    // previous one is still loading.
    if (m_isInitializing && m_lastInitWordId == wordId) {
        pronunciationLog(QStringLiteral("正在初始化该单词的发音，跳过"));
        co_return;
    }
    m_isInitializing = true;
    // The flags describe the previous word; left set, they would make switchTab skip loading the
    // new one.
    if (m_lastInitWordId != wordId) {
        m_hasLoadedAll = false;
        m_hasLoadedMine = false;
    }
    m_currentWordId = wordId;
    m_lastInitWordId = wordId;
    QPointer<WordPronunciationController> self(this);
    // A QCoro task starts running when it is created, so both requests are under way before the
    // first await and the waits overlap.
    QCoro::Task<> all = loadAllPronunciations();
    QCoro::Task<> mine = loadMyPronunciations();
    co_await std::move(all);
    if (!self)
        co_return;
    co_await std::move(mine);
    if (!self)
        co_return;
    // If word B was opened while A loaded, m_lastInitWordId is B and the flag belongs to B's run,
    // so A's run leaves it alone.
    if (m_lastInitWordId == wordId)
        m_isInitializing = false;
}

// Index 0 shows everyone's recordings and index 1 the user's own. A list is fetched only if it has
// not been loaded for the current word.
void WordPronunciationController::switchTab(int index)
{
    currentTab.set(index);
    if (index == 0 && !m_hasLoadedAll)
        fw::fireAndForget(loadAllPronunciations(), QStringLiteral("WordPronunciationController.switchTab"));
    else if (index == 1 && !m_hasLoadedMine)
        fw::fireAndForget(loadMyPronunciations(), QStringLiteral("WordPronunciationController.switchTab"));
}

QCoro::Task<> WordPronunciationController::loadAllPronunciations(bool loadMore)
{
    return loadList(Kind::all, loadMore);
}

QCoro::Task<> WordPronunciationController::loadMyPronunciations(bool loadMore)
{
    return loadList(Kind::mine, loadMore);
}

QCoro::Task<> WordPronunciationController::loadMoreAllPronunciations()
{
    return loadList(Kind::all, true);
}

QCoro::Task<> WordPronunciationController::loadMoreMyPronunciations()
{
    return loadList(Kind::mine, true);
}

// The cache entry has to go before loadList runs, which would otherwise show the cached records
// instead of asking the server.
QCoro::Task<> WordPronunciationController::refreshAllPronunciations()
{
    if (m_currentWordId)
        m_allCache.remove(cacheKey(*m_currentWordId));
    m_hasLoadedAll = false;
    return loadList(Kind::all, false);
}

QCoro::Task<> WordPronunciationController::refreshMyPronunciations()
{
    // The own cache stays: within 5 minutes of the word's last load the refresh shows it again.
    m_hasLoadedMine = false;
    return loadList(Kind::mine, false);
}

// The age is compared strictly: an entry exactly cacheLifetimeMs old is already stale. Reading
// does not extend its life.
bool WordPronunciationController::_isCacheValid(const QString &wordId, Kind kind) const
{
    const auto &cache = kind == Kind::all ? m_allCache : m_myCache;
    const auto it = cache.constFind(cacheKey(wordId));
    return it != cache.constEnd() && fw::Clock::instance().nowMs() - it->loadedAtMs < cacheLifetimeMs;
}

void WordPronunciationController::_clearWordCache(const QString &wordId)
{
    m_allCache.remove(cacheKey(wordId));
    m_myCache.remove(cacheKey(wordId));
}

// Fills in the current user's avatar and names. Own records all get them; in the list of everyone,
// only records with this user's id that lack a nickname or username do, and other users' records
// pass unchanged.
QList<WordPronunciationModel> WordPronunciationController::mapToUser(
    Kind kind, QList<WordPronunciationModel> records) const
{
    const UserInfoBean user = UserManager::instance().userInfo.value();
    const std::optional<QString> avatar = pronunciationNonEmpty(user.avatar);
    const std::optional<QString> nickname = pronunciationNonEmpty(user.nickname);
    // The nickname doubles as username, with the email as fallback; with both empty the value is
    // nullopt.
    const std::optional<QString> username = nickname ? nickname : pronunciationNonEmpty(user.email);
    for (WordPronunciationModel &r : records) {
        if (kind == Kind::mine)
            r = r.copyWith(avatar, nickname, username, true);
        else if (user.userId && r.userId == user.userId
            && (pronunciationBlankText(r.nickname) || pronunciationBlankText(r.username)))
            r = r.copyWith(avatar, nickname, username);
    }
    return records;
}

// Serves both kinds and both modes: a first page replaces the list, loadMore appends the next
// page. It returns early without a word, without a login for the own list, on a fresh cache entry,
// or when loadMore has nothing left or is already running. After the reply it checks in order that
// the controller, the user and the word are still the same before it changes anything.
QCoro::Task<> WordPronunciationController::loadList(Kind kind, bool loadMore)
{
    const QString kindName = kind == Kind::all ? QStringLiteral("all") : QStringLiteral("my");
    if (!m_currentWordId) {
        pronunciationLog(QStringLiteral("当前单词ID为空，无法加载发音列表"), LogLevel::error);
        co_return;
    }
    // These references point into the controller, so after the await they may be used only once
    // self has been checked.
    auto &list = listOf(kind);
    auto &hasMore = hasMoreOf(kind);
    bool &loaded = kind == Kind::all ? m_hasLoadedAll : m_hasLoadedMine;
    int &page = kind == Kind::all ? m_allCurrentPage : m_myCurrentPage;
    // Signed out there are no own recordings to ask for. The loaded flag is not set, so a later
    // call tries again.
    if (kind == Kind::mine && !pronunciationLoggedIn()) {
        myPronunciations.clear();
        hasMoreMine.set(false);
        co_return;
    }
    if (loadMore && (!hasMore.value() || isLoadingMore.value()))
        co_return;
    // Copied because m_currentWordId can change during the await; the copy tells afterwards which
    // word the reply belongs to.
    const QString wordId = *m_currentWordId;
    if (!loadMore && _isCacheValid(wordId, kind)) {
        list.set(cacheOf(kind).value(cacheKey(wordId)).records);
        loaded = true;
        co_return;
    }
    // The stored page moves on only after new records were appended. If page 2 fails, page stays 1
    // and the next attempt asks for 2 again.
    const int askedPage = loadMore ? page + 1 : 1;
    if (loadMore)
        isLoadingMore.set(true);
    else {
        // Both lists share isLoading, so first-page loads are counted. With two running, the first
        // to finish leaves 1 and the indicator on; the second leaves 0 and turns it off.
        ++m_firstPageLoads;
        isLoading.set(true);
        page = 1;
    }
    // Taken before the request, to be compared once the reply is in.
    const quint64 generation = m_userGeneration;
    QPointer<WordPronunciationController> self(this);
    QCoro::Task<PronunciationListHttpResponse> call = kind == Kind::all
        ? WordPronunciationApi::instance().getWordPronunciations(wordId, askedPage)
        : WordPronunciationApi::instance().getMyPronunciations(wordId, askedPage);
    const PronunciationListHttpResponse response = co_await std::move(call);
    if (!self)
        co_return;
    const auto finish = [&] {
        if (loadMore)
            isLoadingMore.set(false);
        else {
            // The lower bound keeps the count from going negative, which would hide a later load.
            m_firstPageLoads = std::max(0, m_firstPageLoads - 1);
            isLoading.set(m_firstPageLoads > 0);
        }
    };
    if (generation != m_userGeneration) {
        // The user changed meanwhile: the change reset the flags and reloads for the new user.
        co_return;
    }
    // The user is the same, so the counters were not reset and this load still has to sign off
    // through finish, though its records are dropped.
    if (m_currentWordId != wordId) {
        pronunciationLog(QStringLiteral("单词已切换，丢弃 %1 的%2列表").arg(wordId, kindName));
        finish();
        co_return;
    }
    // The own list also needs HTTP status 200; for everyone's list the envelope alone decides.
    const bool ok = response.data && response.data->isOk() && (kind == Kind::all || response.statusCode == 200);
    if (ok && response.data->data) {
        QList<WordPronunciationModel> records = mapToUser(kind, response.data->data->pronunciations);
        if (loadMore) {
            // Recordings added on the server between two requests can shift the pages, so page 2
            // may repeat records of page 1. Ids already shown are skipped; a record without an id
            // cannot be matched and is appended.
            QSet<qint64> shown;
            for (const WordPronunciationModel &r : list.value()) {
                if (r.id)
                    shown.insert(*r.id);
            }
            QList<WordPronunciationModel> fresh;
            for (const WordPronunciationModel &r : records) {
                if (!r.id || !shown.contains(*r.id))
                    fresh.append(r);
            }
            // A page with nothing new ends the paging and leaves the page number as it was.
            if (fresh.isEmpty())
                hasMore.set(false);
            else {
                const int added = int(fresh.size());
                list.update([&fresh](QList<WordPronunciationModel> &items) { items.append(fresh); });
                // The cached first page grows with the list, as the shown list and the entry are one.
                auto &cache = cacheOf(kind);
                // Only the records are replaced. loadedAtMs stays, so the entry's lifetime still
                // counts from its first page.
                if (auto it = cache.find(cacheKey(wordId)); it != cache.end())
                    it->records = list.value();
                page = askedPage;
                // Counts the new records, not those received: 20 new ones keep paging open, 12 end
                // it.
                hasMore.set(added >= WordPronunciationApi::pageSize);
            }
        } else {
            // A full page of 20 suggests another may follow; 19 or fewer mean this was the last.
            // It is computed before records is moved into the list.
            const bool more = records.size() >= WordPronunciationApi::pageSize;
            // The cache takes its copy first, because the next line moves records away.
            cacheOf(kind).insert(cacheKey(wordId), ListCacheEntry{ records, fw::Clock::instance().nowMs() });
            list.set(std::move(records));
            hasMore.set(more);
        }
        loaded = true;
    } else if (ok) {
        // A successful reply without data empties the list on a first load, while a loadMore keeps
        // what is shown. The loaded flag is not set either way.
        if (!loadMore) {
            list.clear();
            hasMore.set(false);
        }
        pronunciationLog(QStringLiteral("数据为空或类型不匹配"), LogLevel::warn);
    } else {
        // A failed loadMore keeps the list and hasMore, so it can be tried again; a failed first
        // page leaves an empty list.
        if (!loadMore) {
            list.clear();
            hasMore.set(false);
        }
        // The server's own message wins over the HTTP status text. It goes to the log only, with
        // no toast.
        const QString message = response.data && !pronunciationBlankText(response.data->message)
            ? *response.data->message
            : response.statusMessage;
        pronunciationLog(QStringLiteral("加载%1发音列表失败: %2").arg(kindName, message), LogLevel::error);
    }
    finish();
}

// Answers whether the microphone may be used, and shows a toast itself on each refusal. The system
// is asked only when the status is denied; a permanent denial leads to the app settings, and any
// other status but granted is refused.
QCoro::Task<bool> WordPronunciationController::_checkMicrophonePermission()
{
    using Status = fw::MicrophonePermission::Status;
    fw::MicrophonePermission &permission = fw::MicrophonePermission::instance();
    const auto permanentlyDenied = [&permission] {
        ToastUtils::showError(QStringLiteral("请在设置中开启麦克风权限"));
        if (!permission.openAppSettings())
            pronunciationLog(QStringLiteral("无法打开应用设置"), LogLevel::warn);
    };
    Status status = Status::denied;
    // A status that cannot even be read is reported and counts as a refusal.
    try {
        status = permission.status();
    } catch (const std::exception &e) {
        pronunciationLog(QStringLiteral("读取麦克风权限失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        ToastUtils::showError(QStringLiteral("请重新构建应用以启用录音功能"));
        co_return false;
    }
    if (status == Status::granted)
        co_return true;
    if (status == Status::permanentlyDenied) {
        permanentlyDenied();
        co_return false;
    }
    if (status != Status::denied) {
        ToastUtils::showError(QStringLiteral("需要麦克风权限才能录音"));
        co_return false;
    }
    bool requestFailed = false;
    Status answer = Status::denied;
    try {
        QCoro::Task<Status> asking = permission.request();
        answer = co_await std::move(asking);
    } catch (const std::exception &e) {
        pronunciationLog(QStringLiteral("请求麦克风权限失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        requestFailed = true;
    }
    if (requestFailed) {
        ToastUtils::showError(QStringLiteral("请求麦克风权限失败，请重试"));
        co_return false;
    }
    if (answer == Status::granted)
        co_return true;
    // The request itself can end in a permanent denial, which is handled like one found at the
    // start.
    if (answer == Status::permanentlyDenied) {
        permanentlyDenied();
        co_return false;
    }
    ToastUtils::showError(QStringLiteral("需要麦克风权限才能录音"));
    co_return false;
}

// Sends no file: it checks login, word and microphone permission in that order and returns whether
// all three hold. Someone signed out is taken to the login page. The file itself goes out through
// uploadAudioFile.
QCoro::Task<bool> WordPronunciationController::uploadPronunciation()
{
    if (!pronunciationLoggedIn()) {
        ToastUtils::showInfo(QStringLiteral("请先登录"));
        fw::fireAndForget(fw::Navigator::instance().toNamed(QStringLiteral("/login")),
            QStringLiteral("WordPronunciationController.uploadPronunciation"));
        co_return false;
    }
    if (!m_currentWordId) {
        ToastUtils::showError(QStringLiteral("单词ID不能为空"));
        co_return false;
    }
    QCoro::Task<bool> check = _checkMicrophonePermission();
    const bool allowed = co_await std::move(check);
    co_return allowed;
}

bool WordPronunciationController::playerIsPlaying() const
{
    return m_player && m_player->isPlaying.value();
}

// Pending ticks are not removed but outdated: with the token raised from 4 to 5, a tick holding 4
// returns and schedules nothing.
void WordPronunciationController::cancelRecordingTimer()
{
    ++m_recordingToken;
}

// Each tick schedules the next, one second apart, and recordingDuration counts the ticks. The
// token is needed besides isRecording, as a new recording started within a second would otherwise
// keep the old chain running and count double.
void WordPronunciationController::scheduleRecordingTick(quint64 token)
{
    fw::Clock::instance().singleShot(1000, this, [this, token] {
        if (token != m_recordingToken || !isRecording.value())
            return;
        recordingDuration.set(recordingDuration.value() + 1);
        scheduleRecordingTick(token);
    });
}

// Stops playback, checks permission, starts the recorder and only then sets the recording state.
// Each failure before that point returns false with isRecording still off.
QCoro::Task<bool> WordPronunciationController::startRecording()
{
    if (isRecording.value()) {
        ToastUtils::showWarning(QStringLiteral("正在录音中"));
        co_return false;
    }
    QPointer<WordPronunciationController> self(this);
    // The player is stopped first and given 200 ms, so that playback does not run on into the
    // recording.
    if (playerIsPlaying()) {
        QCoro::Task<> stopping = m_player->stop();
        co_await std::move(stopping);
        QCoro::Task<> pause = fw::Clock::instance().sleep(200);
        co_await std::move(pause);
        if (!self)
            co_return false;
    }
    QCoro::Task<bool> check = _checkMicrophonePermission();
    const bool allowed = co_await std::move(check);
    if (!self || !allowed)
        co_return false;
    if (!m_recorder) {
        ToastUtils::showError(QStringLiteral("启动录音失败，请重新构建应用"));
        co_return false;
    }
    const QString dir = fw::AppPaths::tempDir();
    QDir().mkpath(dir);
    // The clock's milliseconds in the name keep recordings made at different times in separate
    // files.
    const QString path = QDir(dir).filePath(QStringLiteral("pronunciation_%1.m4a").arg(fw::Clock::instance().nowMs()));
    QCoro::Task<bool> asking = m_recorder->hasPermission();
    const bool recorderAllowed = co_await std::move(asking);
    if (!self)
        co_return false;
    // The recorder has its own view of the permission. If it says no, the permission check runs
    // once more, and a grant there lets the start go ahead.
    if (!recorderAllowed) {
        QCoro::Task<bool> again = _checkMicrophonePermission();
        const bool granted = co_await std::move(again);
        if (!self)
            co_return false;
        if (!granted) {
            ToastUtils::showError(QStringLiteral("没有录音权限，请授予麦克风权限"));
            co_return false;
        }
    }
    // The exception is kept for later because C++ does not allow co_await inside a catch block,
    // and the handling below awaits another permission check.
    std::exception_ptr failure;
    try {
        QCoro::Task<> starting = m_recorder->start(fw::RecordConfig{}, path);
        co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        const QString text = pronunciationError(failure);
        pronunciationLog(QStringLiteral("启动录音失败: ") + text, LogLevel::error);
        // Permission trouble is recognised by words in the error text, in lower case: "Microphone
        // denied" matches "microphone". It leads to another permission check, but this attempt
        // still ends in false.
        const QString lower = text.toLower();
        if (lower.contains(QStringLiteral("permission")) || lower.contains(QStringLiteral("权限"))
            || lower.contains(QStringLiteral("microphone")) || lower.contains(QStringLiteral("麦克风"))) {
            ToastUtils::showError(QStringLiteral("录音权限未授予，请授予麦克风权限"));
            QCoro::Task<bool> again = _checkMicrophonePermission();
            co_await std::move(again);
        } else {
            ToastUtils::showError(QStringLiteral("启动录音失败: ") + FailureText::forError(failure));
        }
        co_return false;
    }
    isRecording.set(true);
    recordingPath.set(path);
    recordingDuration.set(0);
    // Raises the token before the first tick takes it, so ticks left from an earlier recording
    // cannot count in this one.
    cancelRecordingTimer();
    scheduleRecordingTick(m_recordingToken);
    co_return true;
}

// Returns the path of the finished file, or nullopt when nothing was recording or the stop failed.
// On success the controller forgets the path and the duration, so the caller has to read the
// duration beforehand and look after the file.
QCoro::Task<std::optional<QString>> WordPronunciationController::stopRecording()
{
    if (!isRecording.value() || !m_recorder)
        co_return std::nullopt;
    QPointer<WordPronunciationController> self(this);
    std::exception_ptr failure;
    std::optional<QString> path;
    try {
        QCoro::Task<std::optional<QString>> stopping = m_recorder->stop();
        path = co_await std::move(stopping);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    // Cleared before the result is examined, so a failed stop also ends the recording state.
    isRecording.set(false);
    cancelRecordingTimer();
    if (failure) {
        pronunciationLog(QStringLiteral("停止录音失败: ") + pronunciationError(failure), LogLevel::error);
        ToastUtils::showError(QStringLiteral("停止录音失败: ") + FailureText::forError(failure));
        co_return std::nullopt;
    }
    if (!path || path->isEmpty()) {
        ToastUtils::showError(QStringLiteral("录音失败，未生成文件"));
        co_return std::nullopt;
    }
    recordingDuration.set(0);
    recordingPath.set(std::nullopt);
    co_return path;
}

// Stops the recorder and deletes the file. The path is copied first, as recordingPath could change
// during the await.
QCoro::Task<> WordPronunciationController::cancelRecording()
{
    if (!isRecording.value())
        co_return;
    QPointer<WordPronunciationController> self(this);
    const std::optional<QString> path = recordingPath.value();
    // Flags first: a dialog closing now sees no recording, and the microphone stops below.
    isRecording.set(false);
    cancelRecordingTimer();
    try {
        if (m_recorder) {
            QCoro::Task<std::optional<QString>> stopping = m_recorder->stop();
            co_await std::move(stopping);
        }
    } catch (const std::exception &e) {
        pronunciationLog(QStringLiteral("取消录音失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    // Runs before the self check, so the file is removed even if the controller was destroyed
    // while the recorder stopped.
    if (path && QFile::exists(*path) && !QFile::remove(*path))
        pronunciationLog(QStringLiteral("删除录音文件失败: ") + *path, LogLevel::warn);
    if (!self)
        co_return;
    recordingPath.set(std::nullopt);
    recordingDuration.set(0);
}

QCoro::Task<> WordPronunciationController::finishRecordingAndUpload()
{
    QPointer<WordPronunciationController> self(this);
    // Read before stopRecording, which sets the duration back to 0.
    const qint64 seconds = recordingDuration.value();
    QCoro::Task<std::optional<QString>> stopping = stopRecording();
    const std::optional<QString> path = co_await std::move(stopping);
    if (!self || !path)
        co_return;
    if (!QFile::exists(*path)) {
        ToastUtils::showError(QStringLiteral("录音文件不存在"));
        co_return;
    }
    // A recording shorter than one tick has 0 seconds and is sent without a duration; three ticks
    // are sent as 3.
    QCoro::Task<bool> uploading = uploadAudioFile(*path, seconds > 0 ? std::optional<qint64>(seconds) : std::nullopt);
    co_await std::move(uploading);
    // The file is deleted whether or not the upload succeeded. Only the local path is used here,
    // so no self check is needed.
    if (QFile::exists(*path) && !QFile::remove(*path))
        pronunciationLog(QStringLiteral("删除录音文件失败: ") + *path, LogLevel::warn);
}

// Uploads for the word that is current at the call, even if another is opened meanwhile.
// isUploading stays on until the reload after a successful upload is done as well.
QCoro::Task<bool> WordPronunciationController::uploadAudioFile(QString filePath, std::optional<qint64> durationSeconds)
{
    if (!m_currentWordId) {
        ToastUtils::showError(QStringLiteral("单词ID不能为空"));
        co_return false;
    }
    const QString wordId = *m_currentWordId;
    QPointer<WordPronunciationController> self(this);
    isUploading.set(true);
    uploadProgress.set(0.0);
    // Holds a QPointer because progress can arrive after the controller is gone. Percent becomes a
    // fraction: 45 gives 0.45.
    const auto onProgress = [self](int percent) {
        if (self)
            self->uploadProgress.set(percent / 100.0);
    };
    QCoro::Task<PronunciationHintHttpResponse> sending
        = WordPronunciationApi::instance().uploadPronunciation(filePath, durationSeconds, onProgress, wordId);
    const PronunciationHintHttpResponse response = co_await std::move(sending);
    if (!self)
        co_return false;
    // The HTTP status and the envelope must both report success. Otherwise the server's message is
    // shown, or a text for the status when it sent none.
    bool ok = response.statusCode == 200 && response.data && response.data->isOk();
    if (!ok) {
        const QString message = response.data && !pronunciationBlankText(response.data->message)
            ? *response.data->message
            : FailureText::forStatus(response.statusCode, response.statusMessage);
        ToastUtils::showError(message);
    } else {
        ToastUtils::showSuccess(QStringLiteral("上传成功，等待审核"));
        // Must come before the reload, which would otherwise show the cached list from before the
        // upload.
        _clearWordCache(wordId);
        if (m_currentWordId == wordId) {
            QCoro::Task<> reloading = loadMyPronunciations();
            co_await std::move(reloading);
            if (!self)
                co_return true;
            if (!myPronunciations.isEmpty()) {
                // The list is tested again when the timer fires, since a deletion or a change of
                // user may have emptied it; the first record at that moment is played.
                fw::Clock::instance().singleShot(playAfterUploadMs, this, [this] {
                    if (!myPronunciations.isEmpty())
                        fw::fireAndForget(playPronunciation(myPronunciations.value().first()),
                            QStringLiteral("WordPronunciationController.playAfterUpload"));
                });
            }
        }
    }
    isUploading.set(false);
    uploadProgress.set(0.0);
    co_return ok;
}

// Plays a recording, or stops it when it is the one playing. The id marks which recording is
// active, and the checks after each await keep an older request from changing the mark of a newer
// one.
QCoro::Task<> WordPronunciationController::playPronunciation(WordPronunciationModel pronunciation)
{
    if (!pronunciation.id) {
        ToastUtils::showError(QStringLiteral("发音ID异常，暂无法播放"));
        co_return;
    }
    if (pronunciation.audioUrl.isEmpty()) {
        ToastUtils::showError(QStringLiteral("发音音频地址缺失"));
        co_return;
    }
    const qint64 id = *pronunciation.id;
    // A second request for the same id acts as stop. An id that is marked but not playing yet
    // falls through and is started again.
    if (playingPronunciationId.value() == id && playerIsPlaying()) {
        QCoro::Task<> stopping = m_player->stop();
        playingPronunciationId.set(std::nullopt);
        co_await std::move(stopping);
        co_return;
    }
    if (!m_player) {
        ToastUtils::showError(QStringLiteral("播放失败，请稍后重试"));
        co_return;
    }
    QPointer<WordPronunciationController> self(this);
    QPointer<TtsAudioPlayer> player = m_player;
    QCoro::Task<> stopping = player->stop();
    // The old playback has to end before the new id is set, because the watcher of ttsState clears
    // whatever id is marked when the player leaves the playing state.
    co_await std::move(stopping);
    if (!self || !player)
        co_return;
    playingPronunciationId.set(id);
    // Addresses beginning with "http" are used as they are; others go through appendHost first.
    const QString url = pronunciation.audioUrl.startsWith(QStringLiteral("http"))
        ? pronunciation.audioUrl
        : AppUtils::appendHost(pronunciation.audioUrl);
    QCoro::Task<bool> playing = player->playUserAudioUrl(url);
    const bool started = co_await std::move(playing);
    if (!self)
        co_return;
    if (playingPronunciationId.value() != id)
        co_return; // another recording was asked for meanwhile
    if (started)
        _checkPlaybackCompletion(id);
    else {
        ToastUtils::showError(QStringLiteral("播放失败，请稍后重试"));
        playingPronunciationId.set(std::nullopt);
    }
}

// Raising the token ends the polling of an earlier playback, so at most one chain stays active.
void WordPronunciationController::_checkPlaybackCompletion(qint64 id)
{
    pollPlayback(id, 1, ++m_playbackToken);
}

// Looks at the player every playbackPollMs and clears the mark once it has stopped, besides the
// watchers in watchPlayer. After playbackPollTicks looks the polling ends and leaves the mark to
// those watchers.
void WordPronunciationController::pollPlayback(qint64 id, int tick, quint64 token)
{
    fw::Clock::instance().singleShot(playbackPollMs, this, [this, id, tick, token] {
        if (token != m_playbackToken || playingPronunciationId.value() != id || tick > playbackPollTicks)
            return;
        // Both signals must agree that nothing plays; one of them still reporting playback keeps
        // the mark.
        if (!playerIsPlaying() && !(m_player && m_player->ttsState.value() == TtsState::playing)) {
            playingPronunciationId.set(std::nullopt);
            return;
        }
        pollPlayback(id, tick + 1, token);
    });
}

// Clears the mark at once, so the display need not wait for the player, and again afterwards in
// case an id was set during the wait.
QCoro::Task<> WordPronunciationController::stopPlaying()
{
    QPointer<WordPronunciationController> self(this);
    playingPronunciationId.set(std::nullopt);
    if (m_player) {
        QCoro::Task<> stopping = m_player->stop();
        co_await std::move(stopping);
    }
    if (self)
        playingPronunciationId.set(std::nullopt);
}

// Takes the record out of the shown list and the cached own lists of all words, so a cache hit
// cannot bring it back.
void WordPronunciationController::removeFromMine(qint64 id)
{
    const auto drop = [id](QList<WordPronunciationModel> &items) {
        // The optional id is compared with a plain number, so a record without an id never matches
        // and stays.
        items.removeIf([id](const WordPronunciationModel &r) { return r.id == id; });
    };
    myPronunciations.update(drop);
    for (ListCacheEntry &entry : m_myCache)
        drop(entry.records);
}

// Deletes on the server first and touches the local list only after success, so a failure leaves
// the record in place.
QCoro::Task<> WordPronunciationController::deletePronunciation(WordPronunciationModel pronunciation)
{
    if (!pronunciation.id) {
        ToastUtils::showError(QStringLiteral("发音ID不能为空"));
        co_return;
    }
    const qint64 id = *pronunciation.id;
    QPointer<WordPronunciationController> self(this);
    showLoading(QStringLiteral("正在删除..."));
    QCoro::Task<PronunciationDeleteHttpResponse> deleting = WordPronunciationApi::instance().deletePronunciation(id);
    const PronunciationDeleteHttpResponse response = co_await std::move(deleting);
    if (!self)
        co_return;
    if (response.statusCode == 200 && response.data && response.data->isOk()) {
        ToastUtils::showSuccess(QStringLiteral("删除成功"));
        removeFromMine(id);
        // Playback of the deleted recording is stopped; another one that is playing goes on.
        if (playingPronunciationId.value() == id) {
            QCoro::Task<> stopping = stopPlaying();
            co_await std::move(stopping);
            if (!self)
                co_return;
        }
    } else {
        const QString message = response.data && !pronunciationBlankText(response.data->message)
            ? *response.data->message
            : FailureText::forStatus(response.statusCode, response.statusMessage);
        ToastUtils::showError(message);
    }
    // Reached after success and failure alike, to end the loading display begun before the
    // request.
    hideLoading();
}
