/*
 * Lets the learner put a sentence together: words tapped in the bank move to the answer area,
 * chips there can be tapped away or dragged to another place, and one button first checks and then
 * submits. The stage keeps the chosen words, the used bank keys and the checked flag. Its handlers
 * change that state and call rebuild(), and buildContent makes all widgets anew from it.
 * ReorderableWrap handles the long-press drag and only reports two indexes; the stage changes the
 * list. A new question object from the controller resets the state on the next build.
 */
#include "modules/progressive_learning/stages/sentence_reconstruction_stage.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/observable.h"
#include "framework/picture.h"
#include "framework/platform/haptics.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/stage_swipe_area.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "utils/screen_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/progress_spinner.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/wrap_row.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

// Exceptions end here, so a failing haptic call does not cut short the tap or check that asked for
// it.
void sentenceHaptic(fw::Haptics::Kind kind)
{
    try {
        fw::Haptics::instance().perform(kind);
    } catch (...) {
    }
}

QLabel *stageSentenceLabel(const QString &text, qreal px, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, px, weight);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

/// A chip or button of the sentence screen: a double click is one tap, so it never checks and
/// continues at once or removes two chips.
class SentenceTapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Qt's default handler passes a double click on as another press, which would end in a second
    // clicked(). Accepting the event without calling the base class drops that press.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};

/// What a chip shows of `word`: a very long word keeps its start and end around an ellipsis so
/// the chip fits a narrow row.
QString sentenceChipText(const QString &word)
{
    // Up to 24 characters stay whole; 25 or more become 11 + ellipsis + 11 = 23 characters. This
    // is for display only: handlers and comparisons must go on using the full word.
    return word.size() > 24 ? word.left(11) + QChar(0x2026) + word.right(11) : word;
}

// Colours are written as HexArgb because callers pass translucent ones, such as the 15 % tint of a
// checked chip.
QString sentenceChipStyle(const QColor &background, const QColor &text, const QColor &border)
{
    return QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1.5px solid %3; border-radius: 12px; padding: 6px 14px; }")
        .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb), border.name(QColor::HexArgb));
}

} // namespace

// ---- ReorderableWrap ------------------------------------------------------------------------

ReorderableWrap::ReorderableWrap(
    QList<QWidget *> children, std::function<void(int, int)> onReorder, int spacing, int runSpacing, QWidget *parent)
    : QWidget(parent), m_children(std::move(children)), m_onReorder(std::move(onReorder)), m_spacing(spacing),
      m_runSpacing(runSpacing)
{
    setObjectName(QStringLiteral("ReorderableWrap"));
    setProperty(StageSwipeArea::noSwipeProperty, true);
    // Runs from 0 to 1, and each step stores the value that paintEvent uses as the opacity of the
    // outline round the drop target.
    m_outline = new QVariantAnimation(this);
    m_outline->setDuration(outlineMs);
    m_outline->setStartValue(0.0);
    m_outline->setEndValue(1.0);
    connect(m_outline, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_outlineStrength = v.toDouble();
        update();
    });
    // The wrap becomes the parent of the chips. Their events are filtered only if there is a
    // reorder callback; without one the wrap just lays them out and no drag can start.
    for (QWidget *child : m_children) {
        child->setParent(this);
        if (m_onReorder)
            child->installEventFilter(this);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// One pass serves both measuring and placing, so the reported height matches the rows that are
// drawn. With both spacings 10 and width 300, chips of 120, 120 and 100 by 40 px get x 0 and 130;
// the third would end at 360, so it starts a new row at y 50, and the result is 90. Without
// children the height is 0.
int ReorderableWrap::layoutItems(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget *child : m_children) {
        const QSize hint = child->sizeHint();
        // The x > 0 test keeps a chip that is wider than the whole row at the start of its row;
        // without it such a chip would first leave an empty row behind. Its width is cut to the
        // row when it is placed.
        if (x > 0 && x + hint.width() > width) {
            x = 0;
            y += rowHeight + m_runSpacing;
            rowHeight = 0;
        }
        if (apply && child != m_ghost)
            child->setGeometry(x, y, std::min(hint.width(), width), hint.height());
        x += hint.width() + m_spacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight;
}

int ReorderableWrap::heightForWidth(int width) const
{
    return layoutItems(width, false);
}

QSize ReorderableWrap::sizeHint() const
{
    // Rows have no natural width, so the hint measures them at an assumed 300 px.
    return { 300, heightForWidth(300) };
}

void ReorderableWrap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems(width(), true);
}

// The chip under a point in wrap coordinates, or -1 in the gaps between chips and outside them.
int ReorderableWrap::indexAt(QPoint pos) const
{
    for (int i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i)->geometry().contains(pos))
            return i;
    }
    return -1;
}

void ReorderableWrap::paintEvent(QPaintEvent *)
{
    // The outline is drawn only over another chip than the one being dragged. The test for a
    // negative hover also protects the at() call below.
    if (!isDragging() || m_hover < 0 || m_hover == m_dragFrom)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(DesignTokens::primary(), m_outlineStrength), 2));
    // A parent is painted beneath its children, so the rectangle is grown by 2 px on each side to
    // show round the chip.
    painter.drawRoundedRect(QRectF(m_children.at(m_hover)->geometry()).adjusted(-2, -2, 2, 2), 14, 14);
}

// Finishes a drag at `pos`. A drop on a gap or on the chip's own place restores the looks and
// reports nothing.
void ReorderableWrap::endDrag(QPoint pos)
{
    // The index is copied and all drag state is cleared first, so the wrap is already idle when
    // the callback runs.
    const int from = m_dragFrom;
    const int target = indexAt(pos);
    m_dragFrom = -1;
    m_dragging = false;
    m_hover = -1;
    if (from >= 0 && from < m_children.size()) {
        QWidget *child = m_children.at(from);
        // Clearing the effect also deletes the fade that was set at pick-up, which brings the chip
        // back to full opacity.
        child->setGraphicsEffect(nullptr);
        child->setProperty("dragging", false);
        // The press that started the drag never got its release: the chip must not stay down.
        if (auto *button = qobject_cast<QAbstractButton *>(child))
            button->setDown(false);
    }
    delete m_ghost;
    m_ghost = nullptr;
    update();
    // This call stays last: the stage's callback rebuilds its content, which replaces this wrap
    // and its chips, so no member should be used after it.
    if (from >= 0 && target >= 0 && target != from && m_onReorder)
        m_onReorder(from, target);
}

// Watches the chips' mouse events. Returning false lets the chip handle an event as usual, so
// short taps still click; true withholds it, which happens only during a drag.
bool ReorderableWrap::eventFilter(QObject *watched, QEvent *event)
{
    auto *child = qobject_cast<QWidget *>(watched);
    const int index = m_children.indexOf(child);
    if (index < 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = index;
        // The press is kept twice: in wrap coordinates and as the offset inside the chip. Their
        // difference is the chip's top-left corner, where the ghost will start.
        m_pressPos = child->mapTo(this, mouse->position().toPoint());
        m_grabOffset = mouse->position().toPoint();
        // The number marks this press. Every press and every release raises it, so an old timer
        // finds a different one and gives up: a press that makes it 5 and a quick release that
        // makes it 6 leave the timer comparing 5 with 6.
        const quint64 generation = ++m_pressGeneration;
        QPointer<ReorderableWrap> self = this;
        fw::Clock::instance().singleShot(longPressMs, this, [self, generation, index] {
            if (!self || self->m_pressGeneration != generation || self->m_pressed != index)
                return;
            // Held long enough: the chip is picked up.
            self->m_dragFrom = index;
            self->m_dragging = true;
            sentenceHaptic(fw::Haptics::Kind::mediumImpact);
            QWidget *picked = self->m_children.at(index);
            picked->setProperty("dragging", true);
            auto *ghost = new QLabel(self);
            ghost->setObjectName(QStringLiteral("dragGhost"));
            // The picture is taken before the chip gets its 30 % fade, otherwise the ghost would
            // show the faded chip.
            ghost->setPixmap(fw::grabPicture(picked));
            auto *ghostFade = new QGraphicsOpacityEffect(ghost);
            ghostFade->setOpacity(0.8);
            ghost->setGraphicsEffect(ghostFade);
            auto *placeFade = new QGraphicsOpacityEffect(picked);
            placeFade->setOpacity(0.3);
            picked->setGraphicsEffect(placeFade);
            // The ghost lies under the pointer, so it must let mouse events through.
            ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
            ghost->resize(picked->size());
            // The ghost starts exactly over its chip. For a chip at (130, 0) pressed at (10, 5)
            // inside it, the press is at (140, 5) in the wrap, and taking off the offset gives
            // (130, 0) again.
            ghost->move(self->m_pressPos - self->m_grabOffset);
            ghost->show();
            self->m_ghost = ghost;
            self->update();
        });
        // The chip must still see the press, or a short tap would not click it.
        return false;
    }
    case QEvent::MouseMove: {
        if (!isDragging())
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = child->mapTo(this, mouse->position().toPoint());
        if (m_ghost)
            m_ghost->move(pos - m_grabOffset);
        const int hover = indexAt(pos);
        // The fade restarts only when the hovered index changes; restarting it on every move would
        // hold the outline near zero opacity.
        if (hover != m_hover) {
            m_hover = hover;
            // The outline of an acceptable target fades in.
            m_outline->stop();
            m_outline->start();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Raising the number also cancels a long press that is still waiting.
        ++m_pressGeneration;
        m_pressed = -1;
        if (!isDragging())
            return false; // a short tap reaches the chip
        // The release is kept from the chip, so a drop does not count as a click, which would
        // remove the chip.
        endDrag(child->mapTo(this, mouse->position().toPoint()));
        return true;
    }
    default:
        return false;
    }
}

// ---- SentenceReconstructionStage ------------------------------------------------------------

SentenceReconstructionStage::SentenceReconstructionStage(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("SentenceReconstructionStage"));
    // A change of the question asks for a new build; the direct rebuild() below makes the first
    // one.
    watch({ controller.sentenceQuestion.notifier() });
    rebuild();
}

// Moves one word so that it ends up at index `to`. Taking it out before inserting makes this hold
// both ways: in a b c d, 0 to 2 gives b c a d, and 3 to 1 gives a d b c. Equal or out-of-range
// indexes return the list unchanged.
QStringList SentenceReconstructionStage::reordered(QStringList words, int from, int to)
{
    if (from < 0 || from >= words.size() || to < 0 || to >= words.size() || from == to)
        return words;
    const QString moved = words.takeAt(from);
    words.insert(std::min<qsizetype>(to, words.size()), moved);
    return words;
}

void SentenceReconstructionStage::_initializeData()
{
    const SentenceQuestionPtr question = controller().sentenceQuestion();
    if (!question)
        return;
    // The address serves as the question's identity: buildContent compares it with the current
    // question to decide whether to start over.
    m_question = question.get();
    _correctOrder = question->correctOrder;
    _availableWords = question->shuffledWords;
    _selectedWords.clear();
    _usedWordKeys.clear();
    _isChecked = false;
    _isCorrect = false;
    m_shake = 0;
}

void SentenceReconstructionStage::_selectWord(const QString &word, const QString &key)
{
    // Ignored after the check, for a bank entry already in use, and once the answer has as many
    // words as the sentence.
    if (_isChecked || _usedWordKeys.contains(key) || _selectedWords.size() >= _correctOrder.size())
        return;
    sentenceHaptic(fw::Haptics::Kind::lightImpact);
    speak(word, QStringLiteral("ru"));
    _selectedWords.append(word);
    // Use is recorded by key and not by text, because the same word can stand in the bank more
    // than once; keyOf gets the position as well.
    _usedWordKeys.insert(key);
    rebuild();
}

// Takes the chip at `position` out of the answer and frees one bank entry for it.
void SentenceReconstructionStage::_removeWord(int position)
{
    if (_isChecked || position < 0 || position >= _selectedWords.size())
        return;
    sentenceHaptic(fw::Haptics::Kind::lightImpact);
    const QString word = _selectedWords.takeAt(position);
    for (int p = 0; p < _availableWords.size(); ++p) {
        const QString key = keyOf(_availableWords.at(p), p);
        // The answer stores no bank position, so the first used entry with the same text is freed.
        // If one word fills entries 1 and 4 and both are used, removing either chip frees entry 1;
        // the break leaves entry 4 used.
        if (_availableWords.at(p) == word && _usedWordKeys.contains(key)) {
            _usedWordKeys.remove(key);
            break;
        }
    }
    rebuild();
}

void SentenceReconstructionStage::_onReorder(int from, int to)
{
    if (_isChecked)
        return;
    sentenceHaptic(fw::Haptics::Kind::lightImpact);
    // Only the order changes, so the used bank keys stay as they are.
    _selectedWords = reordered(_selectedWords, from, to);
    rebuild();
}

// The same button has two jobs: before the check it checks a complete answer, afterwards it hands
// the words to the controller. An incomplete answer or an empty sentence does nothing.
void SentenceReconstructionStage::_handleButtonPress()
{
    if (_isChecked) {
        controller().handleSentenceReconstructionAnswer(_selectedWords);
        return;
    }
    if (_selectedWords.size() == _correctOrder.size() && !_correctOrder.isEmpty())
        _checkAnswer();
}

void SentenceReconstructionStage::_checkAnswer()
{
    sentenceHaptic(fw::Haptics::Kind::mediumImpact);
    _isChecked = true;
    // The texts are compared, not the bank entries, so two equal words may be swapped without
    // making the answer wrong.
    _isCorrect = _selectedWords.join(QLatin1Char(' ')) == _correctOrder.join(QLatin1Char(' '));
    // The rebuild comes before the shake because it creates the red-bordered answer area that the
    // timers below move.
    rebuild();
    if (_isCorrect) {
        _playCorrectFeedback();
        return;
    }
    sentenceHaptic(fw::Haptics::Kind::heavyImpact);
    // One shake of 500 ms on an elastic curve, reset at its end.
    QPointer<SentenceReconstructionStage> self = this;
    // Starts 31 timers at once, from 16 to 496 ms. Each looks up m_answerArea when it fires, so
    // after a rebuild the shake carries on with the new area, and it skips its step if there is
    // none.
    for (int ms = 16; ms <= 500; ms += 16) {
        fw::Clock::instance().singleShot(ms, this, [self, ms] {
            if (!self || !self->m_answerArea)
                return;
            const double t = ms / 500.0;
            // Three sine periods with a swing that shrinks from 10 towards 0. At 48 ms t is 0.096
            // and the value is about 10 * 0.97 * 0.90 = 8.8, rounded to a margin of 9 px. The last
            // timer, at 496 ms, sets exactly 0.
            self->m_shake = ms >= 496 ? 0 : 10 * std::sin(t * 6 * std::numbers::pi) * (1 - t);
            self->m_answerArea->setContentsMargins(0, 0, int(std::round(self->m_shake)), 0);
        });
    }
}

void SentenceReconstructionStage::_playCorrectFeedback()
{
    speak(_correctOrder.join(QLatin1Char(' ')), QStringLiteral("ru"));
}

// Shows the whole correct sentence in a bottom sheet. The answer is left as it is, so the learner
// can go on building it afterwards.
void SentenceReconstructionStage::_showHintDrawer()
{
    sentenceHaptic(fw::Haptics::Kind::lightImpact);
    fw::AppWindow *window = fw::AppWindow::current();
    // Checked before the sheet is created, so leaving here abandons no widget.
    if (!window)
        return;
    const bool dark = DesignTokens::isDark();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sentenceHintDrawer"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(QStringLiteral(
        "#sentenceHintDrawer { background: %1; border-top-left-radius: 24px; border-top-right-radius: 24px; }")
                             .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 12, 24, 28);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::lightbulb, 24, ProgressiveStagePalette::orange(), sheet));
    header->addWidget(stageSentenceLabel(QStringLiteral("正确答案"), 18, QFont::Bold, DesignTokens::mainText(dark)), 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("hintClose"));
    close->setIcon(AppIcon::icon(Icons::close, DesignTokens::secondaryText(dark)));
    close->setFlat(true);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(
        stageSentenceLabel(QStringLiteral("俄语句子"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    QLabel *sentence = stageSentenceLabel(WordDetailStageWidgets::breakable(_correctOrder.join(QLatin1Char(' '))), 18,
        QFont::DemiBold, DesignTokens::primary());
    sentence->setObjectName(QStringLiteral("hintSentence"));
    column->addWidget(sentence);
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(sheet, options);
    // Guarded pointers, because the layer or the sheet may be gone by the time the close button's
    // handler runs.
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    QPointer<QWidget> guard = sheet;
    connect(close, &QPushButton::clicked, close, [layer, guard] {
        sentenceHaptic(fw::Haptics::Kind::lightImpact);
        if (layer && guard)
            layer->close(guard);
    });
    // The sheet's result is not needed, so the task is handed over and this function returns while
    // the sheet is still open.
    fw::fireAndForget(std::move(shown), QStringLiteral("SentenceReconstructionStage.hint"));
}

QWidget *SentenceReconstructionStage::buildContent(bool)
{
    const SentenceQuestionPtr question = controller().sentenceQuestion();
    // Cleared first because the old area belongs to the content being replaced. The loading view
    // sets no new one, and shake timers still running then do nothing.
    m_answerArea = nullptr;
    if (!question) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(new ProgressSpinner(32, 3, DesignTokens::primary(), box), 0, Qt::AlignCenter);
        return box;
    }
    // Every new question starts afresh, also one with the same sentence as the last.
    if (question.get() != m_question)
        _initializeData();
    const bool dark = DesignTokens::isDark();
    const int side = ScreenUtils::instance().isLargeScreen() ? 48 : 24;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // The 78 is the fixed height of the bar laid over the page, plus 16 px of space, so the last
    // item can scroll clear of it. It must follow setFixedHeight in _buildBottomButton.
    column->setContentsMargins(side, 16, side, 78 + 16);
    column->setSpacing(18);
    column->addWidget(_buildInstructionCard(dark));
    column->addWidget(_buildAnswerArea(dark));
    column->addWidget(_buildWordBank(dark));
    if (_isChecked && !_isCorrect)
        column->addWidget(_buildCorrectAnswerHint());
    WordDetailStageWidgets::containWidth(column);
    column->addStretch(1);
    auto *screen = new QWidget;
    auto *layers = new QGridLayout(screen);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(makeTransparentScrollArea(body), 0, 0);
    layers->addWidget(_buildBottomButton(dark), 0, 0, Qt::AlignBottom);
    return screen;
}

QWidget *SentenceReconstructionStage::_buildInstructionCard(bool isDark)
{
    const SentenceQuestionPtr question = controller().sentenceQuestion();
    // The translation comes from the question's word. A missing question, word or translation, or
    // an empty text, ends in the placeholder below.
    const std::optional<QString> translation = question && question->word
        ? std::optional<QString>(question->word->wordData->exampleTranslation())
        : std::nullopt;
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("instructionCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#instructionCard { background: %1; border-radius: 18px; }")
                            .arg(withOpacity(DesignTokens::primary(), 0.08).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(12);
    row->addWidget(new GlyphIcon(Icons::translate, 22, DesignTokens::primary(), card), 0, Qt::AlignTop);
    QLabel *text
        = stageSentenceLabel(translation && !translation->isEmpty() ? *translation : QStringLiteral("暂无翻译"), 17,
            QFont::Medium, DesignTokens::mainText(isDark));
    text->setObjectName(QStringLiteral("instructionText"));
    row->addWidget(text, 1);
    return card;
}

QWidget *SentenceReconstructionStage::_buildAnswerArea(bool isDark)
{
    namespace P = ProgressiveStagePalette;
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("answerArea"));
    // The fixed height keeps the word bank from moving while chips are added; rows that do not fit
    // scroll inside the area.
    area->setFixedHeight(180);
    area->setAttribute(Qt::WA_StyledBackground);
    const QColor border = !_isChecked ? DesignTokens::divider(isDark) : (_isCorrect ? P::green() : P::red());
    area->setStyleSheet(
        QStringLiteral("#answerArea { background: %1; border: %2px solid %3; border-radius: 18px; }")
            .arg(DesignTokens::cardColor(isDark).name(QColor::HexArgb),
                _isChecked ? QStringLiteral("2.5") : QStringLiteral("1.5"), border.name(QColor::HexArgb)));
    auto *outer = new QVBoxLayout(area);
    outer->setContentsMargins(14, 14, 14, 14);
    if (_selectedWords.isEmpty()) {
        QLabel *hint = stageSentenceLabel(
            QStringLiteral("从下方选择单词"), 15, QFont::Normal, DesignTokens::secondaryText(isDark));
        hint->setObjectName(QStringLiteral("answerHint"));
        hint->setAlignment(Qt::AlignCenter);
        outer->addWidget(hint);
        // The empty area is stored as well, so m_answerArea refers to the current area on both
        // ways out.
        m_answerArea = area;
        return area;
    }
    QList<QWidget *> chips;
    QPointer<SentenceReconstructionStage> self = this;
    for (int i = 0; i < _selectedWords.size(); ++i) {
        auto *chip = new SentenceTapButton(sentenceChipText(_selectedWords.at(i)));
        chip->setObjectName(QStringLiteral("chip_%1").arg(i));
        chip->setFocusPolicy(Qt::NoFocus);
        AppFont::setScaledFont(chip, 16, QFont::DemiBold);
        if (!_isChecked) {
            chip->setStyleSheet(sentenceChipStyle(DesignTokens::primary(), P::white(), DesignTokens::primary()));
            chip->setCursor(Qt::PointingHandCursor);
            // The index is captured when the chip is built. It stays right because every change of
            // _selectedWords is followed by a rebuild that makes new chips.
            connect(chip, &QPushButton::clicked, chip, [self, i] {
                if (self)
                    self->_removeWord(i);
            });
        } else {
            // Each place is judged on its own: for a correct order a b c, the answer b a c gives
            // red, red, green.
            const bool right = i < _correctOrder.size() && _selectedWords.at(i) == _correctOrder.at(i);
            const QColor c = right ? P::green() : P::red();
            chip->setStyleSheet(sentenceChipStyle(withOpacity(c, 0.15), c, c));
            chip->setProperty("rightPlace", right);
        }
        chips.append(chip);
    }
    // Left empty once the answer is checked, which makes ReorderableWrap install no event filter,
    // so the chips stay where they are.
    std::function<void(int, int)> reorder;
    if (!_isChecked)
        reorder = [self](int from, int to) {
            if (self)
                self->_onReorder(from, to);
        };
    auto *wrap = new ReorderableWrap(chips, reorder);
    outer->addWidget(makeTransparentScrollArea(wrap));
    m_answerArea = area;
    return area;
}

QWidget *SentenceReconstructionStage::_buildWordBank(bool isDark)
{
    auto *bank = new WrapRow(10, 10);
    bank->setObjectName(QStringLiteral("wordBank"));
    QPointer<SentenceReconstructionStage> self = this;
    for (int p = 0; p < _availableWords.size(); ++p) {
        const QString word = _availableWords.at(p);
        // The key must be made from the same word and position as in _removeWord, or a removed
        // word would not become available again.
        const QString key = keyOf(word, p);
        const bool used = _usedWordKeys.contains(key);
        auto *button = new SentenceTapButton(sentenceChipText(word));
        button->setObjectName(QStringLiteral("bank_%1").arg(p));
        button->setFocusPolicy(Qt::NoFocus);
        AppFont::setScaledFont(button, 16, QFont::Medium);
        // A used word stays in its place, greyed and disabled, so the remaining words do not move
        // under the finger.
        button->setEnabled(!used && !_isChecked);
        button->setStyleSheet(sentenceChipStyle(
            used ? withOpacity(ProgressiveStagePalette::grey(), 0.15) : DesignTokens::cardColor(isDark),
            used ? withOpacity(ProgressiveStagePalette::grey(), 0.6) : DesignTokens::mainText(isDark),
            DesignTokens::divider(isDark)));
        // The handler captures the full word, not the possibly shortened text on the button.
        connect(button, &QPushButton::clicked, button, [self, word, key] {
            if (self)
                self->_selectWord(word, key);
        });
        bank->addWidget(button);
    }
    return bank;
}

QWidget *SentenceReconstructionStage::_buildCorrectAnswerHint()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("correctAnswerHint"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#correctAnswerHint { background: %1; border: 1.5px solid %2; border-radius: 16px; }")
            .arg(withOpacity(ProgressiveStagePalette::orange(), 0.08).name(QColor::HexArgb),
                ProgressiveStagePalette::orange().name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 14);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::info, 18, ProgressiveStagePalette::orange(), box));
    header->addWidget(
        stageSentenceLabel(QStringLiteral("正确答案"), 14, QFont::Bold, ProgressiveStagePalette::orange()), 1);
    column->addLayout(header);
    QLabel *sentence = stageSentenceLabel(WordDetailStageWidgets::breakable(_correctOrder.join(QLatin1Char(' '))), 16,
        QFont::Medium, DesignTokens::mainText(dark));
    sentence->setObjectName(QStringLiteral("correctSentence"));
    column->addWidget(sentence);
    return box;
}

QWidget *SentenceReconstructionStage::_buildBottomButton(bool isDark)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("sentenceBottomBar"));
    // The height leaves 78 - 12 - 14 = 52 px inside the margins, enough for the 50 px buttons.
    bar->setFixedHeight(78);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#sentenceBottomBar { background: %1; }")
                           .arg(DesignTokens::cardColor(isDark).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 14);
    row->setSpacing(12);
    QPointer<SentenceReconstructionStage> self = this;
    // The hint is offered only before the check; after a wrong answer the page itself shows the
    // correct sentence.
    if (!_isChecked) {
        auto *hint = new SentenceTapButton;
        hint->setObjectName(QStringLiteral("hintButton"));
        hint->setIcon(AppIcon::icon(Icons::lightbulb_outline, ProgressiveStagePalette::orange()));
        hint->setFixedSize(50, 50);
        hint->setFocusPolicy(Qt::NoFocus);
        hint->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 14px; }")
                                .arg(withOpacity(ProgressiveStagePalette::orange(), 0.12).name(QColor::HexArgb)));
        connect(hint, &QPushButton::clicked, hint, [self] {
            if (self)
                self->_showHintDrawer();
        });
        row->addWidget(hint);
    }
    auto *main = new SentenceTapButton(_isChecked ? QStringLiteral("继续") : QStringLiteral("检查"));
    main->setObjectName(QStringLiteral("sentenceMain"));
    main->setMinimumHeight(50);
    main->setFocusPolicy(Qt::NoFocus);
    AppFont::setScaledFont(main, 16, QFont::Bold);
    // The same condition as in _handleButtonPress, so the button is enabled exactly when a press
    // has an effect. For a five-word sentence that is at the fifth chosen word, and again for
    // continuing after the check.
    const bool enabled = _isChecked || (_selectedWords.size() == _correctOrder.size() && !_correctOrder.isEmpty());
    main->setEnabled(enabled);
    main->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; }"
                       "QPushButton:disabled { background: %3; }")
            .arg(DesignTokens::primary().name(QColor::HexArgb), ProgressiveStagePalette::white().name(QColor::HexArgb),
                withOpacity(ProgressiveStagePalette::grey(), 0.6).name(QColor::HexArgb)));
    connect(main, &QPushButton::clicked, main, [self] {
        if (self)
            self->_handleButtonPress();
    });
    row->addWidget(main, 1);
    return bar;
}
