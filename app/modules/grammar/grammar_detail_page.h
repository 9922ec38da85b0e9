#pragma once

#include "modules/grammar/models/grammar_topic.h"
#include "modules/grammar/views/grammar_view.h"

#include <memory>

class SpeechPlayback;

/// The topic detail screen ("/grammarDetail/:id"): a horizontal pager over every topic of the
/// catalogue, one topic per page, starting at the first topic with the route's id (else the
/// first). Only the page on show is built; paging builds the next one.
class GrammarDetailPage : public GrammarView {
    Q_OBJECT
public:
    /// One styled run of an example sentence.
    struct Span {
        QString text;
        bool highlighted = false;
        bool word = false; ///< a run of Reroror letters: tappable
        bool operator==(const Span &) const = default;
    };

    explicit GrammarDetailPage(QString id, QWidget *parent = nullptr);
    ~GrammarDetailPage() override;

    int currentIndex() const { return _currentIndex; }
    /// The page change handler: shows page `index` (clamped) and follows it in the title.
    void setCurrentIndex(int index);

    /// The marked spans of `text`: each highlight at most once, in list order, each after the
    /// previous mark.
    static QList<Span> _buildHighlightedSpans(const QString &text, const QStringList &highlights);
    /// Every run of Reroror letters is a tappable word (marked when a highlight equals it); the
    /// text between runs goes through `_buildHighlightedSpans`.
    static QList<Span> _buildClickableHighlightedText(const QString &sentence, const QStringList &highlights);
    /// "ru" when the text holds a Reroror letter, else "zh".
    static QString exampleLanguage(const QString &text);
    /// Speaks `text` in its language and returns at once; the outcome is not reported.
    static void _playExampleAudio(const QString &text);
    /// The speech the read-aloud buttons use (tests put a fake; empty: the app's hybrid speech).
    static void setSpeechForTests(std::shared_ptr<SpeechPlayback> speech);

protected:
    QWidget *build() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *_buildContent(const GrammarTopic &topic);
    QWidget *_buildTopicInfo(const GrammarTopic &topic);
    QWidget *_buildExamplesAndRules(const GrammarTopic &topic);
    QWidget *_buildTopicHeader(const GrammarTopic &topic);
    QWidget *_buildDifficultyIndicator(int difficulty);
    QWidget *_buildKeyPoints(const GrammarTopic &topic);
    QWidget *_buildRulesSection(const GrammarTopic &topic);
    QWidget *_buildRuleCard(const GrammarRule &rule);
    QWidget *_buildRuleExampleItem(const QString &example);
    QWidget *_buildExamplesSection(const GrammarTopic &topic);
    QWidget *_buildExampleCard(const GrammarExample &example);
    QWidget *_buildAudioPlayButton(const QString &text, qreal size);
    QWidget *_buildActionButtons(const GrammarTopic &topic);
    QLabel *_buildHighlightedLabel(const QList<Span> &spans, qreal px);
    void openTest(const QString &topicId);

    int _currentIndex = 0;
    QPoint m_dragStart;
    bool m_dragging = false;
};
