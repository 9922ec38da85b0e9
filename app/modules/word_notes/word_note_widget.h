#pragma once

#include <QString>
#include <QWidget>

/// The notes section of one word, in its least form until the notes service arrives: a titled
/// section telling that the word has no note yet. It shows nothing while the study setting
/// `isWordNoteEnabled` is off (when a StudySettingsController is registered), and follows the
/// setting while it is shown.
class WordNoteWidget : public QWidget {
    Q_OBJECT
public:
    WordNoteWidget(QString wordId, QString word, bool showCreate = true, int spacing = 16, QWidget *parent = nullptr);

    QString wordId() const { return m_wordId; }
    /// Whether the study settings let the section show.
    static bool isEnabled();

private:
    QString m_wordId;
};
