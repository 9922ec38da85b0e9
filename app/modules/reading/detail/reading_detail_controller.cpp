#include "modules/reading/detail/reading_detail_controller.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/app_audio_service.h"
#include "global/services/follow_reading_api.h"
#include "global/services/speech_eval_plugin.h"
#include "global/services/speech_playback.h"
#include "global/services/theme_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts_preload_manager.h"
#include "modules/reading/detail/widgets/article_paragraph_widget.h"
#include "modules/reading/detail/widgets/intensive_listening_player.h"
#include "modules/reading/services/article_service.h"
#include "modules/reading/widgets/reading_palette.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/learning/follow_reading_dialog.h"

#include <QFileInfo>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <QCoroTimer>

#include <algorithm>
#include <cmath>

namespace {
const QString kReadingDetailTag = QStringLiteral("ReadingDetailController");

QCoro::Task<> readingDetailPreload(QStringList paragraphs, QString title)
{
    QPointer<TtsPreloadManager> manager = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!manager)
        co_return;
    auto preloading = manager->preloadArticle(paragraphs, title);
    co_await std::move(preloading);
}

} // namespace

FontSettings FontSettings::copyWith(std::optional<qreal> size, std::optional<QString> family,
    std::optional<QColor> color, std::optional<QColor> background) const
{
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
    return dark ? settings.copyWith(
               std::nullopt, std::nullopt, ReadingPalette::white(), ReadingPalette::darkParagraphBackground())
                : settings.copyWith(std::nullopt, std::nullopt, ReadingPalette::black(), ReadingPalette::white());
}

void ReadingDetailController::onInit()
{
    BaseController::onInit();
    if (!m_sdkInitStarted) {
        m_sdkInitStarted = true;
        fw::fireAndForget(_initFollowReadingSDK(), QStringLiteral("ReadingDetailController._initFollowReadingSDK"));
    }
    readingRate.set(0.0);
    ThemeService *theme = ThemeService::to();
    _applyTheme(theme ? theme->isDarkMode() : false);
    if (theme)
        workers.push_back(fw::ever(theme->isDarkMode, this, [this](const bool &dark) { _applyTheme(dark); }));
    if (!articleId.isEmpty()) {
        fw::fireAndForget(loadArticleDetail(), QStringLiteral("ReadingDetailController.loadArticleDetail"));
        return;
    }
    if (m_argument.canConvert<Article>() && m_argument.metaType() == QMetaType::fromType<Article>()) {
        const Article a = m_argument.value<Article>();
        article.set(a);
        _initParagraphs(a);
    }
}

void ReadingDetailController::_applyTheme(bool dark)
{
    fontSettings.set(themed(fontSettings(), dark));
}

QStringList ReadingDetailController::splitParagraphs(const QString &content)
{
    QStringList out;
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
        if (!trimmed.isEmpty() && piece.size() > preloadMinLength)
            out << trimmed;
    }
    return out;
}

QString ReadingDetailController::chineseParagraph(const QString &contentTranslation, int index)
{
    const QStringList pieces = contentTranslation.split(QStringLiteral("\n\n"));
    if (index < 0 || index >= pieces.size())
        return QString();
    return pieces[index].trimmed();
}

void ReadingDetailController::_initParagraphs(const Article &a)
{
    const QStringList list = splitParagraphs(a.content);
    paragraphs.set(list);
    _paragraphKeys.clear();
    for (int i = 0; i < list.size(); ++i)
        getParagraphKey(i);
    QHash<int, bool> flags;
    for (int i = 0; i < list.size(); ++i)
        flags.insert(i, showChineseTranslation());
    paragraphTranslationVisible.set(flags);
    currentParagraphIndex.set(-1);
    isCompleted.set(false);
}

QCoro::Task<> ReadingDetailController::loadArticleDetail()
{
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
        LogUtils::printLog(kReadingDetailTag,
            QStringLiteral("加载文章失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::error);
        failure = QStringLiteral("加载文章失败，请稍后重试");
    }
    if (!self || closed())
        co_return;
    if (failure) {
        ToastUtils::showError(*failure);
        m_leave();
    }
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
        LogUtils::printLog(
            kReadingDetailTag, QStringLiteral("获取相关文章失败: ") + fw::describeException(std::current_exception()));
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
    paragraphTranslationVisible.set(flags);
}

void ReadingDetailController::toggleParagraphTranslation(int index)
{
    paragraphTranslationVisible.update([index](QHash<int, bool> &flags) { flags[index] = !flags.value(index, false); });
}

bool ReadingDetailController::isParagraphTranslationVisible(int index) const
{
    return paragraphTranslationVisible().value(index, false);
}

QString ReadingDetailController::getParagraphKey(int index)
{
    auto it = _paragraphKeys.find(index);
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

// ---- Words, estimates and tracking rules ----

QStringList ReadingDetailController::wordsOf(const QString &text)
{
    QStringList out;
    for (const ParagraphRun &run : ArticleParagraphWidget::splitRuns(text))
        if (run.isWord)
            out << run.text;
    return out;
}

QList<int> ReadingDetailController::wordStartsOf(const QString &text)
{
    QList<int> starts;
    bool inWord = false;
    for (int i = 0; i < text.size(); ++i) {
        const bool word = ArticleParagraphWidget::isWordChar(text.at(i));
        if (word && !inWord)
            starts << i;
        inWord = word;
    }
    return starts;
}

qint64 ReadingDetailController::timeEstimateMs(const QString &paragraph, double rate)
{
    const qsizetype words = paragraph.split(QLatin1Char(' ')).size();
    const double perMinute = (1.0 - rate * 0.5) * 120.0;
    if (!(perMinute > 0))
        return estimateMaxMs;
    const double seconds = std::ceil(double(words) / perMinute * 60.0);
    return std::clamp<qint64>(qint64(seconds) * 1000, estimateMinMs, estimateMaxMs);
}

qint64 ReadingDetailController::trackingDurationMs(int words, double readingRate)
{
    const double perMinute = std::clamp((1.0 - readingRate * 0.5) * 120.0, 60.0, 240.0);
    const qint64 total = qint64(std::llround(double(words) / perMinute * 60.0 * 1000.0));
    return std::clamp(total, trackingMinMs, trackingMaxMs);
}

int ReadingDetailController::spokenWordAt(const QList<int> &starts, int length, qint64 positionMs, qint64 totalMs)
{
    if (starts.isEmpty() || totalMs <= 0)
        return -1;
    const double progress = std::clamp(double(positionMs) / double(totalMs), 0.0, 1.0);
    const int c = int(std::floor(double(length) * progress));
    for (int i = 0; i < starts.size(); ++i)
        if (starts[i] <= c && (i == starts.size() - 1 || c < starts[i + 1]))
            return i;
    return -1;
}

// ---- Services ----

void ReadingDetailController::setAudioPlayer(TtsAudioPlayer *player)
{
    m_player = player;
    m_playerSet = true;
}

void ReadingDetailController::setBatchPreloader(BatchPreloader preloader)
{
    m_batchPreloader = std::move(preloader);
}

TtsAudioPlayer *ReadingDetailController::_player() const
{
    if (m_playerSet)
        return m_player.data();
    return fw::Container::instance().tryFind<TtsAudioPlayer>();
}

std::shared_ptr<SpeechPlayback> ReadingDetailController::_speech()
{
    if (!m_speech)
        m_speech = makeHybridSpeechPlayback();
    return m_speech;
}

// ---- Chains ----

quint64 ReadingDetailController::_beginChain()
{
    ++m_chainStarts;
    _isCancelled = false;
    return ++m_chain;
}

bool ReadingDetailController::_chainAlive(quint64 chain) const
{
    return !closed() && chain == m_chain && !_isCancelled;
}

void ReadingDetailController::_endChain()
{
    _isCancelled = true;
    ++m_chain;
}

void ReadingDetailController::_markStopped(bool clearHighlight)
{
    isPlaying.set(false);
    playbackStatus.set(QString());
    isReadingSession.set(false);
    if (clearHighlight)
        highlightedParagraphIndex.set(-1);
}

QCoro::Task<> ReadingDetailController::_runChain(quint64 chain, bool isLooping)
{
    QPointer<ReadingDetailController> self(this);
    if (paragraphs.isEmpty()) {
        // Nothing to read: the run ends where it began rather than showing "正在朗读" for ever.
        _markStopped(true);
        co_return;
    }
    bool looping = isLooping;
    // Each step decides the next; a loop rather than nested awaits, so a looped paragraph read
    // for an hour holds one frame.
    while (self && _chainAlive(chain)) {
        std::optional<NextStep> next;
        const bool precise = isPrecisionMode();
        std::optional<QString> failure;
        try {
            auto step = precise ? _playNextParagraphPrecision(chain, looping) : _playNextParagraph(chain, looping);
            next = co_await std::move(step);
        } catch (...) {
            failure = fw::describeException(std::current_exception());
        }
        if (!self)
            co_return;
        if (failure) {
            LogUtils::printErrorStack(
                (precise ? QStringLiteral("精准播放失败: ") : QStringLiteral("播放段落失败: ")) + *failure, *failure,
                precise ? QStringLiteral("ReadingDetailController._playNextParagraphPrecision")
                        : QStringLiteral("ReadingDetailController._playNextParagraph"));
            ToastUtils::showError(
                (precise ? QStringLiteral("播放失败: ") : QStringLiteral("播放段落失败: ")) + *failure);
            if (chain == m_chain) {
                auto stopping = stopAudio();
                co_await std::move(stopping);
            }
            co_return;
        }
        if (!next)
            co_return;
        looping = next->isLooping;
    }
}

std::optional<int> ReadingDetailController::_enterParagraph(quint64 chain, bool isLooping)
{
    if (paragraphs.isEmpty())
        return std::nullopt;
    if (!isLooping)
        currentParagraphIndex.set(currentParagraphIndex() + 1);
    const int index = currentParagraphIndex();
    if (index >= paragraphs.size()) {
        _completePlayback();
        return std::nullopt;
    }
    if (index < 0 || !_chainAlive(chain))
        return std::nullopt;
    return index;
}

QCoro::Task<std::optional<ReadingDetailController::NextStep>> ReadingDetailController::_playNextParagraph(
    quint64 chain, bool isLooping)
{
    QPointer<ReadingDetailController> self(this);
    const std::optional<int> next = _enterParagraph(chain, isLooping);
    if (!next)
        co_return std::nullopt;
    const int index = *next;
    const QString text = paragraphs()[index];
    const int number = index + 1;
    _applyPlaybackRate();
    std::shared_ptr<SpeechPlayback> speech = _speech();
    auto speaking = speech->speak(text, QStringLiteral("ru"), readingRate());
    const bool started = co_await std::move(speaking);
    if (!self || !_chainAlive(chain))
        co_return std::nullopt;
    if (!started) {
        _stopWordTracking();
        playbackStatus.set(QString());
        highlightedParagraphIndex.set(-1);
        ToastUtils::showError(QStringLiteral("段落朗读失败，请重试"));
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return std::nullopt;
    }
    playbackStatus.set(QStringLiteral("正在朗读第%1段...").arg(number));
    highlightedParagraphIndex.set(index);
    _startWordTracking(text);
    _scrollToCurrentParagraph();
    _preloadNextParagraphs();
    ToastUtils::showInfo(QStringLiteral("正在朗读第%1段").arg(number));

    auto waiting = _waitForParagraphCompletion(chain, number);
    co_await std::move(waiting);
    if (!self || !_chainAlive(chain) || !isPlaying() || !isReadingSession())
        co_return std::nullopt;
    auto pausing = _countDownPause(chain);
    const bool goOn = co_await std::move(pausing);
    if (!self || !goOn)
        co_return std::nullopt;
    co_return NextStep{ playMode() == PlayMode::loopSingle };
}

QCoro::Task<bool> ReadingDetailController::_countDownPause(quint64 chain)
{
    QPointer<ReadingDetailController> self(this);
    const int seconds = intervalSeconds();
    if (seconds <= 0)
        co_return true;
    for (int k = seconds; k >= 1; --k) {
        if (!_chainAlive(chain) || !isPlaying())
            co_return false;
        playbackStatus.set(QStringLiteral("句间停顿 %1秒...").arg(k));
        co_await fw::Clock::instance().sleep(1000);
        if (!self)
            co_return false;
    }
    co_return _chainAlive(chain) && isPlaying();
}

QCoro::Task<> ReadingDetailController::_waitForParagraphCompletion(quint64 chain, int number)
{
    QPointer<ReadingDetailController> self(this);
    std::shared_ptr<SpeechPlayback> speech = _speech();
    bool playing = false;
    for (int check = 0; check < startChecks; ++check) {
        if (speech->ttsState() == TtsState::playing) {
            playing = true;
            break;
        }
        co_await fw::Clock::instance().sleep(startCheckMs);
        if (!self || !_chainAlive(chain)) {
            if (self)
                LogUtils::printLog(kReadingDetailTag, QStringLiteral("等待播放开始时检测到取消标志，退出等待"));
            co_return;
        }
    }
    if (!playing && speech->ttsState() == TtsState::playing)
        playing = true;
    if (playing) {
        LogUtils::printLog(kReadingDetailTag, QStringLiteral("开始等待段落播放完成（段落%1）").arg(number));
        auto waiting = speech->waitForCompletion(paragraphTimeoutMs);
        const bool ended = co_await std::move(waiting);
        if (!self)
            co_return;
        LogUtils::printLog(kReadingDetailTag,
            ended ? QStringLiteral("✅ 段落%1播放完成").arg(number)
                  : QStringLiteral("⚠️ 等待播放完成超时（120秒），强制继续下一段"),
            QStringLiteral("completion"));
        co_return;
    }
    LogUtils::printLog(kReadingDetailTag, QStringLiteral("等待2秒后TTS仍未开始播放，使用时间估算备用方案"));
    const int index = currentParagraphIndex();
    const QString text = index >= 0 && index < paragraphs.size() ? paragraphs()[index] : QString();
    auto estimating = _waitWithTimeEstimation(chain, text);
    co_await std::move(estimating);
}

QCoro::Task<> ReadingDetailController::_waitWithTimeEstimation(quint64 chain, QString paragraph)
{
    QPointer<ReadingDetailController> self(this);
    const qint64 total = timeEstimateMs(paragraph, _speech()->rate());
    qint64 waited = 0;
    while (waited < total) {
        if (!_chainAlive(chain))
            co_return;
        const qint64 slice = std::min(estimateSliceMs, total - waited);
        co_await fw::Clock::instance().sleep(slice);
        if (!self)
            co_return;
        waited += slice;
    }
}

QCoro::Task<std::optional<ReadingDetailController::NextStep>> ReadingDetailController::_playNextParagraphPrecision(
    quint64 chain, bool isLooping)
{
    QPointer<ReadingDetailController> self(this);
    const std::optional<int> next = _enterParagraph(chain, isLooping);
    if (!next)
        co_return std::nullopt;
    const int index = *next;
    const QString text = paragraphs()[index];
    const int number = index + 1;
    _applyPlaybackRate();
    playbackStatus.set(QStringLiteral("正在朗读第%1段...").arg(number));
    highlightedParagraphIndex.set(index);
    _scrollToCurrentParagraph();
    _preloadNextParagraphs();
    const int remembered = currentWordIndex();
    _stopWordTracking();

    const QStringList words = wordsOf(text);
    if (words.isEmpty()) {
        // Nothing to speak: on to the next paragraph (even when looping, which would spin on this
        // one), after yielding so that the chain never holds the event loop.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        if (!self || !_chainAlive(chain))
            co_return std::nullopt;
        co_return NextStep{ false };
    }
    int first = 0;
    if (isLooping && remembered >= 0 && remembered < words.size())
        first = remembered;
    else
        currentWordIndex.set(0);
    ToastUtils::showInfo(QStringLiteral("正在朗读第%1段").arg(number));

    std::shared_ptr<SpeechPlayback> speech = _speech();
    for (int w = first; w < words.size(); ++w) {
        if (!_chainAlive(chain) || !isPlaying())
            co_return std::nullopt;
        currentWordIndex.set(w);
        auto speaking = speech->speak(words[w], QStringLiteral("ru"), readingRate());
        const bool started = co_await std::move(speaking);
        if (!self)
            co_return std::nullopt;
        if (!started)
            LogUtils::printLog(kReadingDetailTag, QStringLiteral("单词播放失败: ") + words[w]);
        if (!_chainAlive(chain))
            co_return std::nullopt;
        auto waiting = speech->waitForCompletion(paragraphTimeoutMs);
        co_await std::move(waiting);
        if (!self || !_chainAlive(chain))
            co_return std::nullopt;
    }
    if (!isPlaying()) {
        currentWordIndex.set(-1);
        co_return std::nullopt;
    }
    if (intervalSeconds() > 0) {
        currentWordIndex.set(int(words.size()) - 1);
        auto pausing = _countDownPause(chain);
        const bool goOn = co_await std::move(pausing);
        if (!self)
            co_return std::nullopt;
        if (!goOn) {
            // A pause broken off by a new chain leaves the word to that chain.
            if (chain == m_chain || closed())
                currentWordIndex.set(-1);
            co_return std::nullopt;
        }
    }
    currentWordIndex.set(-1);
    if (!_chainAlive(chain) || !isPlaying())
        co_return std::nullopt;
    co_return NextStep{ playMode() == PlayMode::loopSingle };
}

void ReadingDetailController::_completePlayback()
{
    isPlaying.set(false);
    playbackStatus.set(QStringLiteral("朗读完成"));
    isReadingSession.set(false);
    highlightedParagraphIndex.set(-1);
    ToastUtils::showSuccess(QStringLiteral("文章朗读已完成"));
    // A chain begun (or the page closed) within the 2 s must not be marked completed.
    const quint64 starts = m_chainStarts;
    fw::Clock::instance().singleShot(completedDelayMs, this, [this, starts] {
        if (closed() || starts != m_chainStarts)
            return;
        isCompleted.set(true);
        playbackStatus.set(QString());
    });
}

// ---- Word tracking, scrolling, preloading, rate ----

void ReadingDetailController::_startWordTracking(const QString &text)
{
    _stopWordTracking();
    try {
        TtsAudioPlayer *player = _player();
        if (!player)
            return;
        _wordStartPositions = wordStartsOf(text);
        m_trackedLength = int(text.size());
        if (_wordStartPositions.isEmpty())
            return;
        currentWordIndex.set(0);
        _wordTrackingSubscription
            = player->position.subscribe(this, [this](const qint64 &position) { _onPlayerPosition(position); });
    } catch (...) {
        LogUtils::printLog(kReadingDetailTag,
            QStringLiteral("单词跟踪启动失败: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
        _stopWordTracking();
    }
}

void ReadingDetailController::_stopWordTracking(bool keepIndex)
{
    if (!_wordTrackingSubscription.isDisposed())
        _wordTrackingSubscription.dispose();
    if (keepIndex)
        return;
    currentWordIndex.set(-1);
    _wordStartPositions.clear();
}

void ReadingDetailController::_onPlayerPosition(qint64 positionMs)
{
    if (positionMs < 0 || _wordStartPositions.isEmpty())
        return;
    TtsAudioPlayer *player = _player();
    qint64 total = player ? player->duration() : 0;
    if (total < 1)
        total = trackingDurationMs(int(_wordStartPositions.size()), readingRate());
    currentWordIndex.set(spokenWordAt(_wordStartPositions, m_trackedLength, positionMs, total));
}

void ReadingDetailController::_scrollToCurrentParagraph()
{
    try {
        QAbstractScrollArea *area = scrollController.area();
        if (!area || isUserScrolling())
            return;
        const qint64 now = fw::Clock::instance().nowMs();
        if (now - _lastScrollTime < scrollThrottleMs)
            return;
        _lastScrollTime = now;
        QScrollBar *bar = area->verticalScrollBar();
        const int index = currentParagraphIndex();
        const int viewport = area->viewport()->height();
        int target = index * assumedParagraphHeight - viewport / 2 + assumedParagraphHeight / 2;
        auto *scroll = qobject_cast<QScrollArea *>(area);
        QWidget *content = scroll ? scroll->widget() : nullptr;
        QWidget *card = content ? content->findChild<QWidget *>(getParagraphKey(index)) : nullptr;
        if (card && card->isVisibleTo(content)) {
            const int top = card->mapTo(content, QPoint(0, 0)).y();
            target = top - int(0.3 * (viewport - card->height()));
        }
        target = std::clamp(target, 0, bar->maximum());
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(scrollAnimationMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(target);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } catch (...) {
    }
}

void ReadingDetailController::_preloadNextParagraphs()
{
    const int i = currentParagraphIndex();
    QStringList next;
    for (int k = i + 1; k <= i + preloadAhead && k < paragraphs.size(); ++k)
        if (k >= 0)
            next << paragraphs()[k];
    if (next.isEmpty())
        return;
    BatchPreloader preloader = m_batchPreloader;
    if (!preloader)
        preloader = [](QStringList texts) -> QCoro::Task<> {
            QPointer<TtsPreloadManager> manager = fw::Container::instance().tryFind<TtsPreloadManager>();
            if (!manager)
                co_return;
            auto preloading = manager->preloadBatch(texts);
            co_await std::move(preloading);
        };
    auto guarded = [](BatchPreloader run, QStringList texts) -> QCoro::Task<> {
        try {
            auto preloading = run(texts);
            co_await std::move(preloading);
        } catch (...) {
            const QString error = fw::describeException(std::current_exception());
            LogUtils::printErrorStack(QStringLiteral("动态预加载段落异常: ") + error, error,
                QStringLiteral("ReadingDetailController._preloadNextParagraphs"));
        }
    };
    fw::fireAndForget(guarded(preloader, next), QStringLiteral("ReadingDetailController._preloadNextParagraphs"));
}

void ReadingDetailController::_applyPlaybackRate()
{
    TtsAudioPlayer *player = _player();
    if (!player)
        return;
    try {
        fw::fireAndForget(player->setPlaybackRate(readingRate() + 1.0), QStringLiteral("ReadingDetailController.rate"));
    } catch (...) {
    }
}

void ReadingDetailController::setReadingRate(double rate)
{
    const double r = std::isfinite(rate) ? std::clamp(rate, -0.5, 0.5) : 0.0;
    readingRate.set(r);
    fw::fireAndForget(_speech()->setRate(r), QStringLiteral("ReadingDetailController.setReadingRate"));
    _applyPlaybackRate();
}

// ---- Operations ----

QCoro::Task<> ReadingDetailController::readArticle(Article a)
{
    QPointer<ReadingDetailController> self(this);
    if (isIntensivePlayerOpen()) {
        _closeIntensiveSheet();
        isIntensivePlayerOpen.set(false);
        playMode.set(PlayMode::sequence);
        intervalSeconds.set(0);
    }
    isPrecisionMode.set(false);
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return;
    }
    std::optional<QString> failure;
    try {
        if (isCompleted()) {
            currentParagraphIndex.set(-1);
            isCompleted.set(false);
        }
        const quint64 chain = _beginChain();
        if (paragraphs.isEmpty())
            _initParagraphs(a);
        try {
            AppAudioService *audio = AppAudioService::to();
            if (!audio)
                audio = &fw::Container::instance().put<AppAudioService>(
                    std::make_unique<AppAudioService>(_speech(), nullptr));
            QPointer<AppAudioService> guard(audio);
            auto starting = audio->startForeground(QStringLiteral("文章朗读中"), a.title, AudioType::article);
            co_await std::move(starting);
        } catch (...) {
        }
        if (!self || !_chainAlive(chain))
            co_return;
        isReadingSession.set(true);
        isPlaying.set(true);
        playMode.set(PlayMode::sequence);
        auto running = _runChain(chain, false);
        co_await std::move(running);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self || !failure)
        co_return;
    LogUtils::printErrorStack(
        QStringLiteral("朗读失败: ") + *failure, *failure, QStringLiteral("ReadingDetailController.readArticle"));
    ToastUtils::showError(QStringLiteral("朗读失败: ") + *failure);
    auto stopping = stopAudio();
    co_await std::move(stopping);
}

QCoro::Task<> ReadingDetailController::readParagraph(QString text)
{
    QPointer<ReadingDetailController> self(this);
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return;
    }
    std::optional<QString> failure;
    bool started = false;
    // A single paragraph is no chain, but it ends the one that may be paused.
    _endChain();
    const quint64 chain = m_chain;
    try {
        isReadingSession.set(false);
        isPlaying.set(true);
        playbackStatus.set(QStringLiteral("正在朗读段落..."));
        _applyPlaybackRate();
        std::shared_ptr<SpeechPlayback> speech = _speech();
        auto speaking = speech->speak(text, QStringLiteral("ru"), readingRate());
        started = co_await std::move(speaking);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self || closed() || chain != m_chain)
        co_return;
    if (failure) {
        LogUtils::printErrorStack(QStringLiteral("段落朗读失败: ") + *failure, *failure,
            QStringLiteral("ReadingDetailController.readParagraph"));
        ToastUtils::showError(QStringLiteral("段落朗读失败: ") + *failure);
    } else if (started) {
        ToastUtils::showInfo(QStringLiteral("正在朗读当前段落"));
        co_return;
    } else {
        ToastUtils::showError(QStringLiteral("段落朗读失败"));
    }
    auto stopping = stopAudio();
    co_await std::move(stopping);
}

QCoro::Task<> ReadingDetailController::stopAudio(bool clearHighlight)
{
    QPointer<ReadingDetailController> self(this);
    _endChain();
    try {
        if (clearHighlight) {
            _stopWordTracking();
            highlightedParagraphIndex.set(-1);
        } else {
            _stopWordTracking(true);
        }
        _markStopped(false);
        std::shared_ptr<SpeechPlayback> speech = _speech();
        auto stopping = speech->stop();
        co_await std::move(stopping);
    } catch (...) {
        if (self)
            _markStopped(clearHighlight);
    }
    if (!self)
        co_return;
    if (AppAudioService *audio = AppAudioService::to()) {
        try {
            auto stopping = audio->stopForeground();
            co_await std::move(stopping);
        } catch (...) {
        }
    }
}

QCoro::Task<> ReadingDetailController::togglePlayPause()
{
    QPointer<ReadingDetailController> self(this);
    if (isPlaying()) {
        auto stopping = stopAudio(false);
        co_await std::move(stopping);
        co_return;
    }
    if (isCompleted()) {
        resetPlayback();
        if (article()) {
            auto reading = readArticle(*article());
            co_await std::move(reading);
        }
        co_return;
    }
    if (currentParagraphIndex() < 0 && !paragraphs.isEmpty())
        currentParagraphIndex.set(0);
    const quint64 chain = _beginChain();
    isPlaying.set(true);
    isReadingSession.set(true);
    auto running = _runChain(chain, true);
    co_await std::move(running);
}

QCoro::Task<> ReadingDetailController::playNext()
{
    QPointer<ReadingDetailController> self(this);
    _endChain();
    std::shared_ptr<SpeechPlayback> speech = _speech();
    auto stopping = speech->stop();
    co_await std::move(stopping);
    if (!self || closed())
        co_return;
    isPlaying.set(false);
    const quint64 chain = _beginChain();
    isPlaying.set(true);
    isReadingSession.set(true);
    auto running = _runChain(chain, false);
    co_await std::move(running);
}

QCoro::Task<> ReadingDetailController::playPrevious()
{
    QPointer<ReadingDetailController> self(this);
    _endChain();
    std::shared_ptr<SpeechPlayback> speech = _speech();
    auto stopping = speech->stop();
    co_await std::move(stopping);
    if (!self || closed())
        co_return;
    isPlaying.set(false);
    const int i = currentParagraphIndex();
    const quint64 chain = _beginChain();
    isPlaying.set(true);
    isReadingSession.set(true);
    currentParagraphIndex.set(i - 1 < 0 ? -1 : i - 2);
    auto running = _runChain(chain, false);
    co_await std::move(running);
}

QCoro::Task<> ReadingDetailController::playPreviousParagraph()
{
    QPointer<ReadingDetailController> self(this);
    if (!isReadingSession())
        co_return;
    if (currentParagraphIndex() < 1) {
        ToastUtils::showInfo(QStringLiteral("已经是第一段了"));
        co_return;
    }
    std::optional<QString> failure;
    try {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        if (!self || closed())
            co_return;
        currentParagraphIndex.set(currentParagraphIndex() - 2);
        isReadingSession.set(true);
        isPlaying.set(true);
        const quint64 chain = _beginChain();
        auto running = _runChain(chain, false);
        co_await std::move(running);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self || !failure)
        co_return;
    LogUtils::printErrorStack(QStringLiteral("播放上一段失败: ") + *failure, *failure,
        QStringLiteral("ReadingDetailController.playPreviousParagraph"));
    ToastUtils::showError(QStringLiteral("播放上一段失败: ") + *failure);
}

void ReadingDetailController::resetPlayback()
{
    currentParagraphIndex.set(-1);
    isCompleted.set(false);
    isPlaying.set(false);
    isReadingSession.set(false);
    playbackStatus.set(QString());
}

void ReadingDetailController::togglePlayMode()
{
    if (playMode() == PlayMode::sequence) {
        playMode.set(PlayMode::loopSingle);
        ToastUtils::showInfo(QStringLiteral("已切换至单句循环"));
    } else {
        playMode.set(PlayMode::sequence);
        ToastUtils::showInfo(QStringLiteral("已切换至顺序播放"));
    }
}

void ReadingDetailController::toggleInterval()
{
    switch (intervalSeconds()) {
    case 0:
        intervalSeconds.set(1);
        ToastUtils::showInfo(QStringLiteral("句间停顿 1秒"));
        break;
    case 1:
        intervalSeconds.set(3);
        ToastUtils::showInfo(QStringLiteral("句间停顿 3秒"));
        break;
    case 3:
        intervalSeconds.set(5);
        ToastUtils::showInfo(QStringLiteral("句间停顿 5秒"));
        break;
    default:
        intervalSeconds.set(0);
        ToastUtils::showInfo(QStringLiteral("已关闭句间停顿"));
        break;
    }
}

QCoro::Task<> ReadingDetailController::togglePrecisionMode()
{
    QPointer<ReadingDetailController> self(this);
    isPrecisionMode.set(!isPrecisionMode());
    ToastUtils::showInfo(
        isPrecisionMode() ? QStringLiteral("已开启精准定位模式") : QStringLiteral("已关闭精准定位模式"));
    if (!isPlaying())
        co_return;
    auto stopping = stopAudio(false);
    co_await std::move(stopping);
    if (!self || closed())
        co_return;
    // A stop, a new chain or the close within the 200 ms moves the generation on: the restart
    // would undo that stop, pause the new chain or speak after close.
    const quint64 stoppedAt = m_chain;
    co_await fw::Clock::instance().sleep(precisionRestartMs);
    if (!self || closed() || stoppedAt != m_chain)
        co_return;
    auto resuming = togglePlayPause();
    co_await std::move(resuming);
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
    if (QPointer<QWidget> dialog = m_followDialog)
        if (fw::AppWindow *window = fw::AppWindow::current())
            window->modalLayer()->close(dialog);
    // The stop chain and the follow-reading clean-up run on after close: they touch only the
    // shared services, never this controller once it is gone.
    auto closing = [](std::shared_ptr<SpeechPlayback> speech, bool recording) -> QCoro::Task<> {
        try {
            co_await speech->stop();
            co_await fw::Clock::instance().sleep(closeSettleMs);
            if (auto *preload = fw::Container::instance().tryFind<TtsPreloadManager>()) {
                preload->clearQueue();
                preload->clearCompletedTasks();
            }
            if (AppAudioService *audio = AppAudioService::to())
                fw::fireAndForget(audio->stopForeground(), QStringLiteral("ReadingDetailController.stopForeground"));
        } catch (...) {
        }
        if (recording) {
            try {
                co_await SpeechEvalPlugin::instance().stop();
            } catch (...) {
                LogUtils::printLog(kReadingDetailTag,
                    QStringLiteral("清理录音资源失败: ") + fw::describeException(std::current_exception()));
            }
        }
    };
    const bool recording = isRecording();
    isRecording.set(false);
    isEvaluating.set(false);
    recordingDuration.set(0);
    recordingPath.set(std::nullopt);
    refText.reset();
    evaluationResult.set(std::nullopt);
    fw::fireAndForget(closing(_speech(), recording), QStringLiteral("ReadingDetailController.onClose"));
    BaseController::onClose();
}

// ---- Intensive listening ----

void ReadingDetailController::toggleIntensivePlayer()
{
    if (isIntensivePlayerOpen())
        return;
    if (currentParagraphIndex() < 0 && !paragraphs.isEmpty())
        currentParagraphIndex.set(0);
    isIntensivePlayerOpen.set(true);
    isPrecisionMode.set(true);
    ToastUtils::showInfo(QStringLiteral("已进入精听模式"));
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new IntensiveListeningPlayer(this);
    m_intensiveSheet = sheet;
    const quint64 token = ++m_sheetToken;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    QColor barrier = ReadingPalette::black();
    barrier.setAlphaF(0.1f);
    options.barrierColor = barrier;
    options.maxHeightRatio = 0.75;
    auto presenting = [](QPointer<ReadingDetailController> self, QPointer<fw::ModalLayer> layer, QWidget *content,
                          fw::ModalOptions opts, quint64 sheetToken) -> QCoro::Task<> {
        if (!layer)
            co_return;
        auto presenting = layer->present(content, opts);
        co_await std::move(presenting);
        // Closed by the reader itself (a whole-article reading) or by the page's close: those
        // did their own clean-up.
        if (!self || self->closed() || sheetToken != self->m_sheetToken)
            co_return;
        self->isIntensivePlayerOpen.set(false);
        self->playMode.set(PlayMode::sequence);
        self->intervalSeconds.set(0);
        fw::fireAndForget(self->stopAudio(), QStringLiteral("ReadingDetailController.intensiveClosed"));
    };
    fw::fireAndForget(presenting(QPointer<ReadingDetailController>(this),
                          QPointer<fw::ModalLayer>(window->modalLayer()), sheet, options, token),
        QStringLiteral("ReadingDetailController.toggleIntensivePlayer"));
}

void ReadingDetailController::_closeIntensiveSheet()
{
    ++m_sheetToken;
    QPointer<QWidget> sheet = m_intensiveSheet;
    m_intensiveSheet = nullptr;
    if (!sheet)
        return;
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(sheet);
}

QCoro::Task<> ReadingDetailController::startIntensiveListening(int index)
{
    QPointer<ReadingDetailController> self(this);
    if (index < 0 || index >= paragraphs.size())
        co_return;
    isPrecisionMode.set(true);
    currentParagraphIndex.set(index);
    if (!isIntensivePlayerOpen())
        toggleIntensivePlayer();
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        if (!self || closed())
            co_return;
    }
    const quint64 chain = _beginChain();
    isPlaying.set(true);
    isReadingSession.set(true);
    playMode.set(PlayMode::loopSingle);
    auto running = _runChain(chain, true);
    co_await std::move(running);
}

// ---- Follow reading ----

QCoro::Task<> ReadingDetailController::_initFollowReadingSDK()
{
    QPointer<ReadingDetailController> self(this);
    std::optional<QString> failure;
    try {
        SpeechEvalPlugin &plugin = SpeechEvalPlugin::instance();
        const KYEngineStatus status = co_await plugin.getEngineStatus();
        if (!self)
            co_return;
        if (status == KYEngineStatus::INITIALIZED) {
            isSdkInitialized.set(true);
            co_return;
        }
        OnInitEngineListener listener;
        listener.onInitEngineSuccess = [self] {
            if (self)
                self->isSdkInitialized.set(true);
        };
        listener.onInitEngineFailed
            = [] { LogUtils::printLog(kReadingDetailTag, QStringLiteral("SDK初始化失败"), {}, LogLevel::warn); };
        const KYEngineSetting setting;
        co_await plugin.initEngine(setting, listener);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (failure)
        LogUtils::printLog(kReadingDetailTag, QStringLiteral("初始化SDK失败: ") + *failure, {}, LogLevel::warn);
}

QCoro::Task<> ReadingDetailController::startFollowReading(int, QString text)
{
    QPointer<ReadingDetailController> self(this);
    std::optional<QString> failure;
    try {
        refText = text;
        if (fw::AppWindow *window = fw::AppWindow::current()) {
            auto *dialog = new FollowReadingDialog(
                text,
                [self] {
                    if (self)
                        fw::fireAndForget(self->startRecording(), QStringLiteral("FollowReadingDialog.start"));
                },
                [self] {
                    if (self)
                        fw::fireAndForget(self->stopRecording(), QStringLiteral("FollowReadingDialog.stop"));
                },
                [self] {
                    if (self)
                        fw::fireAndForget(self->playRecording(), QStringLiteral("FollowReadingDialog.playRecording"));
                },
                [self, text] {
                    if (self)
                        fw::fireAndForget(
                            self->readParagraph(text), QStringLiteral("FollowReadingDialog.playOriginal"));
                },
                isRecording, recordingDuration, recordingPath, evaluationResult, isEvaluating, this);
            m_followDialog = dialog;
            auto presenting = FollowReadingDialog::present(window, dialog);
            co_await std::move(presenting);
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self || closed())
        co_return;
    if (failure) {
        LogUtils::printLog(kReadingDetailTag, QStringLiteral("打开跟读对话框失败: ") + *failure, {}, LogLevel::error);
        ToastUtils::showError(QStringLiteral("打开跟读对话框失败"));
    }
    auto cleaning = _cleanupRecording();
    co_await std::move(cleaning);
}

QCoro::Task<> ReadingDetailController::startRecording()
{
    QPointer<ReadingDetailController> self(this);
    if (!isSdkInitialized()) {
        ToastUtils::showError(QStringLiteral("SDK未初始化，请稍后再试"));
        co_return;
    }
    if (isRecording())
        co_return;
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        if (!self || closed())
            co_return;
    }
    evaluationResult.set(std::nullopt);
    isEvaluating.set(true);
    isRecording.set(true);
    recordingDuration.set(0);
    _startRecordingClock();
    const quint64 attempt = ++m_recordAttempt;
    OnRecordListener listener;
    // The score comes from the engine, whenever it likes: one for a closed dialog, a newer
    // attempt or a closed page is dropped.
    listener.onScore = [self, attempt](const QString &resultText) {
        if (!self || self->closed() || attempt != self->m_recordAttempt) {
            LogUtils::printLog(kReadingDetailTag, QStringLiteral("评测已结束，忽略迟到的评分"));
            return;
        }
        self->_handleFollowReadingResult(resultText);
    };
    listener.onReplaced = [self, attempt] {
        if (!self || attempt != self->m_recordAttempt)
            return;
        ++self->m_recordAttempt;
        self->_cancelRecordingClock();
        self->isRecording.set(false);
        self->isEvaluating.set(false);
    };
    std::optional<QString> failure;
    try {
        const KYRecordSetting setting
            = KYRecordSetting::of(refText.value_or(QString()), QStringLiteral("sent.eval.ru"));
        co_await SpeechEvalPlugin::instance().start(setting, listener);
        if (self)
            LogUtils::printLog(kReadingDetailTag, QStringLiteral("开始跟读评测"));
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure || !self)
        co_return;
    LogUtils::printLog(kReadingDetailTag, QStringLiteral("启动评测失败: ") + *failure, {}, LogLevel::warn);
    if (attempt != m_recordAttempt)
        co_return;
    ToastUtils::showError(QStringLiteral("启动评测失败"));
    _cancelRecordingClock();
    isRecording.set(false);
    isEvaluating.set(false);
}

QCoro::Task<std::optional<QString>> ReadingDetailController::stopRecording()
{
    QPointer<ReadingDetailController> self(this);
    _cancelRecordingClock();
    if (!isRecording())
        co_return std::nullopt;
    std::optional<QString> failure;
    try {
        co_await SpeechEvalPlugin::instance().stop();
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self)
        co_return std::nullopt;
    isRecording.set(false);
    if (!failure) {
        LogUtils::printLog(kReadingDetailTag, QStringLiteral("停止评测"));
        co_return QStringLiteral("stopped");
    }
    LogUtils::printLog(kReadingDetailTag, QStringLiteral("停止评测失败: ") + *failure, {}, LogLevel::warn);
    ToastUtils::showError(QStringLiteral("停止评测失败"));
    isEvaluating.set(false);
    co_return std::nullopt;
}

QCoro::Task<> ReadingDetailController::playRecording()
{
    const std::optional<QString> path = recordingPath();
    if (!path || path->isEmpty()) {
        ToastUtils::showError(QStringLiteral("没有录音文件"));
        co_return;
    }
    if (!QFileInfo(*path).isFile()) {
        ToastUtils::showError(QStringLiteral("录音文件不存在"));
        co_return;
    }
    std::optional<QString> failure;
    try {
        QPointer<TtsAudioPlayer> player = _player();
        if (!player)
            throw std::runtime_error("播放器未初始化");
        const QString file = *path;
        auto playing = player->playAudio(file);
        const bool started = co_await std::move(playing);
        if (!started)
            throw std::runtime_error("无法播放");
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (failure) {
        LogUtils::printLog(kReadingDetailTag, QStringLiteral("播放录音失败: ") + *failure, {}, LogLevel::warn);
        ToastUtils::showError(QStringLiteral("播放录音失败"));
        co_return;
    }
    ToastUtils::showInfo(QStringLiteral("正在播放录音"));
}

void ReadingDetailController::_handleFollowReadingResult(QString resultText)
{
    fw::fireAndForget(_scoreAndSave(std::move(resultText), m_recordAttempt),
        QStringLiteral("ReadingDetailController._handleFollowReadingResult"));
}

QCoro::Task<> ReadingDetailController::_scoreAndSave(QString resultText, quint64 attempt)
{
    QPointer<ReadingDetailController> self(this);
    std::optional<QString> failure;
    bool published = false;
    try {
        FollowReadingResult result = FollowReadingResult::fromScoreText(resultText, FollowReadingResult::Scores::all);
        evaluationResult.set(result);
        published = true;
        if (result.overall && refText) {
            FollowReadingSaveExtras extras;
            extras.fluencyScore = result.fluency;
            extras.completenessScore = result.completeness;
            extras.prosodyScore = result.prosody;
            extras.learningMode = QStringLiteral("reading");
            auto saving
                = FollowReadingApi::instance().saveRecord(*refText, *result.overall, result.pronunciation, extras);
            const ApiResponse<Json> reply = co_await std::move(saving);
            if (!self)
                co_return;
            if (reply.isOk() || reply.success.value_or(false))
                ToastUtils::showSuccess(
                    QStringLiteral("评测完成，得分: ") + QString::number(FollowReadingResult::points(result.overall)));
            else
                LogUtils::printLog(kReadingDetailTag,
                    QStringLiteral("保存跟读记录失败: ") + reply.message.value_or(QString()), {}, LogLevel::warn);
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self || closed() || attempt != m_recordAttempt)
        co_return;
    if (failure) {
        LogUtils::printLog(kReadingDetailTag, QStringLiteral("处理评测结果失败: ") + *failure, {}, LogLevel::warn);
        // The scores were valid: a failed save keeps them on show.
        if (!published)
            evaluationResult.set(FollowReadingResult::failure(QStringLiteral("解析结果失败: ") + *failure));
    }
    isEvaluating.set(false);
}

QCoro::Task<> ReadingDetailController::_cleanupRecording()
{
    QPointer<ReadingDetailController> self(this);
    _cancelRecordingClock();
    ++m_recordAttempt;
    std::optional<QString> failure;
    try {
        if (isRecording())
            co_await SpeechEvalPlugin::instance().stop();
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (failure)
        LogUtils::printLog(kReadingDetailTag, QStringLiteral("清理录音资源失败: ") + *failure, {}, LogLevel::warn);
    if (!self)
        co_return;
    isRecording.set(false);
    recordingDuration.set(0);
    recordingPath.set(std::nullopt);
    refText.reset();
    evaluationResult.set(std::nullopt);
    isEvaluating.set(false);
}

void ReadingDetailController::_startRecordingClock()
{
    _scheduleRecordingTick(++m_recordingClock, fw::Clock::instance().nowMs(), 1);
}

void ReadingDetailController::_scheduleRecordingTick(quint64 clock, qint64 startMs, int tick)
{
    // Each tick is due on its whole second after the start, so late ticks do not add up.
    const qint64 due = startMs + qint64(tick) * recordingTickMs - fw::Clock::instance().nowMs();
    fw::Clock::instance().singleShot(std::max<qint64>(0, due), this, [this, clock, startMs, tick] {
        if (clock != m_recordingClock || closed())
            return;
        recordingDuration.set(tick);
        _scheduleRecordingTick(clock, startMs, tick + 1);
    });
}

void ReadingDetailController::_cancelRecordingClock()
{
    ++m_recordingClock;
}
