/*
 * Runs one sentence exercise in two modes: putting all the words of a sentence in order, or
 * filling its blanks. The state is two lists, the bank of words still to place and the answer so
 * far; a tap or a drop moves a word between them. Each move ends in a full rebuild of the content
 * from those lists, so the chips and slots hold no state of their own beyond an index. Taps and
 * drops are queued rather than run inside the event handler, because the rebuild discards the
 * widget that received the event. Checking freezes both lists, colours the slots and starts a
 * timer, and the result then goes out through a callback a single time. Speech for the words is
 * preloaded in the background and doesn't hold up the exercise.
 */
#include "modules/traditional_learning/widgets/sentence_reconstruction_widget.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "framework/picture.h"
#include "framework/platform/haptics.h"
#include "global/services/speech_playback.h"
#include "modules/learning_run/traditional_box.h"
#include "modules/learning_run/traditional_learning_palette.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "utils/log_utils.h"
#include "widgets/audio_play_button.h"
#include "widgets/effects/effect_random.h"
#include "widgets/fade_rise.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/wrap_row.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *sentenceLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    return vocabularyLabel(text, size, colour, weight);
}

/// A bank chip: tap to place, or drag it onto a slot.
class SentenceBankChip : public TraditionalBox {
public:
    static constexpr qreal draggedOpacity = 0.4;

    SentenceBankChip(int index, std::function<void(int)> onPick, SentenceReconstructionWidget::DragRunner runDrag)
        : TraditionalBox(14), m_index(index), m_runDrag(std::move(runDrag))
    {
        onTap = [onPick, index] { onPick(index); };
        setCursor(Qt::OpenHandCursor);
    }

protected:
    // Remembers where the press began, so that mouseMoveEvent can tell a drag from a slightly
    // shaky tap.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressAt = event->position().toPoint();
        TraditionalBox::mousePressEvent(event);
    }
    // Starts a drag once the left button is held and the pointer has moved at least the platform's
    // drag distance, counted as horizontal plus vertical travel: with a distance of 10, moving 6
    // across and 4 down is enough. Shorter moves are ignored, so the release can still count as a
    // tap.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        // The payload is the bank index as decimal text, for example "3", which
        // SentenceSlot::dropEvent parses back. The drag takes ownership of the mime data.
        mime->setData(SentenceReconstructionWidget::bankMime, QByteArray::number(m_index));
        drag->setMimeData(mime);
        // Grabbed before the opacity effect is set, so the copy under the pointer is drawn at full
        // strength.
        drag->setPixmap(fw::grabPicture(this));
        // The chip stays behind faded, its word too, while the copy follows the pointer.
        auto *faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(draggedOpacity);
        setGraphicsEffect(faded);
        // The drag runs its own event loop before m_runDrag returns, and a queued rebuild can
        // delete this chip in that time. After the call, members may only be touched if this
        // pointer is still set.
        QPointer<SentenceBankChip> self(this);
        m_runDrag(*drag);
        // A drop places the word and rebuilds the bank, which may have taken this chip away.
        if (self)
            setGraphicsEffect(nullptr);
    }

private:
    // Position in the bank when the chip was built. It stays right because each change to the bank
    // rebuilds all the chips.
    int m_index;
    QPoint m_pressAt;
    SentenceReconstructionWidget::DragRunner m_runDrag;
};

/// An answer slot: tap to take its word out; bank chips can be dropped on it.
class SentenceSlot : public TraditionalBox {
public:
    SentenceSlot(std::function<void(int)> onDrop) : TraditionalBox(12), m_onDrop(std::move(onDrop))
    {
        setAcceptDrops(true);
    }
    // Filled in by _buildAnswerArea after construction; the border used once a dragged chip leaves
    // or is dropped.
    QColor idleBorder;

protected:
    // Accepts only drags that carry the bank format. Qt sends no drop to a widget that left the
    // enter event unaccepted, so foreign drags end here.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!event->mimeData()->hasFormat(SentenceReconstructionWidget::bankMime))
            return;
        event->acceptProposedAction();
        setBorder(DesignTokens::primary(), 2.5);
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { setBorder(idleBorder, 1.5); }
    // Hands on only the bank index, not this slot's own position: the word goes wherever
    // selectBankWord puts it, at the end of the answer or in the first empty blank. A payload that
    // isn't a number is dropped without being accepted.
    void dropEvent(QDropEvent *event) override
    {
        setBorder(idleBorder, 1.5);
        bool ok = false;
        const int index = event->mimeData()->data(SentenceReconstructionWidget::bankMime).toInt(&ok);
        if (!ok)
            return;
        event->acceptProposedAction();
        // Queued: the drop may rebuild the view that holds this slot.
        const std::function<void(int)> onDrop = m_onDrop;
        // Captures the copied callback and the index instead of this, since the slot may be
        // deleted before the queued call runs.
        fw::microtask(parentWidget(), [onDrop, index] { onDrop(index); });
    }

private:
    std::function<void(int)> m_onDrop;
};

} // namespace

namespace {

void sentenceViewLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("SentenceReconstructionWidget"), message, {}, level);
}

/// What the preload of one exercise has heard back so far.
struct SentencePreloadTally {
    int total = 0;
    // Counts failed loads as well as good ones, so one failure can't keep the wait from ending.
    // With four texts of which one fails, this reaches 4 and succeeded stays at 3, logged as 3/4.
    int finished = 0;
    int succeeded = 0;
    fw::Completion<bool> allDone;
};

// Loads one text and reports to the shared tally whatever the outcome. The parameters are taken by
// value because the coroutine can outlive the loop that started it. An exception is logged and
// swallowed here, so the counting below still runs.
QCoro::Task<> sentencePreloadOne(
    std::shared_ptr<SpeechPlayback> speech, QString text, std::shared_ptr<SentencePreloadTally> tally)
{
    bool loaded = false;
    try {
        QCoro::Task<bool> loading
            = speech->preloadAudio(text, TraditionalLearningDataService::languageOf(text), std::nullopt, std::nullopt);
        loaded = co_await std::move(loading);
    } catch (...) {
        sentenceViewLog(QStringLiteral("单词音频预加载失败: ") + text + QStringLiteral(" - ")
                + fw::describeException(std::current_exception()),
            LogLevel::warn);
    }
    ++tally->finished;
    if (loaded)
        ++tally->succeeded;
    // The last loader to finish ends the wait. total is set before the first loader starts, so an
    // early finisher can't mistake itself for the last.
    if (tally->finished >= tally->total)
        tally->allDone.complete(true);
}

} // namespace

QCoro::Task<> SentenceReconstructionWidget::preloadWords(std::shared_ptr<SpeechPlayback> speech, QStringList texts)
{
    auto tally = std::make_shared<SentencePreloadTally>();
    tally->total = int(texts.size());
    for (const QString &text : texts)
        fw::fireAndForget(
            sentencePreloadOne(speech, text, tally), QStringLiteral("SentenceReconstructionWidget.preloadOne"));
    // Loaders may have finished without suspending, in which case no timer is needed. The timer's
    // callback shares ownership of the tally, so it remains valid whichever side ends first. An
    // empty list starts no loader and would end only by this timer; the constructor doesn't call
    // with one.
    if (!tally->allDone.isDone())
        fw::Clock::instance().singleShot(preloadWaitMs, nullptr, [tally] { tally->allDone.complete(false); });
    const bool inTime = co_await fw::Completion<bool>::wait(tally->allDone);
    if (inTime)
        sentenceViewLog(QStringLiteral("音频预加载完成: %1/%2").arg(tally->succeeded).arg(tally->total));
    else
        sentenceViewLog(QStringLiteral("音频预加载超时"));
}

SentenceReconstructionWidget::SentenceReconstructionWidget(SentenceReconstructionData data,
    std::function<void(SentenceReconstructionResult)> onCompleted, std::function<void()> onPlay,
    std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<EffectRandom> random, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_onCompleted(std::move(onCompleted)), m_onPlay(std::move(onPlay)),
      m_speech(std::move(speech))
{
    setObjectName(QStringLiteral("SentenceReconstructionWidget"));
    // A caller can pass its own source of randomness to control the order of the bank; otherwise a
    // fresh one is made.
    std::shared_ptr<EffectRandom> draws = random ? std::move(random) : std::make_shared<EffectRandom>();
    // The expected sentence, in order. It isn't changed afterwards, and it sets the number of
    // slots and the text each one is judged against.
    m_correct = m_data.words;
    if (m_data.type == SentenceReconstructionType::reconstruction) {
        m_bank = m_data.getShuffledWords(*draws);
    } else {
        // In this mode the answer has full length from the start, with an empty text marking each
        // blank. Four words with originalIndex 0 to 3 and blankIndices holding 2 give word, word,
        // empty, word. In the other mode the answer starts empty and grows.
        m_bank = m_data.getDistractorWords(*draws);
        for (const SentenceWord &w : m_data.words)
            m_answer.append(m_data.blankIndices.contains(w.originalIndex)
                    ? SentenceWord{ QString(), w.originalIndex, true, std::nullopt }
                    : w);
    }
    if (m_speech) {
        QStringList texts;
        for (const SentenceWord &w : m_data.words)
            if (!w.text.isEmpty())
                texts.append(w.text);
        if (!texts.isEmpty())
            fw::fireAndForget(preloadWords(m_speech, texts), QStringLiteral("SentenceReconstructionWidget.preload"));
    }
    // Start of the time reported in the result.
    m_startMs = fw::Clock::instance().nowMs();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(20, 16, 20, 24);
    outer->addWidget(makeTransparentScrollArea(holder));
    // Must come last: it reads the bank and the answer and adds its content to m_column.
    _rebuild();
}

void SentenceReconstructionWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget is shown again; the flag keeps the entrance to
    // the first one.
    if (m_entered)
        return;
    m_entered = true;
    // Fades in while it rises from 30 % of its height below its place.
    FadeRise::enter(this, entranceMs, 0.3 * height(), QEasingCurve::InOutCubic, 1, QEasingCurve::OutCubic);
}

// Moves a word from the bank to the answer. The index is checked again here because the call
// arrives queued, after the bank may have changed. The word is spoken before the search for room,
// so it is heard even when there is no place for it and the lists stay as they are.
void SentenceReconstructionWidget::selectBankWord(int bankIndex)
{
    if (m_showResult || bankIndex < 0 || bankIndex >= m_bank.size())
        return;
    // Copied, because removeAt below shifts the list.
    const SentenceWord word = m_bank.at(bankIndex);
    if (m_speech)
        fw::fireAndForget(
            m_speech->speak(word.text, TraditionalLearningDataService::languageOf(word.text), std::nullopt),
            QStringLiteral("SentenceReconstructionWidget.speak"));
    if (m_data.type == SentenceReconstructionType::reconstruction) {
        if (m_answer.size() >= m_correct.size())
            return;
        m_answer.append(word);
    } else {
        // The first empty blank from the left takes the word. For word, empty, word, empty that is
        // position 1, and the next word goes to 3.
        int slot = -1;
        for (int i = 0; i < m_answer.size(); ++i)
            if (m_answer.at(i).text.isEmpty()) {
                slot = i;
                break;
            }
        if (slot < 0)
            return;
        m_answer[slot] = word.copyWith();
    }
    m_bank.removeAt(bankIndex);
    _rebuild();
}

// Returns a word to the end of the bank. When reordering, the later words close up: taking
// position 1 from A, B, C leaves A, C, and B joins the bank. When filling blanks, the position
// stays and becomes empty again, so the other words don't move; an already empty blank is ignored.
void SentenceReconstructionWidget::removeAnswerAt(int position)
{
    if (m_showResult || position < 0 || position >= m_answer.size())
        return;
    const SentenceWord word = m_answer.at(position);
    if (m_data.type == SentenceReconstructionType::reconstruction) {
        m_answer.removeAt(position);
        m_bank.append(word);
    } else {
        if (word.text.isEmpty())
            return;
        // Looks up the matching word in the exercise data and puts that one back rather than the
        // copy held in the slot. If nothing matches, the slot's own word is used.
        SentenceWord back = word;
        for (const SentenceWord &w : m_data.words)
            if (w.sameWordAs(word))
                back = w;
        m_bank.append(back);
        m_answer[position] = SentenceWord{ QString(), m_correct.value(position).originalIndex, true, std::nullopt };
    }
    _rebuild();
}

// When reordering, the length is enough, since the answer holds only placed words. When filling
// blanks, the length is full from the start, so empty texts are looked for instead.
bool SentenceReconstructionWidget::canCheck() const
{
    if (m_data.type == SentenceReconstructionType::reconstruction)
        return m_answer.size() == m_correct.size();
    for (const SentenceWord &w : m_answer)
        if (w.text.isEmpty())
            return false;
    return true;
}

bool SentenceReconstructionWidget::isSlotCorrect(int position) const
{
    // Judged by text: two equal words in swapped places are both right.
    return position >= 0 && position < m_answer.size() && position < m_correct.size()
        && !m_answer.at(position).text.isEmpty() && m_answer.at(position).text == m_correct.at(position).text;
}

bool SentenceReconstructionWidget::isCorrect() const
{
    if (m_answer.size() != m_correct.size())
        return false;
    for (int i = 0; i < m_answer.size(); ++i)
        if (!isSlotCorrect(i))
            return false;
    return true;
}

// Serves both stages of the one button. The first press, accepted only when the answer is
// complete, shows the verdict and starts the delay; a second press reports without waiting for it.
void SentenceReconstructionWidget::pressAction()
{
    if (m_showResult) {
        _report();
        return;
    }
    if (!canCheck())
        return;
    fw::Haptics::instance().perform(fw::Haptics::Kind::lightImpact);
    // Set before the rebuild, because the builders read it to colour the slots, disable the chips
    // and relabel the button. From here on selectBankWord and removeAnswerAt do nothing, so the
    // answer reported is the one that was checked.
    m_showResult = true;
    _rebuild();
    QPointer<SentenceReconstructionWidget> self(this);
    fw::Clock::instance().singleShot(reportDelayMs, this, [self] {
        if (self)
            self->_report();
    });
}

void SentenceReconstructionWidget::_report()
{
    // The button and the timer both lead here, so whichever comes second is stopped. The flag is
    // set before the callback runs, which also covers a callback that leads back here.
    if (m_reported)
        return;
    m_reported = true;
    // Whole seconds since construction, rounded down: 12 900 ms gives 12. The time the verdict was
    // on view before the report is included.
    const int seconds = int((fw::Clock::instance().nowMs() - m_startMs) / 1000);
    if (m_onCompleted)
        m_onCompleted(SentenceReconstructionResult{ isCorrect(), seconds });
}

// Replaces the whole content with one built from the current lists and flags. Anything that
// changes them must call this afterwards, or the chips would carry stale indices.
void SentenceReconstructionWidget::_rebuild()
{
    if (m_content) {
        m_column->removeWidget(m_content);
        // Hidden at once, because deleteLater keeps the old content alive until control returns to
        // the event loop and both would show until then. Deferring the deletion also spares
        // widgets whose handlers are still running.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *v = new QVBoxLayout(m_content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(20);
    v->addWidget(_buildHeader());
    v->addWidget(_buildHint());
    v->addWidget(_buildAnswerArea());
    v->addWidget(_buildBank());
    v->addWidget(_buildAction());
    v->addStretch(1);
    m_column->addWidget(m_content);
}

QWidget *SentenceReconstructionWidget::_buildHeader()
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *tag = new TraditionalBox(12);
    tag->setFill(withOpacity(DesignTokens::primary(), 0.14));
    auto *th = new QHBoxLayout(tag);
    th->setContentsMargins(12, 6, 12, 6);
    QLabel *kind = sentenceLabel(m_data.type == SentenceReconstructionType::reconstruction ? QStringLiteral("句子重组")
                                                                                           : QStringLiteral("填空练习"),
        13, QFont::Bold, DesignTokens::primary());
    kind->setObjectName(QStringLiteral("exerciseKind"));
    th->addWidget(kind);
    h->addWidget(tag);
    h->addStretch(1);
    AudioPlayButton::Params play;
    play.size = 40;
    // The button expects a coroutine, so co_return is needed to make this lambda one although it
    // waits for nothing. It holds its own copy of the callback, and an empty callback makes the
    // tap do nothing.
    play.onTap = [onPlay = m_onPlay]() -> QCoro::Task<> {
        if (onPlay)
            onPlay();
        co_return;
    };
    h->addWidget(new AudioPlayButton(play));
    return row;
}

QWidget *SentenceReconstructionWidget::_buildHint()
{
    const bool dark = DesignTokens::isDark();
    auto *card = new TraditionalBox(20);
    card->setFill(DesignTokens::cardColor(dark));
    card->setBorder(withOpacity(DesignTokens::primary(), 0.12), 1);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(8);
    v->addWidget(sentenceLabel(QStringLiteral("提示"), 12, QFont::Bold, withOpacity(DesignTokens::primary(), 0.7)));
    QLabel *translation = sentenceLabel(m_data.translation, 20, QFont::Bold, DesignTokens::mainText(dark));
    translation->setObjectName(QStringLiteral("hintTranslation"));
    translation->setWordWrap(true);
    v->addWidget(translation);
    // Only this instruction depends on the mode; the translation above it is shown in both, as the
    // clue to the sentence.
    QLabel *instruction = sentenceLabel(m_data.type == SentenceReconstructionType::reconstruction
            ? QStringLiteral("请根据中文意思，将下方打乱的俄语单词重新排列成正确的句子")
            : QStringLiteral("请根据中文意思，选择正确的单词填入空白处"),
        13, QFont::Normal, DesignTokens::secondaryText(dark));
    instruction->setWordWrap(true);
    v->addWidget(instruction);
    return card;
}

QWidget *SentenceReconstructionWidget::_buildAnswerArea()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(sentenceLabel(QStringLiteral("你的答案"), 15, QFont::Bold, DesignTokens::mainText(dark)));
    auto *slots = new WrapRow(8, 8);
    QPointer<SentenceReconstructionWidget> self(this);
    // Runs over the expected words, not the answer, so there is a slot for each word from the
    // start. When reordering with two of five words placed, slots 0 and 1 are filled and 2 to 4
    // are empty.
    for (int i = 0; i < m_correct.size(); ++i) {
        const bool filled = i < m_answer.size() && !m_answer.at(i).text.isEmpty();
        auto *slot = new SentenceSlot([self](int bankIndex) {
            if (self)
                self->selectBankWord(bankIndex);
        });
        slot->setObjectName(QStringLiteral("slot_%1").arg(i));
        slot->idleBorder = withOpacity(DesignTokens::primary(), 0.3);
        QColor text = TraditionalPalette::white();
        // The verdict colour takes precedence over the filled and idle looks. canCheck has already
        // ensured that no slot is empty by then.
        if (m_showResult) {
            const QColor verdict = isSlotCorrect(i) ? TraditionalPalette::green() : TraditionalPalette::red();
            slot->setFill(verdict);
        } else if (filled) {
            slot->setFill(DesignTokens::primary());
        } else {
            slot->setBorder(slot->idleBorder, 1.5);
            text = DesignTokens::secondaryText(dark);
        }
        auto *h = new QHBoxLayout(slot);
        h->setContentsMargins(12, 8, 12, 8);
        QString shown = filled ? m_answer.at(i).text : QString();
        if (!filled && m_data.type == SentenceReconstructionType::fillInBlank)
            shown = QStringLiteral("____");
        QLabel *label = sentenceLabel(shown, 16, QFont::DemiBold, text);
        // Keeps a slot with no text wide enough to see and to hit.
        label->setMinimumWidth(36);
        label->setAlignment(Qt::AlignCenter);
        h->addWidget(label);
        slot->setMinimumHeight(40);
        // Tapping an empty slot is harmless: removeAnswerAt ignores a position past the end of the
        // answer as well as an empty blank. The guard is tested twice because the view may go away
        // between the tap and the queued call.
        slot->onTap = [self, i] {
            if (self)
                fw::microtask(self, [self, i] {
                    if (self)
                        self->removeAnswerAt(i);
                });
        };
        slots->addWidget(slot);
    }
    v->addWidget(slots);
    return box;
}

QWidget *SentenceReconstructionWidget::_buildBank()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(sentenceLabel(QStringLiteral("选择单词"), 15, QFont::Bold, DesignTokens::mainText(dark)));
    auto *chips = new WrapRow(8, 8);
    QPointer<SentenceReconstructionWidget> self(this);
    // Chips are numbered anew at each rebuild, so after the chip at 1 is placed, the one that was
    // at 2 becomes chip_1.
    for (int i = 0; i < m_bank.size(); ++i) {
        auto *chip = new SentenceBankChip(
            i,
            [self](int index) {
                if (self)
                    fw::microtask(self, [self, index] {
                        if (self)
                            self->selectBankWord(index);
                    });
            },
            [self](QDrag &drag) {
                // Read at the drag, so a runner set after the bank was built counts.
                return self && self->m_dragRunner ? self->m_dragRunner(drag) : drag.exec(Qt::MoveAction);
            });
        chip->setObjectName(QStringLiteral("chip_%1").arg(i));
        chip->setFill(DesignTokens::primary(), DesignTokens::secondary());
        // A disabled widget gets no mouse events from Qt, so after the check a chip can be neither
        // tapped nor dragged.
        chip->setEnabled(!m_showResult);
        auto *h = new QHBoxLayout(chip);
        h->setContentsMargins(14, 8, 14, 8);
        h->addWidget(sentenceLabel(m_bank.at(i).text, 16, QFont::DemiBold, TraditionalPalette::white()));
        chips->addWidget(chip);
    }
    v->addWidget(chips);
    return box;
}

QWidget *SentenceReconstructionWidget::_buildAction()
{
    // Stays enabled once the verdict shows, so the same button can continue. Before that it
    // follows canCheck, which is evaluated afresh at each rebuild and so after each placed or
    // removed word.
    const bool enabled = m_showResult || canCheck();
    auto *button = new TraditionalBox(18);
    button->setObjectName(QStringLiteral("checkButton"));
    button->setFixedHeight(52);
    if (enabled)
        button->setFill(DesignTokens::primary(), DesignTokens::secondary());
    else
        button->setFill(withOpacity(TraditionalPalette::grey(), 0.6));
    button->setEnabled(enabled);
    auto *h = new QHBoxLayout(button);
    QLabel *label = sentenceLabel(m_showResult ? QStringLiteral("继续") : QStringLiteral("检查答案"), 16, QFont::Bold,
        TraditionalPalette::white());
    label->setAlignment(Qt::AlignCenter);
    h->addWidget(label);
    QPointer<SentenceReconstructionWidget> self(this);
    // Queued like the chips and slots, since pressAction rebuilds the content and with it this
    // button.
    button->onTap = [self] {
        if (self)
            fw::microtask(self, [self] {
                if (self)
                    self->pressAction();
            });
    };
    return button;
}
