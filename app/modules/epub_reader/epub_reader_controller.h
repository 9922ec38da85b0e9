#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "utils/image_picker.h"

#include <QCoroTask>

/// The bookshelf of "/epub-reader": the imported books, import, open and delete.
class EpubReaderController : public BaseController {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("EpubReaderController");
    static inline const QString epubFilter = QStringLiteral("EPUB (*.epub)");

    explicit EpubReaderController(QObject *parent = nullptr);

    fw::ObservableList<EpubBookModel> books;

    void onInit() override;

    /// Fills `books` from the store; `showProgress` sets the loading flag meanwhile.
    QCoro::Task<> loadBooks(bool showProgress = true);
    /// Pick, copy, parse and store one EPUB file.
    QCoro::Task<> importEpubFile();
    /// Opens the reader for the book; does not wait for it to close, and reloads the list once
    /// the learner comes back from it.
    void openBook(const EpubBookModel &book);
    /// Asks, then deletes the book's file, cover, notes and record.
    QCoro::Task<> deleteBook(EpubBookModel book);

private:
    QCoro::Task<> readThenRefresh(EpubBookModel book);

    EpubService m_epubService;
    EpubStorageService m_storage;
    ImagePicker m_picker;
};
