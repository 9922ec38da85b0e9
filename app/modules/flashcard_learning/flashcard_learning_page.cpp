/*
 * Builds the flashcard page and connects its controls to the controller, which holds the deck and
 * the run's state. The app bar is made first and framed together with the body. Both ways out, the
 * bar's back button and the back guard, end in the controller's backAndSaveRecords. Handlers hold
 * guarded pointers and do nothing once the page or controller is gone, and a subscription keeps
 * the loop playback button in step with its service.
 */
#include "modules/flashcard_learning/flashcard_learning_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/back_guard.h"
#include "framework/container.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/views/brainwash_settings_dialog.h"
#include "modules/flashcard_learning/views/flashcard_learning_body.h"
#include "widgets/app_bar_factory.h"
#include "widgets/feedback/word_feedback_bottom_sheet.h"
#include "widgets/grow_with_text.h"
#include "widgets/page_frame.h"
#include "widgets/tap_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// The controller is kept as a reference, so the route's dependencies must be registered before the
// page is made.
FlashcardLearningPage::FlashcardLearningPage(QWidget *parent)
    : QWidget(parent), m_controller(fw::Container::instance().find<FlashcardController>())
{
    setObjectName(QStringLiteral("FlashcardLearningPage"));
    m_appBar = _buildAppBar();
    QVBoxLayout *body = framePage(this, m_appBar);
    QPointer<FlashcardLearningPage> self(this);
    m_body = new FlashcardLearningBody(&m_controller, [self] {
        if (self)
            self->_showBrainwashSettings();
    });
    body->addWidget(m_body, 1);
    QPointer<FlashcardController> controller(&m_controller);
    // System back requests take the same path as the bar's back button, so neither way of leaving
    // skips the saving.
    fw::setBackGuard(this, [controller] {
        if (controller)
            controller->backAndSaveRecords();
    });
}

// Creates the bar and its buttons. It reads the controller's mode and loop playback state, so
// m_controller must already be bound when it runs.
QWidget *FlashcardLearningPage::_buildAppBar()
{
    QPointer<FlashcardController> c(&m_controller);
    QPointer<FlashcardLearningPage> self(this);
    // The slash badge: "斩" in a primary-framed tint.
    auto *slash = new TapArea;
    slash->setObjectName(QStringLiteral("slashBadge"));
    slash->setToolTip(QStringLiteral("斩词"));
    GrowWithText::size(slash, { 36, 36 });
    slash->setCursor(Qt::PointingHandCursor);
    auto *sv = new QVBoxLayout(slash);
    sv->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(QStringLiteral("斩"));
    glyph->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(glyph, 16, QFont::Bold);
    // The colour %1 fills both the text and the border. HexArgb writes the alpha into the
    // background's name; a plain name() would drop it and paint a solid fill behind a glyph of the
    // same colour.
    glyph->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1.5px solid %1; border-radius: 10px;")
            .arg(DesignTokens::primary().name(), withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    sv->addWidget(glyph);
    slash->onTap = [c] {
        // A tap does nothing on an empty deck or after the run has ended, when there is no current
        // word left to act on.
        if (c && !c->flashcards.isEmpty() && !c->isCompleted())
            fw::fireAndForget(c->slashCurrentWord(), QStringLiteral("FlashcardLearningPage.slash"));
    };
    auto *feedback = new UnifiedAppBarButton(
        Icons::warning,
        [c] {
            if (!c || c->flashcards.isEmpty())
                return;
            // The card is looked up at the moment of the tap, so the report describes the word on
            // show then, along with the study mode, card type and part of speech.
            const std::optional<FlashcardData> card = c->currentFlashcard();
            if (!card)
                return;
            WordFeedbackBottomSheet::show(card->word, QVariant(card->id), card->translation, card->pronunciation,
                { { QStringLiteral("学习模式"),
                      c->isReviewMode ? QStringLiteral("复习模式") : QStringLiteral("新学模式") },
                    { QStringLiteral("闪卡类型"),
                        c->isSentenceMode ? QStringLiteral("句子模式") : QStringLiteral("单词模式") },
                    { QStringLiteral("词性"), card->partOfSpeech.value_or(QStringLiteral("未知")) } });
        },
        QStringLiteral("反馈错误"));
    feedback->setObjectName(QStringLiteral("feedbackButton"));
    auto *brainwash = new UnifiedAppBarButton(
        Icons::psychology,
        [self] {
            if (self)
                self->_showBrainwashSettings();
        },
        QStringLiteral("单词洗脑"), false, DesignTokens::primary());
    brainwash->setObjectName(QStringLiteral("brainwashButton"));
    auto *gap = new QWidget;
    gap->setFixedWidth(8);
    UnifiedAppBar *bar
        = AppBarFactory::standard(m_controller.isSentenceMode ? QStringLiteral("句子闪卡") : QStringLiteral("单词闪卡"),
            { slash, gap, feedback, brainwash }, nullptr, nullptr, [c] {
                if (c)
                    c->backAndSaveRecords();
            });
    // The brain is full while loop playback runs, and faint otherwise.
    auto *fade = new QGraphicsOpacityEffect(brainwash);
    brainwash->setGraphicsEffect(fade);
    // Sets the starting look from the current state; the subscription below handles later changes.
    fade->setOpacity(m_controller.isBrainwashMode() ? 1.0 : 0.6);
    // The button owns the effect and deletes it with itself, so the subscriber holds a guarded
    // pointer.
    QPointer<QGraphicsOpacityEffect> effect(fade);
    m_brainwashWatch = m_controller.brainwashService().isBrainwashMode.subscribe(this, [effect](bool on) {
        if (effect)
            effect->setOpacity(on ? 1.0 : 0.6);
    });
    return bar;
}

// Shared by the app bar button and the body's callback. The controller is looked up in the
// container on each call, and without one no dialog opens.
void FlashcardLearningPage::_showBrainwashSettings()
{
    auto *controller = fw::Container::instance().tryFind<FlashcardController>();
    if (!controller)
        return;
    fw::fireAndForget(BrainwashSettingsDialog::present(controller), QStringLiteral("FlashcardLearningPage.brainwash"));
}
