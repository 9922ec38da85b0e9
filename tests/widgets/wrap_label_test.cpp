// The word-wrapped label remembers its heights per width and its size hints: the answers are
// QLabel's own, a question asked again is not laid out again, and every change that moves the text
// gives a fresh answer.
#include "widgets/outside_text.h"
#include "widgets/wrap_label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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

// A scroll column built before its page is placed is asked at the default window's width with and
// without its scroll bar and at its minimum, then at the width it is shown at, with and without
// the bar; each re-polish on the way asks the same widths again.
TEST(WrapLabel, TheWidthsOfAColumnBuiltThenPlacedAreEachLaidOutOnce)
{
    WrapLabel label;
    QLabel plain;
    setUpBoth(label, {});
    setUpBoth(plain, {});
    const int widths[] = { 226, 239, 544, 530, 850, 836 };
    for (int round = 0; round < 3; ++round)
        for (int width : widths)
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << width;
    EXPECT_EQ(label.layoutsMade(), 6);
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
                // The app's own markup says so, or the label shows plain text from its polish on.
                OutsideText::useAppMarkup(&l);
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

// Word-wrapped rich text is measured on a document of the label's own: every answer must be the
// one QLabel gives, for markup like the reading page's (a link per word, a line height, a font
// size of its own) and simpler, with margins, an indent, a frame, a minimum width, contents
// margins from a style sheet and each alignment, at the widths layouts ask for.
TEST(WrapLabel, RichTextAnswersAreQLabelsOwn)
{
    QString words;
    for (const QString &word : kParagraph.split(QLatin1Char(' ')))
        words += QStringLiteral(
            "<a href=\"w\" style=\"color:#334155; font-weight:600; text-decoration:underline;\">%1</a> ")
                     .arg(word.toHtmlEscaped());
    const QString article
        = QStringLiteral("<div style=\"font-family:'Noto Sans','Noto Sans CJK SC'; font-size:18px; color:#334155; "
                         "line-height:160%;\">%1</div>")
              .arg(words);
    const QString simple = QStringLiteral("<b>规则</b>：名词 <i>стол</i> 的复数是 <u>столы</u>。<br>") + kParagraph;
    struct Case {
        const char *name;
        QString text;
        std::function<void(QLabel &)> change;
    };
    const QList<Case> cases = {
        { "article paragraph", article, {} },
        { "simple markup", simple, {} },
        { "rich text named", simple, [](QLabel &l) { l.setTextFormat(Qt::RichText); } },
        { "margin and indent", article,
            [](QLabel &l) {
                l.setMargin(5);
                l.setIndent(12);
            } },
        { "framed, indent from the frame", simple,
            [](QLabel &l) {
                l.setFrameStyle(QFrame::Box);
                l.setLineWidth(2);
            } },
        { "centred", simple, [](QLabel &l) { l.setAlignment(Qt::AlignCenter); } },
        { "right and bottom with indent", simple,
            [](QLabel &l) {
                l.setAlignment(Qt::AlignRight | Qt::AlignBottom);
                l.setIndent(8);
            } },
        { "minimum width", simple, [](QLabel &l) { l.setMinimumWidth(300); } },
        { "style sheet padding and border", article,
            [](QLabel &l) { l.setStyleSheet(QStringLiteral("QLabel { padding: 10px; border: 1px solid #ccc; }")); } },
        { "large font", simple,
            [](QLabel &l) {
                QFont f(QStringLiteral("Noto Sans CJK SC"));
                f.setPixelSize(26);
                l.setFont(f);
            } },
        { "one short line", QStringLiteral("<b>短</b>句"), {} },
    };
    const int widths[] = { 0, 40, 120, 333, 480, 900, QWIDGETSIZE_MAX };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WrapLabel label;
        QLabel plain;
        for (QLabel *l : { static_cast<QLabel *>(&label), &plain }) {
            l->setText(c.text);
            l->setWordWrap(true);
            if (c.change)
                c.change(*l);
        }
        EXPECT_EQ(label.sizeHint(), plain.sizeHint());
        EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint());
        for (int width : widths)
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << width;
        // The measuring document goes at the end of the turn; later questions make it again.
        QCoreApplication::processEvents();
        for (int width : { 77, 512, 1111 })
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << width;
    }
}

// Putting a label into a page re-polishes it once per styled ancestor it passes through, and the
// page's layouts then ask it everything again: the answers outlive a re-polish that moves nothing,
// and a style sheet that does move the text (a font, a padding, a border) gives QLabel's new ones.
TEST(WrapLabel, ARepolishThatMovesNothingLaysNothingOutAgain)
{
    const QString paragraph
        = QStringLiteral("<div style=\"font-size:18px; line-height:160%;\"><a href=\"w0\">%1</a> %1</div>")
              .arg(kParagraph.toHtmlEscaped());
    struct Case {
        const char *name;
        QString text;
        QString ancestorSheet;
        bool moves;
    };
    const Case cases[] = {
        { "rich text, a background", paragraph, QStringLiteral("QWidget { background: transparent; }"), false },
        { "rich text, a colour", paragraph, QStringLiteral("QLabel { color: #334155; }"), false },
        { "plain text, a background", kParagraph, QStringLiteral("QWidget { background: transparent; }"), false },
        { "rich text, a font size", paragraph, QStringLiteral("QLabel { font-size: 26px; }"), true },
        { "rich text, a padding", paragraph, QStringLiteral("QLabel { padding: 14px; }"), true },
        { "plain text, a border", kParagraph, QStringLiteral("QLabel { border: 3px solid #cccccc; }"), true },
    };
    const int widths[] = { 150, 333, 700 };
    struct Answers {
        QSize hint;
        QSize minimum;
        QList<int> heights;
        bool operator==(const Answers &) const = default;
    };
    auto answersOf = [&widths](const QLabel &label) {
        Answers a{ label.sizeHint(), label.minimumSizeHint(), {} };
        for (int width : widths)
            a.heights << label.heightForWidth(width);
        return a;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *label = new WrapLabel(c.text);
        auto *plain = new QLabel(c.text);
        for (QLabel *l : { static_cast<QLabel *>(label), plain }) {
            l->setWordWrap(true);
            l->setStyleSheet(QStringLiteral("background: transparent;"));
        }
        const Answers before = answersOf(*label);
        const int layouts = label->layoutsMade();
        // Two styled ancestors, the way a page's card sits inside a styled scroll area.
        QWidget outer;
        outer.setStyleSheet(c.ancestorSheet);
        auto *column = new QVBoxLayout(&outer);
        auto *card = new QWidget;
        card->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
        auto *inner = new QVBoxLayout(card);
        inner->addWidget(label);
        inner->addWidget(plain);
        column->addWidget(card);
        outer.ensurePolished();
        label->ensurePolished();
        plain->ensurePolished();
        const Answers after = answersOf(*label);
        EXPECT_EQ(after, answersOf(*plain));
        if (c.moves) {
            EXPECT_NE(after, before);
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(label->layoutsMade(), layouts) << "nothing moved, nothing is laid out again";
        }
    }
}
