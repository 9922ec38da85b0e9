#pragma once

#include "base/base_controller.h"
#include "base/model/wordbook_word_records.h"
#include "framework/observable.h"
#include "modules/custom_wordbook/custom_wordbook.h"
#include "modules/custom_wordbook/custom_wordbook_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class HttpUtils;

/// One found word. Results and the selection hold shared records and compare them by address:
/// a selection matches only the very results it was taken from, and every search makes new ones.
using WordRef = std::shared_ptr<const RerororWord>;

/// The user's custom wordbooks: the list, the create/edit form, the way into the learning plan
/// and the word search that fills a book. One instance is shared by every screen that works on
/// custom wordbooks; it follows sign-in and sign-out by itself.
///
/// Every single search, clearing, mode switch, batch start and sign-out raises a request
/// number: an older single answer is then dropped and an older batch stops before its next line.
class CustomWordbookController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("CustomWordbookController");
    static constexpr int minWordsToLearn = 20;
    static constexpr int minWordsToPublish = 30;
    static constexpr int searchDebounceMs = 1000;
    static constexpr int batchLimit = 50;
    static inline const QString defaultDifficulty = QStringLiteral("初级");
    static inline const QString defaultCategory = QStringLiteral("用户分享");

    /// `http` null: the client singleton.
    explicit CustomWordbookController(HttpUtils *http = nullptr, QObject *parent = nullptr);

    /// The registered instance; registered permanently when there is none yet.
    static CustomWordbookController &shared();

    void onInit() override;
    void onClose() override;

    fw::ObservableList<CustomWordbook> myCustomWordbooks;
    fw::ObservableList<WordRef> searchResults;
    fw::ObservableList<WordRef> selectedWords;
    fw::Observable<bool> isSaving{ false };
    fw::Observable<bool> isSearching{ false };
    fw::Observable<QString> searchKeyword;
    fw::Observable<bool> isBatchMode{ false };
    fw::Observable<bool> isAllSelected{ false };
    /// True while an add of words runs; a second add is refused meanwhile.
    fw::Observable<bool> isAdding{ false };

    // The texts of the form and search fields; the fields write them on every edit.
    fw::Observable<QString> titleController;
    fw::Observable<QString> descriptionController;
    fw::Observable<QString> searchController;
    fw::Observable<QString> batchInputController;

    fw::Observable<QString> selectedDifficulty{ defaultDifficulty };
    fw::Observable<QString> selectedCategory{ defaultCategory };
    fw::Observable<bool> isPublic{ false };
    std::optional<QString> editingWordbookId;

    QCoro::Task<> loadMyCustomWordbooks();
    /// Saves the form as a new book; on success the form is cleared, the list reloaded, the
    /// change flag raised and the page that asked closed (no other page, if it was left).
    QCoro::Task<> createCustomWordbook();
    /// The same for the book being edited.
    QCoro::Task<> updateWordbook();
    void fillEditForm(const CustomWordbook &book);
    /// The create page opens: a form left by an abandoned edit goes back to the defaults, a
    /// draft of an abandoned creation stays.
    void startCreating();
    /// Adds a listed book of at least 20 words to the learning plan.
    QCoro::Task<bool> addCustomToLearn(QString wordbookId);

    /// Debounced single search (1 s through the app's clock).
    void searchRerororWords(const QString &text);
    /// Searches the non-blank lines of `batchInputController`, at most 50, one after another.
    QCoro::Task<> performBatchSearch();
    void setBatchMode(bool batch);
    void clearSearchResults();

    // What the single search field reports.
    /// Every edit: searches accepted Reroror or Chinese text; anything else (a Latin letter, no
    /// searchable character) drops the results and a pending search but keeps the typed text,
    /// so the hint can say why.
    void onSearchTextChanged(const QString &text);
    /// The search key or button: a warning for Latin or unsearchable text, else a search.
    void submitSearch();
    /// The field's clear button.
    void clearSearchField();

    void addWordToSelection(const WordRef &word);
    void removeWordFromSelection(const WordRef &word);
    bool isSelected(const WordRef &word) const;
    void toggleSelectAll();
    void clearSelectedWords();
    /// Sends every selected word once per id (those among the results in result order, then the
    /// rest), so the count the user confirmed is the count sent.
    QCoro::Task<> addSelectedWordsToWordbook(QString wordbookId);

    /// The non-blank lines of a batch text, in order, trimmed.
    static QStringList batchLines(const QString &text);
    /// The limit notice for `total` non-blank lines.
    static QString batchLimitNotice(qsizetype total);
    /// The words to send for `selection` given `results`: the selected results in result order,
    /// then the other selected words, each id once.
    static QList<WordRef> wordsToAdd(const QList<WordRef> &results, const QList<WordRef> &selection);

private:
    QCoro::Task<> _performSearch(QString text);
    /// Merges the new words of one batch line; false when the batch was overtaken meanwhile.
    QCoro::Task<bool> _searchSingleWord(QString line, int batch);
    void _cancelPendingSearch();
    /// Results emptied, a pending search cancelled and older answers dropped.
    void _dropSearch();
    void _updateAllSelectedStatus();
    void _clearForm();
    void _refreshVocabularyData();
    void _clearCustomWordbookData();
    void _emitCustomWordbookChangedEvent();
    /// Sends the checked form as a new book or as an update of the edited one.
    QCoro::Task<> _saveForm(bool editing);
    /// What create and update send besides the id.
    CreateCustomWordbookRequest _formRequest() const;
    /// Back from `origin` when it is still the page on top.
    static void _closePage(QWidget *origin);

    CustomWordbookService service;
    int m_searchSerial = 0;
    int m_debounceSerial = 0;
    int m_batchOwner = 0;
};
