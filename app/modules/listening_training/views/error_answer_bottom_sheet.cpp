/*
 * Builds the modal sheet shown after a wrong dictation answer and waits until it closes. The
 * coroutine copies the current question and typed answer from the controller, stacks two answer
 * boxes, an optional translation and two buttons in a panel, then presents that panel on the
 * window's modal layer. Boxes and buttons share one tap area type that ties a release to a press
 * on the same widget. What the learner chooses travels through the button callbacks, not through
 * the value the modal layer returns.
 */
#include "modules/listening_training/views/error_answer_bottom_sheet.h"

#include "design/icons.h"
#include "design/theme_carry.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/views/listening_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/tap_area.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

namespace P = ListeningPalette;

/// A tappable part of the sheet (its buttons, the correct answer's box): it acts on a click that
/// began on it, so a release left over from the tap that opened the sheet does not press what
/// appeared under the pointer.
class SheetTapArea : public TapArea {
public:
    using TapArea::TapArea;

protected:
    // Arms the area for the left button only; a press with another button disarms it, so its
    // release does nothing here.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
        // An area that acts on nothing leaves the press to the sheet beneath.
        if (onTap)
            event->accept();
        else
            TapArea::mousePressEvent(event);
    }
    // A release reaches the base class only if a left press armed this area before it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_pressed)
            return;
        // Cleared before the base handler runs, so one press counts once and no member is touched
        // after a tap that may close the sheet.
        m_pressed = false;
        TapArea::mouseReleaseEvent(event);
    }

private:
    bool m_pressed = false;
};

// With an empty onTap the box is plain text; otherwise it also gets the search icon, the hint line
// and the hand cursor, so the look matches whether a tap does anything.
QWidget *answerBox(const QString &label, const QString &text, const QColor &colour, bool dark, bool isCrossed,
    std::function<void()> onTap)
{
    auto *box = new SheetTapArea;
    box->setObjectName(QStringLiteral("answerBox"));
    // Both boxes share one object name, which the style sheet selector needs; this property tells
    // them apart.
    box->setProperty("boxLabel", label);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#answerBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(P::faint(dark).name(QColor::HexArgb), P::tint(colour, 0.4).name(QColor::HexArgb)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 10, 14, 12);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(FavoritesUi::label(label, 12, QFont::Medium, P::tint(colour, 0.75)));
    if (onTap)
        head->addWidget(new GlyphIcon(Icons::search, 12, P::tint(colour, 0.75)));
    head->addStretch(1);
    col->addLayout(head);
    // A blank stands in for an empty text, so the line keeps its height.
    QLabel *t = FavoritesUi::label(text.isEmpty() ? QStringLiteral(" ") : text, 20, QFont::Bold, colour);
    t->setObjectName(QStringLiteral("answerBoxText"));
    t->setWordWrap(true);
    QFont f = t->font();
    f.setStrikeOut(isCrossed);
    t->setFont(f);
    col->addWidget(t);
    if (onTap) {
        col->addWidget(FavoritesUi::label(QStringLiteral("点击可快速查词"), 11, QFont::Normal, P::tint(colour, 0.7)));
        box->setCursor(Qt::PointingHandCursor);
        // Moved only here, after both tests of onTap above, because a moved-from function can no
        // longer be relied on to tell whether an action was given.
        box->onTap = std::move(onTap);
    }
    return box;
}

// The primary button takes the accent fill with its matching text colour, the other the faint fill
// with the main text colour. The stretches on both sides keep icon and label centred together.
QWidget *actionButton(IconName icon, bool dark, bool primary, const QString &label, std::function<void()> action)
{
    auto *b = new SheetTapArea;
    b->setObjectName(QStringLiteral("sheetButton"));
    b->setProperty("buttonLabel", label);
    b->setFixedHeight(56);
    b->setCursor(Qt::PointingHandCursor);
    b->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = primary ? DesignTokens::primary() : P::faint(dark);
    const QColor text = primary ? P::onFill() : DesignTokens::mainText(dark);
    b->setStyleSheet(
        QStringLiteral("#sheetButton { background: %1; border-radius: 16px; }").arg(fill.name(QColor::HexArgb)));
    auto *l = new QHBoxLayout(b);
    l->addStretch(1);
    l->addWidget(new GlyphIcon(icon, 20, text));
    l->addWidget(FavoritesUi::label(label, 16, QFont::DemiBold, text));
    l->addStretch(1);
    b->onTap = std::move(action);
    return b;
}

} // namespace

QCoro::Task<> ErrorAnswerBottomSheet::show(ListeningTrainingController *controller, std::function<void()> onNext)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !controller || !controller->currentQuestion())
        co_return;
    const bool dark = DesignTokens::isDark();
    // Question and answer are copies, so the sheet's texts do not depend on the controller's state
    // changing while it is open.
    const ListeningQuestion question = *controller->currentQuestion();
    const QString answer = controller->userAnswer();
    QWidget *sheet = FavoritesUi::panel(24, DesignTokens::cardColor(dark), P::border(dark));
    sheet->setProperty("role", QStringLiteral("errorAnswerSheet"));
    // The dictation's own faint fills and lines follow a switch like the tokens.
    using Role = ThemeCarry::Role;
    const QColor handleLight = P::tint(DesignTokens::secondaryText(false), 0.3);
    const QColor handleDark = P::tint(DesignTokens::secondaryText(true), 0.3);
    // Each pair gives the light colour first and the dark one second, whichever theme is active
    // now. A new colour of the dictation's own used in this sheet needs its pair here too.
    ThemeCarry::usePairs(sheet,
        { { P::faint(false), P::faint(true), Role::surface }, { P::border(false), P::border(true), Role::line },
            { handleLight, handleDark, Role::surface } });
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(20, 10, 20, 24);
    col->setSpacing(14);
    QWidget *handle = FavoritesUi::panel(2, P::tint(DesignTokens::secondaryText(dark), 0.3), Qt::transparent, 0);
    handle->setFixedSize(40, 4);
    col->addWidget(handle, 0, Qt::AlignHCenter);
    auto *heading = new QHBoxLayout;
    heading->addStretch(1);
    heading->addWidget(new GlyphIcon(Icons::sentiment_dissatisfied, 24, P::danger()));
    heading->addWidget(FavoritesUi::label(QStringLiteral("还需要再努力一下"), 18, QFont::Bold, P::danger()));
    heading->addStretch(1);
    col->addLayout(heading);
    col->addWidget(answerBox(QStringLiteral("您的输入"), answer, P::danger(), dark, true, {}));
    const QString correct = question.text;
    // The text is captured by value, so the lookup does not reach back into the controller's
    // current question.
    col->addWidget(answerBox(QStringLiteral("正确答案"), correct, P::success(), dark, false,
        [correct] { wordQueryBottomSheetManager().openWordQueryBottomSheet(correct); }));
    if (question.translation) {
        QLabel *t = FavoritesUi::label(
            QStringLiteral("翻译: ") + *question.translation, 14, QFont::Normal, DesignTokens::secondaryText(dark));
        t->setObjectName(QStringLiteral("sheetTranslation"));
        t->setAlignment(Qt::AlignCenter);
        t->setWordWrap(true);
        t->setContentsMargins(10, 8, 10, 8);
        t->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 10px;").arg(P::faint(dark).name(QColor::HexArgb)));
        col->addWidget(t);
    }
    // The callbacks hold guarded pointers, since the sheet or the controller may be destroyed
    // before a tap arrives.
    QPointer<QWidget> self(sheet);
    QPointer<ListeningTrainingController> guard(controller);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(actionButton(Icons::refresh, dark, false, QStringLiteral("重新填写"), [self, guard] {
        // The sheet is closed before the answer is reset, and the controller is tested only after
        // that, at the moment it is used.
        FavoritesUi::closeOverlay(self);
        if (guard)
            guard->retryAnswer();
    }));
    buttons->addWidget(actionButton(Icons::arrow_forward, dark, true, QStringLiteral("下一题"), [self, onNext] {
        FavoritesUi::closeOverlay(self);
        if (onNext)
            onNext();
    }));
    col->addLayout(buttons);
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.9;
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(sheet, options);
    // The result is dropped because the buttons have already acted through their callbacks; a
    // sheet dismissed in another way neither retries nor moves on from here.
    co_await std::move(shown);
}
