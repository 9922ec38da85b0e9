#pragma once

#include "modules/epub_reader/models/epub_note_model.h"
#include "modules/epub_reader/services/epub_stored_list.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

/// The user's notes under "epub_notes_list". Keeps nothing in memory; never raises.
class EpubNoteService {
public:
    static inline const QString notesKey = QStringLiteral("epub_notes_list");
    static inline const QString tag = QStringLiteral("EpubNoteService");

    /// Every note in stored order; unreadable elements skipped; empty on failure.
    QCoro::Task<QList<EpubNoteModel>> getAllNotes();
    /// Oldest `createTime` first.
    QCoro::Task<QList<EpubNoteModel>> getNotesByBookId(QString bookId);
    /// Smallest `startPosition` first.
    QCoro::Task<QList<EpubNoteModel>> getNotesByChapter(QString bookId, qint64 chapterIndex);
    /// Appends, or replaces the stored note of the same id in place.
    QCoro::Task<bool> saveNote(EpubNoteModel note);
    /// Removes every note with that id.
    QCoro::Task<bool> deleteNote(QString noteId);
    /// Removes every note of a book (a deleted book's notes must not pass to a later import that
    /// gets the same id).
    QCoro::Task<bool> deleteNotesByBookId(QString bookId);
    /// Milliseconds since the epoch in decimal; one more than the last id when the clock has not
    /// moved since, so two notes of one millisecond still differ.
    QString generateNoteId();

private:
    using StoredNotes = EpubStoredList<EpubNoteModel>;
    /// Reads the list, lets `change` edit it and writes it back under the notes' key; a list that
    /// cannot be read is never written.
    QCoro::Task<bool> _changeNotes(QString what, std::function<void(QList<EpubNoteModel> &)> change);
    QCoro::Task<bool> _removeWhere(std::function<bool(const EpubNoteModel &)> matches);
};
