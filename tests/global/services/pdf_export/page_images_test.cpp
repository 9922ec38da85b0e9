// Wordbook page images: page count and numbering, the lines of a word's block, failures.
#include "utils/share_poster/posters_fixture.h"

#include "framework/clock.h"
#include "global/services/pdf_export/wordbook_title_page.h"
#include "global/services/pdf_export/wordbook_words_page.h"
#include "global/services/pdf_export_service.h"

#include <QImage>
#include <QTimeZone>

using namespace postertest;

namespace {

// Entries count from 1, so the digit in "слово7" equals the number the page should print for it.
// Every field used by a block is filled, so each word gives all its lines.
QList<RerororWordDto> words(int n)
{
    QList<RerororWordDto> out;
    for (int i = 1; i <= n; ++i) {
        RerororWordDto w;
        w.word = QStringLiteral("слово%1").arg(i);
        w.translation = QStringLiteral("词%1").arg(i);
        w.partOfSpeech = QStringLiteral("n.");
        w.pronunciation = QStringLiteral("slóvo");
        w.examples = QStringLiteral("Это слово %1.").arg(i);
        w.exampleTranslation = QStringLiteral("这是第%1个词。").arg(i);
        out.append(w);
    }
    return out;
}

// The 0 takes the place of the default wait before each page, which EachPageWaitsBeforeItsCapture
// leaves in force.
QList<QByteArray> generate(const QList<RerororWordDto> &list)
{
    return runTask(PdfExportService::generateWordbookImages(QStringLiteral("旅游常用词汇"), list, 0), 60000);
}

// firstIndex counts from 0 while the printed number is one higher. The cast is unchecked and
// relies on the builder making a WordbookPdfWordsPage; the lines are returned by value, so they
// outlive the widget that view owns.
QStringList pageLines(int firstIndex, const QList<RerororWordDto> &list)
{
    auto view = PdfExportService::_buildWordsPageWidget(firstIndex, list);
    return static_cast<WordbookPdfWordsPage *>(view.get())->textLines();
}

} // namespace

class PageImagesTest : public PosterTest {};

TEST_F(PageImagesTest, OneTitlePageAndOnePagePerSixWords)
{
    // The counts sit on both sides of the page limit: 1 and 6 words fill one page, 7 and 12 two,
    // 13 three.
    for (int n : {1, 6, 7, 12, 13}) {
        SCOPED_TRACE(n);
        // A new capture for each count keeps the expected single log lines from adding up over the
        // passes.
        LogCapture log(PdfExportService::tag);
        const QList<QByteArray> images = generate(words(n));
        // (n + 5) / 6 rounds up: 6 words give 11 / 6 = 1 page, 13 give 18 / 6 = 3. The title page
        // adds one. Asserted because the images are indexed below.
        ASSERT_EQ(images.size(), 1 + (n + 5) / 6);
        for (const QByteArray &png : images) {
            const QImage image = QImage::fromData(png, "PNG");
            // Bytes that don't decode give a null image of size 0x0, so this also proves the PNG
            // is readable.
            EXPECT_EQ(image.size(), QSize(1190, 1684));
        }
        EXPECT_EQ(log.countStartingWith(QStringLiteral("开始生成单词页面图片: 总页数=%1").arg((n + 5) / 6)), 1);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("图片列表生成完成: 共%1张").arg(images.size())), 1);
        if (n == 7) {
            // The logged range counts from 0 and leaves out its end: the second page of seven
            // words holds index 6 alone, written "6-7".
            EXPECT_EQ(log.countStartingWith(QStringLiteral("生成第2页图片: 单词索引=6-7")), 1);
            testenv::savePng(QImage(QImage::fromData(images[0])), testenv::artefactDir(QStringLiteral("posters")) +
                                                      QStringLiteral("/page_title.png"));
            testenv::savePng(QImage(QImage::fromData(images[1])), testenv::artefactDir(QStringLiteral("posters")) +
                                                      QStringLiteral("/page_words_1.png"));
        }
    }
}

TEST_F(PageImagesTest, NumbersRunOnAcrossPages)
{
    const QList<RerororWordDto> list = words(13);
    EXPECT_EQ(pageLines(0, list.mid(0, 6)).first(), QStringLiteral("1. слово1"));
    // Index 6 is the seventh word, so the page must start at "7." and not at "1." again.
    const QStringList second = pageLines(6, list.mid(6, 6));
    EXPECT_EQ(second.first(), QStringLiteral("7. слово7"));
    EXPECT_TRUE(second.contains(QStringLiteral("12. слово12")));
    // A last page with one word, compared whole to fix the order of a full block: numbered word,
    // translation with part of speech, pronunciation, example, example translation.
    EXPECT_EQ(pageLines(12, list.mid(12, 1)),
              QStringList({QStringLiteral("13. слово13"), QStringLiteral("词13 [n.]"), QStringLiteral("[slóvo]"),
                           QStringLiteral("例: Это слово 13."), QStringLiteral("  这是第13个词。")}));
}

TEST_F(PageImagesTest, BlockLinesFollowTheFieldsThatArePresent)
{
    struct Case {
        const char *name;
        RerororWordDto word;
        QStringList lines;
    };
    RerororWordDto bare;
    bare.word = QStringLiteral("дом");
    bare.translation = QStringLiteral("房子");
    RerororWordDto posOnly;
    posOnly.word = QStringLiteral("идти");
    // With no translation the part of speech still gets its line, and the space that would
    // separate the two stays in front: " [v.]".
    posOnly.partOfSpeech = QStringLiteral("v.");
    RerororWordDto exampleOnly = bare;
    exampleOnly.examples = QStringLiteral("Мой дом.");
    RerororWordDto emptyOptionals = bare;
    // Texts set to empty must leave out their lines just like fields that were never set.
    emptyOptionals.partOfSpeech = QString();
    emptyOptionals.pronunciation = QString();
    emptyOptionals.examples = QString();
    // An example translation is printed only under an example, so this text must not appear.
    emptyOptionals.exampleTranslation = QStringLiteral("没有例句时不显示");
    // Even an empty entry keeps two lines, the number and a blank translation, so a block never
    // shrinks to nothing.
    const std::vector<Case> cases = {
        {"word and translation only", bare, {QStringLiteral("1. дом"), QStringLiteral("房子")}},
        {"part of speech without translation", posOnly, {QStringLiteral("1. идти"), QStringLiteral(" [v.]")}},
        {"example without translation", exampleOnly,
         {QStringLiteral("1. дом"), QStringLiteral("房子"), QStringLiteral("例: Мой дом.")}},
        {"empty optional texts", emptyOptionals, {QStringLiteral("1. дом"), QStringLiteral("房子")}},
        {"empty entry", RerororWordDto{}, {QStringLiteral("1. "), QString()}},
    };
    for (const Case &c : cases) {
        QStringList lines;
        // blockFor takes the printed number itself, unlike pageLines, which takes an index from 0.
        for (const auto &line : WordbookPdfWordsPage::blockFor(1, c.word))
            lines << line.text;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(PageImagesTest, ExportDateAndTitle)
{
    fw::ScopedManualClock time;
    time.clock.setUtcOffsetSeconds(8 * 3600);
    // 01:00 UTC is 09:00 at UTC+8, so the date is 5 March; month and day are padded to two digits.
    time.clock.setNowMs(QDateTime(QDate(2026, 3, 5), QTime(1, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(WordbookTitlePage::dateText(time.clock.now().date()), QStringLiteral("导出日期: 2026-03-05"));
    auto view = PdfExportService::_buildTitlePageWidget(time.clock.now().date(), QStringLiteral("词书单词"));
    EXPECT_EQ(static_cast<WordbookTitlePage *>(view.get())->title(), QStringLiteral("词书单词"));
}

TEST_F(PageImagesTest, HugeAndEmptyEntriesStillGiveEveryPage)
{
    QList<RerororWordDto> list = words(7);
    // A long run without a space, a very long translation, an empty entry and a long text with
    // spaces all share the first words page.
    list[0].word = QString(20000, QChar(u'ж'));
    list[1].translation = QString(5000, QChar(u'词'));
    list[2] = RerororWordDto{};
    list[3].examples = QStringLiteral("長い ") .repeated(3000);
    const QList<QByteArray> images = generate(list);
    // Seven words make two word pages and a title page; text that overflows is cut and adds no
    // page.
    ASSERT_EQ(images.size(), 3);
    const QImage first = QImage::fromData(images[1]);
    testenv::savePng(first, testenv::artefactDir(QStringLiteral("posters")) + QStringLiteral("/page_huge.png"));
    ASSERT_EQ(first.size(), QSize(1190, 1684));
    // The text is cut at the bottom margin (80 logical pixels from the bottom): below it only
    // the faint watermarks remain.
    const auto isInk = [](QColor c) { return c.red() < 120 && c.green() < 120 && c.blue() < 120; };
    // Rectangles are in logical pixels and the 2 scales them to the image, 842 high becoming 1684.
    // Plenty of ink in the upper part shows that the empty strip below, from 763 to 841, is not
    // due to a blank page.
    EXPECT_GT(countPixels(first, QRectF(50, 80, 495, 600), 2, isInk), 10000);
    EXPECT_EQ(countPixels(first, QRectF(50, 763, 495, 78), 2, isInk), 0);
}

TEST_F(PageImagesTest, FailuresOfTheListTheTitleAndOnePage)
{
    LogCapture log(PdfExportService::tag);
    try {
        generate({});
        // Reached only when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "an empty list must fail";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("单词列表为空"));
    }
    EXPECT_EQ(log.countStartingWith(QStringLiteral("错误: 单词列表为空")), 1);

    // The title page is the first picture encoded; page 2 the third.
    int encoded = 0;
    // Restarts the count so that 1 means the title page again in each phase. The number is
    // captured by value because the encoder runs after this call has returned, the counter by
    // reference so both share it.
    const auto failOn = [&encoded](int which) {
        encoded = 0;
        OffscreenRenderer::setEncoder([&encoded, which](const QImage &image) {
            // An empty array stands for a failed encoding; all other pictures go through the real
            // encoder.
            return ++encoded == which ? QByteArray() : OffscreenRenderer::encodePngWithQt(image);
        });
    };
    // Error lines share one throttle key: each phase starts with fresh filters.
    log.clear();
    failOn(1);
    try {
        generate(words(3));
        ADD_FAILURE() << "a missing title page must fail";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("标题页图片生成失败"));
    }
    EXPECT_EQ(log.countStartingWith(QStringLiteral("图片生成失败: 标题页图片生成失败")), 1);

    log.clear();
    failOn(3);
    // Eighteen words give a title and three word pages. The third picture is word page 2: its loss
    // only shortens the result, while a lost title page ends the run with an exception.
    const QList<QByteArray> images = generate(words(18));
    EXPECT_EQ(images.size(), 3); // title, page 1, page 3: page 2 left out
    EXPECT_EQ(log.countStartingWith(QStringLiteral("第2页图片生成失败")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("第3页图片生成成功")), 1);
}

TEST_F(PageImagesTest, EachPageWaitsBeforeItsCapture)
{
    fw::ScopedManualClock time;
    bool done = false;
    QList<QByteArray> images;
    // The lambda captures nothing and takes pointers as parameters, because parameters are copied
    // into the coroutine frame while captures stay in the lambda object.
    auto run = [](QList<QByteArray> *out, bool *flag) -> QCoro::Task<> {
        auto generating = PdfExportService::generateWordbookImages(QStringLiteral("书"), words(7));
        *out = co_await generating;
        *flag = true;
    };
    auto task = run(&images, &done);
    // Title page and two word pages: three waits of 300 ms, one after the other.
    for (int page = 0; page < 3; ++page) {
        // Lets the previous page finish and the next wait begin before the clock moves; time
        // advanced earlier would not count towards that wait.
        testsupport::spinEvents(0);
        ASSERT_FALSE(done);
        // One millisecond short of the wait must not be enough; the next step completes it.
        time.clock.advance(PdfExportService::defaultPageWaitMs - 1);
        ASSERT_FALSE(done);
        time.clock.advance(1);
    }
    // The last wait is over, but the capture after it may still need the event loop, so done is
    // polled here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(images.size(), 3);
}
