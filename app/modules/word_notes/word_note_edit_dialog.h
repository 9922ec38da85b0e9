#pragma once

#include "framework/observable.h"
#include "modules/word_notes/models/word_note.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QLineEdit;
class QPlainTextEdit;
class SettingsSwitch;
class WordNoteActionButton;
class WordNoteService;

/// The sheet in which a note is created, changed or deleted: title (optional, at most 50
/// characters) and content (required, at most 1000), a switch that offers the note to other
/// users, and the submit button; an existing note also has a delete button. It stays open with
/// the user's input on every refusal or failure, which a red snackbar explains. Closed while a
/// request runs, it still shows that request's snackbar but closes nothing.
class WordNoteEditDialog : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("WordNoteEditDialog");
    static constexpr int maxTitleLength = 50;
    static constexpr int maxContentLength = 1000;
    static constexpr qreal maxHeightRatio = 0.85;

    /// `note` none: a new note for `wordId`.
    WordNoteEditDialog(QString wordId, QString word, std::optional<WordNote> note, QWidget *parent = nullptr);

    /// Opens the sheet for a new note; completes with the created note, or nothing when the sheet
    /// closes without one.
    static QCoro::Task<std::optional<WordNote>> showCreateDialog(QString wordId, QString word);
    /// Opens the sheet for `note` (its word id, "" without one); completes with the changed note,
    /// or nothing (closed, or the note deleted).
    static QCoro::Task<std::optional<WordNote>> showEditDialog(WordNote note, QString word);

    bool isNewNote() const { return !m_note.has_value(); }
    QLineEdit *titleController() const { return m_title; }
    QPlainTextEdit *contentController() const { return m_content; }

    fw::Observable<bool> isShared{ false };
    fw::Observable<bool> isSubmitting{ false };

    /// Number of characters as the counters count them.
    static int characterCount(const QString &text);

    /// Tall enough for the whole form; the modal layer caps it at 85 % of the window.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> _submitNote();
    QCoro::Task<> _deleteNote();
    /// Closes the sheet on the modal layer with `result` (when it is open there).
    void _closeWith(std::optional<WordNote> result);
    void _syncCounters();
    void _syncSubmitting();
    void _restyle();
    QWidget *_buildHeader();
    QWidget *_buildForm();

    WordNoteService &m_service;
    QString m_wordId;
    QString m_word;
    std::optional<WordNote> m_note;
    /// Filled before the sheet closes; read by the opener after it closed.
    std::shared_ptr<std::optional<WordNote>> m_result = std::make_shared<std::optional<WordNote>>();

    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLabel *m_titleCounter = nullptr;
    QLabel *m_contentCounter = nullptr;
    SettingsSwitch *m_shareSwitch = nullptr;
    WordNoteActionButton *m_submit = nullptr;
    QWidget *m_delete = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_scroll = nullptr;

    friend QCoro::Task<std::optional<WordNote>> presentWordNoteSheet(WordNoteEditDialog *sheet);
};
