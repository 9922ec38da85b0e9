#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

/// The body of the traditional result page: the word card (verdict, favourite, word,
/// pronunciation, stress, speaker), the content card (part of speech, translation, explanation,
/// example) and the word sections, above the bar with "斩掉它" and "学习下一个". It knows nothing
/// of the controller; a wide window puts the cards in two columns.
class LearningResultWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString word;
        QString language;
        QString translation;
        std::optional<QString> pronunciation;
        std::optional<QString> partOfSpeech;
        QString explanation;
        std::optional<QString> exampleSentence;
        std::optional<QString> exampleTranslation;
        bool isCorrect = false;
        std::optional<QString> wordId;
        std::function<void()> onNext;
        std::function<void()> onPlayAudio;
        std::function<void()> onPlayExampleAudio;
        std::function<void()> onSlash;
        /// Placed in the word card; owned by the view once given.
        std::function<QWidget *()> favoriteButton;
        /// Whether the self-loading word sections are built (screenshots of the cards alone).
        bool withSections = true;
    };

    explicit LearningResultWidget(Params params, QWidget *parent = nullptr);

    /// 600 px and wider; the two columns also need the width their cards cannot do without (the
    /// word at its size, at the text step in use), else the cards stand in one column.
    static bool usesWideLayout(int windowWidth) { return windowWidth >= 600; }
    /// The word's elastic scale-in from 0.8 when the card is first shown.
    static constexpr int wordScaleInMs = 600;
    /// 42 up to 12 characters, 32 beyond.
    static int wordFontSize(const QString &word) { return word.size() <= 12 ? 42 : 32; }
    bool isWide() const { return m_wide; }
    bool isRerororWord() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    /// Picks one or two columns for a window `windowWidth` wide and a body `ownWidth` wide.
    void _chooseLayout(int windowWidth, int ownWidth);
    QWidget *_buildPhoneLayout();
    QWidget *_buildTabletLayout(bool desktop);
    QWidget *_buildWordDetailCard();
    QWidget *_buildContentCard();
    QWidget *_buildBottomButton();
    QList<QWidget *> _buildSections(int gap);
    void _scaleInWord(QWidget *word);

    Params m_params;
    bool m_wide = false;
    int m_widthClass = -1;
    /// The narrowest body the two columns fit, once measured at the text step in use; 0 before.
    int m_wideMinimum = 0;
    QWidget *m_wideFrame = nullptr;
    bool m_wordScaled = false;
    QWidget *m_content = nullptr;
};
