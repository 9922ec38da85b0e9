#pragma once

#include "base/base_controller.h"
#include "base/bean/article_model.h"
#include "framework/observable.h"
#include "global/services/follow_reading_result.h"
#include "widgets/scroll_controller.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ArticleService;
class SpeechPlayback;
class TtsAudioPlayer;

/// The reader's appearance, replaced whole on every change.
struct FontSettings {
    static inline const QString defaultFamily = QStringLiteral("默认字体");

    qreal fontSize = 14;
    QString fontFamily = defaultFamily;
    QColor fontColor = QColor(Qt::black);
    QColor backgroundColor = QColor(Qt::white);

    FontSettings copyWith(std::optional<qreal> size = std::nullopt, std::optional<QString> family = std::nullopt,
        std::optional<QColor> color = std::nullopt, std::optional<QColor> background = std::nullopt) const;
    bool operator==(const FontSettings &) const = default;
};

enum class PlayMode { sequence, loopSingle };

/// The article reader's state and operations: the article (by argument, or loaded by the route
/// parameter "id"), its paragraphs, translation visibility, related articles, the appearance, the
/// read-aloud (paragraph chains, word by word in precision mode, word tracking, pauses, loops) and
/// follow reading. One per route: each reader page registers its own under the tag of its route,
/// so a related article's page and the one below never share state.
///
/// One reading chain runs at a time: every chain start, stop and close moves the chain generation
/// on, and a chain that finds another generation after any wait takes no further step, even once
/// a newer chain has cleared `_isCancelled`. Every wait goes through fw::Clock.
/// Log tag "ReadingDetailController".
class ReadingDetailController : public BaseController {
    Q_OBJECT
public:
    /// Preloads speech for the paragraphs and the title.
    using Preloader = std::function<QCoro::Task<>(QStringList paragraphs, QString title)>;
    /// Leaves the page (the navigator's back).
    using Leave = std::function<void()>;
    /// Preloads the next paragraphs' speech.
    using BatchPreloader = std::function<QCoro::Task<>(QStringList texts)>;

    static constexpr int preloadMinLength = 20;
    static constexpr qint64 closeSettleMs = 200;
    static constexpr int startChecks = 20;
    static constexpr qint64 startCheckMs = 100;
    static constexpr qint64 paragraphTimeoutMs = 120'000;
    static constexpr qint64 estimateSliceMs = 500;
    static constexpr qint64 estimateMinMs = 3000;
    static constexpr qint64 estimateMaxMs = 60'000;
    static constexpr qint64 trackingMinMs = 800;
    static constexpr qint64 trackingMaxMs = 120'000;
    static constexpr qint64 scrollThrottleMs = 300;
    static constexpr int scrollAnimationMs = 500;
    static constexpr int assumedParagraphHeight = 200;
    static constexpr int preloadAhead = 3;
    static constexpr qint64 completedDelayMs = 2000;
    static constexpr qint64 precisionRestartMs = 200;
    static constexpr qint64 recordingTickMs = 1000;
    static constexpr int intensiveOpenMs = 300;
    static constexpr int intensiveCloseMs = 250;

    /// `parameterId` is the route parameter "id"; `argument` the navigation argument. Null
    /// services: the shared article service, the app's speech road and preload manager.
    ReadingDetailController(QString parameterId, QVariant argument, ArticleService *service = nullptr,
        std::shared_ptr<SpeechPlayback> speech = nullptr, Preloader preloader = {}, Leave leave = {},
        QObject *parent = nullptr);
    ~ReadingDetailController() override;

    QString articleId;
    fw::Observable<std::optional<Article>> article;
    fw::ObservableList<QString> paragraphs;
    fw::Observable<bool> showChineseTranslation{ false };
    fw::Observable<QHash<int, bool>> paragraphTranslationVisible;
    fw::ObservableList<Article> relatedArticles;
    fw::Observable<bool> isLoadingRelated{ false };
    fw::Observable<FontSettings> fontSettings;
    fw::Observable<bool> isUserScrolling{ false };

    fw::Observable<bool> isPlaying{ false };
    fw::Observable<bool> isReadingSession{ false };
    fw::Observable<QString> playbackStatus;
    fw::Observable<int> currentParagraphIndex{ -1 };
    fw::Observable<int> highlightedParagraphIndex{ -1 };
    fw::Observable<int> currentWordIndex{ -1 };
    fw::Observable<bool> isCompleted{ false };
    fw::Observable<double> readingRate{ 0.0 };
    fw::Observable<PlayMode> playMode{ PlayMode::sequence };
    fw::Observable<int> intervalSeconds{ 0 };
    fw::Observable<bool> isIntensivePlayerOpen{ false };
    fw::Observable<bool> isPrecisionMode{ true };
    /// The article's scroll position; the page attaches its scroll area.
    ScrollController scrollController;

    fw::Observable<bool> isSdkInitialized{ false };
    fw::Observable<bool> isRecording{ false };
    /// Elapsed recording time in whole seconds.
    fw::Observable<int> recordingDuration{ 0 };
    fw::Observable<std::optional<QString>> recordingPath;
    std::optional<QString> refText;
    fw::Observable<std::optional<FollowReadingResult>> evaluationResult;
    fw::Observable<bool> isEvaluating{ false };

    void onInit() override;
    void onClose() override;

    QCoro::Task<> loadArticleDetail();
    void toggleChineseTranslation();
    void toggleParagraphTranslation(int index);
    bool isParagraphTranslationVisible(int index) const;
    /// The paragraph's view key, made on first request.
    QString getParagraphKey(int index);
    void updateFontSize(qreal size);
    void updateFontFamily(const QString &family);
    void updateFontColor(const QColor &color);
    void updateBackgroundColor(const QColor &color);

    /// While playing: stops. Otherwise reads on from the paragraph after the current one (from
    /// the first after completion) in sequence, precision off, with the foreground notification.
    QCoro::Task<> readArticle(Article article);
    /// Speaks one paragraph; while anything plays it stops instead.
    QCoro::Task<> readParagraph(QString text);
    /// Ends the chain and the speech; with `clearHighlight` also the paragraph and word highlight.
    QCoro::Task<> stopAudio(bool clearHighlight = true);
    /// Limited to −0.5..0.5; stored app-wide; the player plays at 1 + rate.
    void setReadingRate(double rate);

    /// Pause (highlight kept); after completion start over; else resume the current paragraph.
    QCoro::Task<> togglePlayPause();
    QCoro::Task<> playNext();
    QCoro::Task<> playPrevious();
    /// Only during a reading run: back one paragraph, or "已经是第一段了" at the first.
    QCoro::Task<> playPreviousParagraph();
    void resetPlayback();
    void togglePlayMode();
    void toggleInterval();
    /// Flips precision mode; a running read-aloud restarts in the new mode 200 ms after its stop.
    QCoro::Task<> togglePrecisionMode();

    /// Opens the intensive listening sheet (precision on, first paragraph current).
    void toggleIntensivePlayer();
    /// Opens the sheet and loops paragraph `index` word by word.
    QCoro::Task<> startIntensiveListening(int index);

    /// Opens the follow-reading dialog for `text`; completes when it has closed and been cleaned up.
    QCoro::Task<> startFollowReading(int index, QString text);
    QCoro::Task<> startRecording();
    /// "stopped", or none when nothing was recording or the stop failed.
    QCoro::Task<std::optional<QString>> stopRecording();
    QCoro::Task<> playRecording();

    /// The player followed for word tracking and rate; the registered one when not set.
    void setAudioPlayer(TtsAudioPlayer *player);
    void setBatchPreloader(BatchPreloader preloader);

    /// The words of `text` (runs of A–Z, a–z, 0–9, "_" and U+0400–U+04FF), and where each starts.
    static QStringList wordsOf(const QString &text);
    static QList<int> wordStartsOf(const QString &text);
    /// The fallback wait of a paragraph that never started: pieces at single spaces at
    /// (1 − rate × 0.5) × 120 per minute, whole seconds, 3 s to 60 s.
    static qint64 timeEstimateMs(const QString &paragraph, double rate);
    /// The assumed length of `words` words for word tracking without a duration: 800 ms to 120 s.
    static qint64 trackingDurationMs(int words, double readingRate);
    /// The word spoken at `positionMs` of `totalMs` over a text of `length` characters; −1 before
    /// the first word. A linear scan of the word starts.
    static int spokenWordAt(const QList<int> &starts, int length, qint64 positionMs, qint64 totalMs);

    /// The paragraphs of `content`: pieces between "\n\n" holding more than white space, untrimmed.
    static QStringList splitParagraphs(const QString &content);
    /// The pieces of `content` worth preloading: trimmed, longer than 20 units untrimmed.
    static QStringList preloadTexts(const QString &content);
    /// Piece `index` of `contentTranslation` split at "\n\n" (blank pieces kept), trimmed; "" past the end.
    static QString chineseParagraph(const QString &contentTranslation, int index);
    /// The theme's pair: #1C1C1E with white text in dark mode, white with black text otherwise.
    static FontSettings themed(const FontSettings &settings, bool dark);

private:
    static inline const QString logTag = QStringLiteral("ReadingDetailController");

    /// What a chain step decides: end the chain, or take the next step (looping or advancing).
    struct NextStep {
        bool isLooping = false;
    };

    void _initParagraphs(const Article &article);
    void _applyTheme(bool dark);
    QCoro::Task<> _preloadArticleAudio(Article article);
    QCoro::Task<> _loadRelatedArticles(Article article);

    quint64 _beginChain();
    bool _chainAlive(quint64 chain) const;
    void _showParagraphNote(int number);
    void _endChain();
    QCoro::Task<> _runChain(quint64 chain, bool isLooping);
    /// Stops the speech and reads on from the next paragraph, or from the one before with `back`.
    QCoro::Task<> _skipParagraph(bool back);
    /// The opening of both chain steps: advance unless looping, complete past the end; the index
    /// to read, or none (no paragraphs, completed, or the chain has ended).
    std::optional<int> _enterParagraph(quint64 chain, bool isLooping);
    QCoro::Task<std::optional<NextStep>> _playNextParagraph(quint64 chain, bool isLooping);
    QCoro::Task<std::optional<NextStep>> _playNextParagraphPrecision(quint64 chain, bool isLooping);
    QCoro::Task<> _waitForParagraphCompletion(quint64 chain, int number);
    QCoro::Task<> _waitWithTimeEstimation(quint64 chain, QString paragraph);
    /// Counts the pause after a paragraph down; false when the chain ended during it.
    QCoro::Task<bool> _countDownPause(quint64 chain);
    void _preloadNextParagraphs();
    void _scrollToCurrentParagraph();
    void _startWordTracking(const QString &text);
    void _stopWordTracking(bool keepIndex = false);
    void _onPlayerPosition(qint64 positionMs);
    void _applyPlaybackRate();
    void _completePlayback();
    void _markStopped(bool clearHighlight);
    /// Logs a failed operation under `where` and tells the learner: "<what>: <failure>".
    static void _reportFailure(const QString &what, std::exception_ptr failure, const QString &where);
    TtsAudioPlayer *_player() const;
    std::shared_ptr<SpeechPlayback> _speech();
    QCoro::Task<> _initFollowReadingSDK();
    void _handleFollowReadingResult(QString resultText);
    QCoro::Task<> _scoreAndSave(QString resultText, quint64 attempt);
    QCoro::Task<> _cleanupRecording();
    void _startRecordingClock();
    void _scheduleRecordingTick(quint64 clock, qint64 startMs, int tick);
    void _cancelRecordingClock();
    void _closeIntensiveSheet();

    QVariant m_argument;
    ArticleService *m_service;
    std::shared_ptr<SpeechPlayback> m_speech;
    Preloader m_preloader;
    Leave m_leave;
    QHash<int, QString> _paragraphKeys;
    quint64 m_nextKey = 1;

    BatchPreloader m_batchPreloader;
    QPointer<TtsAudioPlayer> m_player;
    bool m_playerSet = false;
    bool _isCancelled = false;
    /// Moved on by every chain start, stop and close.
    quint64 m_chain = 0;
    /// Moved on by chain starts and close only: the completion step dies on those, not on a stop.
    quint64 m_chainStarts = 0;
    fw::Worker _wordTrackingSubscription;
    QList<int> _wordStartPositions;
    int m_trackedLength = 0;
    qint64 _lastScrollTime = 0;
    /// The open intensive sheet, if any.
    QPointer<QWidget> m_intensiveSheet;
    /// Moved on when the reader or the close takes the sheet down itself.
    quint64 m_sheetToken = 0;
    QPointer<QWidget> m_followDialog;
    /// Moved on by every recording start and clean-up: a score of an older attempt is dropped.
    quint64 m_recordAttempt = 0;
    quint64 m_recordingClock = 0;
    bool m_sdkInitStarted = false;
};
