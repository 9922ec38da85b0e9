// The bars keep their panels from one paint to the next; after every change that alters a panel,
// a bar shows what a bar built after the change shows.
#include "widgets/widget_fixture.h"

#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/picture.h"
#include "global/services/font_size_service.h"
#include "widgets/app_bar_factory.h"
#include "widgets/cached_layer.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"

#include <QFocusEvent>
#include <QLabel>

#include <functional>
#include <memory>

namespace {

class BarPanelCacheTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        atTearDown([] { fw::Container::instance().remove<FontSizeService>({}, true); });
    }

    void setTextScale(qreal scale)
    {
        if (!fonts)
            fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        testsupport::runTask(fonts->setFontSizeValue(scale));
        testsupport::spinEvents(0);
    }

    FontSizeService *fonts = nullptr;
};

using MakeBar = std::function<QWidget *()>;

struct BarKind {
    const char *name;
    MakeBar make;
};

const QString kLongTitle = QStringLiteral("俄语学习词典与阅读材料的完整标题 Русский словарь");

QList<BarKind> barKinds()
{
    return {
        { "standard app bar",
            [] {
                return AppBarFactory::standard(kLongTitle,
                    { new UnifiedAppBarButton(
                        Icons::refresh, [] {}, QStringLiteral("刷新")) });
            } },
        { "home app bar", [] { return AppBarFactory::home({}, {}); } },
        { "simple app bar", [] { return AppBarFactory::simple(kLongTitle); } },
        { "search bar",
            [] {
                UnifiedSearchBarOptions options;
                options.hintText = QStringLiteral("搜索单词");
                return new UnifiedSearchBar(QString(), options);
            } },
    };
}

QImage picture(QWidget *bar)
{
    return fw::grabPicture(bar).toImage();
}

struct Shown {
    std::unique_ptr<QWidget> bar;
    QImage before;
};

Shown shownBar(const MakeBar &make, int width)
{
    Shown shown{ std::unique_ptr<QWidget>(make()), {} };
    shown.bar->resize(width, shown.bar->sizeHint().height());
    // A shown window hands its field the focus: the box would show its focused look.
    if (auto *search = qobject_cast<UnifiedSearchBar *>(shown.bar.get()))
        search->field()->setFocusPolicy(Qt::NoFocus);
    shown.bar->show();
    testsupport::spinEvents(0);
    shown.before = picture(shown.bar.get());
    return shown;
}

} // namespace

// Repaints of a bar that changed nothing copy its panel: it is painted once.
TEST_F(BarPanelCacheTest, RepaintsOfAnUnchangedBarPaintItsPanelOnce)
{
    for (const BarKind &kind : barKinds()) {
        SCOPED_TRACE(kind.name);
        Shown shown = shownBar(kind.make, 600);
        auto *layer = shown.bar->findChild<CachedLayer *>();
        ASSERT_NE(layer, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(picture(shown.bar.get()) == shown.before);
        shown.bar->repaint();
        EXPECT_EQ(layer->paintCount(), 1);
        EXPECT_TRUE(layer->isKept());
    }
}

// The text sweep records what is painted on each widget: a title kept in a bar's panel is still
// seen there, as painted on the bar, at the place it shows.
TEST_F(BarPanelCacheTest, TitlesOfAKeptPanelAreSeenByTheTextChecks)
{
    for (const BarKind &kind : barKinds()) {
        if (QByteArray(kind.name) == "search bar")
            continue;
        SCOPED_TRACE(kind.name);
        Shown shown = shownBar(kind.make, 600);
        auto *bar = static_cast<UnifiedAppBar *>(shown.bar.get());
        TextPaint::startRecording();
        const QImage again = picture(bar);
        const QList<TextPaint::Run> runs = TextPaint::takeRecorded();
        EXPECT_TRUE(again == shown.before);
        const auto title = std::find_if(runs.begin(), runs.end(), [&](const TextPaint::Run &run) {
            return run.widget == bar && !run.text.isEmpty() && bar->title().startsWith(run.text.left(2));
        });
        ASSERT_NE(title, runs.end());
        EXPECT_TRUE(bar->titleRect().intersects(title->box));
    }
}

// Each change is made to a bar that has painted (so keeps its panel); it must then look like a
// bar first painted after the change, and unlike itself before it.
TEST_F(BarPanelCacheTest, AfterAThemeSwitchATextScaleStepOrAResizeABarShowsWhatAFreshOneShows)
{
    struct Change {
        const char *name;
        std::function<void(QWidget *bar)> apply;
        std::function<void()> undo;
        int freshWidth;
    };
    const QList<Change> changes = {
        { "to dark", [&](QWidget *) { setDark(true); }, [&] { setDark(false); }, 600 },
        { "text scale 160%", [&](QWidget *) { setTextScale(1.6); }, [&] { setTextScale(1.0); }, 600 },
        { "narrower", [](QWidget *bar) { bar->resize(420, bar->height()); }, [] {}, 420 },
    };
    for (const BarKind &kind : barKinds()) {
        for (const Change &change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            Shown switched = shownBar(kind.make, 600);
            change.apply(switched.bar.get());
            testsupport::spinEvents(0);
            Shown fresh = shownBar(kind.make, change.freshWidth);
            const QImage after = picture(switched.bar.get());
            const bool textScaleOnly = QByteArray(change.name).startsWith("text scale");
            // The search bar's box has no text: its field, a child, follows the scale itself.
            if (!(textScaleOnly && QByteArray(kind.name) == "search bar"))
                EXPECT_TRUE(after != switched.before) << "the change shows";
            EXPECT_TRUE(after == fresh.before);
            change.undo();
            testsupport::spinEvents(0);
        }
    }
}

// What the bar shows besides its size and the theme: a new title icon, actions that grow (the
// title's room), a focus that came and went.
TEST_F(BarPanelCacheTest, ATitleIconGrownActionsOrAFocusThatLeftShowAsOnAFreshBar)
{
    auto *counter = new QLabel(QStringLiteral("1"));
    auto withCounter = [&](QLabel *label) { return AppBarFactory::standard(kLongTitle, { label }); };
    std::unique_ptr<UnifiedAppBar> bar(withCounter(counter));
    bar->resize(500, bar->sizeHint().height());
    bar->show();
    testsupport::spinEvents(0);
    const QImage plain = picture(bar.get());

    bar->setTitleIcon(Icons::menu_book);
    std::unique_ptr<UnifiedAppBar> freshIcon(withCounter(new QLabel(QStringLiteral("1"))));
    freshIcon->setTitleIcon(Icons::menu_book);
    freshIcon->resize(500, freshIcon->sizeHint().height());
    freshIcon->show();
    testsupport::spinEvents(0);
    EXPECT_TRUE(picture(bar.get()) != plain);
    EXPECT_TRUE(picture(bar.get()) == picture(freshIcon.get())) << "title icon";

    counter->setText(QStringLiteral("1 234 567 890"));
    auto *wideCounter = new QLabel(QStringLiteral("1 234 567 890"));
    std::unique_ptr<UnifiedAppBar> freshWide(withCounter(wideCounter));
    freshWide->setTitleIcon(Icons::menu_book);
    freshWide->resize(500, freshWide->sizeHint().height());
    freshWide->show();
    testsupport::spinEvents(10);
    EXPECT_TRUE(picture(bar.get()) == picture(freshWide.get())) << "grown actions";

    Shown search = shownBar(barKinds().back().make, 500);
    auto *searchBar = static_cast<UnifiedSearchBar *>(search.bar.get());
    QApplication::setActiveWindow(searchBar);
    searchBar->field()->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return searchBar->focusValue() == 1.0; }, 1000));
    EXPECT_TRUE(picture(searchBar) != search.before) << "the focused look";
    searchBar->field()->clearFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return searchBar->focusValue() == 0.0; }, 1000));
    EXPECT_TRUE(picture(searchBar) == search.before) << "at rest again";
}
