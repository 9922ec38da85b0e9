#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class StudySettingsController;

/// The words-per-group tile of progressive learning: four choices 5, 10, 15, 20; the chosen one
/// filled with the primary colour. Follows the controller's value while open.
class ProgressiveWordsPerGroupWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProgressiveWordsPerGroupWidget(StudySettingsController &controller, QWidget *parent = nullptr);

    int selectedValue() const { return _selectedValue; }
    QString subtitle() const;
    /// The choice button of `count` (5, 10, 15, 20), or null.
    QPushButton *choice(int count) const;

private:
    void sync();
    void restyleChoices();

    QPointer<StudySettingsController> m_controller;
    int _selectedValue = 5;
    QLabel *m_subtitle = nullptr;
    QList<QPushButton *> m_choices;
};
