// The text-fit check itself: each fault it must find, planted in a small widget tree, and the
// shapes it must let pass.
#include "routes_fixture.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "global/services/font_size_service.h"
#include "modules/feeds/feeds_controller.h"
#include "modules/feeds/views/home_banner_section.h"
#include "text_fit.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

/// Paints its texts through TextPaint, each in its box, elided, wrapped or as it comes, and its icons.
class PaintedBox : public QWidget {
public:
    // One thing to paint, its box in the widget's own coordinates. At most one flag takes effect,
    // tested in the order icon, wrap, elide; with none set the text is drawn on one line without
    // shortening. An icon run leaves its text empty.
    struct Run {
        QString text;
        QRect box;
        bool elide = false;
        bool wrap = false;
        bool icon = false;
    };
    PaintedBox(QWidget *parent, QRect geometry, QList<Run> runs) : QWidget(parent), m_runs(std::move(runs))
    {
        setGeometry(geometry);
    }

protected:
    // Runs when `shownTexts` grabs the root, while TextPaint is recording, so what is drawn here
    // becomes the runs the check examines. The runs are painted in list order, which also decides
    // which of two overlapping texts a fault names first.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(AppFont::font(16));
        for (const Run &run : m_runs) {
            if (run.icon)
                AppIcon::paint(p, Icons::menu_book, run.box, Qt::black);
            else if (run.wrap)
                TextPaint::draw(p, run.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, run.text);
            else if (run.elide)
                TextPaint::drawElided(p, run.box, Qt::AlignLeft | Qt::AlignVCenter, run.text);
            else
                TextPaint::draw(p, run.box, Qt::AlignLeft | Qt::AlignVCenter, run.text);
        }
    }

private:
    QList<Run> m_runs;
};

// The geometry is set by hand with no layout around the label, so a case can make the label
// smaller than its text and nothing grows it back.
QLabel *placedLabel(QWidget *parent, const QString &text, QRect geometry, bool wrap = false)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppFont::font(16));
    label->setWordWrap(wrap);
    label->setGeometry(geometry);
    return label;
}

/// The content of a scroll area of `height` at the top of `root`, 600 high: most of it out of sight.
QWidget *scrolledContent(QWidget *root, int height)
{
    auto *area = new QScrollArea(root);
    area->setGeometry(0, 0, 300, height);
    // Created without a parent because `setWidget` takes ownership. The content has no layout to
    // size it, so the minimum size is what makes it taller than the viewport.
    auto *content = new QWidget;
    content->setMinimumSize(280, 600);
    area->setWidget(content);
    return content;
}

// One planted tree and its outcome. `fault` is matched as a substring, so the expectations do not
// depend on the exact pixel sizes of the font in use.
struct FitCase {
    const char *what;
    std::function<void(QWidget *root)> plant;
    const char *fault; // a part of the one line expected, or null for none
};

} // namespace

namespace {

/// A row of a tile holding one icon between even margins beside two lines of text, the tile
/// centred or left to the row's height.
void iconTileBesideText(QWidget *root, bool centred)
{
    // The row has two direct children, so only `tile` meets the check's description of an icon
    // tile: a layout with even, non-zero margins and a single GlyphIcon inside.
    auto *row = new QWidget(root);
    row->setGeometry(10, 10, 300, 90);
    auto *h = new QHBoxLayout(row);
    auto *tile = new QWidget;
    auto *inside = new QHBoxLayout(tile);
    inside->setContentsMargins(6, 6, 6, 6);
    inside->addWidget(new GlyphIcon(Icons::book, 20, Qt::black));
    // With an alignment the tile keeps its own size hint; without one the row's layout stretches
    // it to the full height of the row, which makes it taller than wide.
    if (centred)
        h->addWidget(tile, 0, Qt::AlignVCenter);
    else
        h->addWidget(tile);
    auto *text = new QLabel(QStringLiteral("已完成\n0/69"));
    // The stretch of 1 hands the spare width to the text, so the tile does not widen along with
    // its height.
    h->addWidget(text, 1);
}

} // namespace

// Each case builds its own root, runs the whole check on it, and expects either no line or exactly
// one.
TEST(TextFitCheckTest, FindsEachPlantedFaultAndPassesTheRest)
{
    // Fourteen characters, above the six that `isShortWord` allows, so wrapping this text over
    // lines is never reported as a broken word.
    const QString longText = QStringLiteral("俄语学习工具箱里的每一个工具");
    const FitCase cases[] = {
        { "a label that fits",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 200, 40 });
            },
            nullptr },
        { "a label given a fixed small height",
            [](QWidget *root) {
                // Too low for one line of the font. The text box is limited to the label's
                // contents, so the label is not reported a second time as cutting its own text.
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 200, 8 });
            },
            "is cut: needs" },
        { "a label narrower than its text",
            [](QWidget *root) {
                // Four full-width characters at 16 px need about 64 px, more than the 30 given.
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 30, 40 });
            },
            "is cut: needs" },
        { "a wrapped label one line high",
            [&](QWidget *root) {
                // At 90 px about five characters fit on a line, so the text takes about three
                // lines where the height holds one.
                placedLabel(root, longText, { 10, 10, 90, 26 }, true);
            },
            "is cut: needs" },
        { "a wrapped label high enough",
            [&](QWidget *root) {
                placedLabel(root, longText, { 10, 10, 90, 200 }, true);
            },
            nullptr },
        { "a label inside a box too small for it",
            [](QWidget *root) {
                auto *box = new QWidget(root);
                box->setGeometry(10, 10, 100, 12);
                // The label is large enough for its text; it is the 12 px high parent that cuts
                // it. Some of the vertically centred text must stay inside the parent, since a
                // text with nothing visible counts as hidden and gives no fault.
                placedLabel(box, QStringLiteral("语法检查"), { 0, 0, 100, 40 });
            },
            "is cut by QWidget" },
        { "a title drawn over its subtitle",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("帮助中心"), { 10, 10, 200, 40 });
                // The overlap is measured between the text boxes centred in the labels, not
                // between the labels, so the offset of 20 px has to stay below the line height by
                // at least `kOverlap`.
                placedLabel(root, QStringLiteral("常见问题"), { 10, 30, 200, 40 });
            },
            "overlaps" },
        { "a hidden label over another",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("帮助中心"), { 10, 10, 200, 40 });
                // An explicit hide before the root is shown survives the later `show()`, so
                // `isVisibleTo(root)` is false and the label is skipped.
                placedLabel(root, QStringLiteral("常见问题"), { 10, 30, 200, 40 })->hide();
            },
            nullptr },
        { "a label scrolled out of sight",
            [](QWidget *root) {
                QWidget *content = scrolledContent(root, 100);
                placedLabel(content, QStringLiteral("语法检查"), { 10, 500, 200, 40 });
                // The walk outwards stops at the viewport, so neither the label beyond it nor this
                // one across its edge is cut.
                placedLabel(content, QStringLiteral("常见问题"), { 10, 90, 200, 40 }); // half under the edge
            },
            nullptr },
        { "a label cut below the fold of a scroll area",
            [](QWidget *root) {
                // Out of sight, but still measured: the scroll area excuses only its own edge, not
                // a label too low for its text.
                placedLabel(scrolledContent(root, 100), QStringLiteral("语法检查"), { 10, 500, 200, 6 });
            },
            "is cut: needs" },
        { "content scrolling under a floating label",
            [](QWidget *root) {
                placedLabel(scrolledContent(root, 200), QStringLiteral("形容词"), { 10, 150, 200, 40 });
                // Both labels cover the same pixels, but one has the viewport as its `scroller`
                // and the other has null, so the pair is not compared.
                placedLabel(root, QStringLiteral("测试所有语法"), { 10, 150, 200, 40 })->raise();
            },
            nullptr },
        { "an elided text at its line limit",
            [&](QWidget *root) {
                auto *text = new ElidedText(longText, AppFont::font(16), Qt::black, 1, root);
                // The height comes from the same `heightForWidth` the check calls, so needed and
                // given are equal however much of the text is elided.
                text->setGeometry(10, 10, 80, text->heightForWidth(80));
            },
            nullptr },
        { "an elided text lower than one line",
            [&](QWidget *root) {
                auto *text = new ElidedText(longText, AppFont::font(16), Qt::black, 1, root);
                text->setGeometry(10, 10, 80, 6);
            },
            "is cut: needs" },
        { "a painted text running out of a low box, still inside its widget",
            [](QWidget *root) {
                // The line is higher than its 16 px box and runs out evenly above and below, yet
                // stays within the 40 px of the widget.
                new PaintedBox(root, { 10, 10, 220, 40 }, { { QStringLiteral("语法检查"), { 0, 10, 200, 16 } } });
            },
            nullptr },
        { "a painted text running out past its widget",
            [](QWidget *root) {
                // The box spans 30 to 60 in a widget 40 high, so the centred text starts inside
                // and ends outside. Were it wholly outside, it would count as hidden.
                new PaintedBox(root, { 10, 10, 220, 40 }, { { QStringLiteral("语法检查"), { 0, 30, 200, 30 } } });
            },
            "is cut by its own widget" },
        { "a painted title over its subtitle",
            [](QWidget *root) {
                // Both texts belong to one widget, so the exemption for nested widgets does not
                // apply. Their centres are 14 px apart, less than a line.
                new PaintedBox(root, { 10, 10, 220, 80 },
                    { { QStringLiteral("意见反馈"), { 0, 10, 200, 20 } },
                        { QStringLiteral("提交建议"), { 0, 24, 200, 20 } } });
            },
            "overlaps" },
        { "a painted title and subtitle one under the other",
            [](QWidget *root) {
                new PaintedBox(root, { 10, 10, 220, 80 },
                    { { QStringLiteral("意见反馈"), { 0, 0, 200, 30 } },
                        { QStringLiteral("提交建议"), { 0, 40, 200, 30 } } });
            },
            nullptr },
        { "a long painted title elided on purpose",
            [&](QWidget *root) {
                new PaintedBox(root, { 10, 10, 220, 40 }, { { longText, { 0, 0, 60, 30 }, true } });
            },
            nullptr },
        { "a short label broken inside its word",
            [](QWidget *root) {
                // Two 16 px characters fit in 40 px, so the four-character word takes two lines.
                // The 80 px height has room for both, which leaves the broken word as the only
                // fault.
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 40, 80 }, true);
            },
            "a short word broken over 2 lines" },
        { "a short label wrapped where it has room",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 200, 80 }, true);
            },
            nullptr },
        { "a painted short label broken inside its word",
            [](QWidget *root) {
                new PaintedBox(root, { 10, 10, 220, 80 },
                    { { QStringLiteral("文本朗读"), { 0, 0, 40, 80 }, false, true } });
            },
            "a short word broken over 2 lines" },
        { "a painted sentence wrapped over lines",
            [&](QWidget *root) {
                new PaintedBox(root, { 10, 10, 220, 200 }, { { longText, { 0, 0, 90, 200 }, false, true } });
            },
            nullptr },
        { "a painted text running under an icon of its widget",
            [](QWidget *root) {
                // Thirteen characters at 16 px reach about 208 px, past the icon's left edge at
                // 150. The icon comes second in the list because the expected line names it after
                // "overlaps". It also runs 10 px below the widget, which is not reported for
                // artwork.
                new PaintedBox(root, { 10, 10, 220, 80 },
                    { { QStringLiteral("系统掌握语法，提升语法水平"), { 0, 40, 220, 24 } },
                        { {}, { 150, 30, 60, 60 }, false, false, true } });
            },
            "overlaps QWidget \"(icon)\"" },
        { "a painted text beside an icon of its widget",
            [](QWidget *root) {
                // Same rows as the icon, but four characters end near 64 px, well before 150.
                new PaintedBox(root, { 10, 10, 220, 80 },
                    { { QStringLiteral("听力训练"), { 0, 40, 100, 24 } },
                        { {}, { 150, 30, 60, 60 }, false, false, true } });
            },
            nullptr },
        { "an icon tile stretched beside a taller text", [](QWidget *root) { iconTileBesideText(root, false); },
            "not square" },
        { "an icon tile centred beside a taller text", [](QWidget *root) { iconTileBesideText(root, true); },
            nullptr },
        { "a label laid over a widget's painted icon",
            [](QWidget *root) {
                auto *box = new PaintedBox(root, { 10, 10, 220, 80 }, { { {}, { 0, 0, 60, 60 }, false, false, true } });
                // Artwork is compared only with what its own widget paints, and this label is a
                // widget of its own.
                placedLabel(box, QStringLiteral("新"), { 10, 10, 40, 40 });
            },
            nullptr },
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_unique<QWidget>();
        // Larger than everything the cases plant; otherwise the root itself would cut texts and
        // add faults.
        root->resize(400, 400);
        // Planting comes before `show()`, which then shows the children together with the root.
        c.plant(root.get());
        root->show();
        spinEvents(5);
        const QStringList faults = testsupport::textFitFaults(root.get());
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
            continue;
        }
        // Exactly one line, so a fault reported twice or one with side effects fails too.
        ASSERT_EQ(faults.size(), 1) << faults.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(faults.first().contains(QString::fromUtf8(c.fault))) << faults.first().toStdString();
    }
}

// Sizes of the same texts compared between two states of a page: a text that keeps a fixed size, or
// the size it was built at, is named; rounding to whole pixels passes.
TEST(TextFitCheckTest, NamesTextsThatDoNotFollowTheScale)
{
    using Sizes = QHash<QString, QList<int>>;
    // `faults` is compared whole, wording included, and must be listed in sorted order, as
    // `textScaleFaults` returns it.
    struct ScaleCase {
        const char *what;
        Sizes before;
        Sizes after;
        qreal ratio;
        QStringList faults;
    };
    // Sizes are sorted before they are paired, so 13 and 16 at 1.6 give 20.8 and 25.6 and match 21
    // and 26 in either order. The tolerance is 1 px plus 5 %: 11 should become 17.6, and staying
    // at 11 misses by 6.6 where 1.88 is allowed. A key found on one side only is ignored.
    const ScaleCase cases[] = {
        { "every text grown", { { "a", { 13, 16 } }, { "b", { 11 } } }, { { "a", { 26, 21 } }, { "b", { 18 } } }, 1.6,
            {} },
        { "a text of a fixed size", { { "a", { 14 } }, { "b", { 11 } } }, { { "a", { 22 } }, { "b", { 11 } } }, 1.6,
            { QStringLiteral("b is 11 px, should be about 18 px") } },
        { "a text that kept the size it was built at", { { "a", { 29 } } }, { { "a", { 18 } } }, 1.0,
            { QStringLiteral("a is 18 px, should be about 29 px") } },
        { "a text only on one side", { { "a", { 14 } } }, { { "b", { 14 } } }, 1.6, {} },
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(testsupport::textScaleFaults(c.before, c.after, c.ratio), c.faults);
    }
}

class TextFitPlantTest : public RoutesFixture { };

// A real page that passes the check fails it once one of its labels is given a fixed small height.
TEST_F(TextFitPlantTest, ALabelGivenAFixedSmallHeightOnARealPageIsFound)
{
    startApp();
    app->window()->show();
    app->window()->resize(700, 800);
    replaceAll(Routes::help);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::help; }));
    spinEvents(30);
    QWidget *page = nav().currentPage();
    ASSERT_NE(page, nullptr);
    // The page has to pass first, or a fault found later could not be put down to the planted
    // label.
    ASSERT_EQ(testsupport::textFitFaults(page), QStringList());

    QLabel *planted = nullptr;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        // Taller than 10 px, so that the 6 px set below really shrinks it.
        if (label->isVisible() && !label->text().isEmpty() && label->height() > 10) {
            planted = label;
            break;
        }
    }
    ASSERT_NE(planted, nullptr);
    // A fixed height binds the page's layout as well; a plain resize could be undone at the next
    // layout pass.
    planted->setFixedHeight(6);
    spinEvents(10);
    const QStringList faults = testsupport::textFitFaults(page);
    ASSERT_FALSE(faults.isEmpty());
    // `describe` shortens a text to 40 characters after simplifying it, so a prefix of 20 is still
    // whole in the message.
    EXPECT_TRUE(faults.first().contains(planted->text().simplified().left(20))) << faults.first().toStdString();
}

// The greeting card's texts keep to the left of the book drawn in its right part, whatever the
// motto of the day, at the largest text step in a narrow window.
TEST_F(TextFitPlantTest, TheGreetingKeepsClearOfItsArtworkAtTheLargestStep)
{
    signIn(QStringLiteral("tok-4242"), UserInfoBean{ .userId = QStringLiteral("u-4242"), .nickname = QStringLiteral("阿丽娜") });
    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    startApp();
    app->window()->show();
    app->window()->resize(700, 800);
    // Set before the home page is opened, so the card is built at the largest scale.
    runTask(fonts.setFontSizeValue(FontSizeService::maxScale));
    replaceAll(Routes::home);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));
    spinEvents(30);
    auto *feeds = fw::Container::instance().tryFind<FeedsController>();
    ASSERT_NE(feeds, nullptr);
    // The card shows once the signed-in home has laid out its feed.
    GreetingCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each poll, since the card may not exist yet when the route is already
        // current.
        card = nav().currentPage()->findChild<GreetingCard *>();
        return card && card->isVisible();
    })) << "no greeting card shown";
    // Goes through every motto instead of the one shown today, so the result does not depend on
    // the day of the run.
    for (const QString &motto : FeedsController::mottos()) {
        SCOPED_TRACE(motto.toStdString());
        feeds->welcomeData.set(WelcomeData{ FeedsController::greetingForHour(20), motto, QStringLiteral("每日问候") });
        spinEvents(5);
        // With the card as root, only the texts and artwork in the card are compared, and the
        // card's own painting is included.
        const QStringList faults = testsupport::textFitFaults(card);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    }
    // The scale can outlast the page, so it is put back to normal for the tests that follow.
    runTask(fonts.setFontSizeValue(1.0));
}
