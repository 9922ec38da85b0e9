// The word-wrapped label remembers its heights per width and its size hints: the answers are
// QLabel's own, a question asked again is not laid out again, and every change that moves the text
// gives a fresh answer.
#include "widgets/wrap_label.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

const QString kParagraph
    = QStringLiteral("Москва — столица России. Это большой и красивый город, в нём много парков, музеев и театров. "
                     "莫斯科是俄罗斯的首都，这是一座美丽的大城市。");

void setUpBoth(QLabel &label, const std::function<void(QLabel &)> &change)
{
    label.setText(kParagraph);
    label.setWordWrap(true);
    if (change)
        change(label);
}

} // namespace

TEST(WrapLabel, GivesQLabelsHeightsAndLaysEachWidthOutOnce)
{
    WrapLabel label;
    QLabel plain;
    setUpBoth(label, {});
    setUpBoth(plain, {});
    const int widths[] = { 120, 260, 480, 900 };
    for (int round = 0; round < 3; ++round)
        for (int width : widths)
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << width;
    EXPECT_EQ(label.layoutsMade(), 4);
    // A narrower width makes more lines: the answers really depend on the width.
    EXPECT_GT(label.heightForWidth(120), label.heightForWidth(900));
}

TEST(WrapLabel, EveryChangeThatMovesTheTextIsSeen)
{
    struct Case {
        const char *name;
        std::function<void(QLabel &)> change;
    };
    QFont big;
    big.setPixelSize(30);
    const Case cases[] = {
        { "text", [](QLabel &l) { l.setText(kParagraph + kParagraph); } },
        { "font", [big](QLabel &l) { l.setFont(big); } },
        { "wrap off", [](QLabel &l) { l.setWordWrap(false); } },
        { "margin", [](QLabel &l) { l.setMargin(20); } },
        { "indent", [](QLabel &l) { l.setIndent(40); } },
        { "contents margins", [](QLabel &l) { l.setContentsMargins(30, 10, 30, 10); } },
        { "rich text",
            [](QLabel &l) {
                l.setTextFormat(Qt::RichText);
                l.setText(QStringLiteral("<h1>%1</h1>").arg(kParagraph));
            } },
        { "style sheet",
            [](QLabel &l) { l.setStyleSheet(QStringLiteral("QLabel { font-size: 28px; padding: 12px; }")); } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        WrapLabel label;
        setUpBoth(label, {});
        const int before = label.heightForWidth(300);
        const QSize hintBefore = label.sizeHint();
        const QSize minimumBefore = label.minimumSizeHint();
        k.change(label);
        QLabel plain;
        setUpBoth(plain, k.change);
        label.ensurePolished();
        plain.ensurePolished();
        EXPECT_EQ(label.heightForWidth(300), plain.heightForWidth(300));
        EXPECT_NE(label.heightForWidth(300), before);
        EXPECT_EQ(label.sizeHint(), plain.sizeHint());
        EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint());
        EXPECT_TRUE(label.sizeHint() != hintBefore || label.minimumSizeHint() != minimumBefore);
    }
}

TEST(WrapLabel, ALayoutOfNestedBoxesAsksTheSameWidthsWithoutLayingOutAgain)
{
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    QList<WrapLabel *> labels;
    for (int i = 0; i < 6; ++i) {
        auto *box = new QWidget;
        auto *inner = new QVBoxLayout(box);
        auto *label = new WrapLabel(kParagraph);
        label->setWordWrap(true);
        inner->addWidget(label);
        column->addWidget(box);
        labels << label;
    }
    window->resize(420, 300);
    window->show();
    window->layout()->activate();
    for (int i = 0; i < 5; ++i) {
        window->resize(420, 300 + i);
        window->layout()->activate();
    }
    // Its two size hints once, and a height for each of the few widths the boxes try.
    for (WrapLabel *label : labels)
        EXPECT_LE(label->layoutsMade(), 2 + 4) << "a height change alone asks for nothing new";
}
