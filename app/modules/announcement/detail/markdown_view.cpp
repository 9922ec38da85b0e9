/*
 * Turns Markdown into a styled text document as tall as its content and fills in its pictures as
 * they arrive. setContent parses the text, applyStyle puts theme fonts and colours on it, and
 * fitHeight sizes the widget. When the document needs a picture it asks loadResource, which
 * answers at once with the stored picture or a placeholder and lets fetch load the rest; fetch
 * then swaps the picture in and has the document laid out again. The picture sets are keyed by
 * address text and outlive a change of content.
 */
#include "modules/announcement/detail/markdown_view.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "global/services/network_image_cache.h"
#include "modules/announcement/detail/markdown_bounds.h"
#include "utils/log_utils.h"

#include <QAbstractTextDocumentLayout>
#include <cmath>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {
const QString kMarkdownViewTag = QStringLiteral("AnnouncementDetailPage");
}

bool MarkdownView::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The host check turns away addresses such as "http:a.png", which have the right scheme but
    // name no server.
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

MarkdownView::MarkdownView(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("MarkdownView"));
    // With links not opened by the browser itself, a click only emits anchorClicked. Otherwise the
    // browser would load the target in place of the announcement.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // The viewer never reads local files: relative names resolve against nothing.
    setSearchPaths({});
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        const QString target = url.toString();
        if (target.isEmpty())
            return;
        LogUtils::printLog(kMarkdownViewTag, QStringLiteral("点击链接: ") + target, QStringLiteral("link"));
        if (!isWebAddress(url)) {
            LogUtils::printLog(kMarkdownViewTag, QStringLiteral("拒绝打开非 http(s) 链接: ") + target,
                QStringLiteral("link-refused"), LogLevel::warn);
            return;
        }
        if (onLink)
            onLink(target);
    });
    // The height also changes outside setContent, as when a picture replaces its placeholder. The
    // connection belongs to this document's layout, so setContent must refill the same document
    // and not set another.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    // Font sizes are stored in the document as pixels, so a new text scale shows only after the
    // text is styled again.
    ThemeWatch::onTextScaleChanged(this, [this] {
        applyStyle();
        fitHeight();
    });
}

void MarkdownView::setContent(const QString &markdown)
{
    // The uncut text is kept, so content() returns what was passed in even when less of it is
    // shown.
    m_content = markdown;
    const MarkdownBounds::Prepared prepared = MarkdownBounds::apply(markdown);
    // An empty text has no markup characters, so it takes the Markdown path below, where the stars
    // become italics.
    const QString shown = markdown.isEmpty() ? QStringLiteral("*暂无内容*") : prepared.text;
    if (!prepared.markdown) {
        LogUtils::printLog(kMarkdownViewTag, QStringLiteral("公告内容标记过多，按纯文本显示 (%1 字符)").arg(markdown.size()),
                           QStringLiteral("markdown-plain"), LogLevel::warn);
        document()->setPlainText(shown);
        applyStyle();
        fitHeight();
        return;
    }
    document()->setMarkdown(
        shown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    applyStyle();
    fitHeight();
}

// Changes formats only, not text. A fragment's role is read from its link, italic, bold and
// fixed-pitch properties, which styling leaves in place, so this can run again on a document
// already styled. It must follow each parse, which brings formats of its own.
void MarkdownView::applyStyle()
{
    const bool dark = DesignTokens::isDark();
    const QColor text = dark ? Palette::withAlpha(Qt::white, 230) : QColor(Palette::slate800);
    const QColor heading = dark ? QColor(Qt::white) : QColor(Palette::slate800);
    const QColor emphasis = dark ? QColor(Palette::slate300) : QColor(Palette::slate500);
    QTextCursor cursor(document());
    // One edit block makes the many format changes a single edit, so the layout is updated once at
    // the end and not for each fragment.
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        QTextBlockFormat blockFormat = block.blockFormat();
        // Text lines get air; a line holding a picture would grow by most of the picture's height.
        bool holdsPicture = false;
        for (auto it = block.begin(); !it.atEnd() && !holdsPicture; ++it)
            holdsPicture = it.fragment().isValid() && it.fragment().charFormat().isImageFormat();
        blockFormat.setLineHeight(holdsPicture ? 100 : (level > 0 ? 150 : 180), QTextBlockFormat::ProportionalHeight);
        blockFormat.setBottomMargin(level > 0 ? 8 : 10);
        QTextCursor blockCursor(block);
        blockCursor.setBlockFormat(blockFormat);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // setCharFormat below replaces the whole format, so this starts from the fragment's
            // own; a fresh one would lose the link target.
            QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat())
                continue;
            QFont font;
            QStringList families = AppFont::families();
            int size = 16;
            // Bold text keeps its weight in the body only: a heading's level sets the weight of
            // everything in it.
            QFont::Weight weight = format.fontWeight() >= QFont::Bold ? QFont::Bold : QFont::Normal;
            QColor colour = text;
            if (level == 1) {
                size = 24;
                weight = QFont::ExtraBold;
                colour = heading;
            } else if (level == 2) {
                size = 20;
                weight = QFont::Bold;
                colour = heading;
            } else if (level >= 3) {
                size = 18;
                weight = QFont::DemiBold;
                colour = heading;
            }
            // The order of these checks is their precedence. Code inside a level 1 heading becomes
            // 14 pixels and pink but stays extra bold; if it is also a link, the link colour wins
            // over the pink, and over the italic colour too.
            if (format.fontFixedPitch()) {
                families = QStringList{QStringLiteral("monospace")} + families;
                size = 14;
                colour = QColor(Palette::tailwindPink500);
            }
            if (format.isAnchor())
                colour = DesignTokens::primary();
            else if (format.fontItalic())
                colour = emphasis;
            font.setFamilies(families);
            font.setPixelSize(AppFont::scaledPixels(size));
            font.setWeight(weight);
            font.setItalic(format.fontItalic());
            format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
            format.setFontFamilies(families);
            // A format can carry a point size and a pixel size at once; the point size is zeroed
            // so that the pixel size counts.
            format.setFontPointSize(0);
            format.setProperty(QTextFormat::FontPixelSize, font.pixelSize());
            format.setFontWeight(weight);
            format.setForeground(colour);
            QTextCursor fragmentCursor(document());
            fragmentCursor.setPosition(fragment.position());
            fragmentCursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            fragmentCursor.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

// Answers without waiting, since the document calls it while laying out or painting. The address
// check comes first, so a refused address reaches neither the stored pictures nor fetch.
QVariant MarkdownView::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    const QString url = name.toString();
    if (!isWebAddress(name)) {
        // The document may ask for the same address many times; testing the set before the insert
        // logs each refusal once.
        if (!m_refused.contains(url))
            LogUtils::printLog(kMarkdownViewTag, QStringLiteral("拒绝加载非 http(s) 图片: ") + url,
                QStringLiteral("image-refused"), LogLevel::warn);
        m_refused.insert(url);
        return placeholder(true);
    }
    if (m_images.contains(url))
        return scaledForWidth(m_images.value(url));
    if (m_failed.contains(url))
        return placeholder(true);
    fetch(url);
    return placeholder(false);
}

// Starts at most one load per address in the view's lifetime. Nothing is taken out of m_requested
// or m_failed, so a failed picture is not tried again by this view.
void MarkdownView::fetch(const QString &url)
{
    if (m_requested.contains(url))
        return;
    m_requested.insert(url);
    // The lambda captures nothing on purpose: it is gone when fetch returns, while its parameters
    // are copied into the coroutine and live until the load ends.
    auto load = [](QPointer<MarkdownView> view, QString address) -> QCoro::Task<> {
        const ImageLoadResult result = co_await NetworkImageCache::instance().load(QUrl(address));
        // The view may have been destroyed during the wait; nothing of it may be touched before
        // this check.
        if (!view)
            co_return;
        if (result.ok()) {
            QImage image = result.image;
            // Stored within 1600 × 1200 and fitted to the view on use: 4000 × 3000 is kept as 1600
            // × 1200 and shown as 600 × 450 in a viewport 604 wide.
            image = fitWithin(image, maxImageWidth, maxImageHeight);
            view->m_images.insert(address, image);
        } else {
            view->m_failed.insert(address);
        }
        // Replaces the placeholder the document holds under this address. The layout still has the
        // placeholder's size, so the whole content is marked dirty before the height is taken.
        view->document()->addResource(QTextDocument::ImageResource, QUrl(address),
                                      result.ok() ? QVariant(view->scaledForWidth(view->m_images.value(address)))
                                                  : QVariant(view->placeholder(true)));
        view->document()->markContentsDirty(0, view->document()->characterCount());
        view->fitHeight();
    };
    fw::fireAndForget(load(QPointer<MarkdownView>(this), url), QStringLiteral("MarkdownView.fetch"));
}

// Only shrinks. A 1 × 30000 strip limited to 1200 high would round to a width of 0; it is raised
// to 1 × 1200, and the final scaling ignores the aspect so that the width stays 1.
QImage MarkdownView::fitWithin(const QImage &image, int maxWidth, int maxHeight)
{
    if (image.isNull() || (image.width() <= maxWidth && image.height() <= maxHeight))
        return image;
    // Aspect kept; a very narrow strip still keeps one pixel of width.
    QSize size = image.size().scaled(
        QSize(std::min(image.width(), maxWidth), std::min(image.height(), maxHeight)), Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage MarkdownView::scaledForWidth(const QImage &image) const
{
    // The floor of 100 keeps a usable size while the viewport is still very narrow.
    return fitWithin(image, std::max(100, viewport()->width() - 4), maxImageHeight);
}

QImage MarkdownView::placeholder(bool broken) const
{
    const int w = std::max(100, viewport()->width() - 4);
    QImage image(w, placeholderHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? Palette::withAlpha(Qt::white, 18) : QColor(Palette::slate100));
    p.drawRoundedRect(QRectF(image.rect()), 12, 12);
    const QRectF centre(w / 2.0 - 24, placeholderHeight / 2.0 - 24, 48, 48);
    if (broken) {
        AppIcon::paint(p, Icons::broken_image, centre, DesignTokens::secondaryText(dark));
    } else {
        p.setPen(QPen(DesignTokens::primary(), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree: a three-quarter ring running counter-clockwise
        // from the top.
        p.drawArc(centre.adjusted(8, 8, -8, -8), 90 * 16, 270 * 16);
    }
    return image;
}

void MarkdownView::fitHeight()
{
    // The width must be set first, as the height depends on where lines wrap. A text 130.2 high
    // gives 131 + 4 = 135.
    document()->setTextWidth(viewport()->width());
    const int h = int(std::ceil(document()->size().height())) + 4;
    // Setting the height brings a resizeEvent, which calls this method again; the recursion ends
    // once the height no longer changes.
    if (h != height())
        setFixedHeight(std::max(h, 24));
    updateGeometry();
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

QSize MarkdownView::sizeHint() const
{
    return {400, height()};
}

QSize MarkdownView::minimumSizeHint() const
{
    return {100, height()};
}

void MarkdownView::mouseReleaseEvent(QMouseEvent *event)
{
    // A picture is one character, and a cursor's format is normally that of the character before
    // it. A click on the left half lands before the picture, so the next position is tried as
    // well.
    const QTextCursor cursor = cursorForPosition(event->position().toPoint());
    QTextCursor probe = cursor;
    for (int step = 0; step < 2; ++step) {
        const QTextCharFormat format = probe.charFormat();
        if (format.isImageFormat()) {
            const QString name = format.toImageFormat().name();
            if (isWebAddress(QUrl(name)) && m_images.contains(name)) {
                LogUtils::printLog(kMarkdownViewTag, QStringLiteral("点击图片: ") + name, QStringLiteral("image"));
                if (onImageTap)
                    onImageTap(name);
                // The base class does not see this release, so a picture inside a link opens as a
                // picture and the link is not followed. Placeholders do not get here and act as
                // ordinary text.
                return;
            }
        }
        probe.movePosition(QTextCursor::NextCharacter);
    }
    QTextBrowser::mouseReleaseEvent(event);
}
