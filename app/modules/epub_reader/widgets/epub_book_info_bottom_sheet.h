#pragma once

#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/widgets/epub_sheet_frame.h"

/// Everything the shelf knows about one book: cover, title, author, quick facts, description,
/// subjects and a table of the metadata. Reads the record only.
class EpubBookInfoBottomSheet : public EpubSheetFrame {
    Q_OBJECT
public:
    explicit EpubBookInfoBottomSheet(EpubBookModel book, QWidget *parent = nullptr);

    /// Opens the sheet (80 % of the window) and returns at once; nothing without a window.
    static void show(const EpubBookModel &book);

    static QString _formatFileSize(qint64 bytes);
    static QString _formatDateTime(const QDateTime &time);
    static QString _formatLanguage(const QString &code);
    static QString _cleanDescription(const QString &text);
    /// The rows of the detail table, label and value, in order.
    static QList<std::pair<QString, QString>> detailRows(const EpubBookModel &book);

private:
    EpubBookModel m_book;
};
