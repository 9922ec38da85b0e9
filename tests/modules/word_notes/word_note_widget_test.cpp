/*
 * Drives the note section of a word and its edit sheet through a window, much as a user would,
 * against a scripted server. A section loads its notes through WordNoteService and shows cards or
 * a create button; clicking there opens a WordNoteEditDialog on the modal layer. The sheet sends
 * the change and reports in a snackbar, and its closing can make the section load again. Loading,
 * saving and closing finish asynchronously, so tests wait for a condition before they check, and
 * answers must be scripted before the click that needs them. A sheet pointer is good only until
 * its sheet closes.
 */
#include "word_notes_fixture.h"

#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "framework/toast_layer.h"
#include "global/services/study_settings_controller.h"
#include "modules/word_notes/word_note_edit_dialog.h"
#include "modules/word_notes/word_note_views.h"
#include "modules/word_notes/word_note_widget.h"
#include "widgets/dialogs/dialog_card.h"
#include "widgets/glyph_button.h"
#include "widgets/rounded_panel.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/toasts/app_snackbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using notestest::bodyOf;
using notestest::note;
using notestest::notesEnvelope;
using notestest::Response;

// Starting from Json::array() makes notesOf({}) an empty list; a default Json would be null, which
// is something else to the decoder.
Json notesOf(std::initializer_list<Json> items)
{
    Json out = Json::array();
    for (const Json &item : items)
        out.push_back(item);
    return out;
}

class WordNoteWidgetTest : public notestest::WordNotesFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the lines below need the window and services it prepares.
        WordNotesFixture::SetUp();
        quietUi();
        showBareWindow(QSize(420, 760));
        host = new QWidget;
        column = new QVBoxLayout(host);
        column->setContentsMargins(16, 16, 16, 16);
        window->routeHost()->addWidget(host);
        // Sections follow a switch in StudySettingsController, so one has to be registered before
        // a section is made. It is removed after the test, so a setting changed here does not
        // carry over into the next one.
        fw::Container &c = fw::Container::instance();
        if (!c.isRegistered<StudySettingsController>())
            c.put<StudySettingsController>(std::make_unique<StudySettingsController>(), {}, true);
        atTearDown([] { fw::Container::instance().remove<StudySettingsController>({}, true); });
    }

    void signInUser()
    {
        signIn(QStringLiteral("tok-notes-abcdefghijklmnopq"), UserInfoBean{ .userId = QStringLiteral("u1") });
    }

    void serveNotes(const Json &list)
    {
        server->on("POST", WordNoteService::listPath, Response::json(notesEnvelope(list)));
    }

    // The new widget becomes a child of host through the layout, so tests do not delete it. It
    // starts loading on its own, and further calls stack sections below each other, which lets one
    // test compare several of them.
    WordNoteWidget *section(const QString &wordId, const QString &word = QStringLiteral("дом"))
    {
        auto *s = new WordNoteWidget(wordId, word, true, 16);
        column->addWidget(s);
        return s;
    }

    // Tells only that loading has ended, which is also true after an error. Tests that need
    // something on screen therefore ask for showsContent() as well.
    static bool settled(const WordNoteWidget *s) { return !s->isLoading(); }

    static QList<RoundedPanel *> cards(const WordNoteWidget *s)
    {
        QList<RoundedPanel *> out;
        // isVisibleTo(s) judges visibility as if the section were shown, so a card hidden inside
        // it is skipped, while hiding the whole section does not change the result.
        for (RoundedPanel *card : s->findChildren<RoundedPanel *>(QStringLiteral("noteCard")))
            if (card->isVisibleTo(s))
                out << card;
        return out;
    }

    // Returns the first visible child with that object name, or nullptr. Tests use the null result
    // to prove that a button is not offered, and click() reports it as a failure.
    template <typename W> static W *visibleChild(const QWidget *s, const char *name)
    {
        for (W *w : s->findChildren<W *>(QString::fromLatin1(name)))
            if (w->isVisibleTo(s))
                return w;
        return nullptr;
    }

    // Reads the titles as displayed, so the fallback text of an untitled note is included, and
    // keeps duplicates, so the length equals the number of visible cards.
    static QStringList titles(const WordNoteWidget *s)
    {
        QStringList out;
        for (RoundedPanel *card : cards(s))
            out << card->findChild<QLabel *>(QStringLiteral("noteTitle"))->text();
        return out;
    }

    WordNoteEditDialog *openSheet() const
    {
        // Looks only at the top of the modal layer. With the delete question above the sheet, the
        // cast fails and the result is nullptr although the sheet is still open beneath it.
        return qobject_cast<WordNoteEditDialog *>(window->modalLayer()->topContent());
    }

    /// "title: message" of the snackbars on screen, which are then dismissed.
    QStringList takeSnackbars()
    {
        QStringList out;
        for (QWidget *w : window->toastLayer()->toasts()) {
            // Toasts of another kind are neither reported nor dismissed.
            if (auto *bar = qobject_cast<AppSnackbar *>(w)) {
                out << bar->options().title + QStringLiteral(": ") + bar->options().message;
                window->toastLayer()->dismiss(bar);
            }
        }
        return out;
    }

    static void click(QWidget *w)
    {
        // ASSERT leaves only this helper, not the test that called it: a missing widget is
        // recorded as a failure and the test goes on.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    QWidget *host = nullptr;
    QVBoxLayout *column = nullptr;
};

TEST_F(WordNoteWidgetTest, ShowsTwoCardsUntilAskedForAllAndNeverACreateButtonWithNotes)
{
    // Note 3 has an empty title and note 2 none; both are shown under the fallback title. The note
    // of "other" must appear in neither section.
    serveNotes(notesOf({ note(1, "w3", "一", "标题一"), note(2, "w3", "二"), note(3, "w3", "三", ""),
        note(4, "w2", "甲"), note(5, "w2", "乙"), note(6, "other", "x") }));
    struct Case {
        const char *wordId;
        QStringList collapsed;
        const char *showMore;
        QStringList expanded;
    };
    // Two cards are shown at first. "w3" has three notes, so the button offers 3 - 2 = 1 more;
    // "w2" has exactly two, so there is no button and its expanded list is not used.
    const Case cases[] = {
        { "w3", { "标题一", "我的笔记" }, "显示更多笔记 (1条)", { "标题一", "我的笔记", "我的笔记" } },
        { "w2", { "我的笔记", "我的笔记" }, nullptr, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wordId);
        WordNoteWidget *s = section(QString::fromLatin1(c.wordId));
        ASSERT_TRUE(testsupport::waitUntil([&] { return settled(s) && s->showsContent(); }));
        EXPECT_EQ(titles(s), c.collapsed);
        EXPECT_FALSE(visibleChild<QWidget>(s, "noteCreate"));
        auto *more = visibleChild<QAbstractButton>(s, "noteShowMore");
        ASSERT_EQ(more != nullptr, c.showMore != nullptr);
        if (!more)
            continue;
        EXPECT_EQ(more->text(), QString::fromUtf8(c.showMore));
        click(more);
        EXPECT_TRUE(s->showAllNotes());
        EXPECT_EQ(titles(s), c.expanded);
        // The same object name is looked up again: once expanded, the button stays and offers to
        // collapse.
        EXPECT_EQ(visibleChild<QAbstractButton>(s, "noteShowMore")->text(), QStringLiteral("收起笔记"));
    }
    // Both sections were served by one request, since the second found the list already kept by
    // the service.
    EXPECT_EQ(listRequests(), 1);

    WordNoteWidget *none = section(QStringLiteral("nothing"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(none) && none->showsContent(); }));
    EXPECT_TRUE(cards(none).isEmpty());
    ASSERT_TRUE(visibleChild<QAbstractButton>(none, "noteCreate"));
    EXPECT_EQ(visibleChild<QAbstractButton>(none, "noteCreate")->text(), QStringLiteral("创建笔记"));
}

TEST_F(WordNoteWidgetTest, ANewWordIdReplacesTheNotesCollapsedAndTheSameIdChangesNothing)
{
    serveNotes(notesOf({ note(1, "a", "A1"), note(2, "a", "A2"), note(3, "a", "A3"), note(4, "b", "B1") }));
    WordNoteWidget *s = section(QStringLiteral("a"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(s) && s->showsContent(); }));
    // Setting the observable directly has the same effect as the button: the third card appears at
    // once, without running the event loop.
    s->showAllNotes.set(true);
    EXPECT_EQ(cards(s).size(), 3);

    int loads = 0;
    // Counts changes of the loading flag, so a reload shows up even if it is over before anyone
    // looks. host is the context object, which ends the connection when it is destroyed.
    QObject::connect(s->isLoading.notifier(), &fw::ObservableNotifier::changed, host, [&] { ++loads; });
    s->setWordId(QStringLiteral("a"), QStringLiteral("дом"));
    // Gives a reload that was merely queued the chance to run before the count is checked.
    testsupport::spinEvents(20);
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(s->showAllNotes());

    // A different id starts over: the expanded state is reset and the three cards of "a" give way
    // to the single one of "b".
    s->setWordId(QStringLiteral("b"), QStringLiteral("стол"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(s) && s->showsContent(); }));
    EXPECT_FALSE(s->showAllNotes());
    ASSERT_EQ(cards(s).size(), 1);
    EXPECT_EQ(cards(s).at(0)->findChild<QLabel *>(QStringLiteral("noteContent"))->text(), QStringLiteral("B1"));
    EXPECT_EQ(s->word(), QStringLiteral("стол"));
}

TEST_F(WordNoteWidgetTest, TakesNoRoomWhileLoadingAfterAnErrorOrWithTheSettingOff)
{
    // With the answer held back for a while, both sections can be caught loading, and the second
    // has to join the request of the first.
    server->on("POST", WordNoteService::listPath,
        Response::json(notesEnvelope(notesOf({ note(1, "w", "x") }))).withDelay(200));
    WordNoteWidget *first = section(QStringLiteral("w"));
    WordNoteWidget *second = section(QStringLiteral("w"));
    EXPECT_TRUE(first->isLoading());
    EXPECT_FALSE(first->showsContent());
    // isHidden() reports that the widget itself was hidden, independent of its parents, so the
    // section takes no space in the column.
    EXPECT_TRUE(first->isHidden());
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return settled(first) && settled(second); }));
    EXPECT_EQ(listRequests(), 1);
    EXPECT_TRUE(first->showsContent() && second->showsContent());

    auto &settings = fw::Container::instance().find<StudySettingsController>();
    // Sections that are already loaded react to the setting immediately and come back without
    // loading again.
    settings.isWordNoteEnabled.set(false);
    EXPECT_TRUE(first->isHidden() && second->isHidden());
    settings.isWordNoteEnabled.set(true);
    EXPECT_FALSE(first->isHidden() || second->isHidden());

    // A list the decoder cannot read is an error: logged, hidden; a refused one shows "创建笔记".
    WordNoteService::instance().invalidateCache();
    server->on("POST", WordNoteService::listPath, Response::json(R"({"success":"no"})"));
    WordNoteWidget *broken = section(QStringLiteral("w"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(broken); }));
    EXPECT_EQ(broken->errorMessage(), QStringLiteral("加载笔记失败，请稍后重试"));
    EXPECT_TRUE(broken->isHidden());
    // No invalidation is needed here, because the failed decoding left nothing in the cache. The
    // refused envelope still carries a note for "w", yet the section ignores it and offers the
    // create button without an error message.
    server->on("POST", WordNoteService::listPath, Response::json(notesEnvelope(notesOf({ note(1, "w", "x") }), false)));
    WordNoteWidget *refused = section(QStringLiteral("w"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(refused) && refused->showsContent(); }));
    EXPECT_TRUE(refused->errorMessage().isEmpty());
    EXPECT_TRUE(visibleChild<QWidget>(refused, "noteCreate"));
}

TEST_F(WordNoteWidgetTest, TheLastChangeIsWrittenInWholeDays)
{
    // The current time is passed in, so the expected texts do not depend on when the test runs.
    const qint64 now = QDateTime(QDate(2024, 3, 12), QTime(9, 0)).toMSecsSinceEpoch();
    const qint64 hour = 60LL * 60 * 1000;
    struct Case {
        qint64 agoMs;
        const char *expected;
    };
    // Days are elapsed milliseconds divided by 24 hours and cut toward zero, not calendar days. 47
    // hours give 1, hence yesterday, although the date is two days back; from 7 days on the date
    // is written. For times ahead of now, -12 hours give 0, which is today, and -36 hours give
    // -1.5, cut to -1.
    const Case cases[] = {
        { 0, "今天 09:00" },
        { 23 * hour, "今天 10:00" }, // the previous calendar day, still under a day
        { 24 * hour, "昨天 09:00" },
        { 47 * hour, "昨天 10:00" },
        { 48 * hour, "2天前" },
        { 6 * 24 * hour, "6天前" },
        { 7 * 24 * hour, "2024-03-05" },
        { 400 * 24 * hour, "2023-02-06" },
        { -12 * hour, "今天 21:00" },
        { -36 * hour, "-1天前" },
    };
    for (const Case &c : cases) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(now - c.agoMs);
        EXPECT_EQ(WordNoteWidget::_formatUpdatedAt(at, now), QString::fromUtf8(c.expected)) << c.agoMs;
    }
}

TEST_F(WordNoteWidgetTest, SignedOutCreateOnlyExplains)
{
    serveNotes(notesOf({}));
    WordNoteWidget *s = section(QStringLiteral("w"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(s) && s->showsContent(); }));
    // Loading and the create button work without a user; only the click is stopped, with a hint in
    // place of the sheet.
    click(visibleChild<QWidget>(s, "noteCreate"));
    testsupport::spinEvents(10);
    EXPECT_FALSE(openSheet());
    EXPECT_EQ(takeSnackbars(), QStringList{ QStringLiteral("提示: 请先登录") });
}

TEST_F(WordNoteWidgetTest, ACreatedNoteIsSentWithoutABlankTitleAndTheSectionReloads)
{
    signInUser();
    serveNotes(notesOf({}));
    WordNoteWidget *s = section(QStringLiteral("w9"), QStringLiteral("книга"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(s) && s->showsContent(); }));
    click(visibleChild<QWidget>(s, "noteCreate"));
    WordNoteEditDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isNewNote());
    // A new note starts out shared, in line with the default of CreateWordNoteRequest; the switch
    // must show the same state.
    EXPECT_TRUE(sheet->isShared());
    EXPECT_TRUE(sheet->findChild<SettingsSwitch *>(QStringLiteral("noteShareSwitch"))->isOn());
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("noteSheetTitle"))->text(), QStringLiteral("创建笔记"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("noteSheetWord"))->text(), QStringLiteral("книга"));
    // findChild also finds hidden widgets, so a new note's sheet has no delete button at all, not
    // just an invisible one.
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("noteSheetDelete")));
    EXPECT_TRUE(sheet->titleController()->text().isEmpty() && sheet->contentController()->toPlainText().isEmpty());

    // Three blanks trim to nothing, so the body sent has no title key. The content loses its outer
    // blanks but keeps those between words.
    sheet->titleController()->setText(QStringLiteral("   "));
    sheet->contentController()->setPlainText(QStringLiteral("  书的复数是 книги  "));
    server->on("POST", WordNoteService::createPath,
        Response::json(notesEnvelope(Json{ { "noteId", 11 }, { "wordId", "w9" }, { "content", "书的复数是 книги" } })));
    // The list including the new note has to be in place before the click, because the section
    // reloads as soon as the creation has succeeded.
    serveNotes(notesOf({ note(11, "w9", "书的复数是 книги") }));
    click(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !openSheet(); }));
    EXPECT_EQ(bodyOf(server->requests("POST", WordNoteService::createPath).at(0)).dump(),
        R"({"wordId":"w9","content":"书的复数是 книги","isShared":1})");
    EXPECT_EQ(takeSnackbars(), QStringList{ QStringLiteral("成功: 笔记已创建") });
    ASSERT_TRUE(testsupport::waitUntil([&] { return cards(s).size() == 1; }));
    EXPECT_EQ(titles(s), QStringList{ QStringLiteral("我的笔记") });
    // One request for the first load and one for the reload: creating dropped the kept list,
    // otherwise the old empty one would have answered.
    EXPECT_EQ(listRequests(), 2);
}

TEST_F(WordNoteWidgetTest, ClosingTheCreateSheetSendsNothingAndClosingAnEditSheetReloads)
{
    signInUser();
    serveNotes(notesOf({}));
    WordNoteWidget *s = section(QStringLiteral("w"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(s) && s->showsContent(); }));
    int loads = 0;
    QObject::connect(s->isLoading.notifier(), &fw::ObservableNotifier::changed, host, [&] { ++loads; });
    click(visibleChild<QWidget>(s, "noteCreate"));
    ASSERT_TRUE(openSheet());
    // These pointers turn null when the input fields are destroyed, so the wait below covers the
    // deletion of the sheet's fields and not just its disappearance from the layer.
    QPointer<QLineEdit> title = openSheet()->titleController();
    QPointer<QPlainTextEdit> content = openSheet()->contentController();
    click(openSheet()->findChild<QWidget *>(QStringLiteral("noteSheetClose")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !openSheet() && !title && !content; }));
    testsupport::spinEvents(20);
    EXPECT_EQ(loads, 0);
    // The single request is the list from the first load; opening and closing the create sheet
    // added none.
    EXPECT_EQ(server->requestCount(), 1);

    WordNoteService::instance().invalidateCache();
    serveNotes(notesOf({ note(5, "w", "旧内容", "旧标题", 1) }));
    // Setting the same id again does nothing, so the section is sent to another word and back to
    // make it load the new list.
    s->setWordId(QStringLiteral("x"), QStringLiteral("дом"));
    s->setWordId(QStringLiteral("w"), QStringLiteral("дом"));
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return settled(s) && cards(s).size() == 1; }));
    EXPECT_TRUE(visibleChild<QWidget>(s, "noteSharedBadge"));
    click(visibleChild<QWidget>(cards(s).at(0), "noteEdit"));
    WordNoteEditDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isNewNote());
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("noteSheetTitle"))->text(), QStringLiteral("编辑笔记"));
    EXPECT_EQ(sheet->titleController()->text(), QStringLiteral("旧标题"));
    EXPECT_EQ(sheet->contentController()->toPlainText(), QStringLiteral("旧内容"));
    EXPECT_TRUE(sheet->isShared());
    // The two id changes above were counted as loads too, so the count starts again for the
    // closing of the sheet.
    loads = 0;
    window->modalLayer()->dismissTop();
    // A reload turns the flag on and off again, which makes two changes. Unlike the create sheet,
    // an edit sheet closed without saving has this effect.
    ASSERT_TRUE(testsupport::waitUntil([&] { return loads >= 2 && settled(s); }));
    EXPECT_EQ(cards(s).size(), 1);
}

// Adds a ready opened edit sheet to the section helpers, for tests about saving, deleting and
// closing.
class WordNoteSheetTest : public WordNoteWidgetTest {
protected:
    /// An edit sheet for note 5 of word "w" (signed in), opened from its section.
    WordNoteEditDialog *openEditSheet()
    {
        signInUser();
        serveNotes(notesOf({ note(5, "w", "旧内容", "旧标题", 0) }));
        s = section(QStringLiteral("w"));
        // ASSERT cannot be used in a function that returns a value. A missing card therefore ends
        // in nullptr, which the callers check before they go on.
        EXPECT_TRUE(testsupport::waitUntil([&] { return settled(s) && cards(s).size() == 1; }));
        if (cards(s).isEmpty())
            return nullptr;
        click(visibleChild<QWidget>(cards(s).at(0), "noteEdit"));
        return openSheet();
    }
    // Adds up requests that would change something and leaves out list requests, so reloads do not
    // disturb the count. Deletions are counted for note 5 only, the note openEditSheet() serves.
    int changeRequests() const
    {
        return server->requestCount("POST", WordNoteService::updatePath)
            + server->requestCount("POST", WordNoteService::createPath)
            + server->requestCount("DELETE", QStringLiteral("/api/word-notes/5"));
    }
    // Kept so that a test can watch the section behind the sheet after the sheet has closed.
    WordNoteWidget *s = nullptr;
};

TEST_F(WordNoteSheetTest, InputThatCannotBeSavedIsRefusedBeforeAnyRequest)
{
    WordNoteEditDialog *sheet = openEditSheet();
    ASSERT_TRUE(sheet);
    struct Case {
        const char *name;
        QString title;
        QString content;
        const char *snackbar;
    };
    // Each row breaks one rule: content of nothing but white space, content one character over
    // 1000, and a title one over 50. The long content goes with an empty title, so only the
    // content can be the reason.
    const Case cases[] = {
        { "blank content", QStringLiteral("t"), QStringLiteral(" \n\t "), "提示: 笔记内容不能为空" },
        { "content over 1000", QString(), QString(1001, QChar(0x5B57)), "提示: 笔记内容不能超过1000个字" },
        { "title over 50", QString(51, QLatin1Char('a')), QStringLiteral("c"), "提示: 标题不能超过50个字" },
    };
    // The same sheet serves the three rows, which works because a refusal leaves it open and ready
    // for new input.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sheet->titleController()->setText(c.title);
        sheet->contentController()->setPlainText(c.content);
        click(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit")));
        testsupport::spinEvents(10);
        EXPECT_EQ(takeSnackbars(), QStringList{ QString::fromUtf8(c.snackbar) });
        EXPECT_EQ(openSheet(), sheet);
        EXPECT_EQ(sheet->contentController()->toPlainText(), c.content); // nothing cut, nothing lost
    }
    // The title of the last row is still there: the field accepts more than the limit and its
    // counter shows the excess, and only submitting is refused.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("noteTitleCounter"))->text(), QStringLiteral("51/50"));
    // Exactly at the limits the note goes.
    server->on("POST", WordNoteService::updatePath, Response::json(notesEnvelope(Json())));
    sheet->titleController()->setText(QString(50, QLatin1Char('a')));
    sheet->contentController()->setPlainText(QString(1000, QChar(0x5B57)));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("noteContentCounter"))->text(), QStringLiteral("1000/1000"));
    // Still zero after the three refusals, so the one request counted at the end belongs to the
    // valid note.
    EXPECT_EQ(changeRequests(), 0);
    click(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !openSheet(); }));
    EXPECT_EQ(changeRequests(), 1);
}

TEST_F(WordNoteSheetTest, ARefusedOrFailedSaveKeepsTheSheetAndItsInput)
{
    WordNoteEditDialog *sheet = openEditSheet();
    ASSERT_TRUE(sheet);
    struct Case {
        const char *name;
        Response answer;
        const char *snackbar;
    };
    // The message from the server is shown when there is one, otherwise a fixed text. In the last
    // row the status 500 outweighs the success flag, so its message "x" is shown as an error.
    const Case cases[] = {
        { "server message", Response::json(notesEnvelope(Json(), false, "内容违规")), "错误: 内容违规" },
        { "no message", Response::json(R"({"success":false})"), "错误: 更新笔记失败" },
        { "http 500", Response::json(500, R"({"success":true,"message":"x"})"), "错误: x" },
    };
    sheet->contentController()->setPlainText(QStringLiteral("新内容"));
    // The note was served with isShared 0, so one click turns sharing on, which the body checked
    // at the end must show.
    sheet->findChild<SettingsSwitch *>(QStringLiteral("noteShareSwitch"))->click();
    EXPECT_TRUE(sheet->isShared());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->on("POST", WordNoteService::updatePath, c.answer);
        const int before = changeRequests();
        click(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit")));
        // Checked without running the event loop: the flag is up and the button disabled by the
        // time the click returns, so a second click cannot send the note twice.
        EXPECT_TRUE(sheet->isSubmitting());
        EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit"))->isEnabled());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->isSubmitting(); }));
        EXPECT_EQ(changeRequests() - before, 1);
        EXPECT_EQ(takeSnackbars(), QStringList{ QString::fromUtf8(c.snackbar) });
        EXPECT_EQ(openSheet(), sheet);
        EXPECT_EQ(sheet->contentController()->toPlainText(), QStringLiteral("新内容"));
        EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit"))->isEnabled());
    }
    // The first of the three updates already holds the new content and the new share flag together
    // with the untouched old title.
    EXPECT_EQ(bodyOf(server->requests("POST", WordNoteService::updatePath).at(0)).dump(),
        R"({"noteId":5,"title":"旧标题","content":"新内容","isShared":1})");
}

TEST_F(WordNoteSheetTest, DeletingAsksFirstAndClosesTheSheetOnlyAfterTheServerAgreed)
{
    WordNoteEditDialog *sheet = openEditSheet();
    ASSERT_TRUE(sheet);
    server->on("DELETE", QStringLiteral("/api/word-notes/5"), Response::json(notesEnvelope(Json(), false, "不能删除")));

    // Cancelled: nothing sent.
    click(sheet->findChild<QWidget *>(QStringLiteral("noteSheetDelete")));
    // The question lies above the sheet on the modal layer, so it is now the top content and
    // openSheet() would return nullptr.
    auto *ask = qobject_cast<DialogCard *>(window->modalLayer()->topContent());
    ASSERT_TRUE(ask);
    QStringList texts;
    for (QLabel *label : ask->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("确认删除")));
    EXPECT_TRUE(texts.contains(QStringLiteral("确定要删除这条笔记吗？删除后无法恢复。")));
    // The signal is emitted directly, which tests how the sheet reacts to the choice without
    // depending on the buttons of the card.
    Q_EMIT ask->cancelled();
    testsupport::spinEvents(20);
    EXPECT_EQ(changeRequests(), 0);
    EXPECT_EQ(openSheet(), sheet);

    // Confirmed but refused: the sheet stays.
    click(sheet->findChild<QWidget *>(QStringLiteral("noteSheetDelete")));
    // Asking again puts a new question on top, so the pointer from the first round must be
    // replaced.
    ask = qobject_cast<DialogCard *>(window->modalLayer()->topContent());
    ASSERT_TRUE(ask);
    Q_EMIT ask->confirmed();
    // Both conditions are needed: isSubmitting() is also false before the deletion has started,
    // and the count rises before the answer has been handled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return changeRequests() == 1 && !sheet->isSubmitting(); }));
    EXPECT_EQ(takeSnackbars(), QStringList{ QStringLiteral("错误: 不能删除") });
    EXPECT_EQ(openSheet(), sheet);

    // Confirmed and done: closed without a result, the section reloads without the note.
    server->on("DELETE", QStringLiteral("/api/word-notes/5"), Response::json(notesEnvelope(Json())));
    // Scripted before confirming, because the reload follows the successful deletion on its own.
    serveNotes(notesOf({}));
    click(sheet->findChild<QWidget *>(QStringLiteral("noteSheetDelete")));
    ask = qobject_cast<DialogCard *>(window->modalLayer()->topContent());
    ASSERT_TRUE(ask);
    Q_EMIT ask->confirmed();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !openSheet(); }));
    EXPECT_EQ(takeSnackbars(), QStringList{ QStringLiteral("成功: 笔记已删除") });
    // The cards of the old list stay until the reload is through, so the wait includes their
    // disappearance.
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(s) && cards(s).isEmpty() && s->showsContent(); }));
    EXPECT_TRUE(visibleChild<QWidget>(s, "noteCreate"));
}

TEST_F(WordNoteSheetTest, AnAnswerAfterTheSheetClosedShowsItsMessageAndTouchesNothing)
{
    WordNoteEditDialog *sheet = openEditSheet();
    ASSERT_TRUE(sheet);
    // The delay leaves time to close and destroy the sheet while its save is still on the way.
    server->on("POST", WordNoteService::updatePath, Response::json(notesEnvelope(Json())).withDelay(200));
    sheet->contentController()->setPlainText(QStringLiteral("慢"));
    click(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit")));
    // From the dismissal on, the raw pointer may dangle; the QPointer turns null once the sheet is
    // really gone, which is what the test waits for before the answer comes.
    QPointer<WordNoteEditDialog> gone(sheet);
    window->modalLayer()->dismissTop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !gone; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->toastLayer()->toasts().isEmpty(); }, 3000));
    // The message appears although the dialog that sent the request no longer exists, so reporting
    // the result must not depend on it.
    EXPECT_EQ(takeSnackbars(), QStringList{ QStringLiteral("成功: 笔记已更新") });
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}

} // namespace

namespace {

// Renders the section and its sheet for screenshots; the checks here only make sure that each
// state is reached before its picture is taken.
class WordNoteScreensTest : public WordNoteWidgetTest {
protected:
    void paintHost()
    {
        // Gives the host the page colour of the current theme. It has to run after setDark(),
        // because the colour is looked up at the time of the call.
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, DesignTokens::pageBackground(DesignTokens::isDark()));
        host->setPalette(palette);
    }
};

TEST_F(WordNoteScreensTest, EachStateInBothThemes)
{
    signInUser();
    const QDateTime now = fw::Clock::instance().now();
    Json three = notesOf({ note(1, "w", "名词，阳性。复数：дома（重音在词尾）。", "变格提醒", 1),
        note(2, "w", "常用搭配：дома — 在家；домой — 回家。"), note(3, "w", "第三条笔记") });
    three[0]["updatedAt"] = toStdString(now.addSecs(-3 * 3600).toString(Qt::ISODateWithMs));
    three[1]["updatedAt"] = toStdString(now.addDays(-3).toString(Qt::ISODateWithMs));
    serveNotes(three);
    WordNoteWidget *withNotes = section(QStringLiteral("w"));
    WordNoteWidget *empty = section(QStringLiteral("none"));
    column->addStretch(1);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return settled(withNotes) && settled(empty); }));
    // Both passes use the same two sections, so each one sets the collapsed state itself and
    // closes its sheets before it ends.
    for (const bool dark : { false, true }) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        setDark(dark);
        paintHost();
        withNotes->showAllNotes.set(false);
        screenshot(QStringLiteral("word_notes"), QStringLiteral("section_collapsed_") + theme, window.get());
        withNotes->showAllNotes.set(true);
        screenshot(QStringLiteral("word_notes"), QStringLiteral("section_expanded_") + theme, window.get());

        click(visibleChild<QWidget>(empty, "noteCreate"));
        ASSERT_TRUE(openSheet());
        screenshot(QStringLiteral("word_notes"), QStringLiteral("sheet_create_") + theme, window.get());
        window->modalLayer()->dismissTop();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !openSheet() && settled(empty); }));

        click(visibleChild<QWidget>(cards(withNotes).at(0), "noteEdit"));
        WordNoteEditDialog *sheet = openSheet();
        ASSERT_TRUE(sheet);
        // 1005 characters are over the limit of 1000, so the counter shows an excess and the later
        // submit is refused before a request, which is why no update answer is scripted.
        sheet->contentController()->setPlainText(QString(1005, QChar(0x5B57)));
        // Raising the flag by hand shows the busy state without a request that would have to be
        // held open.
        sheet->isSubmitting.set(true);
        screenshot(QStringLiteral("word_notes"), QStringLiteral("sheet_edit_busy_") + theme, window.get());
        // The submit button is disabled while the flag is up, so it has to be lowered before the
        // click can lead to the refusal.
        sheet->isSubmitting.set(false);
        click(sheet->findChild<QWidget *>(QStringLiteral("noteSubmit")));
        screenshot(QStringLiteral("word_notes"), QStringLiteral("sheet_edit_refused_") + theme, window.get());
        // Clears the hint so that it does not appear in the pictures of the next theme.
        takeSnackbars();
        window->modalLayer()->dismissTop();
        // Closing the edit sheet makes the section reload; the next pass must not start before the
        // cards are settled again.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !openSheet() && settled(withNotes); }));
    }
}

} // namespace
