// The spelling screen's wrong-answer sheet.
#include "modules/progressive_learning/stages/spelling_stage.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "widgets/glyph_icon.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Values start at 1 because the closing callback uses 0 for a sheet that went away without either
// button.
enum SpellingSheetAction { spellingRetry = 1, spellingNext = 2 };

// Makes a wrapping label with no parent; it belongs to nobody until the caller adds it to a
// layout. The colour goes in through the palette's WindowText role, so the label carries no style
// sheet of its own.
QLabel *spellingSheetLabel(const QString &text, qreal px, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, px, weight);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// Presents the sheet, waits for it to close, then hands the result to `done`. The arguments are
// taken by value so that they live in the coroutine's frame across the wait. `layer` is used
// before the first suspension and has to be alive on entry.
QCoro::Task<> spellingSheetRoad(QPointer<SpellingStage> stage, QPointer<fw::ModalLayer> layer, QWidget *sheet,
    std::function<void(std::optional<QVariant>)> done)
{
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    QCoro::Task<std::optional<QVariant>> shown = layer->present(sheet, options);
    const std::optional<QVariant> value = co_await std::move(shown);
    // The stage can be destroyed while the sheet is open. `done` uses its stage pointer without a
    // test, so this check is what guards it.
    if (stage)
        done(value);
}
} // namespace

// Builds the sheet without a parent; the caller passes it on to the modal layer. `close` is given
// the chosen SpellingSheetAction and may run long after this function has returned.
QWidget *SpellingStage::_buildErrorBottomSheetContent(
    const QString &answer, const QString &word, std::function<void(int)> close)
{
    namespace P = ProgressiveStagePalette;
    const bool dark = DesignTokens::isDark();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("spellingErrorSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the rounded top corners off the child widgets. It
    // matches the object name set above, so the two must change together.
    sheet->setStyleSheet(QStringLiteral(
        "#spellingErrorSheet { background: %1; border-top-left-radius: 24px; border-top-right-radius: 24px; }")
                             .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(16);
    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    // A radius of 2 is half the handle's height of 4, which gives it round ends.
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(DividerLine::css(dark)));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::cancel, 26, P::red(), sheet));
    header->addWidget(spellingSheetLabel(QStringLiteral("拼写错误"), 18, QFont::Bold, P::red()), 1);
    column->addLayout(header);

    column->addWidget(
        spellingSheetLabel(QStringLiteral("您的答案"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    // An empty answer shows the placeholder instead, so the red line is never blank.
    QLabel *yours
        = spellingSheetLabel(answer.isEmpty() ? QStringLiteral("（未完成）") : answer, 20, QFont::DemiBold, P::red());
    yours->setText(WordDetailStageWidgets::breakable(yours->text()));
    yours->setObjectName(QStringLiteral("userAnswer"));
    // Tests `answer`, not the label, which holds the placeholder by now: the placeholder must not
    // be struck out. Changing a copy of the font keeps the size and weight already set.
    if (!answer.isEmpty()) {
        QFont f = yours->font();
        f.setStrikeOut(true);
        yours->setFont(f);
    }
    column->addWidget(yours);
    auto *correctBox = new QWidget;
    correctBox->setObjectName(QStringLiteral("correctAnswerCard"));
    correctBox->setAttribute(Qt::WA_StyledBackground);
    // HexArgb writes the alpha into the colour string; a plain #RRGGBB name would turn the 0.1
    // tint into solid green.
    correctBox->setStyleSheet(QStringLiteral("#correctAnswerCard { background: %1; border-radius: 14px; }")
                                  .arg(withOpacity(P::green(), 0.1).name(QColor::HexArgb)));
    auto *correctColumn = new QVBoxLayout(correctBox);
    correctColumn->setContentsMargins(16, 12, 16, 12);
    correctColumn->addWidget(spellingSheetLabel(QStringLiteral("正确拼写"), 13, QFont::Normal, P::green()));
    auto *right = new ClickableWord(
        word, 26, true, [](const QString &w) { WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(w); },
        true);
    right->setObjectName(QStringLiteral("correctWord"));
    right->setWordWrap(true);
    // Set after construction, so the label shows the processed text while the constructor still
    // received the plain word.
    right->setText(WordDetailStageWidgets::breakable(word));
    correctColumn->addWidget(right);
    column->addWidget(correctBox);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *retry = new QPushButton(QStringLiteral("再次拼写"));
    retry->setObjectName(QStringLiteral("retrySpelling"));
    retry->setIcon(AppIcon::icon(Icons::refresh, DesignTokens::primary()));
    auto *next = new QPushButton(QStringLiteral("下一个"));
    next->setObjectName(QStringLiteral("nextSpelling"));
    next->setIcon(AppIcon::icon(Icons::arrow_forward, P::white()));
    for (QPushButton *b : { retry, next }) {
        b->setMinimumHeight(48);
        b->setCursor(Qt::PointingHandCursor);
        AppFont::setScaledFont(b, 15, QFont::Bold);
    }
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; }")
                             .arg(withOpacity(DesignTokens::primary(), 0.12).name(QColor::HexArgb),
                                 DesignTokens::primary().name(QColor::HexArgb)));
    next->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; }")
                            .arg(DesignTokens::primary().name(QColor::HexArgb), P::white().name(QColor::HexArgb)));
    // Each button holds its own copy of `close`, since the parameter is gone by the time of a
    // click. With the button as context, the connection ends when the button is destroyed.
    connect(retry, &QPushButton::clicked, retry, [close] { close(spellingRetry); });
    connect(next, &QPushButton::clicked, next, [close] { close(spellingNext); });
    buttons->addWidget(retry, 1);
    buttons->addWidget(next, 1);
    column->addLayout(buttons);
    return sheet;
}

// Opens the sheet and returns at once; the learner's choice is handled later in the callback
// passed to spellingSheetRoad. It needs a current window and a submitted answer.
void SpellingStage::_showErrorBottomSheet()
{
    ProgressiveSpellingHelper &helper = controller().spellingHelper();
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !helper.isSubmitted()) {
        // No sheet opens on this path, so the flag must not go on reporting one.
        _isErrorSheetShowing = false;
        return;
    }
    _isErrorSheetShowing = true;
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    // The buttons close the sheet with their action; the road below acts on it.
    auto sheetRef = std::make_shared<QPointer<QWidget>>();
    // The callback is needed before the sheet exists, so it reads the sheet from a shared holder
    // that is filled right after the build. Holder and layer are both QPointers: if either object
    // is gone, a click does nothing. The answer is read here, once, so the sheet keeps showing
    // what was submitted.
    QWidget *sheet = _buildErrorBottomSheetContent(shownAnswer(), m_word, [layer, sheetRef](int action) {
        if (layer && *sheetRef)
            layer->close(*sheetRef, action);
    });
    *sheetRef = sheet;
    QPointer<SpellingStage> self = this;
    // Copied because m_word may change while the sheet is open; a retry then still resets to the
    // word this sheet was about.
    const QString word = m_word;
    fw::fireAndForget(spellingSheetRoad(self, layer, sheet,
                          [self, word](std::optional<QVariant> value) {
                              // Not null here, as spellingSheetRoad tests the same stage just
                              // before the call.
                              SpellingStage *stage = self.data();
                              ProgressiveLearningController &c = stage->controller();
                              // "再次拼写" arrives as 1 and "下一个" as 2. A missing or invalid value
                              // becomes 0, which matches neither branch, so only the clean-up
                              // below runs.
                              const int action = value && value->isValid() ? value->toInt() : 0;
                              if (action == spellingRetry) {
                                  c.retrySpelling();
                                  stage->_resetState(word);
                              } else if (action == spellingNext) {
                                  c.skipSpellingWord();
                              }
                              // However it closed: no sheet, and the answer is open again.
                              stage->_isErrorSheetShowing = false;
                              // When the sheet closed without a button, this is the step that
                              // reopens the answer. The test avoids a second write if the
                              // controller has already cleared the flag.
                              if (c.spellingHelper().isSubmitted())
                                  c.spellingHelper().isSubmitted.set(false);
                              // Comes last, so the parts are refreshed after both flags have their
                              // final values.
                              stage->_refreshParts();
                          }),
        QStringLiteral("SpellingStage.sheet"));
}
