/*
 * Builds the word part of the word-detail stage: a header with the word, then a column of cards
 * chosen by what the word's data contains. buildWordCard wraps buildWordContent and adds the
 * favourite button, and buildWordContent in turn places the cards from _buildInfoCards below the
 * header. Whether a text contains Cyrillic letters decides both the speech language and which
 * language-specific cards appear. Play callbacks hold the screen through a QPointer, so a click
 * after the screen is gone does nothing. The word's data must be present, as it is dereferenced
 * without a check.
 */
#include "modules/progressive_learning/stages/word_detail_stage_content.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "modules/favorites/widgets/favorite_word_button.h"
#include "modules/learning_run/learning_word_sections.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/progressive_stage_screen.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "modules/word_notes/word_note_widget.h"
#include "utils/reroror_to_ipa_converter.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/declension_widget.h"
#include "widgets/learning/word_follow_reading_widget.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A plain function with this signature can be passed directly as the tap callback, both to the
// word header and to the example sentence.
void openLookup(const QString &word)
{
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word);
}

// The colour is set through the palette instead of a style sheet, which leaves callers free to add
// their own style sheet, as the part-of-speech chip does. Wrapping is on by default; a caller that
// needs a single line turns it off.
QLabel *wordDetailLabel(const QString &text, qreal px, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, px, weight);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

/// The translation card: a tap anywhere shows or hides the translation.
class TranslationCardWidget : public QWidget {
public:
    // Builds both looks, the translation label and the hidden prompt, once; after that a tap
    // merely switches their visibility. The hide flag sets the starting state and nothing else.
    TranslationCardWidget(const LearningWordData &data, bool dark, bool hide)
        : m_translation(data.translation()), m_isTranslationVisible(!hide)
    {
        setObjectName(QStringLiteral("translation_") + data.wordId());
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        QWidget *chip = nullptr;
        // A missing and an empty part of speech are treated alike: chip stays null and the title
        // row gets no trailing widget.
        if (data.partOfSpeech() && !data.partOfSpeech()->isEmpty()) {
            auto *pos = wordDetailLabel(*data.partOfSpeech(), 12, QFont::DemiBold, DesignTokens::primary());
            pos->setObjectName(QStringLiteral("partOfSpeech"));
            // The chip is a short tag, so the wrapping that wordDetailLabel switches on is undone
            // to keep it on one line.
            pos->setWordWrap(false);
            pos->setContentsMargins(8, 2, 8, 2);
            pos->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(withOpacity(DesignTokens::primary(), 0.15).name(QColor::HexArgb),
                                       withOpacity(DesignTokens::primary(), 0.25).name(QColor::HexArgb)));
            chip = pos;
        }
        column->addWidget(WordDetailStageWidgets::buildCardTitleRow(
            Icons::translate, dark, QStringLiteral("中文释义"), std::nullopt, chip));
        auto *body = new QWidget;
        // The body keeps at least 40 px in both states, so a one-line translation and the shorter
        // prompt take the same room and the cards below don't jump on a tap.
        body->setMinimumHeight(40);
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_body = wordDetailLabel(QString(), 18, QFont::Medium, DesignTokens::primary());
        m_body->setObjectName(QStringLiteral("translationBody"));
        m_body->setMinimumHeight(40);
        bodyLayout->addWidget(m_body);
        // Hidden: an eye-off icon before the prompt.
        m_hiddenRow = new QWidget;
        m_hiddenRow->setObjectName(QStringLiteral("translationHidden"));
        auto *hiddenLayout = new QHBoxLayout(m_hiddenRow);
        hiddenLayout->setContentsMargins(0, 0, 0, 0);
        hiddenLayout->setSpacing(6);
        const QColor faded = withOpacity(DesignTokens::primary(), 0.7);
        auto *eye = new GlyphIcon(Icons::visibility_off, 14, faded);
        eye->setObjectName(QStringLiteral("translationHiddenIcon"));
        hiddenLayout->addWidget(eye);
        hiddenLayout->addWidget(wordDetailLabel(QStringLiteral("点击显示翻译"), 14, QFont::Normal, faded), 1);
        bodyLayout->addWidget(m_hiddenRow, 0, Qt::AlignVCenter);
        column->addWidget(body);
        // This is the class's own show(bool), which hides QWidget::show() by name inside the
        // class. It comes last because it needs both m_body and m_hiddenRow to exist.
        show(m_isTranslationVisible);
    }
    bool isTranslationVisible() const { return m_isTranslationVisible; }

protected:
    // The toggle happens on release, and only if the pointer is still inside the card, so a press
    // that is dragged off the card changes nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_isTranslationVisible = !m_isTranslationVisible;
            show(m_isTranslationVisible);
        }
    }

private:
    void show(bool visible)
    {
        // The text is removed as well as hidden, so the label doesn't hold the translation while
        // the prompt is showing.
        m_body->setText(visible ? m_translation : QString());
        m_body->setVisible(visible);
        m_hiddenRow->setVisible(!visible);
        // The property mirrors the state as a string, so it can be read from the label without
        // access to the private members.
        m_body->setProperty("visibleState", visible ? QStringLiteral("visible") : QStringLiteral("hidden"));
    }

    QString m_translation;
    bool m_isTranslationVisible;
    QLabel *m_body = nullptr;
    QWidget *m_hiddenRow = nullptr;
};

} // namespace

// One Cyrillic letter anywhere is enough: "дом 2" gives true, "house" and an empty string give
// false. "ё" and "Ё" are listed separately because they lie outside the а-я and А-Я ranges in
// Unicode. The expression is static, so it is compiled once.
bool WordDetailStageContent::isRerororText(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[а-яА-ЯёЁ]"));
    return text.contains(cyrillic);
}

// There are just two outcomes, so any text without a Cyrillic letter, Latin or empty text
// included, is spoken as "zh".
QString WordDetailStageContent::speakingLanguage(const QString &text)
{
    return isRerororText(text) ? QStringLiteral("ru") : QStringLiteral("zh");
}

// The description wins over the explanation, and an empty string counts as absent. With an empty
// description and a filled explanation the explanation is returned; nullopt means that no
// explanation card is built.
std::optional<QString> WordDetailStageContent::explanationText(const LearningWordData &data)
{
    if (data.description() && !data.description()->isEmpty())
        return data.description();
    if (data.explanation() && !data.explanation()->isEmpty())
        return data.explanation();
    return std::nullopt;
}

// Without a registered settings controller the answer is also true, so the section disappears only
// when the setting was read and is off.
bool WordDetailStageContent::_isMorphologyAnalysisEnabled()
{
    try {
        auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
        return !settings || settings->isMorphologyAnalysisEnabled();
    } catch (...) {
        return true; // an unreadable switch counts as on
    }
}

// Here a missing settings controller gives false, so the translation is visible by default.
bool WordDetailStageContent::translationHiddenSetting()
{
    auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
    return settings && settings->isProgressivePreviewTranslationHidden();
}

// The content and the button share one grid cell, and the button is added second, so it lies on
// top in the right-hand corner without taking width from the content. The returned holder owns
// both.
QWidget *WordDetailStageContent::withFavoriteButton(QWidget *content, const LearningWordData &data, int inset)
{
    auto *holder = new QWidget;
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(content, 0, 0);
    auto *favourite = new FavoriteWordButton(data.wordId(), data.translation(), QStringLiteral("渐进式学习"), 36);
    favourite->setObjectName(QStringLiteral("favoriteButton"));
    grid->addWidget(favourite, 0, 0, Qt::AlignTop | Qt::AlignRight);
    grid->setAlignment(favourite, Qt::AlignTop | Qt::AlignRight);
    favourite->setContentsMargins(0, inset, inset, 0);
    return holder;
}

// The text is copied into the callback, so playing doesn't depend on the word object living as
// long as the widget. The language is worked out from the text at the time of the click.
QWidget *WordDetailStageContent::buildWordContent(
    const ProgressiveStageScreen &screen, const ProgressiveLearningWord &word)
{
    const bool dark = DesignTokens::isDark();
    const LearningWordData &data = *word.wordData;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const QString text = data.word();
    QPointer<const ProgressiveStageScreen> self = &screen;
    column->addWidget(WordDetailStageWidgets::buildWordHeader(
        dark,
        [self, text] {
            if (self)
                self->speak(text, speakingLanguage(text));
        },
        openLookup, text));
    column->addWidget(_buildInfoCards(screen, data, dark));
    WordDetailStageWidgets::containWidth(column);
    return content;
}

// Limits the content to 500 px so that lines stay readable on a wide screen, then lays the
// favourite button over it.
QWidget *WordDetailStageContent::buildWordCard(
    const ProgressiveStageScreen &screen, const ProgressiveLearningWord &word)
{
    QWidget *content = buildWordContent(screen, word);
    content->setMaximumWidth(500);
    return withFavoriteButton(content, *word.wordData, 12);
}

// The order of the calls is the order of the cards on screen. The translation, recordings and note
// are added for each word, while the others depend on the script, the data or a setting.
QWidget *WordDetailStageContent::_buildInfoCards(
    const ProgressiveStageScreen &screen, const LearningWordData &data, bool dark)
{
    auto *cards = new QWidget;
    auto *column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // This one check controls four cards: IPA, follow reading, case relation and morphology. A
    // word without Cyrillic letters gets none of them.
    const bool reroror = isRerororText(data.word());
    column->addWidget(_buildTranslationCard(data, dark));
    if (reroror)
        column->addWidget(_buildIpaCard(data.word(), dark));
    QPointer<const ProgressiveStageScreen> self = &screen;
    const QString text = data.word();
    if (reroror) {
        // The widget is told "ru" outright, and the callback arrives at the same language, because
        // this branch runs only for text that speakingLanguage maps to "ru".
        column->addWidget(new WordFollowReadingWidget(text, QStringLiteral("ru"), [self, text] {
            if (self)
                self->speak(text, speakingLanguage(text));
        }));
    }
    column->addWidget(_buildPronunciationSharingWidget(data.wordId(), data.word()));
    if (reroror)
        column->addWidget(new CaseRelationSimpleWidget(data.word(), data.partOfSpeech()));
    if (data.exampleSentence())
        column->addWidget(_buildExampleCard(screen, data, dark));
    if (const std::optional<QString> explanation = explanationText(data))
        column->addWidget(_buildExplanationCard(*explanation, dark));
    column->addWidget(new WordNoteWidget(data.wordId(), data.word(), true, 28));
    // The script is tested first, so the setting isn't looked up for words that could not show the
    // section anyway.
    if (reroror && _isMorphologyAnalysisEnabled())
        column->addWidget(_buildMorphologySection(data.word()));
    WordDetailStageWidgets::containWidth(column);
    return cards;
}

// The setting is read when the card is built and just picks the starting state. A tap on the card
// changes that card alone and doesn't write the setting back.
QWidget *WordDetailStageContent::_buildTranslationCard(const LearningWordData &data, bool dark)
{
    return WordDetailStageWidgets::buildProgressiveCard(
        new TranslationCardWidget(data, dark, translationHiddenSetting()), dark);
}

// The transcription is computed from the spelling of the word, not taken from its data, so the
// caller builds this card for Cyrillic words only.
QWidget *WordDetailStageContent::_buildIpaCard(const QString &word, bool dark)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(WordDetailStageWidgets::buildCardTitleRow(
        Icons::language, dark, QStringLiteral("国际音标 (IPA)"), DesignTokens::secondary()));
    auto *ipa = wordDetailLabel(WordDetailStageWidgets::breakable(RerororToIpaConverter::convertToIpa(word)), 16,
        QFont::Normal, DesignTokens::secondary());
    ipa->setObjectName(QStringLiteral("ipaText"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    // This replaces the font that wordDetailLabel set. It has to go through AppFont again so that
    // the monospaced font gets scaled as well.
    AppFont::setScaledFont(ipa, mono, 16);
    column->addWidget(ipa);
    return WordDetailStageWidgets::buildProgressiveCard(content, dark);
}

QWidget *WordDetailStageContent::_buildPronunciationSharingWidget(const QString &wordId, const QString &word)
{
    return LearningWordSections::_buildRecordings(wordId, word);
}

// The caller adds this card only when a sentence exists; the fallback to an empty string keeps the
// access valid without relying on that.
QWidget *WordDetailStageContent::_buildExampleCard(
    const ProgressiveStageScreen &screen, const LearningWordData &data, bool dark)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const QString sentence = data.exampleSentence().value_or(QString());
    QPointer<const ProgressiveStageScreen> self = &screen;
    // The language follows the sentence, not the headword, so a sentence is spoken correctly even
    // if its script differs from the word's.
    QWidget *play = WordDetailStageWidgets::buildPlayButton(32, [self, sentence] {
        if (self)
            self->speak(sentence, speakingLanguage(sentence));
    });
    column->addWidget(WordDetailStageWidgets::buildCardTitleRow(
        Icons::format_quote, dark, QStringLiteral("例句"), std::nullopt, play));
    auto *text = new ClickableText(sentence, 16, true, openLookup);
    text->setObjectName(QStringLiteral("exampleSentence"));
    text->setWordWrap(true);
    column->addWidget(text);
    if (data.exampleTranslation()) {
        auto *translation
            = wordDetailLabel(*data.exampleTranslation(), 14, QFont::Normal, ProgressiveStagePalette::grey());
        translation->setObjectName(QStringLiteral("exampleTranslation"));
        // The negative spacer takes 8 px back from the column's spacing of 16, which leaves about
        // 8 px and visually ties the translation to its sentence.
        column->addSpacing(-8);
        column->addWidget(translation);
    }
    return WordDetailStageWidgets::buildProgressiveCard(content, dark);
}

QWidget *WordDetailStageContent::_buildExplanationCard(const QString &text, bool dark)
{
    return WordDetailStageWidgets::buildProgressiveCard(WordDetailStageWidgets::buildExpandableInfoSection(text), dark);
}

QWidget *WordDetailStageContent::_buildMorphologySection(const QString &word)
{
    auto *section = new DeclensionWidget(word);
    section->setObjectName(QStringLiteral("morphology_") + word);
    return section;
}
