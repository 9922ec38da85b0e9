#include "design/app_icon.h"

#include "design/resource_bytes.h"
#include "design/text_paint.h"
#include "framework/platform/font_file_pages.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace {

const char *resourceOf(IconFont font)
{
    return font == IconFont::mdi ? ":/fonts/icons/materialdesignicons-webfont.otf"
                                 : ":/fonts/icons/material-icons-round.otf";
}

struct LoadedFont {
    QByteArray data; // over the embedded file: FreeType reads it in place
    QRawFont raw;
    bool registered = false;
    QString family;
};

// Loaded once; a missing resource leaves an invalid font, which paints nothing and says so once.
// The build embeds the fonts as plain uncompressed sfnt files, so neither a copy nor an inflated
// WOFF lands in the heap.
LoadedFont &loaded(IconFont font)
{
    static LoadedFont fonts[2];
    static bool tried[2] = { false, false };
    const int i = font == IconFont::mdi ? 1 : 0;
    if (!tried[i]) {
        tried[i] = true;
        fonts[i].data = resourceBytes(QString::fromLatin1(resourceOf(font)));
        fonts[i].raw = QRawFont(fonts[i].data, 24);
        if (!fonts[i].raw.isValid())
            std::fprintf(stderr, "AppIcon: icon font %s cannot be loaded\n", resourceOf(font));
        else
            fw::FontFilePages::addEmbedded(fonts[i].data.constData(), fonts[i].data.size());
    }
    return fonts[i];
}

// The glyph's outline at `pixels`, its design box moved onto the square (0, 0, pixels, pixels).
QPainterPath glyphOutline(IconName icon, qreal pixels)
{
    if (icon.isNull() || pixels <= 0)
        return {};
    QRawFont raw = loaded(icon.font()).raw;
    if (!raw.isValid())
        return {};
    raw.setPixelSize(pixels);
    const char32_t codePoint = icon.codePoint();
    const QString text = QString::fromUcs4(&codePoint, 1);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != 1 || glyphs.front() == 0)
        return {};
    QPainterPath path = raw.pathForGlyph(glyphs.front());
    // The design box spans one advance across and ascent + descent down from the top.
    const qreal advance = raw.advancesForGlyphIndexes(glyphs).value(0).x();
    const qreal height = raw.ascent() + raw.descent();
    path.translate((pixels - advance) / 2, (pixels - height) / 2 + raw.ascent());
    return path;
}

// The ratio belongs to the key: 24 px at 2x and 48 px at 1x share their pixels but not their size.
QString cacheKey(IconName icon, int pixels, qreal dpr, const QColor &colour)
{
    return QStringLiteral("app-icon:%1:%2:%3:%4:%5")
        .arg(int(icon.font()))
        .arg(uint(icon.codePoint()), 0, 16)
        .arg(pixels)
        .arg(dpr)
        .arg(colour.rgba(), 0, 16);
}

} // namespace

std::ostream &operator<<(std::ostream &os, const IconName &icon)
{
    return os << (icon.isNull() ? "(no icon)" : icon.name());
}

namespace Icons {

std::span<const IconName> all()
{
#define ZORVIK_ICON_ROW(id, ...) id,
    static constexpr IconName table[] = { ZORVIK_MATERIAL_ICONS(ZORVIK_ICON_ROW) ZORVIK_MDI_ICONS(ZORVIK_ICON_ROW) };
#undef ZORVIK_ICON_ROW
    return table;
}

IconName find(QStringView name)
{
    for (const IconName &icon : all()) {
        if (name == QLatin1String(icon.name()))
            return icon;
    }
    return {};
}

} // namespace Icons

QPainterPath AppIcon::outline(IconName icon, qreal size)
{
    return glyphOutline(icon, size);
}

QString AppIcon::family(IconFont font)
{
    // Painting needs only the raw font: the font database learns the family when text asks for it.
    LoadedFont &f = loaded(font);
    if (!f.registered) {
        f.registered = true;
        const int id = f.data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(f.data);
        f.family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    return f.family;
}

QPixmap AppIcon::pixmap(IconName icon, qreal size, const QColor &colour, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int pixels = std::max(0, int(std::lround(size * dpr)));
    if (pixels == 0)
        return {};
    const QString key = cacheKey(icon, pixels, dpr, colour);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(glyphOutline(icon, pixels));
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, result);
    return result;
}

void AppIcon::paint(QPainter &painter, IconName icon, const QRectF &box, const QColor &colour)
{
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0 || icon.isNull())
        return;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The glyphs keep a twelfth of their square free on each side.
    TextPaint::noteArtwork(painter, square.adjusted(side / 12, side / 12, -side / 12, -side / 12));
    if (painter.transform().type() <= QTransform::TxTranslate) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(square.topLeft(), pixmap(icon, side, colour, dpr));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.translate(square.topLeft());
    painter.drawPath(glyphOutline(icon, side));
    painter.restore();
}

QIcon AppIcon::icon(IconName icon, const QColor &colour)
{
    QIcon result;
    for (const int size : { 16, 18, 20, 24, 32, 48 }) {
        result.addPixmap(pixmap(icon, size, colour, 1.0));
        result.addPixmap(pixmap(icon, size, colour, 2.0));
    }
    return result;
}
