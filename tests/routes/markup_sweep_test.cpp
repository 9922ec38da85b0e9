#include "route_sweep.h"

#include "support/fake_server.h"
#include "support/outside_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>

#include <nlohmann/json.hpp>

using testsupport::spinEvents;

namespace {

/// Names a server gives the texts of its records: the fake answers each of them with the markup.
const char *const kTextFields[] = { "title", "name", "levelName", "subtitle", "description", "content", "text", "word",
    "translation", "chinese", "reroror", "nickname", "userName", "author", "bookName", "categoryName", "message",
    "summary", "intro", "label", "remark", "example", "meaning", "wordbookName", "topic" };

/// One record whose every text is `markup`, with the other fields the records of the catalogue
/// and the announcements cannot do without.
nlohmann::ordered_json record(const QString &markup, int id)
{
    nlohmann::ordered_json r;
    r["id"] = id;
    for (const char *field : kTextFields)
        r[field] = markup.toStdString();
    r["objectId"] = "object-" + std::to_string(id);
    r["category"] = markup.toStdString();
    r["fileUrl"] = "http://127.0.0.1:9/book.pdf";
    r["fileType"] = "pdf";
    r["status"] = "published";
    r["uploaderId"] = "u1";
    r["uploaderName"] = markup.toStdString();
    r["createdAt"] = "2026-01-02T03:04:05";
    r["updatedAt"] = "2026-01-02T03:04:05";
    r["contentType"] = "markdown";
    r["priority"] = 1;
    r["viewCount"] = 0;
    r["images"] = nlohmann::ordered_json::object();
    r["links"] = nlohmann::ordered_json::object();
    return r;
}

/// An envelope that the app's decoders read as a record and as a page of records.
QByteArray universalAnswer(const QString &markup)
{
    nlohmann::ordered_json data = record(markup, 1);
    const nlohmann::ordered_json list = nlohmann::ordered_json::array({ record(markup, 1), record(markup, 2) });
    for (const char *key : { "list", "records", "items", "rows", "content", "data" })
        data[key] = list;
    data["total"] = 2;
    data["size"] = 20;
    data["current"] = 1;
    data["pages"] = 1;
    data["orders"] = nlohmann::ordered_json::array();
    nlohmann::ordered_json body;
    body["code"] = 200;
    body["success"] = true;
    body["message"] = "ok";
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

/// The text Qt shows for `text` in a label of `format` (or a tooltip, which reads like AutoText).
QString readAsShown(const QString &text, Qt::TextFormat format, bool *hasImage)
{
    QTextDocument doc;
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich)
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                *hasImage = true;
    return doc.toPlainText();
}

// Pages that show outside titles straight from their first loads (the server's, or the book's
// own): the sweep must see the markup there, or it proves nothing. Pages that ask the
// connectivity probe first (the announcements) load nothing here, as the probe answers offline.
const QStringList kShowsOutsideText{ Routes::bookResources, Routes::favorites, Routes::epubReaderView };

} // namespace

class MarkupSweepTest : public RouteSweepFixture {
protected:
    void SetUp() override
    {
        RouteSweepFixture::SetUp();
        markup = std::make_unique<testsupport::OutsideMarkup>(QDir(home).filePath(QStringLiteral("outside")));
        title = markup->bold() + markup->image();
        bookTitle = title;
        fake = std::make_unique<testsupport::FakeServer>();
        const testsupport::Response answer = testsupport::Response::json(universalAnswer(title));
        for (const QByteArray &method : { QByteArray("GET"), QByteArray("POST"), QByteArray("PUT") })
            fake->on(method, QStringLiteral("/*"), answer);
        atTearDown([this] { fake.reset(); });
        pointApiAt(*fake, true);
        for (const char *variable : { "ZORVIK_BKRS_BASE_URL", "ZORVIK_FILE_BASE_URL", "ZORVIK_WEB_BASE_URL" })
            setVariable(variable, fake->baseUrl().toUtf8());
    }

    std::unique_ptr<testsupport::OutsideMarkup> markup;
    std::unique_ptr<testsupport::FakeServer> fake;
    QString title;
};

// A title "<b>x</b><img src=file:…>" from the server shows as typed on every page, in labels and
// tooltips, and the local picture is never drawn.
TEST_P(MarkupSweepTest, ShowsOutsideMarkupAsTyped)
{
    const QString name = routeName();
    startSignedIn();
    QWidget *page = openRoute(name, 150);
    ASSERT_NE(page, nullptr);
    int shown = 0;
    QStringList asMarkup;
    // Hidden ones too (the reader's bars until a tap): they show the same text when they appear.
    for (QWidget *w : app->window()->findChildren<QWidget *>()) {
        bool hasImage = false;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->text().contains(markup->bold())) {
            ++shown;
            const QString read = readAsShown(label->text(), label->textFormat(), &hasImage);
            if (!read.contains(markup->bold()) || hasImage)
                asMarkup << QStringLiteral("label %1: %2").arg(w->metaObject()->className(), label->text().left(60));
        }
        if (w->toolTip().contains(QStringLiteral("x</b>")) || w->toolTip().contains(QStringLiteral("x&lt;/b"))) {
            ++shown;
            const QString read = readAsShown(w->toolTip(), Qt::AutoText, &hasImage);
            if (!read.contains(markup->bold()) || hasImage)
                asMarkup
                    << QStringLiteral("tooltip of %1: %2").arg(w->metaObject()->className(), w->toolTip().left(60));
        }
    }
    EXPECT_TRUE(asMarkup.isEmpty()) << "outside text read as markup:\n"
                                    << asMarkup.join(QLatin1Char('\n')).toStdString();
    const QImage shot = app->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int picturePixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            picturePixels += shot.pixel(x, y) == testsupport::OutsideMarkup::imageColour.rgb();
    EXPECT_EQ(picturePixels, 0) << "the page drew the local picture named in the server's text";
    if (kShowsOutsideText.contains(name))
        EXPECT_GT(shown, 0) << "the server's titles did not reach the page";
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoute, MarkupSweepTest, ::testing::ValuesIn(routesweep::routeNames()), routesweep::testName);
