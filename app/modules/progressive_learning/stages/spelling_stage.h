#pragma once

#include "modules/progressive_learning/stages/progressive_stage_screen.h"

#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

/// The spelling stage: the Chinese meaning and a play button; the learner writes the word with
/// shuffled letter tiles or, when the study setting says so, in a text field. The controller
/// judges and moves on; the screen shows the success overlay or the wrong-answer sheet. While the
/// success overlay shows, the field takes no input and Enter does nothing.
class SpellingStage : public ProgressiveStageScreen {
    Q_OBJECT
public:
    /// The success card's pop-in.
    static constexpr int successPopMs = 300;

    explicit SpellingStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);
    ~SpellingStage() override;

    /// One tile per UTF-16 unit of `word`, shuffled (Fisher–Yates) with an unseeded source.
    static QStringList letterTiles(const QString &word);
    static bool _getKeyboardInputSetting();

    // The view state, for tests and screenshots.
    bool usesKeyboard() const { return _useKeyboardInput; }
    const QStringList &letterOptions() const { return _letterOptions; }
    const QStringList &selectedLetters() const { return _selectedLetters; }
    bool isErrorSheetShowing() const { return _isErrorSheetShowing; }
    QLineEdit *textField() const { return _textField; }

    void _selectLetter(int position);
    void _removeLastLetter();
    void _clearAllSelections();

protected:
    QWidget *buildContent(bool wide) override;

private:
    // State.
    void _initializeLetters(const QString &word);
    void _resetState(const QString &word);
    void _onTextChanged();
    void _sync();
    QString shownAnswer() const;
    bool submitEnabled() const;
    void submit();

    // The parts (spelling_stage_ui.cpp).
    QWidget *_buildSpellingQuestion(const QString &translation, const QString &word, bool isDark);
    QWidget *_buildSelectedLettersArea(bool isDark);
    QWidget *_buildLetterOptions(bool isDark);
    QWidget *_buildKeyboardInputArea(const QString &word, bool isDark);
    QWidget *_buildBottomBar(bool isDark);
    QWidget *_buildCorrectHint();
    void _refreshParts();

    // The wrong-answer sheet (spelling_stage_dialogs.cpp).
    void _showErrorBottomSheet();
    QWidget *_buildErrorBottomSheetContent(const QString &answer, const QString &word, std::function<void(int)> close);

    QString _currentWordId;
    bool _isErrorSheetShowing = false;
    QStringList _letterOptions;
    QStringList _selectedLetters;
    QList<int> _selectedIndices;
    QLineEdit *_textField = nullptr;
    bool _useKeyboardInput = false;

    QString m_word;
    QWidget *m_lettersHost = nullptr;
    QVBoxLayout *m_lettersLayout = nullptr;
    QWidget *m_lettersArea = nullptr;
    QLabel *m_keyboardCounter = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_backspace = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_overlay = nullptr;
};
