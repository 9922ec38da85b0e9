/*
 * Holds the state behind the wordbook selector sheet and converts a choice to and from the map the
 * sheet answers with. onInit starts the load, which fills the observables the page listens to, and
 * selectionFor joins a tapped book with the current mode and source. The load can outlast the
 * controller, so after its await the members are touched only while `self` is still set.
 */
#include "modules/study_plan/wordbook_selector_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "utils/log_utils.h"

#include <QPointer>

// Mode and source are stored as their enum types, and fromResult takes them back only in exactly
// those types.
QVariantMap WordbookSelection::toMap() const
{
    return { { QStringLiteral("bookId"), bookId }, { QStringLiteral("bookName"), bookName },
        { QStringLiteral("learningMode"), QVariant::fromValue(learningMode) },
        { QStringLiteral("dataSource"), QVariant::fromValue(dataSource) } };
}

std::optional<WordbookSelection> WordbookSelection::fromResult(const QVariant &result)
{
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = result.toMap();
    const QString bookId = map.value(QStringLiteral("bookId")).toString();
    if (bookId.isEmpty())
        return std::nullopt;
    WordbookSelection selection;
    selection.bookId = bookId;
    selection.bookName = map.value(QStringLiteral("bookName")).toString();
    const QVariant mode = map.value(QStringLiteral("learningMode"));
    // The exact type is required because a conversion alone could also accept a plain integer; a
    // value of another type leaves the default.
    if (mode.canConvert<LearningMode>() && mode.metaType() == QMetaType::fromType<LearningMode>())
        selection.learningMode = mode.value<LearningMode>();
    const QVariant source = map.value(QStringLiteral("dataSource"));
    if (source.metaType() == QMetaType::fromType<DataSourceType>())
        selection.dataSource = source.value<DataSourceType>();
    return selection;
}

WordbookSelectorController::WordbookSelectorController(HttpUtils *http, QObject *parent)
    : fw::Controller(parent), studyPlanApi(http)
{
}

void WordbookSelectorController::onInit()
{
    fw::Controller::onInit();
    fw::fireAndForget(_loadBooks(), QStringLiteral("WordbookSelector.loadBooks"));
}

WordbookSelection WordbookSelectorController::selectionFor(const WordbookBrief &book) const
{
    return { book.bookId, book.bookName, selectedLearningMode.value(), selectedDataSource.value() };
}

QCoro::Task<> WordbookSelectorController::_loadBooks()
{
    // A call during a load returns at once, so a retry cannot overlap the first load.
    if (isLoading.value())
        co_return;
    QPointer<WordbookSelectorController> self(this);
    isLoading.set(true);
    try {
        QCoro::Task<StudyPlanApi::WordbooksAnswer> request = studyPlanApi.fetchUserWordbooks();
        StudyPlanApi::WordbooksAnswer loaded = co_await std::move(request);
        if (!self)
            co_return;
        // A missing auth service counts as not signed in.
        const auto *auth = fw::Container::instance().tryFind<AuthService>();
        needsSignIn.set(loaded.books.isEmpty() && !(auth && auth->isLoggedInValue()));
        loadError.set(loaded.books.isEmpty() ? loaded.failure.value_or(QString()) : QString());
        // Moved last, since the two lines before still read the list.
        books.set(std::move(loaded.books));
    } catch (const std::exception &e) {
        LogUtils::printLog(
            QStringLiteral("WordbookSelector"), QStringLiteral("loadBooks error: ") + QString::fromUtf8(e.what()));
    }
    // Falls only after the results are set, as the page shows its loader until then. It must also
    // be reached after an exception, or the guard at the top would turn away every later retry.
    if (self)
        isLoading.set(false);
}

void WordbookSelectorBinding::dependencies()
{
    fw::Container::instance().lazyPut<WordbookSelectorController>(
        [] { return std::make_unique<WordbookSelectorController>(); });
}
