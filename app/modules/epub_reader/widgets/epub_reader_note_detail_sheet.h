#pragma once

#include "modules/epub_reader/models/epub_note_model.h"
#include "modules/epub_reader/widgets/epub_sheet_frame.h"

#include <QCoroTask>

class QPushButton;
class QLabel;
class EpubQuoteBox;

/// "笔记详情": the quoted passage in the note's colour, the note's text and a confirmed delete.
class EpubReaderNoteDetailSheet : public EpubSheetFrame {
    Q_OBJECT
public:
    static constexpr int openMs = 250;
    static constexpr int closeMs = 200;

    explicit EpubReaderNoteDetailSheet(EpubNoteModel note, QWidget *parent = nullptr);

    /// Shows the sheet for `note` over the reader.
    static void show(const EpubNoteModel &note);

    const EpubNoteModel &note() const { return m_note; }
    QPushButton *deleteButton() const { return m_delete; }
    EpubQuoteBox *quote() const { return m_quote; }
    QString contentText() const;
    QCoro::Task<> _handleDelete();

private:
    EpubNoteModel m_note;
    QPushButton *m_delete = nullptr;
    EpubQuoteBox *m_quote = nullptr;
    QLabel *m_content = nullptr;
};
