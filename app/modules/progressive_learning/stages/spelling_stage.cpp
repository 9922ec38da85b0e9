/*
 * Takes the spelling of the current word, either from shuffled letter tiles or from a text field,
 * and passes it to the controller. Both ways write to the helper's userInput, and changes of
 * userInput and isSubmitted come back through _sync, which decides on a rebuild, a new shuffle or
 * the error sheet. _selectedLetters and _selectedIndices run in parallel and must change together.
 * They have to be updated before userInput is set, because _sync compares the two.
 */
#include "modules/progressive_learning/stages/spelling_stage.h"

#include "framework/container.h"
#include "framework/observable.h"
#include "framework/platform/haptics.h"
#include "global/user_manager.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
// Exceptions stop here, so a failing haptic cannot keep a letter from being added or removed.
void spellingHaptic(fw::Haptics::Kind kind)
{
    try {
        fw::Haptics::instance().perform(kind);
    } catch (...) {
    }
}
} // namespace

SpellingStage::SpellingStage(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("SpellingStage"));
    _useKeyboardInput = _getKeyboardInputSetting();
    // The field belongs to the stage itself and is created before the connections and the first
    // rebuild(), which rely on it.
    _textField = new QLineEdit(this);
    _textField->setObjectName(QStringLiteral("spellingField"));
    _textField->hide();
    connect(_textField, &QLineEdit::textChanged, this, [this] { _onTextChanged(); });
    connect(_textField, &QLineEdit::returnPressed, this, [this] {
        // Enter submits text once; nothing while an answer is on display.
        if (!_textField->text().isEmpty() && !this->controller().spellingHelper().isSubmitted())
            submit();
    });
    watch({ controller.currentGroupIndex.notifier(), controller.currentWordIndex.notifier() });
    // A refresh that leaves the same word in place is ignored, so the letters chosen so far are
    // kept.
    connect(&controller, &ProgressiveLearningController::refreshed, this, [this] {
        const ProgressiveWordPtr word = this->controller().currentWord();
        if (!word || word->wordId() != _currentWordId)
            requestRebuild();
    });
    fw::bindView(this,
        { controller.spellingHelper().userInput.notifier(), controller.spellingHelper().isSubmitted.notifier() },
        [this] { _sync(); });
    rebuild();
}

SpellingStage::~SpellingStage() = default;

// The setting is stored per user, with the user id in front of the key. Without the service, or if
// reading it throws, the letter tiles are used.
bool SpellingStage::_getKeyboardInputSetting()
{
    try {
        auto *sp = fw::Container::instance().tryFind<SpService>();
        if (!sp)
            return false;
        return sp->getBool(
            UserManager::instance().getUserid() + QStringLiteral("progressiveSpellingKeyboardEnabled"), false);
    } catch (...) {
        return false;
    }
}

// One tile per QChar, so a repeated letter gets a tile for each occurrence. The swaps run from the
// last tile down to index 1, a Fisher-Yates shuffle: three letters take two swaps, and an empty or
// one-letter word takes none.
QStringList SpellingStage::letterTiles(const QString &word)
{
    QStringList tiles;
    for (const QChar ch : word)
        tiles.append(QString(ch));
    EffectRandom random;
    for (int i = int(tiles.size()) - 1; i >= 1; --i)
        tiles.swapItemsAt(i, random.nextInt(i + 1));
    return tiles;
}

void SpellingStage::_initializeLetters(const QString &word)
{
    _letterOptions = letterTiles(word);
    _selectedLetters.clear();
    _selectedIndices.clear();
}

void SpellingStage::_resetState(const QString &word)
{
    _initializeLetters(word);
    controller().spellingHelper().userInput.set(QString());
    // Blocks textChanged, so clearing the field does not run _onTextChanged; the parts are
    // refreshed once, directly, below.
    const QSignalBlocker block(_textField);
    _textField->clear();
    _refreshParts();
}

void SpellingStage::_onTextChanged()
{
    if (_useKeyboardInput)
        controller().spellingHelper().userInput.set(_textField->text());
    _refreshParts();
}

// Works with the tile's position, not its letter, so two equal letters can each be used once.
void SpellingStage::_selectLetter(int position)
{
    if (position < 0 || position >= _letterOptions.size() || _selectedIndices.contains(position)
        || controller().spellingHelper().isSubmitted())
        return;
    spellingHaptic(fw::Haptics::Kind::lightImpact);
    _selectedIndices.append(position);
    _selectedLetters.append(_letterOptions.at(position));
    _refreshParts();
    controller().spellingHelper().userInput.set(_selectedLetters.join(QString()));
}

void SpellingStage::_removeLastLetter()
{
    if (_selectedLetters.isEmpty() || controller().spellingHelper().isSubmitted())
        return;
    spellingHaptic(fw::Haptics::Kind::lightImpact);
    _selectedLetters.removeLast();
    _selectedIndices.removeLast();
    _refreshParts();
    controller().spellingHelper().userInput.set(_selectedLetters.join(QString()));
}

// The lists are emptied before userInput. In the other order _sync would find an empty input with
// letters still selected, take it for a retry and shuffle the tiles again.
void SpellingStage::_clearAllSelections()
{
    if (_selectedLetters.isEmpty() || controller().spellingHelper().isSubmitted())
        return;
    spellingHaptic(fw::Haptics::Kind::mediumImpact);
    _selectedLetters.clear();
    _selectedIndices.clear();
    _refreshParts();
    controller().spellingHelper().userInput.set(QString());
}

QString SpellingStage::shownAnswer() const
{
    return _useKeyboardInput ? _textField->text() : _selectedLetters.join(QString());
}

bool SpellingStage::submitEnabled() const
{
    if (controller().spellingHelper().isSubmitted())
        return false;
    if (_useKeyboardInput)
        return !_textField->text().isEmpty();
    // With tiles, each one must be used: a word of five letters needs five. With the keyboard any
    // text will do, so a wrong length can be submitted there.
    return !_letterOptions.isEmpty() && _selectedLetters.size() == _letterOptions.size();
}

void SpellingStage::submit()
{
    if (!submitEnabled())
        return;
    controller().submitSpellingAnswer();
}

void SpellingStage::_sync()
{
    ProgressiveSpellingHelper &helper = controller().spellingHelper();
    const ProgressiveWordPtr word = controller().currentWord();
    if (!word)
        return;
    if (word->wordId() != _currentWordId) {
        requestRebuild();
        return;
    }
    // The answer cleared by a retry: a new shuffle.
    if (helper.userInput().isEmpty() && !_selectedLetters.isEmpty() && !helper.isSubmitted())
        _initializeLetters(word->text());
    // Judges what is on display in the active input mode, not userInput.
    const bool right = ProgressiveSpellingHelper::isSpelledRight(shownAnswer(), word->text());
    if (helper.isSubmitted() && !right && !_isErrorSheetShowing) {
        _isErrorSheetShowing = true;
        QPointer<SpellingStage> self = this;
        // The flag is raised before the sheet is queued, so further _sync calls do not queue a
        // second one. The zero timer opens it from the event loop, after the current notification
        // has finished.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->_showErrorBottomSheet();
        });
    } else if (!helper.isSubmitted() || right) {
        _isErrorSheetShowing = false;
    }
    _refreshParts();
}
