/*
 * Builds a selectable card for one word and blends its look between the plain and the selected
 * state. A card made with a controller writes taps to the controller's selection and follows that
 * selection back; a card made with a callback only reports taps, and its owner must call
 * setSelected. Either way setSelected drives a SelectionBlend, whose callback runs _paintSelection
 * to mix the colours for the current blend value.
 */
#include "modules/custom_wordbook/views/word_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/observable.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/selection_blend.h"
#include "widgets/shadow_under.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

WordCard::WordCard(WordRef word, CustomWordbookController *controller, QWidget *parent)
    : QWidget(parent), m_word(std::move(word))
{
    QPointer<CustomWordbookController> c(controller);
    // Must be set before _build, which passes it to the first setSelected so that an already
    // chosen word appears selected without an animation.
    m_selected = c && c->isSelected(m_word);
    // Changes only the controller's selection; the card's own look follows through the binding
    // below. With a null or destroyed controller a tap does nothing.
    m_onTap = [this, c] {
        if (!c)
            return;
        if (c->isSelected(m_word))
            c->removeWordFromSelection(m_word);
        else
            c->addWordToSelection(m_word);
    };
    _build();
    if (c)
        fw::bindView(this, { c->selectedWords.notifier() }, [this, c] {
            if (c)
                setSelected(c->isSelected(m_word));
        });
}

// A tap here does not change the card by itself: it stays as it is until the owner answers with
// setSelected.
WordCard::WordCard(WordRef word, bool selected, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), m_selected(selected), m_onTap(std::move(onTap))
{
    _build();
}

void WordCard::_build()
{
    setObjectName(QStringLiteral("WordCard"));
    setCursor(Qt::PointingHandCursor);
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new VocabularyPanel;
    m_card->setFill(&DesignTokens::cardColor);
    m_card->setRadius(cardRadius);
    // Lets mouse events pass through the panel and its labels to the card, whose release handler
    // then covers the whole surface.
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(m_card);
    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    m_box = new VocabularyPanel;
    m_box->setFixedSize(24, 24);
    m_box->setRadius(6);
    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_check = new GlyphIcon(Icons::check, 18, CustomWordbookPalette::onFill());
    boxLayout->addWidget(m_check, 0, Qt::AlignCenter);
    row->addWidget(m_box, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    // A null word still gives a valid card, with an empty word label and no translation or
    // explanation.
    QLabel *word = vocabularyLabel(m_word ? m_word->word : QString(), 20, DesignTokens::primary(), QFont::Bold);
    word->setObjectName(QStringLiteral("cardWord"));
    first->addWidget(word);
    if (m_word && m_word->pronunciation) {
        QLabel *sound = vocabularyLabel(
            QStringLiteral("/") + *m_word->pronunciation + QStringLiteral("/"), 14, DesignTokens::secondaryText(dark));
        QFont f = sound->font();
        f.setItalic(true);
        sound->setFont(f);
        first->addWidget(sound);
    }
    first->addStretch(1);
    texts->addLayout(first);
    if (m_word) {
        QLabel *translation = vocabularyLabel(m_word->translation, 15, DesignTokens::mainText(dark));
        translation->setWordWrap(true);
        texts->addWidget(translation);
        if (m_word->explanation && !m_word->explanation->isEmpty())
            texts->addWidget(vocabularyElidedLabel(*m_word->explanation, 2, 13, DesignTokens::secondaryText(dark)));
    }
    row->addLayout(texts, 1);
    // Has to follow the creation of the panel, box and check mark, because the first call paints
    // them at once. It also creates the blend that the shadow below reads.
    setSelected(m_selected);
    // The selected card's primary-tinted shadow comes in and goes with the selection.
    ShadowUnder::under(this, cardRadius, [this] {
        // The shadow's opacity grows with the blend: 0 when plain, 0.125 halfway and 0.25 when
        // fully selected.
        const qreal t = m_blend ? m_blend->value() : (m_selected ? 1 : 0);
        return QList<BoxShadow>{ { withOpacity(DesignTokens::primary(), selectedShadowOpacity * t), 12, { 0, 4 }, 0 } };
    });
    // The blend lays plain colours: lay them again for a new theme.
    ThemeWatch::onThemeChanged(this, [this] { _paintSelection(); });
}

void WordCard::setSelected(bool selected)
{
    m_selected = selected;
    if (!m_blend) {
        // Shown as it is when built; later changes blend over 200 ms.
        m_blend = new SelectionBlend(selected, this, [this] { _paintSelection(); });
        _paintSelection();
        return;
    }
    m_blend->setSelected(selected);
}

// Runs for the first display, for blend changes and after a theme change, so it reads the theme
// colours afresh each time. The value t goes from 0 (plain) to 1 (selected); at 0.5 the colours
// are mixed half and half and the border is 1.5 px wide. The check mark cannot blend, so it
// switches at the halfway point.
void WordCard::_paintSelection()
{
    const qreal t = m_blend ? m_blend->value() : (m_selected ? 1 : 0);
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    m_card->setBorder(SelectionBlend::mix(DesignTokens::getThemeBorderColor(dark), primary, t), 1 + t);
    m_card->setFill(SelectionBlend::mix(
        DesignTokens::cardColor(dark), CustomWordbookPalette::tint(primary, dark ? 0.16 : 0.06), t));
    m_box->setFill(SelectionBlend::mix(CustomWordbookPalette::tint(DesignTokens::cardColor(dark), 0), primary, t));
    m_box->setBorder(SelectionBlend::mix(CustomWordbookPalette::grey(), primary, t), 2);
    m_check->setVisible(t >= 0.5);
    // The shadow depends on the same t and needs its own repaint. The first call comes from _build
    // before the shadow is attached, hence the null test.
    if (ShadowUnder *shadow = ShadowUnder::of(this))
        shadow->update();
    update();
}

void WordCard::tap()
{
    if (m_onTap)
        m_onTap();
}

void WordCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the tap, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QWidget::mouseReleaseEvent(event);
}
