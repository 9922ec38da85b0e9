#pragma once

#include "base/model/learning_mode.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/study_plan/data_source_type.h"
#include "modules/study_plan/study_plan_api.h"

#include <QCoroTask>
#include <QVariant>

#include <optional>

class HttpUtils;

/// What the selector sheet answers when a wordbook is chosen. Its map form is
/// {"bookId", "bookName", "learningMode", "dataSource"}.
struct WordbookSelection {
    QString bookId;
    QString bookName;
    LearningMode learningMode = LearningMode::traditional;
    DataSourceType dataSource = DataSourceType::newWords;

    QVariantMap toMap() const;
    /// A map with a non-empty "bookId"; a missing mode or source takes traditional and newWords.
    static std::optional<WordbookSelection> fromResult(const QVariant &result);
};

/// State of the wordbook selector sheet: the user's books and the chosen mode and source. Lives
/// only while the sheet is open, so each opening starts from traditional and new words.
class WordbookSelectorController : public fw::Controller {
    Q_OBJECT
public:
    explicit WordbookSelectorController(HttpUtils *http = nullptr, QObject *parent = nullptr);

    fw::ObservableList<WordbookBrief> books;
    fw::Observable<bool> isLoading{ false };
    /// The list came back empty for a guest: books belong to an account.
    fw::Observable<bool> needsSignIn{ false };
    /// Why the list could not come (no network, server unreachable); empty after an answer.
    fw::Observable<QString> loadError;
    fw::Observable<LearningMode> selectedLearningMode{ LearningMode::traditional };
    fw::Observable<DataSourceType> selectedDataSource{ DataSourceType::newWords };

    void onInit() override;

    void selectLearningMode(LearningMode mode) { selectedLearningMode.set(mode); }
    void selectDataSource(DataSourceType source) { selectedDataSource.set(source); }
    /// The answer for `book` with the selections of this moment.
    WordbookSelection selectionFor(const WordbookBrief &book) const;

    QCoro::Task<> _loadBooks();

private:
    StudyPlanApi studyPlanApi;
};

/// Registers the sheet's controller lazily; callers apply it right before showing the sheet.
class WordbookSelectorBinding {
public:
    static void dependencies();
};
