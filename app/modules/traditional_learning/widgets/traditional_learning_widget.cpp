/*
 * Shows one question as a card with the prompt, a list of options and a bar with the previous and
 * confirm buttons, all built from one Params value. A tap gives haptic feedback and calls back; it
 * does not touch the selection, which _rebuild reads from Params. _rebuild runs at construction,
 * on a theme change and when a resize flips between the stacked and the side-by-side layout. In
 * between, an event filter on the card fits the prompt's font to the width the card really has.
 */
#include "modules/traditional_learning/widgets/traditional_learning_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/platform/haptics.h"
#include "modules/learning_run/traditional_box.h"
#include "modules/learning_run/traditional_learning_palette.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/scroll_places.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/word_stress_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Takes the weight before the colour, the reverse of vocabularyLabel, to which it passes both on.
QLabel *questionLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    return vocabularyLabel(text, size, colour, weight);
}

QScrollArea *questionScroll(QWidget *content)
{
    content->setAttribute(Qt::WA_TranslucentBackground);
    return makeTransparentScrollArea(content);
}

// The card takes the width it is given, up to its maximum, and stays centred: an aligned
// widget would keep its narrow size hint.
QHBoxLayout *questionCentred(QWidget *card)
{
    // The stretch of 1000 against 1 and 1 gives the card practically the whole row until its
    // maximum width stops it. In a row 700 wide a card limited to 600 is left with about 50 on
    // each side.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(card, 1000);
    row->addStretch(1);
    return row;
}

void questionOpenLookup(const QString &word)
{
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word);
}

} // namespace

TraditionalLearningWidget::TraditionalLearningWidget(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("TraditionalLearningWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a parent, 400 by 800 stands in and gives the stacked layout. This is a first guess:
    // resizeEvent decides again from the size of the window.
    m_large = usesLargeLayout(parent ? parent->size() : QSize(400, 800));
    _rebuild();
    // The boxes paint colours laid when they were built: built again from the question, which
    // holds all they show.
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
}

// Side by side needs both a width of 600 or more and a window wider than tall. 1024 by 768
// qualifies; 800 by 1200 does not, and neither does 600 by 600, since equal sides are not enough.
bool TraditionalLearningWidget::usesLargeLayout(QSize window)
{
    return window.width() >= 600 && window.width() > window.height();
}

// Counts up from 'A', so 0 gives A and 3 gives D. The index has to lie between 0 and 25, as the
// characters after 'Z' are no letters.
QString TraditionalLearningWidget::optionLetter(int index)
{
    return QString(QChar(u'A' + index));
}

QString TraditionalLearningWidget::confirmText() const
{
    // Tests whether an index is present, not its value, so choosing the first option, index 0,
    // counts as a choice.
    return m_params.selectedIndex ? QStringLiteral("确定答案") : QStringLiteral("请选择答案");
}

void TraditionalLearningWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWidget *window = this->window();
    const bool large = usesLargeLayout(window ? window->size() : event->size());
    // Only a flip of the layout rebuilds. Other size changes are left to the layouts and, for the
    // prompt's font, to eventFilter.
    if (large != m_large) {
        m_large = large;
        _rebuild();
    }
}

// Watches the card's resize events without consuming them. The card's padding is taken off before
// the size is chosen: at the maximum of 600, the 24 on either side leave at most 552 for the
// prompt. A replaced card may still exist until its deferred deletion, but it no longer equals
// m_card and is ignored.
bool TraditionalLearningWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The prompt follows the room the card leaves it, which only the laid-out card knows.
    if (watched == m_card && event->type() == QEvent::Resize && m_prompt) {
        const QMargins padding = m_card->layout() ? m_card->layout()->contentsMargins() : QMargins();
        const qreal size = promptFontSize(m_card->contentsRect().marginsRemoved(padding).width());
        // Setting a font asks for a new layout, which can resize the card and lead back here.
        // Skipping an unchanged size ends that circle.
        if (AppFont::unscaledPixelSize(m_prompt) != size)
            AppFont::setScaledFont(m_prompt, m_prompt->font(), size);
    }
    return QWidget::eventFilter(watched, event);
}

void TraditionalLearningWidget::_rebuild()
{
    // Built again in place, it shows where the learner had scrolled to.
    const QList<int> places = ScrollPlaces::of(m_content);
    // Deletion is deferred, so a rebuild that starts inside one of the old widgets' handlers does
    // not destroy it under its own call. The old content is hidden and taken out of the layout
    // because it lives on until the event loop runs. The scroll places have to be read before
    // this.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *root = new QVBoxLayout(m_content);
    root->setContentsMargins(0, 0, 0, 0);
    // Stacked, the card and the options scroll as one column above a fixed bar. Side by side, each
    // half scrolls on its own and the bar sits under the options only, so a long list moves
    // neither the question nor the buttons.
    if (!m_large) {
        auto *column = new QWidget;
        auto *v = new QVBoxLayout(column);
        v->setContentsMargins(20, 16, 20, 16);
        v->setSpacing(24);
        v->addLayout(questionCentred(_buildQuestionSection()));
        v->addWidget(_buildOptionsSection());
        v->addStretch(1);
        root->addWidget(questionScroll(column), 1);
        root->addWidget(_buildBottomButton());
    } else {
        // Either width may qualify, the widget's own or the window's, since during construction
        // the widget does not have its final size yet.
        const bool desktop = width() >= 1200 || (window() && window()->width() >= 1200);
        auto *frame = new QWidget;
        frame->setMaximumWidth(desktop ? 1200 : 1000);
        auto *row = new QHBoxLayout(frame);
        const int margin = desktop ? 32 : 24;
        row->setContentsMargins(margin, margin, margin, margin);
        row->setSpacing(32);
        auto *left = new QWidget;
        auto *lv = new QVBoxLayout(left);
        lv->addLayout(questionCentred(_buildQuestionSection()));
        lv->addStretch(1);
        row->addWidget(questionScroll(left), 6);
        auto *right = new QWidget;
        auto *rv = new QVBoxLayout(right);
        rv->setContentsMargins(0, 0, 0, 0);
        auto *optionsHolder = new QWidget;
        auto *ov = new QVBoxLayout(optionsHolder);
        ov->addWidget(_buildOptionsSection());
        ov->addStretch(1);
        rv->addWidget(questionScroll(optionsHolder), 1);
        rv->addWidget(_buildBottomButton());
        // The halves share the width 6 to 5. In a frame of 1000, margins of 48 and the gap of 32
        // leave 920, so the question gets about 502 and the options about 418.
        row->addWidget(right, 5);
        // Centred, up to its maximum width.
        auto *centre = new QHBoxLayout;
        centre->addStretch(1);
        centre->addWidget(frame, 100);
        centre->addStretch(1);
        root->addLayout(centre, 1);
    }
    layout()->addWidget(m_content);
    ScrollPlaces::restore(m_content, places);
}

// Builds the question card and records it, together with its prompt, for eventFilter. What stands
// under the prompt depends on the language of the prompt and on whether Params names a separate
// answer word.
QWidget *TraditionalLearningWidget::_buildQuestionSection()
{
    const bool dark = DesignTokens::isDark();
    const bool ru = m_params.language == QStringLiteral("ru");
    auto *card = new TraditionalBox(28);
    card->setObjectName(QStringLiteral("questionCard"));
    card->setFill(DesignTokens::cardColor(dark));
    card->setBorder(withOpacity(DesignTokens::primary(), 0.12), 1);
    card->setMinimumWidth(280);
    card->setMaximumWidth(600);
    // The expanding policy lets the row from questionCentred widen the card beyond its size hint,
    // within the limits of 280 and 600.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(24, 24, 24, 28);
    v->setSpacing(14);

    auto *head = new QHBoxLayout;
    auto *tag = new TraditionalBox(10);
    tag->setFill(withOpacity(DesignTokens::primary(), 0.12));
    auto *tagRow = new QHBoxLayout(tag);
    tagRow->setContentsMargins(10, 4, 10, 4);
    QLabel *tagText = questionLabel(
        ru ? QStringLiteral("俄语") : QStringLiteral("中文"), 12, QFont::DemiBold, DesignTokens::primary());
    tagText->setObjectName(QStringLiteral("languageTag"));
    tagRow->addWidget(tagText);
    head->addWidget(tag);
    head->addStretch(1);
    AudioPlayButton::Params play;
    play.size = 36;
    // Holds its own copy of the callback, so the button does not reach back into this widget. The
    // body awaits nothing, so a tap runs onPlay to its end before control returns, and with no
    // callback set the tap does nothing.
    play.onTap = [onPlay = m_params.onPlay]() -> QCoro::Task<> {
        if (onPlay)
            onPlay();
        co_return;
    };
    auto *speaker = new AudioPlayButton(play);
    speaker->setObjectName(QStringLiteral("playButton"));
    head->addWidget(speaker);
    v->addLayout(head);

    // The card has no real width yet, so the font starts from the card's maximum of 600. The first
    // resize event that reaches eventFilter replaces it with the size for the actual width.
    auto *prompt = new ClickableWord(
        m_params.prompt, promptFontSize(card->maximumWidth()), ru, &questionOpenLookup, true, Qt::AlignHCenter);
    prompt->setObjectName(QStringLiteral("prompt"));
    v->addWidget(prompt, 0, Qt::AlignHCenter);
    // Both members are set before the filter is installed, so the filter finds a card and a prompt
    // that belong together.
    m_card = card;
    m_prompt = prompt;
    card->installEventFilter(this);

    // With an answer word given, the pronunciation row is about that word and not about the
    // prompt. A stored, non-empty pronunciation is used first; without one the row gets nullopt
    // and a true flag, provided the prompt is "ru" or an answer word exists. Otherwise there is no
    // row.
    const QString ipaWord = m_params.answerWord.value_or(m_params.prompt);
    if (m_params.pronunciation && !m_params.pronunciation->isEmpty()) {
        v->addWidget(new PronunciationDisplayWidget(m_params.pronunciation, ipaWord, QStringLiteral("ru"), false), 0,
            Qt::AlignHCenter);
    } else if (ru || m_params.answerWord) {
        v->addWidget(
            new PronunciationDisplayWidget(std::nullopt, ipaWord, QStringLiteral("ru"), true), 0, Qt::AlignHCenter);
    }
    // The stress line describes the prompt itself, so it is left out as soon as the pronunciation
    // row speaks of another word.
    if (ru && !m_params.answerWord) {
        WordStressWidget::Params stress;
        stress.word = m_params.prompt;
        stress.fontSize = 15;
        stress.textColor = DesignTokens::primary();
        stress.alignment = Qt::AlignHCenter;
        v->addWidget(new WordStressWidget(stress), 0, Qt::AlignHCenter);
    }
    return card;
}

QWidget *TraditionalLearningWidget::_buildOptionsSection()
{
    const bool dark = DesignTokens::isDark();
    auto *holder = new QWidget;
    auto *v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    for (int i = 0; i < m_params.options.size(); ++i) {
        // An empty optional equals no index, so before the first choice no row is marked.
        const bool selected = m_params.selectedIndex == i;
        auto *row = new TraditionalBox(18);
        row->setObjectName(QStringLiteral("option_%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        row->setFill(DesignTokens::cardColor(dark));
        row->setBorder(
            selected ? TraditionalPalette::violet() : withOpacity(DesignTokens::primary(), dark ? 0.2 : 0.15),
            selected ? 2.5 : 1.5);
        // A minimum and not a fixed height: the option's text wraps, and a long one makes its row
        // taller.
        row->setMinimumHeight(60);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 12, 16, 12);
        h->setSpacing(14);
        auto *badge = new TraditionalBox(16);
        badge->setFixedSize(32, 32);
        badge->setFill(selected ? DesignTokens::primary() : withOpacity(DesignTokens::primary(), 0.1));
        auto *bl = new QHBoxLayout(badge);
        bl->setContentsMargins(0, 0, 0, 0);
        QLabel *letter = questionLabel(
            optionLetter(i), 14, QFont::Bold, selected ? TraditionalPalette::white() : DesignTokens::primary());
        letter->setAlignment(Qt::AlignCenter);
        bl->addWidget(letter);
        h->addWidget(badge);
        QLabel *text = questionLabel(m_params.options.at(i).text, 16, selected ? QFont::DemiBold : QFont::Normal,
            selected ? TraditionalPalette::violet() : DesignTokens::mainText(dark));
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("optionText"));
        h->addWidget(text, 1);
        if (selected)
            h->addWidget(new GlyphIcon(Icons::radio_button_checked, 22, TraditionalPalette::violet()));
        // The index is copied for each row, while the callback is looked up in m_params at the
        // moment of the tap. The callback comes last on purpose to be kept so: nothing after it
        // relies on this widget still being there, should the callback replace the page.
        row->onTap = [this, i] {
            fw::Haptics::instance().perform(fw::Haptics::Kind::selectionClick);
            if (m_params.onOptionTap)
                m_params.onOptionTap(i);
        };
        v->addWidget(row);
    }
    return holder;
}

// Builds the two buttons, which share the width 1 to 2: a bar 352 wide less 40 of margins and the
// gap of 12 leaves 300, so 100 and 200. A disabled widget receives no mouse input in Qt, so
// neither handler has to check again whether its button may be used.
QWidget *TraditionalLearningWidget::_buildBottomButton()
{
    const bool dark = DesignTokens::isDark();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(20, 12, 20, 16);
    h->setSpacing(12);

    auto *previous = new TraditionalBox(18);
    previous->setObjectName(QStringLiteral("previousButton"));
    previous->setFixedHeight(54);
    previous->setFill(DesignTokens::cardColor(dark));
    previous->setBorder(withOpacity(DesignTokens::primary(), 0.25), 1.5);
    auto *ph = new QHBoxLayout(previous);
    ph->addStretch(1);
    ph->addWidget(new GlyphIcon(Icons::arrow_back, 18, DesignTokens::primary()));
    ph->addWidget(questionLabel(QStringLiteral("上一个"), 15, QFont::Bold, DesignTokens::primary()));
    ph->addStretch(1);
    previous->setEnabled(m_params.canGoBack);
    if (!m_params.canGoBack)
        previous->setDimmed(0.5);
    previous->onTap = [this] {
        fw::Haptics::instance().perform(fw::Haptics::Kind::lightImpact);
        if (m_params.onPrevious)
            m_params.onPrevious();
    };
    h->addWidget(previous, 1);

    // One flag decides the fill, the icon and whether the button is enabled, and confirmText tests
    // the same optional, so the button's look and its behaviour change together.
    const bool ready = m_params.selectedIndex.has_value();
    auto *confirm = new TraditionalBox(18);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setFixedHeight(54);
    if (ready)
        confirm->setFill(DesignTokens::primary(), DesignTokens::secondary());
    else
        confirm->setFill(withOpacity(TraditionalPalette::grey(), 0.6));
    auto *ch = new QHBoxLayout(confirm);
    ch->addStretch(1);
    ch->addWidget(new GlyphIcon(ready ? Icons::check : Icons::touch_app, 18, TraditionalPalette::white()));
    QLabel *label = questionLabel(confirmText(), 16, QFont::Bold, TraditionalPalette::white());
    label->setObjectName(QStringLiteral("confirmText"));
    ch->addWidget(label);
    ch->addStretch(1);
    confirm->setEnabled(ready);
    confirm->onTap = [this] {
        fw::Haptics::instance().perform(fw::Haptics::Kind::mediumImpact);
        if (m_params.onConfirm)
            m_params.onConfirm();
    };
    h->addWidget(confirm, 2);
    return bar;
}
