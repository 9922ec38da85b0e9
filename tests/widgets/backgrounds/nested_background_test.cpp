// A page with a background of its own shown inside another background (a home tab beside the
// translucent sidebar): what the window shows where the two meet.
#include "widgets/widget_fixture.h"

#include "widgets/backgrounds/solid_image.h"

#include "framework/picture.h"
#include "widgets/app_background.h"
#include "widgets/optimized_frosted_glass.h"

#include <QDir>
#include <QLabel>
#include <QPaintEvent>

#include <optional>

namespace {

constexpr QSize kWindow(480, 320);
constexpr QRect kPage(120, 20, 340, 280);
constexpr QRect kGlass(30, 60, 200, 100);

/// An outer background whose content holds one page at `kPage` (placed by hand, as the home
/// places its tabs) with a frosted panel on it: the page is a background of its own (of
/// `pageDark`, else the theme's darkness) when `ownBackground`, else a plain widget that lets the
/// outer one show.
struct Nesting {
    AppBackground outer;
    QWidget *page = nullptr;
    AppBackground *inner = nullptr;
    OptimizedFrostedGlass *glass = nullptr;

    explicit Nesting(bool ownBackground, std::optional<bool> pageDark = std::nullopt)
    {
        auto *content = new QWidget;
        outer.setChild(content);
        outer.resize(kWindow);
        if (ownBackground) {
            inner = new AppBackground(new QWidget, pageDark);
            page = inner;
        } else {
            page = new QWidget;
        }
        page->setParent(content);
        page->setGeometry(kPage);
        QWidget *holder = inner ? inner->child() : page;
        glass = new OptimizedFrostedGlass(nullptr, kGlass.size());
        glass->setParent(holder);
        glass->setGeometry(kGlass);
    }
};

/// Counts the paints a widget is asked for.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

class NestedBackgroundTest : public WidgetFixture {
protected:
    QString writeImage(const QString &name, QColor colour) { return writeSolidImage(name, colour); }
};

// A page inside a background of its darkness paints that background's picture at its place, so
// the window shows one picture with no edge where the page begins, and a frosted panel on the page
// blurs what lies under it on the screen. A page that keeps another darkness keeps its own.
TEST_F(NestedBackgroundTest, APageShowsThePictureOfTheBackgroundItSitsIn)
{
    struct Case {
        const char *label;
        QString kind;
        std::optional<bool> pageDark;
        bool sharesThePicture;
    };
    const QList<Case> cases = {
        { "plain look", "none", std::nullopt, true },
        { "image look", "file", std::nullopt, true },
        { "the page fixed light, as the theme is", "none", false, true },
        { "the page fixed dark in a light theme", "none", true, false },
    };
    const QString image = writeImage("nested.png", QColor(200, 60, 40));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        setBackgroundState(c.kind, c.kind == "file" ? image : QString());
        Nesting plain(false);
        Nesting nested(true, c.pageDark);
        const QImage expected = render(plain.outer);
        const QImage shown = render(nested.outer);
        ASSERT_EQ(shown.size(), expected.size());
        const QImage pageArea = shown.copy(kPage);
        // The glass sits on the page; compare the background around it.
        const QRect besideGlass(kGlass.right() + 1, 0, kPage.width() - kGlass.right() - 1, kPage.height());
        if (c.sharesThePicture) {
            EXPECT_LE(testsupport::largestChannelDifference(shown, expected), 2) << "one picture across the page";
            EXPECT_EQ(AppBackground::enclosing(nested.glass), &nested.outer);
            EXPECT_LE(
                testsupport::largestChannelDifference(nested.glass->grab().toImage(), plain.glass->grab().toImage()), 2)
                << "the glass blurs the picture under it";
        } else {
            AppBackground own(nullptr, c.pageDark);
            own.resize(kPage.size());
            EXPECT_LE(
                testsupport::largestChannelDifference(pageArea.copy(besideGlass), render(own).copy(besideGlass)), 2);
            EXPECT_GT(testsupport::largestChannelDifference(pageArea, expected.copy(kPage)), 60);
            EXPECT_EQ(AppBackground::enclosing(nested.glass), nested.inner);
        }
        // A frosted panel that asks the page itself for its picture gets the part it shows.
        const QImage asked = nested.inner->backgroundPixmap().toImage().convertToFormat(pageArea.format());
        EXPECT_LE(testsupport::largestChannelDifference(asked.copy(besideGlass), pageArea.copy(besideGlass)), 2);
    }
}

// Moved inside the background it shows, nothing else changing, a page shows its new place's part
// of the picture on the screen, where Qt would otherwise copy the old pixels of an opaque widget.
TEST_F(NestedBackgroundTest, APageMovedInsideItsBackgroundShowsItsNewPlace)
{
    Nesting nested(true);
    Paints outerPaints, pagePaints;
    nested.outer.installEventFilter(&outerPaints);
    nested.inner->installEventFilter(&pagePaints);
    nested.outer.show();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return pagePaints.count > 0 && !fw::shownPicture(&nested.outer).isNull(); }, 2000));

    outerPaints.count = pagePaints.count = 0;
    nested.inner->move(kPage.topLeft() - QPoint(80, 0));
    // The strip the page leaves is painted by the outer background, in the same pass as the page.
    ASSERT_TRUE(testsupport::waitUntil([&] { return outerPaints.count > 0; }, 2000));
    testsupport::spinEvents(0);

    Nesting plain(false);
    plain.page->move(kPage.topLeft() - QPoint(80, 0));
    const QImage expected = render(plain.outer);
    const QImage shown = fw::shownPicture(&nested.outer).toImage().convertToFormat(expected.format());
    const QRect page = nested.inner->geometry();
    const QRect besideGlass(
        page.left() + kGlass.right() + 1, page.top(), page.width() - kGlass.right() - 1, page.height());
    EXPECT_LE(testsupport::largestChannelDifference(shown.copy(besideGlass), expected.copy(besideGlass)), 2);
    EXPECT_GT(pagePaints.count, 0);
}

} // namespace
