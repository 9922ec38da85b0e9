// The bundled fonts (icons and handwriting) reach FreeType where the module maps them: no copy in
// the heap, and no WOFF for FreeType to inflate into it.
#include "design/app_icon.h"
#include "design/handwriting_fonts.h"
#include "design/icons.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QMutex>
#include <QRawFont>
#include <QResource>
#include <QSet>
#include <QtEndian>

#include <dlfcn.h>

#include <functional>
#include <vector>

namespace {

// Where FreeType was given a font, and its first bytes as they were then (a buffer may be gone by
// the time a test looks).
struct MemoryFace {
    const unsigned char *base;
    long size;
    QByteArray head;
};

QMutex memoryFacesLock;
std::vector<MemoryFace> memoryFaces;

} // namespace

// Every font Qt opens from memory goes through FreeType's FT_New_Memory_Face (files go through
// FT_New_Face). This program's definition comes first in the lookup, so it sees each call, notes
// where the bytes are, and hands on to FreeType's own.
extern "C" int FT_New_Memory_Face(void *library, const unsigned char *base, long size, long index, void **face)
{
    using Open = int (*)(void *, const unsigned char *, long, long, void **);
    static const auto freetype = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "FT_New_Memory_Face"));
    {
        QMutexLocker lock(&memoryFacesLock);
        memoryFaces.push_back({ base, size, QByteArray(reinterpret_cast<const char *>(base), qMin(size, 256L)) });
    }
    return freetype ? freetype(library, base, size, index, face) : 1;
}

namespace {

// The faces FreeType was given that hold the font `data`, wherever they lie.
std::vector<MemoryFace> facesHolding(const unsigned char *data, qint64 size)
{
    const QByteArray head(reinterpret_cast<const char *>(data), qMin(size, qint64(256)));
    QMutexLocker lock(&memoryFacesLock);
    std::vector<MemoryFace> out;
    for (const MemoryFace &face : memoryFaces)
        if (face.size == size && face.head == head)
            out.push_back(face);
    return out;
}

TEST(EmbeddedFonts, FreeTypeReadsEachFontInTheModuleItself)
{
    const struct {
        const char *path;
        std::function<void()> use;
    } cases[] = {
        { ":/fonts/icons/material-icons-round.otf",
            [] {
                EXPECT_FALSE(AppIcon::outline(Icons::stop, 24).isEmpty());
                EXPECT_FALSE(AppIcon::family(IconFont::materialRound).isEmpty());
            } },
        { ":/fonts/icons/materialdesignicons-webfont.otf",
            [] {
                EXPECT_FALSE(AppIcon::outline(IconName("mdi-rocket", 0xF0463, IconFont::mdi), 24).isEmpty());
                EXPECT_FALSE(AppIcon::family(IconFont::mdi).isEmpty());
            } },
        { ":/lib/assets/fonts/MarckScript-Regular.ttf",
            [] {
                EXPECT_TRUE(HandwritingFonts::ensureRegistered().isEmpty());
                EXPECT_TRUE(QFontDatabase::hasFamily(HandwritingFonts::family(QStringLiteral("MarckScript"))));
            } },
        { ":/lib/assets/fonts/GreatVibes-Regular.ttf",
            [] {
                EXPECT_TRUE(HandwritingFonts::ensureRegistered().isEmpty());
                EXPECT_TRUE(QFontDatabase::hasFamily(HandwritingFonts::family(QStringLiteral("GreatVibes"))));
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QResource resource(QString::fromLatin1(c.path));
        ASSERT_TRUE(resource.isValid());
        // Compressed, the bytes would be inflated into the heap before FreeType saw them.
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
        const quint32 tag = qFromBigEndian<quint32>(resource.data());
        EXPECT_TRUE(tag == 0x00010000 || tag == 0x4F54544F)
            << "not a plain TrueType or OpenType font: " << std::hex << tag;
        c.use();
        const std::vector<MemoryFace> faces = facesHolding(resource.data(), resource.size());
        ASSERT_FALSE(faces.empty()) << "FreeType never opened the font from memory";
        for (const MemoryFace &face : faces)
            EXPECT_EQ(face.base, resource.data()) << "FreeType read a copy of the font";
    }
}

// The tags in the table directory of an sfnt file.
QStringList tableTags(const QByteArray &sfnt)
{
    QStringList tags;
    const int count = sfnt.size() >= 12 ? qFromBigEndian<quint16>(sfnt.constData() + 4) : 0;
    for (int i = 0; i < count && 12 + 16 * (i + 1) <= sfnt.size(); ++i)
        tags << QString::fromLatin1(sfnt.mid(12 + 16 * i, 4));
    return tags;
}

// The build unwraps the community set's WOFF with a script of ours; FreeType, which read the WOFF
// before, must find every table of the result exactly as it finds it in the WOFF.
TEST(EmbeddedFonts, TheUnwrappedIconFontHoldsTheTablesOfItsWoff)
{
    const struct {
        const char *woff;
        const char *sfnt;
        int tables;
    } cases[] = {
        { ":/woff/materialdesignicons-webfont.woff", ":/fonts/icons/materialdesignicons-webfont.otf", 11 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sfnt);
        QResource woffResource(QString::fromLatin1(c.woff));
        ASSERT_TRUE(woffResource.isValid());
        const QByteArray woff = woffResource.uncompressedData();
        ASSERT_TRUE(woff.startsWith("wOFF"));
        const QByteArray sfnt = QResource(QString::fromLatin1(c.sfnt)).uncompressedData();
        const QRawFont fromWoff(woff, 24);
        const QRawFont fromSfnt(sfnt, 24);
        ASSERT_TRUE(fromWoff.isValid());
        ASSERT_TRUE(fromSfnt.isValid());
        const QStringList tags = tableTags(sfnt);
        EXPECT_EQ(tags.size(), c.tables) << tags.join(QLatin1Char(' ')).toStdString();
        for (const QString &tag : tags) {
            const QByteArray expected = fromWoff.fontTable(tag.toLatin1().constData());
            EXPECT_FALSE(expected.isEmpty()) << tag.toStdString();
            EXPECT_TRUE(fromSfnt.fontTable(tag.toLatin1().constData()) == expected) << tag.toStdString();
        }
        EXPECT_EQ(fromSfnt.familyName(), fromWoff.familyName());
    }
}

// The Material font is cut down to the icon table: each icon of the table is there, drawn and
// advanced exactly as the WOFF draws it, and nothing else of the WOFF's 2,000 icons is.
TEST(EmbeddedFonts, TheMaterialFontHoldsTheTableIconsAsItsWoffDrawsThem)
{
    const QByteArray woff = QResource(QStringLiteral(":/woff/material-icons-round.woff")).uncompressedData();
    const QByteArray sfnt = QResource(QStringLiteral(":/fonts/icons/material-icons-round.otf")).uncompressedData();
    const QRawFont fromWoff(woff, 24);
    const QRawFont fromSfnt(sfnt, 24);
    ASSERT_TRUE(fromWoff.isValid());
    ASSERT_TRUE(fromSfnt.isValid());
    EXPECT_EQ(fromSfnt.familyName(), fromWoff.familyName());
    EXPECT_EQ(fromSfnt.unitsPerEm(), fromWoff.unitsPerEm());
    EXPECT_EQ(fromSfnt.ascent(), fromWoff.ascent());
    EXPECT_EQ(fromSfnt.descent(), fromWoff.descent());

    QSet<char32_t> listed;
    for (const IconName &icon : Icons::all()) {
        if (icon.font() != IconFont::materialRound)
            continue;
        listed.insert(icon.codePoint());
        const char32_t codePoint = icon.codePoint();
        const QString text = QString::fromUcs4(&codePoint, 1);
        const quint32 inWoff = fromWoff.glyphIndexesForString(text).value(0);
        const quint32 inSfnt = fromSfnt.glyphIndexesForString(text).value(0);
        ASSERT_NE(inSfnt, 0u) << "not in the embedded font: " << icon;
        EXPECT_EQ(fromSfnt.pathForGlyph(inSfnt), fromWoff.pathForGlyph(inWoff)) << icon;
        EXPECT_EQ(fromSfnt.advancesForGlyphIndexes({ inSfnt }), fromWoff.advancesForGlyphIndexes({ inWoff })) << icon;
    }
    ASSERT_FALSE(listed.isEmpty());
    // Private-use code points: the font's icons that the table does not list are left out.
    int woffIcons = 0;
    for (char32_t codePoint = 0xE000; codePoint <= 0xF8FF; ++codePoint) {
        woffIcons += fromWoff.supportsCharacter(codePoint);
        EXPECT_EQ(fromSfnt.supportsCharacter(codePoint), listed.contains(codePoint)) << std::hex << quint32(codePoint);
    }
    EXPECT_GT(woffIcons, 5 * listed.size()) << "the WOFF should hold far more icons than the table";
    EXPECT_LT(sfnt.size(), 120 * 1024) << "the embedded font should be the cut one";
}

} // namespace
