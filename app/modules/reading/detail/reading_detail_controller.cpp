/*
 * Runs the reader page of one article, from opening to clean-up. onInit() either loads the article
 * by id or takes it from the route argument; the text is then split into paragraphs with their
 * keys and translation flags, and a loaded article also gets its audio preloaded and its related
 * articles fetched, in that order. The page can close during any of these waits, so the loading
 * coroutines check that the controller still exists before they write to it. onClose() resets the
 * state at once and leaves the slower shutdown to a task that does not use the controller.
 */
#include "modules/reading/detail/reading_detail_controller.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/app_audio_service.h"
#include "global/services/speech_eval_plugin.h"
#include "global/services/speech_playback.h"
#include "global/services/theme_service.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts_preload_manager.h"
#include "modules/reading/services/article_service.h"
#include "modules/reading/widgets/reading_palette.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <QCoroTimer>

namespace {
QCoro::Task<> readingDetailPreload(QStringList paragraphs, QString title)
{
    QPointer<TtsPreloadManager> manager = fw::Container::instance().tryFind<TtsPreloadManager>();
    // Without a registered manager there is nothing to preload, and the task simply completes.
    if (!manager)
        co_return;
    auto preloading = manager->preloadArticle(paragraphs, title);
    co_await std::move(preloading);
}

} // namespace

FontSettings FontSettings::copyWith(std::optional<qreal> size, std::optional<QString> family,
    std::optional<QColor> color, std::optional<QColor> background) const
{
    // An empty optional keeps the present value, so callers pass std::nullopt for the positions
    // they leave alone.
    FontSettings next = *this;
    if (size)
        next.fontSize = *size;
    if (family)
        next.fontFamily = *family;
    if (color)
        next.fontColor = *color;
    if (background)
        next.backgroundColor = *background;
    return next;
}

ReadingDetailController::ReadingDetailController(QString parameterId, QVariant argument, ArticleService *service,
    std::shared_ptr<SpeechPlayback> speech, Preloader preloader, Leave leave, QObject *parent)
    : BaseController(parent), articleId(std::move(parameterId)), m_argument(std::move(argument)),
      m_service(service ? service : &ArticleService::instance()), m_speech(std::move(speech)),
      m_preloader(preloader ? std::move(preloader) : Preloader(&readingDetailPreload)),
      m_leave(leave ? std::move(leave) : Leave([] { fw::Navigator::instance().back(); }))
{
}

ReadingDetailController::~ReadingDetailController() = default;

FontSettings ReadingDetailController::themed(const FontSettings &settings, bool dark)
{
    // Replaces the two colours only; size and family stay as the reader set them.
    return dark ? settings.copyWith(
               std::nullopt, std::nullopt, ReadingPalette::white(), ReadingPalette::darkParagraphBackground())
                : settings.copyWith(std::nullopt, std::nullopt, ReadingPalette::black(), ReadingPalette::white());
}

void ReadingDetailController::onInit()
{
    BaseController::onInit();
    // Wakes the speech server before the first paragraph is read; the answer does not matter.
    if (auto *tts = fw::Container::instance().tryFind<HybridTtsService>())
        fw::fireAndForget(
            tts->testEdgeTtsConnection(), QStringLiteral("ReadingDetailController.testEdgeTtsConnection"));
    // The flag keeps a second onInit() from starting the SDK again.
    if (!m_sdkInitStarted) {
        m_sdkInitStarted = true;
        fw::fireAndForget(_initFollowReadingSDK(), QStringLiteral("ReadingDetailController._initFollowReadingSDK"));
    }
    readingRate.set(0.0);
    ThemeService *theme = ThemeService::to();
    // Sets the colours for the theme at opening, light if there is no theme service; the watcher
    // below handles later changes.
    _applyTheme(theme ? theme->isDarkMode() : false);
    if (theme)
        workers.push_back(fw::ever(theme->isDarkMode, this, [this](const bool &dark) { _applyTheme(dark); }));
    // An id wins over the argument, which is then ignored.
    if (!articleId.isEmpty()) {
        fw::fireAndForget(loadArticleDetail(), QStringLiteral("ReadingDetailController.loadArticleDetail"));
        return;
    }
    // canConvert() alone would also accept a type that merely converts to Article, so the exact
    // type is required too. An article passed this way is shown as it is, without audio preload or
    // related articles.
    if (m_argument.canConvert<Article>() && m_argument.metaType() == QMetaType::fromType<Article>()) {
        const Article a = m_argument.value<Article>();
        article.set(a);
        _initParagraphs(a);
    }
}

void ReadingDetailController::_applyTheme(bool dark)
{
    // A theme change also replaces colours set through updateFontColor() and
    // updateBackgroundColor().
    fontSettings.set(themed(fontSettings(), dark));
}

QStringList ReadingDetailController::splitParagraphs(const QString &content)
{
    QStringList out;
    // Drops blank pieces but keeps the others untrimmed: "A\n\n\n\nB" splits into "A", "" and "B"
    // and gives two paragraphs.
    for (const QString &piece : content.split(QStringLiteral("\n\n")))
        if (!piece.trimmed().isEmpty())
            out << piece;
    return out;
}

QStringList ReadingDetailController::preloadTexts(const QString &content)
{
    QStringList out;
    for (const QString &piece : content.split(QStringLiteral("\n\n"))) {
        const QString trimmed = piece.trimmed();
        // Pieces of preloadMinLength characters or fewer, counted before trimming, are not worth a
        // preload here.
        if (!trimmed.isEmpty() && piece.size() > preloadMinLength)
            out << trimmed;
    }
    return out;
}

QString ReadingDetailController::chineseParagraph(const QString &contentTranslation, int index)
{
    const QStringList pieces = contentTranslation.split(QStringLiteral("\n\n"));
    // An index outside the translation gives a null string: with two pieces, index 1 gives the
    // second and index 2 nothing.
    if (index < 0 || index >= pieces.size())
        return QString();
    return pieces[index].trimmed();
}

void ReadingDetailController::_initParagraphs(const Article &a)
{
    const QStringList list = splitParagraphs(a.content);
    paragraphs.set(list);
    // The counter behind the keys is not reset, so paragraph 0 of a new article gets another key
    // than paragraph 0 of the one before.
    _paragraphKeys.clear();
    for (int i = 0; i < list.size(); ++i)
        getParagraphKey(i);
    QHash<int, bool> flags;
    for (int i = 0; i < list.size(); ++i)
        flags.insert(i, showChineseTranslation());
    // Each paragraph starts from the page-wide switch.
    paragraphTranslationVisible.set(flags);
    // -1 stands for no current paragraph.
    currentParagraphIndex.set(-1);
    isCompleted.set(false);
}

QCoro::Task<> ReadingDetailController::loadArticleDetail()
{
    // Turns null if the controller is deleted during a wait. It is tested before closed(), because
    // that call needs a living object.
    QPointer<ReadingDetailController> self(this);
    isLoading.set(true);
    std::optional<QString> failure;
    try {
        auto loading = m_service->getArticleByIdAsync(articleId);
        const std::optional<Article> loaded = co_await std::move(loading);
        // A page left during the load writes nothing and leaves nothing: back would pop the page below.
        if (!self || closed())
            co_return;
        if (!loaded) {
            failure = QStringLiteral("文章不存在或加载失败");
        } else {
            article.set(*loaded);
            _initParagraphs(*loaded);
            // The text is already on screen, so a failed audio preload must not count as a failed
            // load; _preloadArticleAudio() has logged it by then.
            try {
                auto preloading = _preloadArticleAudio(*loaded);
                co_await std::move(preloading);
            } catch (...) {
            }
            if (!self || closed())
                co_return;
            auto related = _loadRelatedArticles(*loaded);
            co_await std::move(related);
            if (!self || closed())
                co_return;
        }
    } catch (...) {
        LogUtils::printLog(logTag, QStringLiteral("加载文章失败: ") + fw::describeException(std::current_exception()),
            {}, LogLevel::error);
        // Only noted here; message and leaving follow below, in one place for a missing article
        // and for an exception.
        failure = QStringLiteral("加载文章失败，请稍后重试");
    }
    if (!self || closed())
        co_return;
    if (failure) {
        ToastUtils::showError(*failure);
        m_leave();
    }
    // Leaving may have destroyed the controller, hence one more test. On success the flag falls
    // only after preload and related articles are done.
    if (self)
        isLoading.set(false);
}

QCoro::Task<> ReadingDetailController::_preloadArticleAudio(Article a)
{
    try {
        auto preloading = m_preloader(preloadTexts(a.content), a.title);
        co_await std::move(preloading);
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("预加载文章音频异常: ") + error, error,
            QStringLiteral("ReadingDetailController._preloadArticleAudio"));
        // Logged here, but passed on so that the caller decides what the failure means.
        throw;
    }
}

QCoro::Task<> ReadingDetailController::_loadRelatedArticles(Article a)
{
    QPointer<ReadingDetailController> self(this);
    isLoadingRelated.set(true);
    try {
        auto fetching = m_service->getRelatedArticles(a.category, a.id, a.difficulty);
        const QList<Article> related = co_await std::move(fetching);
        if (self && !closed())
            relatedArticles.set(related);
    } catch (...) {
        // The related list is an extra: a failure is logged, the earlier list stays, and the page
        // is not left.
        LogUtils::printLog(
            logTag, QStringLiteral("获取相关文章失败: ") + fw::describeException(std::current_exception()));
    }
    if (self)
        isLoadingRelated.set(false);
}

void ReadingDetailController::toggleChineseTranslation()
{
    showChineseTranslation.set(!showChineseTranslation());
    QHash<int, bool> flags;
    for (int i = 0; i < paragraphs.size(); ++i)
        flags.insert(i, showChineseTranslation());
    // Overrides the choices made for single paragraphs: after this call all of them follow the
    // page-wide switch.
    paragraphTranslationVisible.set(flags);
}

void ReadingDetailController::toggleParagraphTranslation(int index)
{
    // A paragraph without an entry counts as hidden, so its first toggle shows it.
    paragraphTranslationVisible.update([index](QHash<int, bool> &flags) { flags[index] = !flags.value(index, false); });
}

bool ReadingDetailController::isParagraphTranslationVisible(int index) const
{
    return paragraphTranslationVisible().value(index, false);
}

QString ReadingDetailController::getParagraphKey(int index)
{
    auto it = _paragraphKeys.find(index);
    // Made on first request and then stable until _initParagraphs() clears the table: index 2 with
    // the counter at 7 gives "paragraph-2-7".
    if (it == _paragraphKeys.end())
        it = _paragraphKeys.insert(index, QStringLiteral("paragraph-%1-%2").arg(index).arg(m_nextKey++));
    return *it;
}

void ReadingDetailController::updateFontSize(qreal size)
{
    fontSettings.set(fontSettings().copyWith(size));
}

void ReadingDetailController::updateFontFamily(const QString &family)
{
    fontSettings.set(fontSettings().copyWith(std::nullopt, family));
}

void ReadingDetailController::updateFontColor(const QColor &color)
{
    fontSettings.set(fontSettings().copyWith(std::nullopt, std::nullopt, color));
}

void ReadingDetailController::updateBackgroundColor(const QColor &color)
{
    fontSettings.set(fontSettings().copyWith(std::nullopt, std::nullopt, std::nullopt, color));
}

void ReadingDetailController::onClose()
{
    _stopWordTracking();
    _endChain();
    ++m_chainStarts;
    ++m_recordAttempt;
    _cancelRecordingClock();
    isPlaying.set(false);
    isReadingSession.set(false);
    highlightedParagraphIndex.set(-1);
    playbackStatus.set(QString());
    isCompleted.set(false);
    _closeIntensiveSheet();
    // Closing the dialog needs a window; without one this step is skipped.
    if (QPointer<QWidget> dialog = m_followDialog)
        if (fw::AppWindow *window = fw::AppWindow::current())
            window->modalLayer()->close(dialog);
    // The stop chain and the follow-reading clean-up run on after close: they touch only the
    // shared services, never this controller once it is gone.
    auto closing = [](std::shared_ptr<SpeechPlayback> speech, bool recording) -> QCoro::Task<> {
        try {
            co_await speech->stop();
            // Gives the stop time to settle before the preload queue is emptied.
            co_await fw::Clock::instance().sleep(closeSettleMs);
            if (auto *preload = fw::Container::instance().tryFind<TtsPreloadManager>()) {
                preload->clearQueue();
                preload->clearCompletedTasks();
            }
            if (AppAudioService *audio = AppAudioService::to())
                fw::fireAndForget(audio->stopForeground(), QStringLiteral("ReadingDetailController.stopForeground"));
        } catch (...) {
        }
        // Outside the first try, so a running recording is stopped even if the speech clean-up
        // threw.
        if (recording) {
            try {
                co_await SpeechEvalPlugin::instance().stop();
            } catch (...) {
                LogUtils::printLog(
                    logTag, QStringLiteral("清理录音资源失败: ") + fw::describeException(std::current_exception()));
            }
        }
    };
    // Read before the reset on the next line; afterwards the task could not tell that a recording
    // was running.
    const bool recording = isRecording();
    isRecording.set(false);
    isEvaluating.set(false);
    recordingDuration.set(0);
    recordingPath.set(std::nullopt);
    refText.reset();
    evaluationResult.set(std::nullopt);
    // Speech and recording flag go in as parameters, which the coroutine keeps for itself.
    // Captures would belong to the local lambda and be gone once onClose() returns, while the task
    // is still waiting.
    fw::fireAndForget(closing(_speech(), recording), QStringLiteral("ReadingDetailController.onClose"));
    BaseController::onClose();
}
