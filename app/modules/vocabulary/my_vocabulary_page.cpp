/*
 * Shows the user's custom wordbooks on a page that swaps one child, m_list, between a loading
 * view, an empty view, a single column and a grid. The controller's myCustomWordbooks list, the
 * loading flag and the page width decide which; rebuildList reads them and is the one place that
 * replaces m_list. A load raises the flag, awaits the controller and rebuilds again. Cards report
 * an action string, which leads to another page or to a dialog. Code that resumes after an await
 * or from a dialog must not assume that the page still exists.
 */
#include "modules/vocabulary/my_vocabulary_page.h"

#include "base/failure_text.h"
#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/custom_wordbook/custom_wordbook_card.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_create_page.h"
#include "modules/custom_wordbook/custom_wordbook_service.h"
#include "modules/custom_wordbook/word_search_page.h"
#include "modules/vocabulary/widgets/add_more_books_card.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/page_frame.h"
#include "widgets/page_loading.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The scroll area shared by both list layouts. Its widget follows the viewport's width and
// horizontal scrolling is off, so the content has to fit; the unfilled viewport lets the
// background behind it show.
QScrollArea *myBooksScroll(const QString &name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

/// "<what>: " and the app's text for `error`; the error's own words go to the log.
QString failureText(const QString &what, std::exception_ptr error)
{
    LogUtils::printLog(QStringLiteral("MyVocabularyPage"), what + QStringLiteral(": ") + fw::describeException(error),
        {}, LogLevel::error);
    return what + QStringLiteral(": ") + FailureText::forError(error);
}
} // namespace

void MyVocabularyPage::push()
{
    fw::PageBuilder page = [](const fw::RouteContext &) -> QWidget * { return new MyVocabularyPage; };
    fw::fireAndForget(fw::Navigator::instance().to(page), QStringLiteral("MyVocabularyPage.push"));
}

// One column for each full 400 pixels, held between 1 and 3: 799 gives 1, 800 gives 2, and 1200 or
// more gives 3. _buildTabletGrid divides by the result, so it must not reach 0.
int MyVocabularyPage::gridColumns(int availableWidth)
{
    return qBound(1, availableWidth / 400, 3);
}

// The compact 40 needs both the tablet layout and a window at least 800 wide; otherwise the space
// is the inset plus 140, so an inset of 34 gives 174.
int MyVocabularyPage::bottomPadding(int windowWidth, bool tabletLayout, int bottomInset)
{
    if (tabletLayout && windowWidth >= 800)
        return 40;
    return bottomInset + 64 + 56 + 20;
}

MyVocabularyPage::MyVocabularyPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MyVocabularyPage"));
    fw::Container &container = fw::Container::instance();
    // A controller already in the container is reused, so the page shares its list with other
    // users of it; one is registered only when none is found.
    _controller = container.tryFind<CustomWordbookController>();
    if (!_controller)
        _controller = &container.put<CustomWordbookController>(std::make_unique<CustomWordbookController>(), {}, true);

    m_refreshButton = new UnifiedAppBarButton(Icons::refresh,
        [this] { fw::fireAndForget(_refreshVocabularyBooks(), QStringLiteral("MyVocabularyPage.refresh")); });
    m_refreshButton->setObjectName(QStringLiteral("refreshBooks"));
    auto *add = new UnifiedAppBarButton(Icons::add, [this] { _showCreateVocabularyDialog(); });
    add->setObjectName(QStringLiteral("addBook"));
    QVBoxLayout *body = framePage(this,
        AppBarFactory::standard(QStringLiteral("我的词书"), { m_refreshButton, add }, nullptr,
            new GlyphIcon(Icons::bookmark, 18, VocabularyPalette::white()), [] { fw::Navigator::instance().back(); }));
    body->setSpacing(0);
    auto *header = new VocabularyHeaderCard([this] { _showCreateVocabularyDialog(); });
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(16, 4, 16, 12);
    headerRow->addWidget(header);
    body->addLayout(headerRow);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_bodyLayout, 1);

    // The button belongs to no layout: resizeEvent places it and rebuildList raises it, both
    // finding it by this object name, so a rename has to cover all three.
    auto *fab = new VocabularyPanel(this);
    fab->setObjectName(QStringLiteral("createFab"));
    fab->setFixedSize(56, 56);
    fab->setRadius(28);
    fab->setFill(DesignTokens::primary());
    auto *fabLayout = new QHBoxLayout(fab);
    fabLayout->setContentsMargins(0, 0, 0, 0);
    fabLayout->addWidget(new GlyphIcon(Icons::add, 28, VocabularyPalette::white()), 0, Qt::AlignCenter);
    fab->setOnTap([this] { _showCreateVocabularyDialog(); });

    _refreshAnimationController = new QVariantAnimation(this);
    _refreshAnimationController->setDuration(1000);
    _refreshAnimationController->setStartValue(0.0);
    _refreshAnimationController->setEndValue(1.0);
    connect(_refreshAnimationController, &QVariantAnimation::finished, this,
        [this] { _refreshAnimationController->setCurrentTime(0); });

    if (_controller)
        fw::bindView(this, { _controller->myCustomWordbooks.notifier() }, [this] { rebuildList(); });
    rebuildList();
    // QCoro tasks start at once, so the loading view replaces the view just built while the
    // constructor is still running.
    fw::fireAndForget(_loadVocabularyBooks(), QStringLiteral("MyVocabularyPage.load"));
}

void MyVocabularyPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 24 pixels from the right and bottom edges: on a page of 400 by 800 it moves
    // to (320, 720).
    if (auto *fab = findChild<VocabularyPanel *>(QStringLiteral("createFab"))) {
        fab->move(width() - fab->width() - 24, height() - fab->height() - 24);
        fab->raise();
    }
    // m_tabletLayout still holds the layout of the last rebuild. A switch in either direction
    // needs new widgets, and the grid needs them on each resize because its column count and card
    // heights are computed from the width.
    if (usesTabletLayout(width()) != m_tabletLayout || m_tabletLayout)
        rebuildList();
}

QCoro::Task<> MyVocabularyPage::_loadVocabularyBooks()
{
    QPointer<MyVocabularyPage> self(this);
    // The flag goes up before the rebuild because rebuildList picks the view from it. A list
    // change during the load redraws the loading view as well, so the books appear only with the
    // rebuild after the flag is cleared.
    m_isLoadingBooks = true;
    rebuildList();
    if (_controller) {
        QCoro::Task<> load = _controller->loadMyCustomWordbooks();
        co_await std::move(load);
    }
    // The page may have been closed while the load was suspended, so its members can be touched
    // only if the guard is still set.
    if (!self)
        co_return;
    m_isLoadingBooks = false;
    rebuildList();
}

// Repeats the load with an animation and a toast. The animation runs for its own fixed duration
// and does not follow the load. Nothing of the page is touched after the await, so no guard is
// needed here.
QCoro::Task<> MyVocabularyPage::_refreshVocabularyBooks()
{
    _refreshAnimationController->start();
    ToastUtils::showLoading(QStringLiteral("正在刷新词书列表..."));
    QCoro::Task<> load = _loadVocabularyBooks();
    co_await std::move(load);
}

void MyVocabularyPage::rebuildList()
{
    // The old view is hidden at once so that the layout gives it no room beside its successor. It
    // is deleted later, because the rebuild may have been set off by code still running inside it.
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_tabletLayout = usesTabletLayout(width());
    m_list = m_isLoadingBooks ? new PageLoading(QStringLiteral("加载中...")) : _buildCombinedVocabularyList();
    m_bodyLayout->addWidget(m_list);
    // The new view could otherwise cover the button, so it is raised again after each rebuild.
    if (auto *fab = findChild<VocabularyPanel *>(QStringLiteral("createFab")))
        fab->raise();
}

// A missing controller and an empty list give the same empty view. This test has to come first,
// since both layout builders use the controller without checking it.
QWidget *MyVocabularyPage::_buildCombinedVocabularyList()
{
    if (!_controller || _controller->myCustomWordbooks.isEmpty())
        return _buildEmptyView();
    return usesTabletLayout(width()) ? _buildTabletLayout() : _buildMobileLayout();
}

QWidget *MyVocabularyPage::_buildSectionHeader(const QString &title, int count)
{
    const bool dark = DesignTokens::isDark();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(8);
    auto *bar = new VocabularyPanel;
    bar->setFixedSize(4, 18);
    bar->setRadius(2);
    bar->setFill(DesignTokens::primary());
    row->addWidget(bar);
    row->addWidget(vocabularyLabel(title, 16, DesignTokens::mainText(dark), QFont::Bold));
    auto *pill = new VocabularyPanel;
    pill->setFill(vocabularyAlpha(DesignTokens::primary(), 0.12));
    pill->setRadius(9);
    auto *pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(8, 1, 8, 1);
    QLabel *number = vocabularyLabel(QString::number(count), 12, DesignTokens::primary(), QFont::DemiBold);
    number->setObjectName(QStringLiteral("sectionCount"));
    pillLayout->addWidget(number);
    row->addWidget(pill);
    row->addStretch(1);
    return header;
}

QWidget *MyVocabularyPage::_buildCustomWordbookCard(const CustomWordbook &wordbook)
{
    // The card gets a guarded pointer instead of `this`, so an action that arrives after the page
    // is gone is dropped.
    QPointer<MyVocabularyPage> self(this);
    return new CustomWordbookCard(
        wordbook, usesTabletLayout(width()), [self](const QString &action, const CustomWordbook &b) {
            if (self)
                self->_handleCustomWordbookAction(action, b);
        });
}

QWidget *MyVocabularyPage::_buildMobileLayout()
{
    QScrollArea *scroll = myBooksScroll(QStringLiteral("vocabulary_mobile_scroll"));
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 0, 16, bottomPadding(width(), false));
    column->setSpacing(12);
    column->addWidget(
        _buildSectionHeader(QStringLiteral("我的自定义词书"), int(_controller->myCustomWordbooks.size())));
    for (const CustomWordbook &book : _controller->myCustomWordbooks.value())
        column->addWidget(_buildCustomWordbookCard(book));
    column->addStretch(1);
    scroll->setWidget(holder);
    // QScrollArea::setWidget() turns on the widget's background fill, so switching it off has to
    // come after that call.
    holder->setAutoFillBackground(false);
    return scroll;
}

QWidget *MyVocabularyPage::_buildTabletGrid(int availableWidth)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("tabletGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(16);
    const int columns = gridColumns(availableWidth);
    // The gaps come off before the division: 960 available gives 2 columns, each (960 - 16) / 2 =
    // 472 wide and int(472 / 1.2) = 393 high. Only the height is imposed on the cards; the layout
    // sets their width.
    const int cellWidth = (availableWidth - (columns - 1) * 16) / columns;
    const int cellHeight = int(cellWidth / 1.2);
    const QList<CustomWordbook> &books = _controller->myCustomWordbooks.value();
    for (int i = 0; i < books.size(); ++i) {
        QWidget *card = _buildCustomWordbookCard(books[i]);
        card->setFixedHeight(cellHeight);
        layout->addWidget(card, i / columns, i % columns);
    }
    // Columns without a card get the same stretch, so a single book in a three-column grid takes
    // about a third of the width and not all of it.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    grid->setProperty("columns", columns);
    return grid;
}

QWidget *MyVocabularyPage::_buildTabletLayout()
{
    QScrollArea *scroll = myBooksScroll(QStringLiteral("vocabulary_tablet_scroll"));
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(20, 0, 20, bottomPadding(width(), true));
    column->setSpacing(12);
    column->addWidget(
        _buildSectionHeader(QStringLiteral("我的自定义词书"), int(_controller->myCustomWordbooks.size())));
    column->addWidget(_buildTabletGrid(width() - 40));
    column->addStretch(1);
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false);
    return scroll;
}

QWidget *MyVocabularyPage::_buildEmptyView()
{
    const bool dark = DesignTokens::isDark();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("myBooksEmpty"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *badge = new VocabularyPanel;
    badge->setFixedSize(96, 96);
    badge->setRadius(48);
    badge->setFill(vocabularyAlpha(DesignTokens::primary(), 0.12));
    auto *badgeLayout = new QVBoxLayout(badge);
    badgeLayout->addWidget(new GlyphIcon(Icons::bookmark_border, 44, DesignTokens::primary()), 0, Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(vocabularyLabel(QStringLiteral("还没有创建词书"), 20, DesignTokens::mainText(dark), QFont::Bold),
        0, Qt::AlignHCenter);
    column->addWidget(
        vocabularyLabel(QStringLiteral("点击下方按钮创建您的第一个词书"), 14, DesignTokens::secondaryText(dark)), 0,
        Qt::AlignHCenter);
    column->addSpacing(12);
    VocabularyPanel *create
        = vocabularyButton(Icons::add, QStringLiteral("创建词书"), true, [this] { _showCreateVocabularyDialog(); });
    create->setObjectName(QStringLiteral("createBook"));
    create->setMinimumWidth(160);
    column->addWidget(create, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return view;
}

// Opens a full page, not a dialog. The header card, the app bar's add button, the floating button
// and the empty view all lead here.
void MyVocabularyPage::_showCreateVocabularyDialog()
{
    fw::PageBuilder page = [](const fw::RouteContext &) -> QWidget * { return new CustomWordbookCreatePage; };
    fw::fireAndForget(fw::Navigator::instance().to(page), QStringLiteral("MyVocabularyPage.create"));
}

void MyVocabularyPage::openManageWords(const CustomWordbook &wordbook)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::customWordbookManageWords,
                          QVariantMap{ { QStringLiteral("book"), QVariant::fromValue(wordbook) } }),
        QStringLiteral("MyVocabularyPage.manage"));
}

void MyVocabularyPage::pushWordSearch(const CustomWordbook &wordbook)
{
    fw::PageBuilder page = [wordbook](const fw::RouteContext &) -> QWidget * { return new WordSearchPage(wordbook); };
    fw::fireAndForget(fw::Navigator::instance().to(page), QStringLiteral("MyVocabularyPage.search"));
}

// Maps the action strings sent by the cards; an unknown one is ignored. "add_to_learn" and "share"
// do not act at once but open a dialog first.
void MyVocabularyPage::_handleCustomWordbookAction(const QString &action, const CustomWordbook &wordbook)
{
    if (action == QStringLiteral("edit")) {
        fw::PageBuilder page
            = [wordbook](const fw::RouteContext &) -> QWidget * { return new CustomWordbookCreatePage(wordbook); };
        fw::fireAndForget(fw::Navigator::instance().to(page), QStringLiteral("MyVocabularyPage.edit"));
    } else if (action == QStringLiteral("add_words")) {
        pushWordSearch(wordbook);
    } else if (action == QStringLiteral("manage")) {
        openManageWords(wordbook);
    } else if (action == QStringLiteral("add_to_learn")) {
        _addToLearnPlan(wordbook);
    } else if (action == QStringLiteral("share")) {
        _toggleWordbookVisibility(wordbook);
    }
}

void MyVocabularyPage::_toggleWordbookVisibility(const CustomWordbook &wordbook)
{
    QPointer<MyVocabularyPage> self(this);
    const QString quoted = QStringLiteral("\"") + wordbook.title + QStringLiteral("\"");
    // A public wordbook can be made private whatever its word count; the minimum applies only to
    // publishing.
    if (wordbook.isPublic == 1 || wordbook.wordCount >= minWordsToPublish) {
        const bool isPublic = wordbook.isPublic == 1;
        const QString title = isPublic ? QStringLiteral("设为私有") : QStringLiteral("设为公开");
        const QString message = QStringLiteral("确定要将词书") + quoted
            + (isPublic ? QStringLiteral("设为私有吗？\n设为私有后，其他用户将无法搜索到您的词书。")
                        : QStringLiteral("设为公开吗？\n设为公开后，其他用户可以搜索并使用您的词书。"));
        // The dialog is not awaited, so its callback holds a copy of the wordbook and a guarded
        // page pointer: either original could be gone when the user confirms.
        fw::fireAndForget(DialogUtils::showConfirmDialog(
                              title, message,
                              [self, wordbook] {
                                  if (self)
                                      fw::fireAndForget(self->_updateWordbookVisibility(wordbook),
                                          QStringLiteral("MyVocabularyPage.visibility"));
                              },
                              title),
            QStringLiteral("MyVocabularyPage.visibilityDialog"));
        return;
    }
    // Reached only by a private wordbook with too few words, so confirming leads to the word
    // search. The 30 in the text is written out separately from minWordsToPublish; the two have to
    // be changed together.
    fw::fireAndForget(
        DialogUtils::showConfirmDialog(
            QStringLiteral("去添加单词"),
            QStringLiteral("词书需要至少30个单词才能设为公开\n当前词书只有%1个单词").arg(wordbook.wordCount),
            [wordbook] { pushWordSearch(wordbook); }, QStringLiteral("无法设为公开"), QStringLiteral("知道了")),
        QStringLiteral("MyVocabularyPage.visibilityRefused"));
}

// Flips the visibility on the server, then reloads the list. The wordbook is taken by value
// because the coroutine can outlive the caller's argument, and a reference would dangle after a
// suspension.
QCoro::Task<> MyVocabularyPage::_updateWordbookVisibility(CustomWordbook wordbook)
{
    QPointer<MyVocabularyPage> self(this);
    const bool wasPublic = wordbook.isPublic == 1;
    UpdateWordbookRequest request;
    request.wordbookId = wordbook.wordbookId;
    request.isPublic = wasPublic ? 0 : 1;
    QString failure;
    try {
        CustomWordbookService service;
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = service.updateWordbook(request);
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (response.data && response.data->isOk()) {
            ToastUtils::showSuccess(wasPublic ? QStringLiteral("词书已设为私有") : QStringLiteral("词书已设为公开"));
            // The controller is looked up in the container and not read from the page, which may
            // have been closed during the request. The reload is what brings the new visibility
            // into the list, as the local copy is left unchanged.
            if (auto *controller = fw::Container::instance().tryFind<CustomWordbookController>()) {
                QCoro::Task<> reload = controller->loadMyCustomWordbooks();
                co_await std::move(reload);
            }
        } else {
            // A refusal arrives without an exception. The server's message is shown if there is
            // one, and a general text if the response has no data or its message is absent or
            // empty.
            const QString message = response.data ? response.data->message.value_or(QString()) : QString();
            ToastUtils::showError(message.isEmpty() ? QStringLiteral("操作失败") : message);
        }
    } catch (const std::exception &) {
        // std::current_exception() is set only inside the handler, so the text is built and logged
        // here. An exception from the reload ends up here too.
        failure = failureText(QStringLiteral("操作失败"), std::current_exception());
    }
    if (!failure.isEmpty())
        ToastUtils::showError(failure);
}

void MyVocabularyPage::_addToLearnPlan(const CustomWordbook &wordbook)
{
    QPointer<MyVocabularyPage> self(this);
    const QString quoted = QStringLiteral("\"") + wordbook.title + QStringLiteral("\"");
    if (wordbook.wordCount >= minWordsToLearn) {
        fw::fireAndForget(
            DialogUtils::showConfirmDialog(
                QStringLiteral("确定添加"),
                QStringLiteral("确定要将词书") + quoted
                    + QStringLiteral("添加到学习计划吗？\n添加后，您可以在学习模块中找到并学习这个词书。"),
                [self, wordbook] {
                    if (self)
                        fw::fireAndForget(
                            self->_performAddToLearnPlan(wordbook), QStringLiteral("MyVocabularyPage.addToLearn"));
                },
                QStringLiteral("添加到学习计划")),
            QStringLiteral("MyVocabularyPage.addDialog"));
        return;
    }
    // Too few words: confirming opens word management, not the search used by the visibility
    // dialog. The callback calls a static method and captures only the wordbook, so it works
    // without the page. The 20 in the text is separate from minWordsToLearn.
    fw::fireAndForget(
        DialogUtils::showConfirmDialog(
            QStringLiteral("去添加单词"),
            QStringLiteral("词书需要至少20个单词才能添加到学习计划\n当前词书") + quoted
                + QStringLiteral("只有%1个单词").arg(wordbook.wordCount),
            [wordbook] { openManageWords(wordbook); }, QStringLiteral("无法添加到学习计划"), QStringLiteral("知道了")),
        QStringLiteral("MyVocabularyPage.addRefused"));
}

QCoro::Task<> MyVocabularyPage::_performAddToLearnPlan(CustomWordbook wordbook)
{
    // A local guarded copy, so nothing after the await depends on the page.
    QPointer<CustomWordbookController> controller = _controller;
    if (!controller)
        co_return;
    QString failure;
    try {
        QCoro::Task<bool> adding = controller->addCustomToLearn(wordbook.wordbookId);
        const bool added = co_await std::move(adding);
        if (added)
            ToastUtils::showSuccess(QStringLiteral("词书已成功添加到学习计划"));
    } catch (const std::exception &) {
        failure = failureText(QStringLiteral("添加到学习计划失败"), std::current_exception());
    }
    // An empty text means that nothing was thrown; a false result from the controller therefore
    // shows no toast here.
    if (!failure.isEmpty())
        ToastUtils::showError(failure);
}
