#pragma once

#include "framework/observable.h"
#include "modules/word_notes/models/word_note.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;
class WordNoteService;

/// The notes section under a word: the user's notes on it (the first two until the user asks for
/// all), an edit button on each, and, for a word without notes, a button that creates one in the
/// note sheet. It loads when it starts, after a sheet it opened closes (after the create sheet
/// only when a note was made) and when the caller gives it another word id; only the newest load
/// changes it. It takes no room while the study setting `isWordNoteEnabled` is off, while a load
/// runs and after a load failed (the failure is only logged).
class WordNoteWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("WordNoteWidget");
    /// Notes shown while collapsed.
    static constexpr int collapsedCount = 2;

    /// `spacing`: the gap above the section, above the show-more control and under every card.
    /// Without `showCreate` a word without notes shows nothing.
    WordNoteWidget(QString wordId, QString word, bool showCreate = true, int spacing = 16, QWidget *parent = nullptr);

    QString wordId() const { return m_wordId; }
    QString word() const { return m_word; }
    /// The caller shows the section for another word: a new word id collapses the list and loads
    /// its notes; the same id changes nothing but the word shown in the sheet.
    void setWordId(QString wordId, QString word);

    /// Whether the study settings let the section show (true without a settings controller).
    static bool isEnabled();
    /// Whether the section shows anything now.
    bool showsContent() const { return m_showsContent; }

    /// "今天 08:30", "昨天 08:30", "3天前" or "2024-03-05": whole days elapsed since `updatedAt`.
    static QString _formatUpdatedAt(const QDateTime &updatedAt, qint64 nowMs);

    fw::ObservableList<WordNote> notes;
    fw::Observable<bool> isLoading{ false };
    fw::Observable<QString> errorMessage;
    fw::Observable<bool> showAllNotes{ false };

private:
    QCoro::Task<> _loadNotes();
    void _rebuild();
    QWidget *_buildNoteCard(const WordNote &note);
    QWidget *_buildShowMoreButton();
    QWidget *_buildCreateNoteButton();
    QCoro::Task<> _showCreateNoteDialog();
    QCoro::Task<> _showEditNoteDialog(WordNote note);
    void _startLoad();

    WordNoteService &m_service;
    QString m_wordId;
    QString m_word;
    bool m_showCreate;
    int m_spacing;
    quint64 m_loadGeneration = 0;
    bool m_showsContent = false;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
};
