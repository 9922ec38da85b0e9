// The text-fit check itself: each fault it must find, planted in a small widget tree, and the
// shapes it must let pass.
#include "routes_fixture.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/text_paint.h"
#include "text_fit.h"
#include "widgets/elided_text.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

/// Paints `text` through TextPaint in `box`, elided or not.
class PaintedBox : public QWidget {
public:
    PaintedBox(QString text, QRect box, bool elide) : m_text(std::move(text)), m_box(box), m_elide(elide) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(AppFont::font(16));
        if (m_elide)
            TextPaint::drawElided(p, m_box, Qt::AlignLeft | Qt::AlignVCenter, m_text);
        else
            TextPaint::draw(p, m_box, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    QRect m_box;
    bool m_elide;
};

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
    auto *content = new QWidget;
    content->setMinimumSize(280, 600);
    area->setWidget(content);
    return content;
}

struct FitCase {
    const char *what;
    std::function<void(QWidget *root)> plant;
    const char *fault; // a part of the one line expected, or null for none
};

} // namespace

TEST(TextFitCheckTest, FindsEachPlantedFaultAndPassesTheRest)
{
    const QString longText = QStringLiteral("俄语学习工具箱里的每一个工具");
    const FitCase cases[] = {
        { "a label that fits",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 200, 40 });
            },
            nullptr },
        { "a label given a fixed small height",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 200, 8 });
            },
            "is cut: needs" },
        { "a label narrower than its text",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("语法检查"), { 10, 10, 30, 40 });
            },
            "is cut: needs" },
        { "a wrapped label one line high",
            [&](QWidget *root) {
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
                placedLabel(box, QStringLiteral("语法检查"), { 0, 0, 100, 40 });
            },
            "is cut by QWidget" },
        { "a title drawn over its subtitle",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("帮助中心"), { 10, 10, 200, 40 });
                placedLabel(root, QStringLiteral("常见问题"), { 10, 30, 200, 40 });
            },
            "overlaps" },
        { "a hidden label over another",
            [](QWidget *root) {
                placedLabel(root, QStringLiteral("帮助中心"), { 10, 10, 200, 40 });
                placedLabel(root, QStringLiteral("常见问题"), { 10, 30, 200, 40 })->hide();
            },
            nullptr },
        { "a label scrolled out of sight",
            [](QWidget *root) {
                QWidget *content = scrolledContent(root, 100);
                placedLabel(content, QStringLiteral("语法检查"), { 10, 500, 200, 40 });
                placedLabel(content, QStringLiteral("常见问题"), { 10, 90, 200, 40 }); // half under the edge
            },
            nullptr },
        { "a label cut below the fold of a scroll area",
            [](QWidget *root) {
                placedLabel(scrolledContent(root, 100), QStringLiteral("语法检查"), { 10, 500, 200, 6 });
            },
            "is cut: needs" },
        { "content scrolling under a floating label",
            [](QWidget *root) {
                placedLabel(scrolledContent(root, 200), QStringLiteral("形容词"), { 10, 150, 200, 40 });
                placedLabel(root, QStringLiteral("测试所有语法"), { 10, 150, 200, 40 })->raise();
            },
            nullptr },
        { "an elided text at its line limit",
            [&](QWidget *root) {
                auto *text = new ElidedText(longText, AppFont::font(16), Qt::black, 1, root);
                text->setGeometry(10, 10, 80, text->heightForWidth(80));
            },
            nullptr },
        { "an elided text lower than one line",
            [&](QWidget *root) {
                auto *text = new ElidedText(longText, AppFont::font(16), Qt::black, 1, root);
                text->setGeometry(10, 10, 80, 6);
            },
            "is cut: needs" },
        { "a painted text in a box too low",
            [](QWidget *root) {
                (new PaintedBox(QStringLiteral("语法检查"), { 0, 0, 200, 8 }, false))->setParent(root);
                root->findChild<PaintedBox *>()->setGeometry(10, 10, 220, 40);
            },
            "is cut: painted" },
        { "a painted text in a box too narrow",
            [](QWidget *root) {
                (new PaintedBox(QStringLiteral("语法检查"), { 0, 0, 20, 30 }, false))->setParent(root);
                root->findChild<PaintedBox *>()->setGeometry(10, 10, 220, 40);
            },
            "is cut: painted" },
        { "a long painted title elided on purpose",
            [&](QWidget *root) {
                (new PaintedBox(longText, { 0, 0, 60, 30 }, true))->setParent(root);
                root->findChild<PaintedBox *>()->setGeometry(10, 10, 220, 40);
            },
            nullptr },
        { "a painted text out past its widget",
            [](QWidget *root) {
                (new PaintedBox(QStringLiteral("语法检查"), { 0, 20, 200, 30 }, false))->setParent(root);
                root->findChild<PaintedBox *>()->setGeometry(10, 10, 220, 40);
            },
            "is cut by its own widget" },
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_unique<QWidget>();
        root->resize(400, 400);
        c.plant(root.get());
        root->show();
        spinEvents(5);
        const QStringList faults = testsupport::textFitFaults(root.get());
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
            continue;
        }
        ASSERT_EQ(faults.size(), 1) << faults.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(faults.first().contains(QString::fromUtf8(c.fault))) << faults.first().toStdString();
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
    ASSERT_EQ(testsupport::textFitFaults(page), QStringList());

    QLabel *planted = nullptr;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty() && label->height() > 10) {
            planted = label;
            break;
        }
    }
    ASSERT_NE(planted, nullptr);
    planted->setFixedHeight(6);
    spinEvents(10);
    const QStringList faults = testsupport::textFitFaults(page);
    ASSERT_FALSE(faults.isEmpty());
    EXPECT_TRUE(faults.first().contains(planted->text().simplified().left(20))) << faults.first().toStdString();
}
