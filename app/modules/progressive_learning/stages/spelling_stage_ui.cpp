// The parts of the spelling screen: question card, letter slots and tiles, keyboard field,
// bottom bar and success overlay.
#include "modules/progressive_learning/stages/spelling_stage.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "modules/learning_run/stage_scale_effect.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/wrap_row.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Colours are written with HexArgb because QColor::name() drops the alpha channel by default, and
// the translucent button backgrounds depend on it. The disabled colours are derived from the same
// two inputs, so a caller passes just the enabled look.
QString spellingButtonStyle(const QColor &background, const QColor &text, int radius)
{
    return QStringLiteral(
        "QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 0 14px; }"
        "QPushButton:disabled { background: %4; color: %5; }")
        .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb), QString::number(radius),
            withOpacity(background, 0.6).name(QColor::HexArgb), withOpacity(text, 0.7).name(QColor::HexArgb));
}

/// The dim layer with the "拼写正确！" card; it takes every tap while shown.
class SpellingSuccessOverlay : public QWidget {
public:
    // The card sits between two equal stretches, which keeps it centred vertically at any overlay
    // height. Its style sheet selects by object name so that the labels inside don't pick up the
    // background and the 24 px corners.
    SpellingSuccessOverlay()
    {
        setObjectName(QStringLiteral("spellingSuccess"));
        auto *outer = new QVBoxLayout(this);
        auto *card = new QWidget(this);
        card->setObjectName(QStringLiteral("spellingSuccessCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#spellingSuccessCard { background: %1; border-radius: 24px; }")
                                .arg(DesignTokens::cardColor(DesignTokens::isDark()).name(QColor::HexArgb)));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(36, 28, 36, 28);
        column->setSpacing(10);
        column->addWidget(
            new GlyphIcon(Icons::check_circle, 56, ProgressiveStagePalette::green(), card), 0, Qt::AlignHCenter);
        auto *title = new QLabel(QStringLiteral("拼写正确！"), card);
        title->setAlignment(Qt::AlignCenter);
        AppFont::setScaledFont(title, 20, QFont::Bold);
        QPalette tp = title->palette();
        tp.setColor(QPalette::WindowText, ProgressiveStagePalette::green());
        title->setPalette(tp);
        column->addWidget(title);
        auto *sub = new QLabel(QStringLiteral("太棒了，继续保持！"), card);
        sub->setAlignment(Qt::AlignCenter);
        AppFont::setScaledFont(sub, 14);
        QPalette sp = sub->palette();
        sp.setColor(QPalette::WindowText, DesignTokens::secondaryText(DesignTokens::isDark()));
        sub->setPalette(sp);
        column->addWidget(sub);
        outer->addStretch(1);
        outer->addWidget(card, 0, Qt::AlignHCenter);
        outer->addStretch(1);
        m_card = card;
    }
    QWidget *card() const { return m_card; }

protected:
    // This paints the dim layer alone. Qt draws child widgets after their parent, so the card
    // stays at full brightness on top of it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(ProgressiveStagePalette::nearBlack(), 0.35));
    }
    // Accepting the press and the release stops them from travelling up to the parent widgets. A
    // double click is covered too, since QWidget's default double-click handler calls
    // mousePressEvent.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    // The pop is tied to the show event. Calling setVisible(true) on an overlay that is already
    // visible sends no such event, so repeated refreshes while it is up don't restart the
    // animation.
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        popIn();
    }

private:
    /// The card pops in: from nothing to full size on an elastic curve.
    void popIn()
    {
        auto *effect = new StageScaleEffect(m_card);
        // The effect starts at 0 before it is attached; otherwise the card could be painted once
        // at full size ahead of the first animation step.
        effect->set(1, 0);
        m_card->setGraphicsEffect(effect);
        auto *pop = new QVariantAnimation(m_card);
        pop->setObjectName(QStringLiteral("successPop"));
        pop->setDuration(SpellingStage::successPopMs);
        pop->setStartValue(0.0);
        pop->setEndValue(1.0);
        // OutElastic overshoots its end value and swings back, so the callback receives values a
        // little above 1.0 before it settles at exactly 1.0.
        pop->setEasingCurve(QEasingCurve::OutElastic);
        QPointer<QWidget> card = m_card;
        connect(pop, &QVariantAnimation::valueChanged, m_card,
            [effect](const QVariant &v) { effect->set(1, v.toDouble()); });
        // Setting a null effect makes Qt delete the current one. From then on the card is painted
        // directly, without the effect's extra drawing step.
        connect(pop, &QVariantAnimation::finished, m_card, [card] {
            if (card)
                card->setGraphicsEffect(nullptr);
        });
        // DeleteWhenStopped frees the animation after its run, so repeated pops don't pile up as
        // children of the card.
        pop->start(QAbstractAnimation::DeleteWhenStopped);
    }

    QWidget *m_card = nullptr;
};

} // namespace

// Builds a fresh widget tree and returns it, ignoring the wide flag because both widths share one
// layout. The text field is the exception: it belongs to the stage and is reused by each build.
QWidget *SpellingStage::buildContent(bool)
{
    const ProgressiveWordPtr word = controller().currentWord();
    // The field may still be a child of the area from the previous build and would be deleted
    // together with it. Parking it on the stage first keeps it alive, and hiding it covers the
    // letter mode, where it isn't placed in any layout.
    _textField->setParent(this);
    _textField->hide();
    // _refreshParts reads these pointers to learn which input mode is on screen, so both modes
    // start from null. A null m_lettersArea also tells it to add the first letter area instead of
    // replacing one.
    m_lettersHost = nullptr;
    m_lettersArea = nullptr;
    m_keyboardCounter = nullptr;
    if (!word) {
        auto *none = new QLabel(QStringLiteral("暂无拼写内容"));
        none->setObjectName(QStringLiteral("noSpelling"));
        none->setAlignment(Qt::AlignCenter);
        AppFont::setScaledFont(none, 15);
        // Without a word there is no bottom bar and no overlay. The pointers are cleared so that a
        // later _refreshParts skips those parts.
        m_clear = m_backspace = m_submit = nullptr;
        m_overlay = nullptr;
        return none;
    }
    const bool dark = DesignTokens::isDark();
    m_word = word->text();
    // Input is reset just when the word id changes. A rebuild for the same word keeps the selected
    // letters and the typed text, so the learner's progress survives it.
    if (word->wordId() != _currentWordId) {
        _currentWordId = word->wordId();
        _initializeLetters(m_word);
        controller().spellingHelper().userInput.set(QString());
        // The blocker keeps clear() from emitting textChanged, so this reset isn't handled as if
        // the learner had edited the field. The helper's input was already emptied on the line
        // above.
        const QSignalBlocker block(_textField);
        _textField->clear();
    }
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // The bottom bar floats over the scroll area, so the content needs room to scroll clear of it.
    // The bar is at least 12 + 48 + 16 = 76 px high, and the 100 px margin leaves up to 24 px of
    // air above it.
    column->setContentsMargins(24, 16, 24, 100);
    column->setSpacing(20);
    column->addWidget(_buildSpellingQuestion(word->wordData->translation(), m_word, dark));
    if (_useKeyboardInput) {
        column->addWidget(_buildKeyboardInputArea(m_word, dark));
    } else {
        // The host stays empty here; _refreshParts fills it and swaps its content on later changes
        // without rebuilding the whole screen.
        m_lettersHost = new QWidget;
        m_lettersLayout = new QVBoxLayout(m_lettersHost);
        m_lettersLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_lettersHost);
    }
    column->addStretch(1);

    auto *screen = new QWidget;
    auto *layers = new QGridLayout(screen);
    layers->setContentsMargins(0, 0, 0, 0);
    // Scroll area, bar and overlay share grid cell (0, 0) and therefore stack, with later widgets
    // on top. The bar keeps its own height at the bottom edge, while the overlay has no alignment
    // and so covers the whole cell.
    layers->addWidget(makeTransparentScrollArea(body), 0, 0);
    layers->addWidget(_buildBottomBar(dark), 0, 0, Qt::AlignBottom);
    m_overlay = _buildCorrectHint();
    layers->addWidget(m_overlay, 0, 0);
    // The overlay is hidden before the screen is shown, so its pop animation waits until
    // _refreshParts makes it visible.
    m_overlay->hide();
    // This has to follow the creation of the host, the counter, the buttons and the overlay, since
    // it fills the letters and sets the counter text and the enabled states through their
    // pointers.
    _refreshParts();
    if (_useKeyboardInput) {
        QPointer<QLineEdit> field = _textField;
        // The screen has not been handed to the caller yet, so focus is requested once control is
        // back in the event loop. Using the field as the timer's context drops the call if the
        // field is destroyed first.
        QTimer::singleShot(0, _textField, [field] {
            if (field)
                field->setFocus();
        });
    }
    return screen;
}

// The word itself is never displayed here, just its translation; it is captured by value for the
// play button, which therefore keeps speaking the word this card was built for.
QWidget *SpellingStage::_buildSpellingQuestion(const QString &translation, const QString &word, bool isDark)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(WordDetailStageWidgets::buildStageLabel(
                          _useKeyboardInput ? QStringLiteral("键盘拼写") : QStringLiteral("点击字母拼写")),
        0, Qt::AlignHCenter);
    auto *meaning = new QLabel(translation);
    meaning->setObjectName(QStringLiteral("spellingTranslation"));
    meaning->setAlignment(Qt::AlignCenter);
    meaning->setWordWrap(true);
    AppFont::setScaledFont(meaning, 24, QFont::Bold);
    QPalette p = meaning->palette();
    p.setColor(QPalette::WindowText, DesignTokens::mainText(isDark));
    meaning->setPalette(p);
    column->addWidget(meaning);
    QPointer<SpellingStage> self = this;
    column->addWidget(WordDetailStageWidgets::buildPlayButton(36,
                          [self, word] {
                              if (self)
                                  self->speak(word, QStringLiteral("ru"));
                          }),
        0, Qt::AlignHCenter);
    return WordDetailStageWidgets::buildProgressiveCard(content, isDark, false, QMargins(16, 12, 16, 12));
}

// Draws one slot per letter option and fills them from the left in the order of selection. With 5
// options and 2 selected letters, slots 0 and 1 show letters on a tinted background with a primary
// border, and slots 2 to 4 stay empty with a divider-coloured border.
QWidget *SpellingStage::_buildSelectedLettersArea(bool isDark)
{
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *slots = new WrapRow(6, 6);
    slots->setObjectName(QStringLiteral("letterSlots"));
    for (int i = 0; i < _letterOptions.size(); ++i) {
        const bool filled = i < _selectedLetters.size();
        auto *slot = new QLabel(filled ? _selectedLetters.at(i) : QString());
        slot->setAlignment(Qt::AlignCenter);
        slot->setFixedSize(34, 40);
        AppFont::setScaledFont(slot, 18, QFont::Bold);
        const QColor border = filled ? DesignTokens::primary() : DesignTokens::divider(isDark);
        slot->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border: 1.5px solid %3; border-radius: 8px; }")
                .arg((filled ? withOpacity(DesignTokens::primary(), 0.12) : QColor(Qt::transparent))
                         .name(QColor::HexArgb),
                    DesignTokens::primary().name(QColor::HexArgb), border.name(QColor::HexArgb)));
        slots->addWidget(slot);
    }
    // A short word's slots sit centred on one line; a long word's wrap over the full width (a
    // centred row would keep the height of its first lines and hide the rest).
    if (_letterOptions.size() <= 8)
        column->addWidget(slots, 0, Qt::AlignHCenter);
    else
        column->addWidget(slots);
    auto *counter = new QLabel(QStringLiteral("%1 / %2").arg(_selectedLetters.size()).arg(m_word.size()));
    counter->setObjectName(QStringLiteral("letterCounter"));
    counter->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(counter, 13);
    column->addWidget(counter);
    return area;
}

// Tiles are told apart by their index, not by their letter, so repeated letters stay independent.
// With the options "о", "к", "о" and index 0 selected, tile 0 is disabled while tile 2 can still
// be tapped.
QWidget *SpellingStage::_buildLetterOptions(bool isDark)
{
    auto *tiles = new WrapRow(10, 10);
    tiles->setObjectName(QStringLiteral("letterTiles"));
    for (int i = 0; i < _letterOptions.size(); ++i) {
        const bool used = _selectedIndices.contains(i);
        const QString letter = _letterOptions.at(i);
        // A space would look like a blank tile, so it is displayed as "␣". The "letter" property
        // keeps the real character.
        auto *tile = new QPushButton(letter == QStringLiteral(" ") ? QStringLiteral("␣") : letter);
        tile->setObjectName(QStringLiteral("tile_%1").arg(i));
        tile->setProperty("letter", letter);
        tile->setFixedSize(48, 52);
        tile->setEnabled(!used);
        tile->setCursor(used ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Tapping a tile must not move the keyboard focus away from the widget that holds it.
        tile->setFocusPolicy(Qt::NoFocus);
        AppFont::setScaledFont(tile, 20, QFont::Bold);
        const QColor bg = used ? withOpacity(ProgressiveStagePalette::grey(), 0.15) : DesignTokens::cardColor(isDark);
        tile->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1.5px solid %3; border-radius: 12px; }"
                           "QPushButton:disabled { color: %4; }")
                .arg(bg.name(QColor::HexArgb), DesignTokens::mainText(isDark).name(QColor::HexArgb),
                    DividerLine::css(isDark), withOpacity(ProgressiveStagePalette::grey(), 0.6).name(QColor::HexArgb)));
        QPointer<SpellingStage> self = this;
        connect(tile, &QPushButton::clicked, tile, [self, i] {
            if (self)
                self->_selectLetter(i);
        });
        tiles->addWidget(tile);
    }
    return tiles;
}

// Moves the stage's own text field into a new area and restyles it for the current theme. The
// length shown in the counter comes from m_word, which buildContent sets before calling this.
QWidget *SpellingStage::_buildKeyboardInputArea(const QString &word, bool isDark)
{
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _textField->setParent(area);
    _textField->setPlaceholderText(QStringLiteral("请输入单词拼写"));
    _textField->setAlignment(Qt::AlignCenter);
    _textField->setClearButtonEnabled(true);
    _textField->setMaxLength(200);
    _textField->addAction(AppIcon::icon(Icons::keyboard, DesignTokens::primary()), QLineEdit::LeadingPosition);
    _textField->setMinimumHeight(52);
    AppFont::setScaledFont(_textField, 20);
    _textField->setStyleSheet(QStringLiteral(
        "QLineEdit { background: %1; color: %2; border: 1.5px solid %3; border-radius: 14px; padding: 0 10px; }")
                                  .arg(DesignTokens::cardColor(isDark).name(QColor::HexArgb),
                                      DesignTokens::mainText(isDark).name(QColor::HexArgb),
                                      withOpacity(DesignTokens::primary(), 0.4).name(QColor::HexArgb)));
    // buildContent hid the field explicitly, and a widget hidden that way stays hidden when its
    // new parent appears, so it has to be shown again.
    _textField->show();
    column->addWidget(_textField);
    // The counter is created without text; _refreshParts writes the numbers, the weight and the
    // colour.
    m_keyboardCounter = new QLabel;
    m_keyboardCounter->setObjectName(QStringLiteral("keyboardCounter"));
    m_keyboardCounter->setAlignment(Qt::AlignCenter);
    column->addWidget(m_keyboardCounter);
    Q_UNUSED(word)
    return area;
}

// Builds the bar for the current input mode and stores its buttons in members, so that
// _refreshParts can enable and disable them without rebuilding the bar.
QWidget *SpellingStage::_buildBottomBar(bool isDark)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("spellingBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral(
        "#spellingBottomBar { background: %1; border-top-left-radius: 20px; border-top-right-radius: 20px; }")
                           .arg(DesignTokens::cardColor(isDark).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 16);
    row->setSpacing(10);
    const QString secondary
        = spellingButtonStyle(withOpacity(DesignTokens::primary(), 0.12), DesignTokens::primary(), 24);
    m_clear = new QPushButton;
    m_clear->setObjectName(QStringLiteral("spellingClear"));
    m_clear->setIcon(AppIcon::icon(Icons::refresh, DesignTokens::primary()));
    m_clear->setFixedSize(48, 48);
    m_clear->setStyleSheet(secondary);
    // None of the bar's buttons takes focus, so in keyboard mode the learner can press clear and
    // go on typing straight away.
    m_clear->setFocusPolicy(Qt::NoFocus);
    QPointer<SpellingStage> self = this;
    // The mode is read at the time of the click. In keyboard mode both the visible field and the
    // helper's copy of the input are emptied, so the two agree; in letter mode the selection is
    // cleared instead.
    connect(m_clear, &QPushButton::clicked, m_clear, [self] {
        if (!self)
            return;
        if (self->_useKeyboardInput) {
            self->_textField->clear();
            self->controller().spellingHelper().userInput.set(QString());
        } else {
            self->_clearAllSelections();
        }
    });
    row->addWidget(m_clear);
    // The member is nulled first because keyboard mode has no backspace button, and a pointer from
    // an earlier letter-mode build must not remain for _refreshParts to use.
    m_backspace = nullptr;
    if (!_useKeyboardInput) {
        m_backspace = new QPushButton;
        m_backspace->setObjectName(QStringLiteral("spellingBackspace"));
        m_backspace->setIcon(AppIcon::icon(Icons::arrow_back, DesignTokens::primary()));
        m_backspace->setFixedSize(48, 48);
        m_backspace->setStyleSheet(secondary);
        m_backspace->setFocusPolicy(Qt::NoFocus);
        connect(m_backspace, &QPushButton::clicked, m_backspace, [self] {
            if (self)
                self->_removeLastLetter();
        });
        row->addWidget(m_backspace);
    }
    m_submit = new QPushButton(QStringLiteral("提交答案"));
    m_submit->setObjectName(QStringLiteral("spellingSubmit"));
    m_submit->setIcon(AppIcon::icon(Icons::check, ProgressiveStagePalette::white()));
    m_submit->setMinimumHeight(48);
    m_submit->setFocusPolicy(Qt::NoFocus);
    AppFont::setScaledFont(m_submit, 16, QFont::Bold);
    m_submit->setStyleSheet(spellingButtonStyle(DesignTokens::primary(), ProgressiveStagePalette::white(), 16));
    connect(m_submit, &QPushButton::clicked, m_submit, [self] {
        if (self)
            self->submit();
    });
    // The stretch of 1 gives the submit button all the width that the fixed 48 px buttons leave
    // over.
    row->addWidget(m_submit, 1);
    return bar;
}

// The overlay is returned without a parent; adding it to the grid in buildContent gives it one,
// which then owns it.
QWidget *SpellingStage::_buildCorrectHint()
{
    return new SpellingSuccessOverlay;
}

// Brings the visible parts in line with the current input and submission state. The letter area is
// rebuilt as a whole, while the counter, buttons and overlay are updated in place. Each part is
// guarded by its pointer, so one function serves both input modes and the screen without a word.
void SpellingStage::_refreshParts()
{
    const bool dark = DesignTokens::isDark();
    if (m_lettersHost) {
        QWidget *next = new QWidget;
        auto *column = new QVBoxLayout(next);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(20);
        column->addWidget(_buildSelectedLettersArea(dark));
        column->addWidget(_buildLetterOptions(dark));
        if (m_lettersArea) {
            m_lettersLayout->replaceWidget(m_lettersArea, next);
            // Once replaced, the old area is no longer placed by the layout but is still a child
            // of the host, so it is hidden at once to keep it from showing behind the new one.
            // deleteLater postpones its destruction to the event loop, so a refresh started by a
            // click on one of its tiles doesn't delete the button still handling that click.
            m_lettersArea->hide();
            m_lettersArea->deleteLater();
        } else {
            m_lettersLayout->addWidget(next);
        }
        m_lettersArea = next;
    }
    if (m_keyboardCounter) {
        // The highlight reflects length alone, not correctness: for a 5-letter word, 5 typed
        // characters turn the counter bold and primary even when they are misspelt, while 4 or 6
        // leave it normal.
        const bool full = _textField->text().size() == m_word.size();
        m_keyboardCounter->setText(QStringLiteral("%1 / %2 个字母").arg(_textField->text().size()).arg(m_word.size()));
        AppFont::setScaledFont(m_keyboardCounter, 13, full ? QFont::Bold : QFont::Normal);
        QPalette p = m_keyboardCounter->palette();
        p.setColor(QPalette::WindowText, full ? DesignTokens::primary() : DesignTokens::secondaryText(dark));
        m_keyboardCounter->setPalette(p);
    }
    const ProgressiveSpellingHelper &helper = controller().spellingHelper();
    const bool hasAnswer = !shownAnswer().isEmpty();
    // Clear and backspace both lock after submission. They differ in what they look at: clear
    // follows the shown answer, backspace the list of selected letters.
    if (m_clear)
        m_clear->setEnabled(hasAnswer && !helper.isSubmitted());
    if (m_backspace)
        m_backspace->setEnabled(!_selectedLetters.isEmpty() && !helper.isSubmitted());
    if (m_submit)
        m_submit->setEnabled(submitEnabled());
    // The comparison runs on each refresh, but the result counts only together with isSubmitted().
    // A correct spelling that has not been submitted yet therefore reveals nothing, and a
    // submitted wrong one doesn't raise the overlay.
    const bool right = ProgressiveSpellingHelper::isSpelledRight(shownAnswer(), m_word);
    if (m_overlay) {
        const bool show = helper.isSubmitted() && right;
        m_overlay->setVisible(show);
        if (show)
            m_overlay->raise();
        // Under the overlay the field takes no input.
        _textField->setReadOnly(show);
    }
}
