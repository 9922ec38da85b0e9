#pragma once

#include "base/base_controller.h"
#include "base/bean/article_model.h"
#include "framework/observable.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ArticleService;
class SpeechPlayback;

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
/// parameter "id"), its paragraphs, translation visibility, related articles, the appearance and
/// the read-aloud flags the views read. One per route: each reader page registers its own under
/// the tag of its route, so a related article's page and the one below never share state.
/// Log tag "ReadingDetailController".
class ReadingDetailController : public BaseController {
    Q_OBJECT
public:
    /// Preloads speech for the paragraphs and the title.
    using Preloader = std::function<QCoro::Task<>(QStringList paragraphs, QString title)>;
    /// Leaves the page (the navigator's back).
    using Leave = std::function<void()>;

    static constexpr int preloadMinLength = 20;
    static constexpr qint64 closeSettleMs = 200;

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

    /// Speaks the whole article once (the step-by-step chain comes with the read-aloud player).
    QCoro::Task<> readArticle(Article article);
    /// Speaks one paragraph; while anything plays it stops instead.
    QCoro::Task<> readParagraph(QString text);
    QCoro::Task<> stopAudio(bool clearHighlight = true);
    void setReadingRate(double rate);
    void toggleIntensivePlayer();
    void startIntensiveListening(int index);
    void startFollowReading(int index, const QString &text);

    /// The paragraphs of `content`: pieces between "\n\n" holding more than white space, untrimmed.
    static QStringList splitParagraphs(const QString &content);
    /// The pieces of `content` worth preloading: trimmed, longer than 20 units untrimmed.
    static QStringList preloadTexts(const QString &content);
    /// Piece `index` of `contentTranslation` split at "\n\n" (blank pieces kept), trimmed; "" past the end.
    static QString chineseParagraph(const QString &contentTranslation, int index);
    /// The theme's pair: #1C1C1E with white text in dark mode, white with black text otherwise.
    static FontSettings themed(const FontSettings &settings, bool dark);

private:
    void _initParagraphs(const Article &article);
    void _applyTheme(bool dark);
    QCoro::Task<> _preloadArticleAudio(Article article);
    QCoro::Task<> _loadRelatedArticles(Article article);

    QVariant m_argument;
    ArticleService *m_service;
    std::shared_ptr<SpeechPlayback> m_speech;
    Preloader m_preloader;
    Leave m_leave;
    QHash<int, QString> _paragraphKeys;
    quint64 m_nextKey = 1;
};
