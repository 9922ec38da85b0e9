/*
 * Lets the learner spell the answer by tapping shuffled letter tiles. A tap changes the selection,
 * kept as two parallel lists of pool positions and letters; _writeAnswer sends the joined letters
 * to the controller and _rebuild draws everything anew from that state. Changes in the controller
 * lead to the same _rebuild, which also spots a new question or a retry and then reshuffles. Since
 * widgets are replaced on every rebuild, taps are queued and the last change is remembered briefly
 * so that the new widgets can animate it.
 */
#include "modules/listening_training/views/letter_selection_input.h"

#include "design/icons.h"
#include "framework/platform/haptics.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/views/listening_cards.h"
#include "modules/listening_training/views/listening_palette.h"
#include "widgets/fade_rise.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/tap_area.h"
#include "widgets/wrap_row.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace P = ListeningPalette;

void haptic(fw::Haptics::Kind kind)
{
    try {
        fw::Haptics::instance().perform(kind);
    } catch (...) {
        // A missing haptic is no reason to drop the tap.
    }
}

QWidget *iconButton(IconName icon, const QString &label, bool isDanger, std::function<void()> onTap)
{
    const QColor colour = isDanger ? P::danger() : DesignTokens::primary();
    auto *b = new TapArea;
    b->setObjectName(QStringLiteral("letterButton"));
    b->setProperty("buttonLabel", label);
    b->setCursor(Qt::PointingHandCursor);
    b->setAttribute(Qt::WA_StyledBackground);
    b->setStyleSheet(QStringLiteral("#letterButton { background: %1; border: 1px solid %2; border-radius: 8px; }")
                         .arg(P::tint(colour, 0.1).name(QColor::HexArgb), P::tint(colour, 0.3).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(4);
    row->addWidget(new GlyphIcon(icon, 14, colour));
    row->addWidget(FavoritesUi::label(label, 12, QFont::DemiBold, colour));
    b->onTap = std::move(onTap);
    return b;
}

} // namespace

LetterSelectionInput::LetterSelectionInput(ListeningTrainingController *controller, bool isDark, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dark(isDark)
{
    setObjectName(QStringLiteral("answerArea"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#answerArea { background: %1; border: 1px solid %2; border-radius: 20px; }")
            .arg(DesignTokens::cardColor(m_dark).name(QColor::HexArgb), P::border(m_dark).name(QColor::HexArgb)));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(18, 16, 18, 18);
    m_column->setSpacing(14);
    // Without a controller nothing is bound and the area stays an empty card. m_column has to
    // exist before this point, as _rebuild fills it.
    if (m_controller) {
        ListeningTrainingController &c = *m_controller;
        fw::bindView(this,
            { c.currentQuestion.notifier(), c.userAnswer.notifier(), c.isAnswered.notifier(),
                c.answerStatus.notifier() },
            [this] { _rebuild(); });
    }
    // The binding covers later changes; this call draws the first state.
    _rebuild();
}

void LetterSelectionInput::_initializeLetters(const QString &text)
{
    m_pool.clear();
    // One tile per QChar, blanks and punctuation included, and repeated letters get a tile each:
    // "мама" gives four. The number of tiles therefore equals the number of slots, which is also
    // taken from the text's size.
    for (const QChar ch : text)
        m_pool << QString(ch);
    QRandomGenerator *random = QRandomGenerator::global();
    // A Fisher–Yates shuffle: bounded(i + 1) gives 0 to i, so a letter may also stay where it is.
    // Texts of one letter or none skip the loop.
    for (qsizetype i = m_pool.size() - 1; i > 0; --i)
        m_pool.swapItemsAt(i, qsizetype(random->bounded(int(i + 1))));
    // Stored positions refer to the old order of the pool, so the selection and the animation
    // marks have to go with it.
    m_selectedLetters.clear();
    m_selectedIndices.clear();
    m_changedTiles.clear();
    m_changedSlot = -1;
}

void LetterSelectionInput::_writeAnswer()
{
    if (!m_controller)
        return;
    // While this is set, _rebuild does not take an empty answer for a retry by the controller and
    // reshuffle in the middle of our own change.
    m_writing = true;
    m_controller->setAnswerText(m_selectedLetters.join(QString()));
    m_writing = false;
    _rebuild();
    // The answer's change rebuilds the view once more this turn: the change stays marked until
    // then, so the tiles on show are the ones that animate it.
    const int change = ++m_changeSerial;
    // The serial guards a second change in the same turn: the first timer then finds 1 against 2
    // and leaves the newer marks alone. With this as context, the timer does not fire after the
    // widget is destroyed.
    QTimer::singleShot(0, this, [this, change] {
        if (change != m_changeSerial)
            return;
        m_changedTiles.clear();
        m_changedSlot = -1;
    });
}

void LetterSelectionInput::_selectLetter(int position)
{
    // Taps arrive queued, so a second tap on the same tile, or one meant for an earlier pool, can
    // get here after the state has changed. Such a position is ignored.
    if (position < 0 || position >= m_pool.size() || m_selectedIndices.contains(position))
        return;
    haptic(fw::Haptics::Kind::lightImpact);
    // Both lists grow and shrink together; entry n of one belongs to entry n of the other.
    m_selectedIndices << position;
    m_selectedLetters << m_pool[position];
    m_changedTiles = { position };
    m_changedSlot = int(m_selectedLetters.size()) - 1;
    _writeAnswer();
}

void LetterSelectionInput::_removeLastLetter()
{
    if (m_selectedIndices.isEmpty())
        return;
    haptic(fw::Haptics::Kind::lightImpact);
    // Takes back the latest pick: takeLast gives the tile to light up again. After the removal the
    // size is the index of the emptied slot, so going from 3 letters to 2 marks slot 2.
    m_changedTiles = { m_selectedIndices.takeLast() };
    m_selectedLetters.removeLast();
    m_changedSlot = int(m_selectedLetters.size());
    _writeAnswer();
}

void LetterSelectionInput::_clearAllSelections()
{
    if (m_selectedIndices.isEmpty())
        return;
    haptic(fw::Haptics::Kind::mediumImpact);
    // Copied before the list is cleared, so all freed tiles fade back in. No single slot changed,
    // hence -1.
    m_changedTiles = m_selectedIndices;
    m_changedSlot = -1;
    m_selectedIndices.clear();
    m_selectedLetters.clear();
    _writeAnswer();
}

void LetterSelectionInput::_rebuild()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater waits for the event loop, so the old widget is hidden at once and does
            // not show beside its replacement.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, which is separate from the widget it held and has to
        // be deleted here.
        delete item;
    }
    if (!m_controller || !m_controller->currentQuestion())
        return;
    ListeningTrainingController &c = *m_controller;
    const ListeningQuestion &q = *c.currentQuestion();
    // Reshuffling depends on the question's id, so rebuilds within one question leave the tiles
    // where the learner last saw them.
    if (m_questionId != q.id) {
        m_questionId = q.id;
        _initializeLetters(q.text);
    }
    // The controller emptied the answer (a retry): a new shuffle and an empty selection.
    if (!m_writing && c.userAnswer().isEmpty() && !m_selectedIndices.isEmpty() && !c.isAnswered())
        _initializeLetters(q.text);

    QWidget *header = ListeningCards::cardHeader(Icons::spellcheck, QStringLiteral("顺序拼写"), m_dark);
    // The cast is unchecked and relies on cardHeader giving its widget a QHBoxLayout; a different
    // layout there would break the button row.
    auto *row = static_cast<QHBoxLayout *>(header->layout());
    if (!c.isAnswered()) {
        QPointer<LetterSelectionInput> self(this);
        // Queued: a tap rebuilds the button it landed on.
        const auto later = [self](void (LetterSelectionInput::*fn)()) {
            return [self, fn] {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, fn] {
                        if (self)
                            (self.data()->*fn)();
                    },
                    Qt::QueuedConnection);
            };
        };
        row->addWidget(iconButton(
            Icons::refresh, QStringLiteral("重置"), false, later(&LetterSelectionInput::_clearAllSelections)));
        row->addWidget(
            iconButton(Icons::clear, QStringLiteral("删除"), true, later(&LetterSelectionInput::_removeLastLetter)));
    }
    m_column->addWidget(header);
    m_column->addWidget(_buildSlots(int(q.text.size())));
    // Before the check the tiles are shown, after a right answer the praise. A wrong answer leaves
    // the slots alone on the card.
    if (!c.isAnswered())
        m_column->addWidget(_buildOptionPool());
    else if (c.answerStatus() == ListeningAnswerStatus::correct)
        m_column->addWidget(_buildSuccessFeedback());
}

QWidget *LetterSelectionInput::_buildSlots(int count)
{
    auto *wrap = new WrapRow(6, 8);
    wrap->setObjectName(QStringLiteral("letterSlots"));
    for (int i = 0; i < count; ++i) {
        // Letters fill the slots from the left, so with 2 picked, slots 0 and 1 are filled and the
        // rest are blank.
        const bool filled = i < m_selectedLetters.size();
        QLabel *slot
            = FavoritesUi::label(filled ? m_selectedLetters[i] : QString(), 20, QFont::Bold, DesignTokens::primary());
        slot->setObjectName(QStringLiteral("letterSlot"));
        slot->setAlignment(Qt::AlignCenter);
        slot->setFixedSize(36, 44);
        // The slot that was just filled or emptied animates in; the others appear at once, or the
        // whole row would flicker with each letter.
        if (i == m_changedSlot)
            FadeRise::enter(slot, changeMs, 0, QEasingCurve::OutCubic, 0.9);
        slot->setStyleSheet(filled
                ? QStringLiteral("background: %1; border: 1.5px solid %2; border-radius: 8px;")
                      .arg(P::tint(DesignTokens::primary(), 0.1).name(QColor::HexArgb),
                          DesignTokens::primary().name(QColor::HexArgb))
                : QStringLiteral("background: %1; border-radius: 8px;").arg(P::faint(m_dark).name(QColor::HexArgb)));
        wrap->addWidget(slot);
    }
    return wrap;
}

QWidget *LetterSelectionInput::_buildOptionPool()
{
    auto *wrap = new WrapRow(10, 12);
    wrap->setObjectName(QStringLiteral("letterPool"));
    QPointer<LetterSelectionInput> self(this);
    for (int i = 0; i < m_pool.size(); ++i) {
        // A used tile keeps its place and is dimmed, so the remaining letters do not shift under
        // the finger. Use is tracked by position, which keeps two equal letters apart.
        const bool used = m_selectedIndices.contains(i);
        auto *tile = new TapArea;
        tile->setObjectName(QStringLiteral("letterTile"));
        tile->setProperty("position", i);
        tile->setFixedSize(48, 52);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(
            QStringLiteral("#letterTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                .arg(DesignTokens::cardColor(m_dark).name(QColor::HexArgb), P::border(m_dark).name(QColor::HexArgb)));
        auto *l = new QVBoxLayout(tile);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(
            FavoritesUi::label(m_pool[i], 22, QFont::Black, DesignTokens::mainText(m_dark)), 0, Qt::AlignCenter);
        // A tile that was just used or freed moves to its opacity instead of jumping there.
        const bool changed = m_changedTiles.contains(i);
        if (used || changed) {
            auto *fade = new QGraphicsOpacityEffect(tile);
            // This is the state the tile ends in; an animation below starts from the opposite one.
            fade->setOpacity(used ? usedOpacity : 1.0);
            tile->setGraphicsEffect(fade);
            if (changed) {
                auto *move = new QPropertyAnimation(fade, "opacity", tile);
                move->setObjectName(QStringLiteral("tileFade"));
                move->setDuration(changeMs);
                // A tile just picked goes from full to usedOpacity, a freed one the other way
                // round.
                move->setStartValue(used ? 1.0 : usedOpacity);
                move->setEndValue(used ? usedOpacity : 1.0);
                // A freed tile ends fully opaque and no longer needs the effect;
                // setGraphicsEffect(nullptr) also deletes it.
                if (!used)
                    connect(move, &QPropertyAnimation::finished, tile, [tile] { tile->setGraphicsEffect(nullptr); });
                move->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
        // A used tile gets no handler, so its letter comes back through the delete or reset button
        // and not by tapping it.
        if (!used) {
            tile->setCursor(Qt::PointingHandCursor);
            // The handler carries the position and is queued like the header buttons, because
            // _selectLetter replaces the very tile that was tapped.
            tile->onTap = [self, i] {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, i] {
                        if (self)
                            self->_selectLetter(i);
                    },
                    Qt::QueuedConnection);
            };
        }
        wrap->addWidget(tile);
    }
    return wrap;
}

// Makes no check of its own; _rebuild adds it when the controller's status is correct.
QWidget *LetterSelectionInput::_buildSuccessFeedback()
{
    QWidget *box = FavoritesUi::panel(12, P::tint(P::success(), 0.1), P::tint(P::success(), 0.4));
    box->setProperty("role", QStringLiteral("letterSuccess"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(new GlyphIcon(Icons::auto_awesome, 18, P::success()));
    row->addWidget(FavoritesUi::label(QStringLiteral("拼写完全正确！"), 15, QFont::DemiBold, P::success()), 1);
    return box;
}
