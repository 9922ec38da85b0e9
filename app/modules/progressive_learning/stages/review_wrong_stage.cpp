/*
 * Builds the page that shows the controller's current word read-only: a scrolling column of cards
 * with a bar laid over its lower edge. buildContent reads the word once, picks the sections its
 * data allows and takes the shared card frame from _buildInfoCard. Speech goes through closures
 * that hold a guarded pointer to the stage, so a tap that outlives it does nothing. The bar's
 * button asks the controller to skip the word. No observable is watched here, so a change of the
 * current word does not by itself refresh the page.
 */
#include "modules/progressive_learning/stages/review_wrong_stage.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/listening_stage.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/word_detail_stage_content.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/declension_widget.h"
#include "widgets/learning/word_follow_reading_widget.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// A titled card of the review screen, bordered and lightly shadowed.
class ReviewInfoCard : public QWidget {
public:
    explicit ReviewInfoCard(bool dark) : m_dark(dark) { }

protected:
    // Shadow and card are the same rounded rectangle, the shadow 2 px lower, and both stay inside
    // the widget because painting is clipped to it. In a widget 60 px high the shadow spans y 3 to
    // 59 and the card y 1 to 57, so a 2 px rim shows below the card.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(rect()).adjusted(1, 3, -1, -1), 18, 18);
        painter.fillPath(shadow, withOpacity(DesignTokens::getThemeShadowColor(m_dark), 0.25));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -3), 18, 18);
        painter.fillPath(path, m_dark ? ProgressiveStagePalette::darkCard() : ProgressiveStagePalette::lightCard());
        painter.setPen(QPen(DesignTokens::getThemeBorderColor(m_dark), 1));
        painter.drawPath(path);
    }

private:
    bool m_dark;
};

QLabel *reviewStageLabel(const QString &text, qreal px, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    // Plain text keeps Qt from guessing the format: dictionary text that contains angle brackets
    // is shown as written, not parsed as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, px, weight);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

/// The small speaker button in a tinted circle.
QPushButton *simplePlayButton(std::function<void()> onTap, const QColor &colour)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("simplePlay"));
    // The 16 px corner radius in the style sheet is half of this size, which is what makes the
    // button round; change both together.
    button->setFixedSize(32, 32);
    button->setIcon(AppIcon::icon(Icons::volume_up, colour));
    button->setCursor(Qt::PointingHandCursor);
    // HexArgb carries the 12 % opacity into the style sheet; the default name() drops the alpha
    // and would paint a solid disc.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; }")
                              .arg(withOpacity(colour, 0.12).name(QColor::HexArgb)));
    // The button is also the context object, so the connection and the captured callback go away
    // with it.
    QObject::connect(button, &QPushButton::clicked, button, [onTap] {
        if (onTap)
            onTap();
    });
    return button;
}

} // namespace

ReviewWrongStage::ReviewWrongStage(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("ReviewWrongStage"));
    // Built here and not in the base constructor: buildContent is pure virtual there and resolves
    // to this class only once this constructor body runs.
    rebuild();
}

QWidget *ReviewWrongStage::_buildEmptyState()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    // The equal stretches above and below the icon and text keep them vertically centred.
    column->addStretch(1);
    column->addWidget(
        new GlyphIcon(Icons::check_circle_outline, 64, withOpacity(ProgressiveStagePalette::grey(), 0.5), box), 0,
        Qt::AlignHCenter);
    QLabel *text
        = reviewStageLabel(QStringLiteral("没有需要复习的单词"), 16, QFont::Normal, ProgressiveStagePalette::grey());
    text->setObjectName(QStringLiteral("noReviewWord"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

// Frames `content` under an icon and title. The card's layout takes over `content` and `action` as
// children, so the caller must not delete or reuse them. A null `action` leaves the header with
// icon and title only.
QWidget *ReviewWrongStage::_buildInfoCard(
    QWidget *content, IconName icon, bool isDark, const QString &title, QWidget *action)
{
    auto *card = new ReviewInfoCard(isDark);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary(), card));
    header->addWidget(reviewStageLabel(title, 14, QFont::DemiBold, ProgressiveStagePalette::grey()), 1);
    if (action)
        header->addWidget(action);
    column->addLayout(header);
    column->addWidget(content);
    return card;
}

QWidget *ReviewWrongStage::_buildBottomBar(bool isDark)
{
    auto *bar = new QWidget;
    // The style rule below selects by this name, so the background and the rounded top corners
    // apply to the bar and do not spread to the button inside it. Rename both or neither.
    bar->setObjectName(QStringLiteral("reviewBottomBar"));
    // A panel of its own, so the cards scrolling under it do not show through.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral(
        "#reviewBottomBar { background: %1; border-top-left-radius: 20px; border-top-right-radius: 20px; }")
                           .arg(DesignTokens::cardColor(isDark).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 16);
    auto *button = new QPushButton(QStringLiteral("继续学习"));
    button->setObjectName(QStringLiteral("continueReview"));
    button->setIcon(AppIcon::icon(Icons::arrow_forward, ProgressiveStagePalette::white()));
    // Right-to-left direction puts the icon after the text, so the arrow stands at the right of
    // the label.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setMinimumHeight(52);
    button->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(button, 16, QFont::Bold);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px; }")
            .arg(
                DesignTokens::primary().name(QColor::HexArgb), ProgressiveStagePalette::white().name(QColor::HexArgb)));
    QPointer<ProgressiveLearningController> c = &controller();
    QPointer<QPushButton> once = button;
    connect(button, &QPushButton::clicked, button, [c, once] {
        // One tap moves one word: the screen is replaced for the next word.
        if (!c || !once || !once->isEnabled())
            return;
        // Disabled before the controller is called, since that call can replace this screen; a
        // second click that is already queued then fails the isEnabled() test above.
        once->setEnabled(false);
        c->skipCurrentWord();
    });
    row->addWidget(button);
    return bar;
}

// The layout class is ignored: wide and narrow windows get the same single column.
QWidget *ReviewWrongStage::buildContent(bool)
{
    const ProgressiveWordPtr word = controller().currentWord();
    if (!word)
        return _buildEmptyState();
    const bool dark = DesignTokens::isDark();
    // This reference points into the word that `word` keeps alive during the call. Closures that
    // run later must copy what they need, as `say` does with its text.
    const LearningWordData &data = *word->wordData;
    const QString text = data.word();
    const bool reroror = WordDetailStageContent::isRerororText(text);
    QPointer<ReviewWrongStage> self = this;
    // Makes a tap handler for one text. The inner lambda holds its own copy of the text, because
    // the reference passed in is gone when the tap comes.
    const auto say = [self](const QString &what) {
        return [self, what] {
            if (self)
                ListeningStage::_playAudio(*self, what);
        };
    };

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // The bottom margin lets the last card scroll clear of the bar that covers the page: the bar
    // takes at least 12 + 52 + 16 = 80 px, which leaves 20 px free at its minimum height.
    column->setContentsMargins(20, 20, 20, 100);
    column->setSpacing(16);
    QWidget *header = WordDetailStageWidgets::buildWordHeader(
        dark, say(text), [](const QString &w) { WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(w); },
        text);
    column->addWidget(WordDetailStageContent::withFavoriteButton(header, data, 12));

    auto *meaning = new QWidget;
    auto *meaningColumn = new QVBoxLayout(meaning);
    meaningColumn->setContentsMargins(0, 0, 0, 0);
    meaningColumn->setSpacing(8);
    // The part of speech is optional, and an empty one counts as missing, so no blank label takes
    // up space above the translation.
    if (data.partOfSpeech() && !data.partOfSpeech()->isEmpty()) {
        QLabel *pos = reviewStageLabel(*data.partOfSpeech(), 12, QFont::DemiBold, DesignTokens::primary());
        pos->setObjectName(QStringLiteral("partOfSpeech"));
        meaningColumn->addWidget(pos);
    }
    QLabel *translation = reviewStageLabel(data.translation(), 22, QFont::Bold, DesignTokens::mainText(dark));
    translation->setObjectName(QStringLiteral("reviewTranslation"));
    meaningColumn->addWidget(translation);
    column->addWidget(_buildInfoCard(meaning, Icons::translate, dark, QStringLiteral("释义")));
    // The phonetic card and the follow-reading widget are added only when the text itself passes
    // isRerororText; the pronunciation sharing below is added for every word.
    if (reroror) {
        QWidget *ipaCard = WordDetailStageContent::_buildIpaCard(text, dark);
        column->addWidget(ipaCard);
        column->addWidget(new WordFollowReadingWidget(text, QStringLiteral("ru"), say(text)));
    }
    column->addWidget(WordDetailStageContent::_buildPronunciationSharingWidget(data.wordId(), text));
    if (reroror)
        column->addWidget(new CaseRelationSimpleWidget(text, data.partOfSpeech()));
    // The card needs the sentence; the example's translation is a second line inside it and is not
    // shown without one.
    if (data.exampleSentence()) {
        auto *example = new QWidget;
        auto *exampleColumn = new QVBoxLayout(example);
        exampleColumn->setContentsMargins(0, 0, 0, 0);
        exampleColumn->setSpacing(6);
        QLabel *sentence = reviewStageLabel(*data.exampleSentence(), 16, QFont::Normal, DesignTokens::mainText(dark));
        sentence->setObjectName(QStringLiteral("exampleSentence"));
        exampleColumn->addWidget(sentence);
        if (data.exampleTranslation()) {
            QLabel *t
                = reviewStageLabel(*data.exampleTranslation(), 13, QFont::Normal, ProgressiveStagePalette::grey());
            t->setObjectName(QStringLiteral("exampleTranslation"));
            exampleColumn->addWidget(t);
        }
        // The play button speaks the example sentence, while the word header speaks the word.
        column->addWidget(_buildInfoCard(example, Icons::format_quote, dark, QStringLiteral("例句"),
            simplePlayButton(say(*data.exampleSentence()), DesignTokens::primary())));
    }
    if (reroror && WordDetailStageContent::_isMorphologyAnalysisEnabled()) {
        auto *morphology = new DeclensionWidget(text);
        morphology->setObjectName(QStringLiteral("morphology_review_") + text);
        column->addWidget(morphology);
    }
    WordDetailStageWidgets::containWidth(column);
    // The stretch takes up spare height, so a short page keeps its cards at the top and does not
    // spread them out.
    column->addStretch(1);

    auto *screen = new QWidget;
    auto *layers = new QGridLayout(screen);
    layers->setContentsMargins(0, 0, 0, 0);
    // Page and bar share one grid cell. The bar is added second and therefore lies on top, and the
    // bottom alignment keeps it at its own height so it does not cover the whole page.
    layers->addWidget(makeTransparentScrollArea(body), 0, 0);
    layers->addWidget(_buildBottomBar(dark), 0, 0, Qt::AlignBottom);
    return screen;
}
