/*
 * Builds the sections of one word's page: hero card, translation, tags, example, grammar,
 * recordings and statistics. Each is constructed from a LearnedWordDto and lays out its fixed
 * parts once. What changes while the page is open lives in WordDetailController's observables; the
 * translation, example and expandable sections bind to them with fw::bindView and read the current
 * value again on each notification. Taps go the other way, into a controller method, and the
 * resulting notification redraws the section. The play and toggle callbacks hold the controller
 * through a QPointer, since a tap may come after it is gone.
 */
#include "modules/learning_record/views/word_detail_sections.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "modules/favorites/widgets/favorite_word_button.h"
#include "modules/learning_record/controllers/word_detail_controller.h"
#include "modules/learning_record/views/learned_word_item_card.h"
#include "modules/learning_record/views/learning_record_palette.h"
#include "modules/listening_training/views/view_rebuild.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "widgets/audio_play_button.h"
#include "widgets/fade_rise.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/declension_widget.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/tap_area.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/word_stress_widget.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

namespace P = LearningRecordPalette;

/// A section card in the theme's card colour.
QVBoxLayout *cardLayout(QWidget *card, const QString &objectName)
{
    const bool dark = DesignTokens::isDark();
    card->setObjectName(objectName);
    // A QWidget subclass does not paint a style sheet background on its own; this attribute makes
    // it do so.
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule is selected by object name, so background and border stay on the card and do not
    // cascade to its children. HexArgb keeps the alpha: the dark border, white at alpha 20,
    // becomes #14ffffff, where the default name format would give opaque white.
    card->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
            .arg(objectName, P::card(dark).name(QColor::HexArgb), P::cardBorder(dark).name(QColor::HexArgb)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    return col;
}

using ViewRebuild::clearLayout;

// Makes a one-line label with a rounded fill. The fill is written as HexArgb because callers pass
// translucent tints, whose alpha would otherwise be lost.
QLabel *pillLabel(const QString &text, qreal size, int weight, const QColor &fg, const QColor &bg, int radius)
{
    QLabel *l = FavoritesUi::label(text, size, weight, fg);
    l->setContentsMargins(10, 3, 10, 3);
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(bg.name(QColor::HexArgb)).arg(radius));
    return l;
}

/// A thin rounded bar filled to a fraction.
class ProgressLine : public QWidget {
public:
    ProgressLine(double fraction, QColor fill, QColor track) : m_fraction(fraction), m_fill(fill), m_track(track)
    {
        // At 6 px high, the 3 px corner radius used in painting makes the bar's ends half circles.
        setFixedHeight(6);
        setObjectName(QStringLiteral("masteryBar"));
        // The painted fraction is also readable from outside as a dynamic property, as the bar has
        // no accessor.
        setProperty("fraction", fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_track);
        p.drawRoundedRect(rect(), 3, 3);
        // The fill starts at the left edge over the track: a bar 200 px wide with fraction 0.4
        // gets an 80 px fill. At fraction 0 the width is 0, the fill is skipped and the bare track
        // remains.
        QRectF done = rect();
        done.setWidth(done.width() * m_fraction);
        p.setBrush(m_fill);
        if (done.width() > 0)
            p.drawRoundedRect(done, 3, 3);
    }

private:
    double m_fraction;
    QColor m_fill;
    QColor m_track;
};

/// A small round play button (no label) in one colour.
AudioPlayButton *playButton(
    qreal size, const QColor &colour, std::function<QCoro::Task<>()> onTap, std::optional<QString> label = std::nullopt)
{
    AudioPlayButton::Params params;
    params.onTap = std::move(onTap);
    params.size = size;
    // Two equal gradient stops give a flat fill in the one colour.
    params.gradientColors = { colour, colour };
    params.shadowColor = colour;
    params.icon = Icons::volume_up;
    params.label = std::move(label);
    return new AudioPlayButton(params);
}

// Plays the word, or finishes at once when the controller is already gone. The QPointer is taken
// by value, so the coroutine frame has its own copy and does not depend on the button's lambda.
// The controller is not touched again after the await.
QCoro::Task<> playWord(QPointer<WordDetailController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> play = controller->playWordPronunciation();
    co_await std::move(play);
}

// The example's counterpart of playWord, with the same by-value guard: a press after the
// controller's end completes without playing.
QCoro::Task<> playExample(QPointer<WordDetailController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> play = controller->playExamplePronunciation();
    co_await std::move(play);
}

} // namespace

// Stacks the card from top to bottom: favourite button, word, pronunciation, stress, mastery and
// play button. Pronunciation and stress are left out when the word has none to show, so the rows
// below move up. Widgets are created without a parent and get one when their layout takes them.
WordHeroCard::WordHeroCard(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent)
    : QWidget(parent)
{
    const bool dark = DesignTokens::isDark();
    QVBoxLayout *col = cardLayout(this, QStringLiteral("wordHeroCard"));
    auto *top = new QHBoxLayout;
    // The stretch before the button pushes it to the right edge.
    top->addStretch(1);
    top->addWidget(new FavoriteWordButton(word.wordId, word.translation, QStringLiteral("学习记录"), 36));
    col->addLayout(top);
    WordTextStyle style;
    style.pixelSize = 32;
    style.weight = QFont::Bold;
    // A tap opens the lookup sheet for the word that was tapped. The lambda captures nothing, so
    // it depends neither on this card nor on the controller.
    auto *clickable = new ClickableWord(
        word.word, style, false, [](const QString &w) { wordQueryBottomSheetManager().openWordQueryBottomSheet(w); },
        false);
    clickable->setObjectName(QStringLiteral("heroWord"));
    col->addWidget(clickable, 0, Qt::AlignHCenter);
    // A missing pronunciation and an empty one are treated alike; without the second test an empty
    // string would show as a blank pill.
    if (word.pronunciation && !word.pronunciation->isEmpty()) {
        QLabel *pron = pillLabel(
            *word.pronunciation, 14, QFont::Normal, DesignTokens::secondaryText(dark), P::tint(P::grey(), 0.15), 10);
        pron->setObjectName(QStringLiteral("heroPronunciation"));
        // Starts from the label's current font, so its other attributes carry over and just the
        // family changes. The style hint lets Qt pick another fixed-width font where no family of
        // that name exists.
        pron->setFont([&] {
            QFont f = pron->font();
            f.setFamily(QStringLiteral("monospace"));
            f.setStyleHint(QFont::Monospace);
            return f;
        }());
        col->addWidget(pron, 0, Qt::AlignHCenter);
    }
    // Words that the controller's check rejects get no stress line.
    if (WordDetailController::isRerororWord(word.word)) {
        WordStressWidget::Params params;
        params.word = word.word;
        params.fontSize = 13;
        params.textColor = P::grey();
        params.displayStyle = WordStressDisplayStyle::minimal;
        params.alignment = Qt::AlignHCenter;
        auto *stress = new WordStressWidget(params);
        stress->setObjectName(QStringLiteral("heroStress"));
        col->addWidget(stress);
    }
    col->addWidget(new MasteryProgressBar(word, controller));
    // The button's callback keeps this guard instead of the raw pointer, so it can notice that the
    // controller has been destroyed.
    QPointer<WordDetailController> guard(controller);
    AudioPlayButton *play = playButton(
        40, DesignTokens::primary(), [guard] { return playWord(guard); }, QStringLiteral("播放发音"));
    play->setObjectName(QStringLiteral("heroPlay"));
    col->addWidget(play, 0, Qt::AlignHCenter);
}

// Mastery outranks the stage: a mastered word at stage 2 reads "已掌握", not "有印象". An unmastered
// word outside stages 0 to 4, such as 5 or -1, falls back to "学习中".
QString MasteryProgressBar::badgeText(const LearnedWordDto &word)
{
    if (word.isMastered)
        return QStringLiteral("已掌握");
    switch (word.memoryStage) {
    case 0:
        return QStringLiteral("新学习");
    case 1:
        return QStringLiteral("初步认识");
    case 2:
        return QStringLiteral("有印象");
    case 3:
        return QStringLiteral("较熟悉");
    case 4:
        return QStringLiteral("很熟悉");
    default:
        return QStringLiteral("学习中");
    }
}

// Shows badge and bar as they are at construction. Nothing is bound here, so a changed record
// needs a new widget.
MasteryProgressBar::MasteryProgressBar(const LearnedWordDto &word, WordDetailController *, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("masteryProgress"));
    const bool dark = DesignTokens::isDark();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->addWidget(
        FavoritesUi::label(QStringLiteral("掌握程度"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    row->addStretch(1);
    // Badge and bar share emerald for a mastered word, but differ before that: the badge is amber
    // and the bar takes the primary colour.
    const QColor badgeColour = word.isMastered ? P::emerald() : P::amber();
    QLabel *badge = pillLabel(badgeText(word), 12, QFont::DemiBold, badgeColour, P::tint(badgeColour, 0.15), 8);
    badge->setObjectName(QStringLiteral("stageBadge"));
    row->addWidget(badge);
    col->addLayout(row);
    col->addWidget(new ProgressLine(WordDetailController::getMasteryProgress(word),
        word.isMastered ? P::emerald() : DesignTokens::primary(), P::tint(P::grey(), 0.2)));
}

// Follows the hide setting while the page is open. Without a controller there is nothing to bind,
// and the translation is shown uncovered.
TranslationSection::TranslationSection(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent)
    : QWidget(parent), m_word(word), m_controller(controller)
{
    setObjectName(QStringLiteral("translationSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    if (m_controller)
        fw::bindView(this, { m_controller->hideTranslation.notifier() }, [this] { _rebuild(); });
    // Builds the first content directly, which also covers the case without a controller.
    _rebuild();
}

// Replaces the whole content with either the covering card or the open one. A new
// HiddenTranslation starts covered, so switching the hide setting off and on again covers a
// translation the learner had already uncovered.
void TranslationSection::_rebuild()
{
    // The old content has to go first; otherwise each change of the setting would add another card
    // below the last.
    clearLayout(m_column);
    if (m_controller && m_controller->hideTranslation()) {
        // The part of speech travels along as the card's label, so it stays covered together with
        // the translation; the open card below shows it as a pill.
        m_column->addWidget(new HiddenTranslation(m_word.translation, m_word.partOfSpeech));
        return;
    }
    const bool dark = DesignTokens::isDark();
    auto *card = new QWidget;
    QVBoxLayout *col = cardLayout(card, QStringLiteral("translationCard"));
    if (m_word.partOfSpeech) {
        QLabel *pos = pillLabel(*m_word.partOfSpeech, 12, QFont::DemiBold, P::onFill(), DesignTokens::primary(), 6);
        pos->setObjectName(QStringLiteral("partOfSpeech"));
        col->addWidget(pos, 0, Qt::AlignLeft);
    }
    QLabel *text = FavoritesUi::label(m_word.translation, 20, QFont::DemiBold, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("translationText"));
    text->setWordWrap(true);
    col->addWidget(text);
    if (!m_word.tags.isEmpty())
        col->addWidget(new TagsRow(m_word.tags));
    m_column->addWidget(card);
}

// Drops tags that state a difficulty or level and keeps the others in their order and spelling.
// Comparison is on the lower-cased tag: from "Easy", "Level 2", "四级" and "Food" just "Food"
// remains. The difficulty words must match the whole tag, "level" its beginning, and "级" may stand
// anywhere in it.
QStringList TagsRow::visibleTags(const QStringList &tags)
{
    static const QStringList difficulties{ QStringLiteral("easy"), QStringLiteral("medium"), QStringLiteral("hard"),
        QStringLiteral("简单"), QStringLiteral("中等"), QStringLiteral("困难") };
    QStringList out;
    for (const QString &tag : tags) {
        const QString lower = tag.toLower();
        if (difficulties.contains(lower) || lower.startsWith(QStringLiteral("level"))
            || lower.contains(QStringLiteral("级")))
            continue;
        out << tag;
    }
    return out;
}

TagsRow::TagsRow(const QStringList &tags, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tagsRow"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    const QStringList shown = visibleTags(tags);
    // A list can be non-empty and still have no visible tag. The explicit hide keeps the row
    // hidden when its parent is shown, and the parent layout then reserves no space or gap for it.
    if (shown.isEmpty()) {
        hide();
        return;
    }
    const bool dark = DesignTokens::isDark();
    auto *wrap = new WrapRow(8, 8);
    for (const QString &tag : shown) {
        QLabel *chip
            = pillLabel(tag, 12, QFont::Normal, DesignTokens::secondaryText(dark), P::tint(P::grey(), 0.15), 10);
        chip->setObjectName(QStringLiteral("tagChip"));
        wrap->addWidget(chip);
    }
    col->addWidget(wrap);
}

// Draws one state, prompt or translation, and does not flip itself. A tap is passed to `onTap`,
// and the owner is expected to build a new toggle with the other value of `revealed`.
ExampleTranslationToggle::ExampleTranslationToggle(
    const QString &translation, bool revealed, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exampleTranslationToggle"));
    const bool dark = DesignTokens::isDark();
    auto *area = new TapArea;
    area->setObjectName(QStringLiteral("exampleToggleBox"));
    area->setCursor(Qt::PointingHandCursor);
    area->setAttribute(Qt::WA_StyledBackground);
    area->setStyleSheet(
        QStringLiteral("#exampleToggleBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(P::tint(P::exampleBlue(), 0.08).name(QColor::HexArgb),
                P::tint(P::exampleBlue(), 0.3).name(QColor::HexArgb)));
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(12, 8, 12, 8);
    // The content sits in a widget of its own so that the owner can fade it in while the box's
    // background and border stay still.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("exampleToggleContent"));
    areaColumn->addWidget(m_content);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (revealed) {
        QLabel *text = FavoritesUi::label(translation, 14, QFont::Normal, DesignTokens::secondaryText(dark));
        text->setObjectName(QStringLiteral("exampleTranslationText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
    } else {
        row->addWidget(new GlyphIcon(Icons::touch_app, 16, P::exampleBlue()));
        QLabel *prompt = FavoritesUi::label(QStringLiteral("点击查看翻译"), 13, QFont::Medium, P::exampleBlue());
        prompt->setObjectName(QStringLiteral("exampleTranslationPrompt"));
        row->addWidget(prompt, 1);
    }
    // The queued call carries its own copy of the callback, so it does not rely on the lambda
    // stored in the area. The area is also the context object: once it is destroyed, a call still
    // waiting, as from a quick second tap, is dropped.
    area->onTap = [onTap = std::move(onTap), area] {
        // Queued: the tap rebuilds this very view.
        QMetaObject::invokeMethod(
            area, [onTap] { onTap(); }, Qt::QueuedConnection);
    };
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(area);
}

// Lays out the heading and sentence once and leaves the translation to _rebuildTranslation, which
// can run again without touching them.
ExampleSection::ExampleSection(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent)
    : QWidget(parent), m_word(word), m_controller(controller)
{
    const bool dark = DesignTokens::isDark();
    QVBoxLayout *col = cardLayout(this, QStringLiteral("exampleSection"));
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphIcon(Icons::format_quote, 20, P::exampleBlue()));
    header->addWidget(FavoritesUi::label(QStringLiteral("例句"), 16, QFont::DemiBold, DesignTokens::mainText(dark)));
    header->addStretch(1);
    QPointer<WordDetailController> guard(controller);
    AudioPlayButton *play = playButton(36, P::exampleBlue(), [guard] { return playExample(guard); });
    play->setObjectName(QStringLiteral("examplePlay"));
    header->addWidget(play);
    col->addLayout(header);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("exampleBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // Dark mode doubles the tint's opacity, from 0.06 to 0.12.
    box->setStyleSheet(QStringLiteral("#exampleBox { background: %1; border-radius: 10px; }")
                           .arg(P::tint(P::exampleBlue(), dark ? 0.12 : 0.06).name(QColor::HexArgb)));
    auto *boxCol = new QVBoxLayout(box);
    boxCol->setContentsMargins(12, 10, 12, 10);
    boxCol->setSpacing(8);
    // A word without an example gives an empty sentence; the section itself does not hide.
    QLabel *sentence
        = FavoritesUi::label(word.examples.value_or(QString()), 16, QFont::Normal, DesignTokens::mainText(dark));
    sentence->setObjectName(QStringLiteral("exampleSentence"));
    sentence->setWordWrap(true);
    boxCol->addWidget(sentence);
    // The translation has a nested layout of its own, so clearing it leaves the sentence in place.
    m_translation = new QVBoxLayout;
    boxCol->addLayout(m_translation);
    col->addWidget(box);
    // Two settings decide what is shown: whether translations are hidden, and whether this one is
    // revealed. With no translation or no controller the rebuild shows nothing, so there is no
    // reason to listen.
    if (m_word.exampleTranslation && m_controller)
        fw::bindView(this,
            { m_controller->hideTranslation.notifier(), m_controller->showExampleTranslation.notifier() },
            [this] { _rebuildTranslation(); });
    _rebuildTranslation();
}

// Chooses between nothing, the tappable toggle in hide mode, and plain text otherwise. Unlike
// TranslationSection, it shows nothing at all when there is no controller.
void ExampleSection::_rebuildTranslation()
{
    clearLayout(m_translation);
    if (!m_word.exampleTranslation || !m_controller)
        return;
    if (m_controller->hideTranslation()) {
        // The guard is copied into the callback, which runs later from the event queue, when the
        // controller may have ended.
        QPointer<WordDetailController> guard = m_controller;
        const bool revealed = m_controller->showExampleTranslation();
        auto *toggle = new ExampleTranslationToggle(*m_word.exampleTranslation, revealed, [guard] {
            if (guard)
                guard->toggleExampleTranslation();
        });
        m_translation->addWidget(toggle);
        // A tap between prompt and translation cross-fades; the first showing does not.
        if (m_toggleRevealed && *m_toggleRevealed != revealed)
            FadeRise::enter(toggle->content(), ExampleTranslationToggle::fadeMs, 0);
        // Remembered so that the next rebuild can tell a flip from a repeat: false then true
        // fades, true then true does not.
        m_toggleRevealed = revealed;
        return;
    }
    // Leaving hide mode forgets the last state, so the toggle appears without a fade when the mode
    // returns, even if the revealed flag changed in between.
    m_toggleRevealed.reset();
    QLabel *text = FavoritesUi::label(
        *m_word.exampleTranslation, 14, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark()));
    text->setObjectName(QStringLiteral("exampleTranslationText"));
    text->setWordWrap(true);
    m_translation->addWidget(text);
}

namespace {

/// The down arrow of an expandable card: it turns half a turn while the card is open.
class TurningArrow : public QWidget {
public:
    TurningArrow(qreal size, QColor colour) : m_colour(std::move(colour))
    {
        setObjectName(QStringLiteral("sectionArrow"));
        setFixedSize(int(size), int(size));
    }

    qreal angle() const { return m_angle; }
    /// Turns to its open or closed angle; `animated` over `ExpandableSection::arrowTurnMs`.
    void turnTo(bool open, bool animated)
    {
        const qreal target = open ? 180 : 0;
        // Deleting a running turn leaves m_angle where it stood, and the next turn starts there:
        // closing at 120 degrees runs from 120 to 0 without a jump. With no animation the pointer
        // is null and the delete does nothing.
        delete m_turn;
        if (!animated) {
            m_angle = target;
            update();
            return;
        }
        m_turn = new QVariantAnimation(this);
        m_turn->setObjectName(QStringLiteral("arrowTurn"));
        m_turn->setDuration(ExpandableSection::arrowTurnMs);
        m_turn->setStartValue(m_angle);
        m_turn->setEndValue(target);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toReal();
            update();
        });
        // The animation deletes itself at its end. m_turn is a QPointer and becomes null then,
        // which is what allows the unconditional delete at the next turn.
        m_turn->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the centre for the rotation and back afterwards; otherwise the arrow
        // would swing around the widget's top-left corner.
        painter.translate(rect().center());
        painter.rotate(m_angle);
        painter.translate(-rect().center());
        AppIcon::paint(painter, Icons::expand_more, rect(), m_colour);
    }

private:
    QColor m_colour;
    qreal m_angle = 0;
    QPointer<QVariantAnimation> m_turn;
};

} // namespace

// A card whose body is shown or hidden by an outside observable. Just the address of `expanded` is
// stored, so the observable must outlive the section's use of it. The body passes to this widget
// through the layout.
ExpandableSection::ExpandableSection(IconName icon, const QColor &iconColour, const QString &title, QWidget *body,
    const fw::Observable<bool> &expanded, std::function<void()> toggle, QWidget *parent)
    : QWidget(parent), m_body(body), m_expanded(&expanded)
{
    const bool dark = DesignTokens::isDark();
    QVBoxLayout *col = cardLayout(this, QStringLiteral("expandableSection"));
    auto *header = new TapArea;
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new GlyphIcon(icon, 20, iconColour));
    row->addWidget(FavoritesUi::label(title, 16, QFont::DemiBold, DesignTokens::mainText(dark)));
    row->addStretch(1);
    auto *arrow = new TurningArrow(22, DesignTokens::secondaryText(dark));
    row->addWidget(arrow);
    // The tap does not touch body or arrow; both react to the observable, so a change made
    // elsewhere moves them the same way.
    header->onTap = std::move(toggle);
    col->addWidget(header);
    col->addWidget(m_body);
    const auto apply = [this, arrow] {
        const bool open = m_expanded->value();
        // Has to be read before setVisible, which clears the hidden flag. isHidden tells of the
        // body's own flag, not of its parents, so the test also holds while the page is off
        // screen. A notification for an already open body causes no new fade.
        const bool opening = open && m_body->isHidden();
        m_body->setVisible(open);
        arrow->turnTo(open, true);
        if (opening)
            FadeRise::enter(m_body, bodyFadeMs, 0);
    };
    // The starting state is applied without fade or turn. This comes after the body was added to
    // the layout, because showing a widget that has no parent would open it as a window.
    m_body->setVisible(m_expanded->value());
    arrow->turnTo(m_expanded->value(), false);
    fw::bindView(this, { expanded.notifier() }, apply);
}

bool ExpandableSection::isExpanded() const
{
    return m_expanded->value();
}

namespace {

// Both widgets are created together with the section even if it starts closed; expanding it later
// just changes the body's visibility.
QWidget *grammarBody(const LearnedWordDto &word)
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(12);
    col->addWidget(new CaseRelationSimpleWidget(word.word, word.partOfSpeech));
    col->addWidget(new DeclensionWidget(word.word));
    return body;
}

// One line of the statistics: icon and label on the left, value on the right, and a 1 px rule
// below when `line` is set.
QWidget *statRow(IconName icon, const QString &label, const QString &value, bool line, bool dark)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("statRow"));
    // Label and value are repeated as dynamic properties, so a row can be identified without
    // searching its child labels.
    row->setProperty("rowLabel", label);
    row->setProperty("rowValue", value);
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(6);
    auto *l = new QHBoxLayout;
    l->setSpacing(8);
    l->addWidget(new GlyphIcon(icon, 16, DesignTokens::secondaryText(dark)));
    l->addWidget(FavoritesUi::label(label, 14, QFont::Normal, DesignTokens::secondaryText(dark)));
    QLabel *v = FavoritesUi::label(value, 14, QFont::Medium, DesignTokens::mainText(dark));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The Ignored policy leaves the text's width out of the row's size, so a long book title
    // cannot push the page wider. The value gets the space left beside the label, and text that
    // does not fit is cut off.
    v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(v, 1);
    col->addLayout(l);
    if (line) {
        auto *rule = new QWidget;
        rule->setFixedHeight(1);
        rule->setAttribute(Qt::WA_StyledBackground);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark)));
        col->addWidget(rule);
    }
    return row;
}

QWidget *statsBody(const LearnedWordDto &word)
{
    const bool dark = DesignTokens::isDark();
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(statRow(Icons::book, QStringLiteral("所在词书"), word.wordbookTitle, true, dark));
    col->addWidget(
        statRow(Icons::school, QStringLiteral("学习模式"), learningModeLabel(word.learningMode), true, dark));
    // Each of the two time rows appears just when the record has that time, so a word lacking one
    // has a shorter list.
    if (word.firstLearnedAt)
        col->addWidget(statRow(Icons::calendar_today, QStringLiteral("首次学习"),
            WordDetailController::formatDateTime(*word.firstLearnedAt), true, dark));
    if (word.lastLearnedAt)
        col->addWidget(statRow(Icons::restore, QStringLiteral("最近复习"),
            WordDetailController::formatDateTime(*word.lastLearnedAt), false, dark));
    return body;
}

} // namespace

// The controller must not be null: its observable is read while the base class is being
// constructed. The guard covers the later case, a tap after the controller has been destroyed.
GrammarSection::GrammarSection(const LearnedWordDto &word, WordDetailController *controller, QWidget *parent)
    : ExpandableSection(
        Icons::menu_book, DesignTokens::secondary(), QStringLiteral("语法与变格"), grammarBody(word),
        controller->isGrammarExpanded,
        [guard = QPointer<WordDetailController>(controller)] {
            if (guard)
                guard->toggleGrammarExpanded();
        },
        parent)
{
    setObjectName(QStringLiteral("grammarSection"));
}

// The fixed height of 280 px keeps the embedded tab from growing or shrinking the page with its
// content.
CommunityPronunciationSection::CommunityPronunciationSection(const LearnedWordDto &word, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("communityPronunciation"));
    setFixedHeight(280);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new WordPronunciationTab(word.wordId, word.word));
}

// Needs a non-null controller for the same reason as GrammarSection. The figures come from `word`
// at construction, so expanding the section does not refresh them.
LearningStatsSection::LearningStatsSection(
    const LearnedWordDto &word, WordDetailController *controller, QWidget *parent)
    : ExpandableSection(
        Icons::bar_chart, P::amber(), QStringLiteral("学习统计"), statsBody(word), controller->isStatsExpanded,
        [guard = QPointer<WordDetailController>(controller)] {
            if (guard)
                guard->toggleStatsExpanded();
        },
        parent)
{
    setObjectName(QStringLiteral("learningStats"));
}
