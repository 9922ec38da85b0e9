#pragma once

#include "framework/observable.h"
#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_note_model.h"
#include "modules/epub_reader/widgets/epub_sheet_frame.h"

#include <QDateTime>
#include <QMap>

#include <QCoroTask>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class LoadingAnimation;

/// One note in the notes sheet: chapter label, quote, the note text and its age. A click on the
/// card (not on its delete button) is a tap.
class EpubNoteCard : public QWidget {
    Q_OBJECT
public:
    EpubNoteCard(EpubNoteModel note, const QString &chapterLabel, const QString &timeLabel, bool dark,
        QWidget *parent = nullptr);
    const EpubNoteModel &note() const { return m_note; }
    QString chapterLabel() const;
    void setChapterLabel(const QString &label);
    QString timeLabel() const;
    QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    EpubNoteModel m_note;
    QLabel *m_chapter = nullptr;
    QLabel *m_time = nullptr;
    QPushButton *m_delete = nullptr;
};

/// "我的笔记": every note of the open book, oldest first, with a jump on tap and a confirmed delete.
class EpubNotesBottomSheet : public EpubSheetFrame {
    Q_OBJECT
public:
    enum class BodyState { loading, empty, list };

    EpubNotesBottomSheet(EpubBookModel book, std::function<void(const EpubNoteModel &)> onNoteTap,
        std::function<void()> onNotesChanged, QWidget *parent = nullptr);

    fw::ObservableList<EpubNoteModel> notes;
    fw::Observable<bool> loading{ false };
    QMap<int, QString> chapterTitles;

    QCoro::Task<> _loadNotes();
    QCoro::Task<> _loadChapterTitles();
    QString _getChapterTitle(int chapterIndex) const;
    /// The age of `time` as the cards show it, seen at `now`.
    static QString _formatTime(const QDateTime &time, const QDateTime &now);
    QCoro::Task<> _deleteNote(EpubNoteModel note);

    BodyState bodyState() const { return m_state; }
    QString countText() const;
    QList<EpubNoteCard *> cards() const { return m_cards; }
    /// How many times a book file has been parsed for its chapter titles (the titles are kept
    /// per file and modification time).
    static int titleParses();

private:
    void rebuild();

    EpubBookModel m_book;
    std::function<void(const EpubNoteModel &)> m_onNoteTap;
    std::function<void()> m_onNotesChanged;
    BodyState m_state = BodyState::loading;
    QLabel *m_count = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentColumn = nullptr;
    QList<EpubNoteCard *> m_cards;
};
