#include "modules/reading/detail/reading_detail_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/app_audio_service.h"
#include "global/services/speech_playback.h"
#include "global/services/theme_service.h"
#include "global/services/tts_preload_manager.h"
#include "modules/reading/services/article_service.h"
#include "modules/reading/widgets/reading_palette.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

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

QCoro::Task<> ReadingDetailController::readArticle(Article a)
{
    if (paragraphs.isEmpty())
        _initParagraphs(a);
    if (!m_speech)
        m_speech = makeHybridSpeechPlayback();
    QPointer<ReadingDetailController> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    isCompleted.set(false);
    isReadingSession.set(true);
    isPlaying.set(true);
    highlightedParagraphIndex.set(paragraphs.isEmpty() ? -1 : 0);
    currentParagraphIndex.set(paragraphs.isEmpty() ? -1 : 0);
    playbackStatus.set(QStringLiteral("正在朗读全文..."));
    auto speaking = speech->speak(paragraphs().join(QStringLiteral("\n\n")), QStringLiteral("ru"), 1.0 + readingRate());
    const bool started = co_await std::move(speaking);
    bool finished = false;
    if (started && self && !closed()) {
        auto waiting = speech->waitForCompletion(10 * 60 * 1000);
        finished = co_await std::move(waiting);
    }
    if (!self || closed() || !isReadingSession())
        co_return;
    isReadingSession.set(false);
    isPlaying.set(false);
    highlightedParagraphIndex.set(-1);
    playbackStatus.set(QString());
    isCompleted.set(started && finished);
}

QCoro::Task<> ReadingDetailController::readParagraph(QString text)
{
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        co_return;
    }
    if (!m_speech)
        m_speech = makeHybridSpeechPlayback();
    QPointer<ReadingDetailController> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    isPlaying.set(true);
    playbackStatus.set(QStringLiteral("正在朗读段落..."));
    auto speaking = speech->speak(text, QStringLiteral("ru"), 1.0 + readingRate());
    const bool started = co_await std::move(speaking);
    if (started && self && !closed()) {
        auto waiting = speech->waitForCompletion(5 * 60 * 1000);
        co_await std::move(waiting);
    }
    if (!self || closed() || playbackStatus() != QStringLiteral("正在朗读段落..."))
        co_return;
    isPlaying.set(false);
    playbackStatus.set(QString());
}

QCoro::Task<> ReadingDetailController::stopAudio(bool clearHighlight)
{
    isReadingSession.set(false);
    isPlaying.set(false);
    playbackStatus.set(QString());
    if (clearHighlight)
        highlightedParagraphIndex.set(-1);
    if (!m_speech)
        co_return;
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    auto stopping = speech->stop();
    co_await std::move(stopping);
}

void ReadingDetailController::setReadingRate(double rate)
{
    readingRate.set(qBound(-0.5, rate, 0.5));
}

void ReadingDetailController::toggleIntensivePlayer()
{
    LogUtils::printLog(kReadingDetailTag, QStringLiteral("精听模式尚未开放"));
}

void ReadingDetailController::startIntensiveListening(int index)
{
    LogUtils::printLog(kReadingDetailTag, QStringLiteral("精听段落: %1").arg(index));
}

void ReadingDetailController::startFollowReading(int index, const QString &text)
{
    LogUtils::printLog(kReadingDetailTag, QStringLiteral("跟读段落 %1: %2").arg(index).arg(text.left(20)));
}

void ReadingDetailController::onClose()
{
    isReadingSession.set(false);
    isPlaying.set(false);
    highlightedParagraphIndex.set(-1);
    playbackStatus.set(QString());
    isCompleted.set(false);
    currentWordIndex.set(-1);
    if (std::shared_ptr<SpeechPlayback> speech = m_speech)
        fw::fireAndForget(speech->stop(), QStringLiteral("ReadingDetailController.onClose"));
    if (auto *preload = fw::Container::instance().tryFind<TtsPreloadManager>()) {
        preload->clearQueue();
        preload->clearCompletedTasks();
    }
    if (AppAudioService *audio = AppAudioService::to())
        fw::fireAndForget(audio->stopForeground(), QStringLiteral("ReadingDetailController.stopForeground"));
    BaseController::onClose();
}
