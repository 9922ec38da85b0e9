/*
 * Builds the scrollable page body for each learning mode: a column of wordbook cards followed by
 * the card for adding more books. The three mode builders differ in the controller call that a
 * card starts and in the scroll key. Each wraps its call in an OnStart callback and hands over to
 * buildModeView, which lays out the page and fills it through buildUserBooksSection. The card
 * anchor and the scroll memory belong to the caller and are updated here through references.
 */
#include "modules/vocabulary/widgets/vocabulary_page_sections.h"

#include "config/routes.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/vocabulary/my_vocabulary_page.h"
#include "modules/vocabulary/widgets/add_more_books_card.h"
#include "modules/vocabulary/widgets/vocabulary_book_card.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

int VocabularyPageSections::_calculateBottomPadding(int windowWidth, int bottomInset)
{
    // With the default inset of 0, a 420 wide window gets 0 + 64 + 20 = 84 and an 800 wide one
    // gets 20.
    return windowWidth < 800 ? bottomInset + 64 + 20 : 20;
}

int VocabularyPageSections::maxContentWidth(int windowWidth)
{
    // Tested from the widest down, so 1200 gives 1000 while 1199 falls through to 800.
    if (windowWidth >= 1200)
        return 1000;
    if (windowWidth >= 600)
        return 800;
    // Qt's upper bound for a widget's size, so the qMin in buildModeView then picks the page
    // width.
    return QWIDGETSIZE_MAX;
}

QWidget *VocabularyPageSections::buildUserBooksSection(VocabularyController &controller, VocabularyAnchor &bookCardKey,
    OnDelete onDelete, OnStart startLearning, OnStart startReview)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("userBooksSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Cleared first, so that a list without a usable record leaves the anchor null instead of on a
    // card from an earlier build.
    bookCardKey = nullptr;
    for (const LearningRecordBean &record : controller.learningRecords.value()) {
        if (!record.wordbook)
            continue;
        // Copied into locals because the card's callbacks run after the loop, when the record
        // reference is gone. A missing id or title becomes an empty string.
        const QString id = record.wordbookId.value_or(QString());
        const QString title = record.wordbook->title.value_or(QString());
        // buildModeView passes the same OnStart for learning and for review, so the flag alone
        // tells the two apart.
        auto *card = new VocabularyBookCard(
            *record.wordbook, controller.getBookProgress(id), [onDelete, id, title] { onDelete(id, title); },
            [startLearning, id] { startLearning(id, false); }, [startReview, id] { startReview(id, true); });
        if (!bookCardKey)
            bookCardKey = card;
        column->addWidget(card);
    }
    return section;
}

QWidget *VocabularyPageSections::buildModeView(QWidget *context, VocabularyController &controller,
    VocabularyAnchor &bookCardKey, OnDelete onDelete, OnStart start, const QString &scrollKey,
    VocabularyScrollMemory &scrollController)
{
    // The breakpoints follow the window's width, the centring follows the width of context itself.
    // If context is null or has no width yet, the first value (420 without a context) serves for
    // both.
    const int width = context ? context->window()->width() : 420;
    const int pageWidth = context && context->width() > 0 ? context->width() : width;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(scrollKey);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *outer = new QHBoxLayout(holder);
    // Centred and limited in width on large windows, with a margin at the sides.
    const int base = width >= 600 ? 24 : 16;
    // Splits the space the content leaves free between both sides, but never goes below the base
    // margin. A page of 1400 in a window of 1400 gives (1400 - 1000) / 2 = 200; at 420 the free
    // space is 0 and the base of 16 applies.
    const int side = qMax(base, (pageWidth - qMin(maxContentWidth(width), pageWidth)) / 2);
    outer->setContentsMargins(side, 4, side, _calculateBottomPadding(width));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (!controller.learningRecords.isEmpty()) {
        column->addWidget(buildUserBooksSection(controller, bookCardKey, onDelete, start, start));
        column->addWidget(new AddMoreBooksCard(
            [] {
                fw::fireAndForget(
                    fw::Navigator::instance().toNamed(Routes::vocabularyStore), QStringLiteral("VocabularyPage.store"));
            },
            [] { MyVocabularyPage::push(); }));
    }
    // Takes up the spare height, so that a short list stays at the top.
    column->addStretch(1);
    outer->addWidget(body, 1);
    scroll->setWidget(holder);
    // Has to follow setWidget, which switches auto-fill on for the widget it is given.
    holder->setAutoFillBackground(false);

    // Each mode keeps its own position: restored when its view comes back, saved as it scrolls.
    const int remembered = scrollController.value(scrollKey, 0);
    // A fresh scroll bar has no range until the layout has run, and setValue clamps to the range,
    // so the position waits for a range that includes it. With 500 remembered, a maximum of 300 is
    // passed over and one of 650 restores 500.
    QObject::connect(
        scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll, [scroll, remembered](int, int max) {
            if (remembered > 0 && max >= remembered)
                scroll->verticalScrollBar()->setValue(remembered);
        });
    // scrollController is captured by reference, so it must outlive the view; having scroll as
    // context ends the connection together with the view.
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, scroll,
        [&scrollController, scrollKey](int value) { scrollController.insert(scrollKey, value); });
    return scroll;
}

QWidget *VocabularyPageSections::buildTraditionalModeView(QWidget *context, VocabularyController &controller,
    VocabularyAnchor &bookCardKey, OnDelete onDelete, VocabularyScrollMemory &scrollController)
{
    // A QPointer becomes null when the controller is destroyed, and a card pressed after that does
    // nothing.
    QPointer<VocabularyController> c(&controller);
    OnStart start = [c](QString id, bool review) {
        if (c)
            fw::fireAndForget(c->startTraditionalLearning(id, review), QStringLiteral("VocabularyPage.start"));
    };
    return buildModeView(context, controller, bookCardKey, std::move(onDelete), start,
        QStringLiteral("traditional_mode_scroll"), scrollController);
}

QWidget *VocabularyPageSections::buildFlashcardModeView(QWidget *context, VocabularyController &controller,
    VocabularyAnchor &bookCardKey, bool isSentenceMode, OnDelete onDelete, VocabularyScrollMemory &scrollController)
{
    QPointer<VocabularyController> c(&controller);
    OnStart start = [c, isSentenceMode](QString id, bool review) {
        if (c)
            fw::fireAndForget(
                c->startFlashcardLearning(id, review, isSentenceMode), QStringLiteral("VocabularyPage.start"));
    };
    // The two variants keep separate positions: isSentenceMode true gives
    // "flashcard_mode_scroll_true".
    return buildModeView(context, controller, bookCardKey, std::move(onDelete), start,
        QStringLiteral("flashcard_mode_scroll_") + (isSentenceMode ? QStringLiteral("true") : QStringLiteral("false")),
        scrollController);
}

QWidget *VocabularyPageSections::buildProgressiveModeView(QWidget *context, VocabularyController &controller,
    VocabularyAnchor &bookCardKey, OnDelete onDelete, VocabularyScrollMemory &scrollController)
{
    QPointer<VocabularyController> c(&controller);
    OnStart start = [c](QString id, bool review) {
        if (c)
            fw::fireAndForget(c->startProgressiveLearning(id, review), QStringLiteral("VocabularyPage.start"));
    };
    // The key must differ from those of the other modes, or views sharing one scrollController
    // would overwrite each other's position.
    return buildModeView(context, controller, bookCardKey, std::move(onDelete), start,
        QStringLiteral("progressive_mode_scroll"), scrollController);
}
