/*
 * Draws the top and the legal part of a book file's detail screen: a cover, an identity card built
 * around it, and a fixed notice. The cover starts its own picture load when constructed and
 * repaints itself when the load ends, so the card only places it and takes no part in loading.
 * Texts and child widgets are set up once in the constructors, while the backgrounds are painted
 * by hand in each `paintEvent`, which reads the theme again for the card and the notice. Colours
 * and icons come from the palette helpers, keyed by category and file type, so the default cover
 * and the chips of one resource agree.
 */
#include "modules/book_resources/widgets/book_resource_info_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_carry.h"
#include "framework/async.h"
#include "global/services/network_image_cache.h"
#include "modules/book_resources/widgets/book_resources_palette.h"
#include "modules/book_resources/widgets/book_resources_text.h"
#include "widgets/books/book_decorations.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/tinted_glyph_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace P = BookResourcesPalette;

// Keeps only the fields that painting needs, not the resource. An absent or empty `coverUrl`
// starts no load, so `isLoading()` stays false and `loadFinished` is not emitted.
BookResourceCover::BookResourceCover(const BookResourceResponse &resource, QWidget *parent)
    : QWidget(parent), m_heroTag(QStringLiteral("book_cover_") + resource.objectId), m_category(resource.category),
      m_fileType(resource.fileType)
{
    setObjectName(QStringLiteral("bookResourceCover"));
    setFixedSize(100, 140);
    if (resource.coverUrl && !resource.coverUrl->isEmpty()) {
        // Set before the call because a QCoro task runs at once up to its first suspension: a load
        // that finished without suspending would clear the flag first, and setting it afterwards
        // would leave it true for good.
        m_loading = true;
        fw::fireAndForget(load(*resource.coverUrl), QStringLiteral("BookResourceCover.load"));
    }
}

// `address` is taken by value so that it lives in the coroutine frame; the resource it came from
// may be gone once the coroutine is suspended.
QCoro::Task<> BookResourceCover::load(QString address)
{
    // The widget can be destroyed while the load is awaited. The guard is checked right after the
    // `co_await`, before any member is touched.
    QPointer<BookResourceCover> self(this);
    const QUrl url(NetworkImageCache::resolveUrl(address));
    const ImageLoadResult result = co_await NetworkImageCache::instance().load(url);
    if (!self)
        co_return;
    // Flag and picture are settled before the signal, so a slot sees the final state. A failed
    // load leaves `m_picture` null, which keeps the default cover, and still emits `loadFinished`.
    m_loading = false;
    if (result.ok())
        m_picture = result.image;
    update();
    Q_EMIT loadFinished();
}

// Paints back to front: gradient, stripes, icon square, then gloss and spine shading. The fills
// are plain rectangles; the rounded corners come from the clip that `paintEvent` sets before
// calling this.
void BookResourceCover::paintDefaultCover(QPainter &p, const QRectF &box) const
{
    const P::InfoStyle style = P::infoStyle(m_category);
    const QColor dark = P::darken(style.color);
    QLinearGradient background(box.topLeft(), box.bottomRight());
    background.setColorAt(0, style.color);
    background.setColorAt(0.6, P::mix(style.color, dark, 0.3));
    background.setColorAt(1, dark);
    p.fillRect(box, background);

    // The stripes are given only a size, so the origin is moved to the box for them; the restore
    // matters because everything below uses the box's own coordinates again.
    p.save();
    p.translate(box.topLeft());
    BookDecorations::paintDiagonalStripes(p, box.size(), BookDecorations::coverPatternColor());
    p.restore();

    const QRectF square(box.center().x() - 18, box.center().y() - 18, 36, 36);
    QPainterPath squarePath;
    squarePath.addRoundedRect(square, 9, 9);
    QPainterPath shadow;
    shadow.addRoundedRect(square.translated(0, 2), 9, 9);
    p.fillPath(shadow, P::black(0.1));
    p.fillPath(squarePath, P::white(0.15));
    p.setPen(QPen(P::white(0.25), 1.5));
    p.drawPath(squarePath);
    AppIcon::paint(p, P::infoFileIcon(m_fileType), square.adjusted(8, 8, -8, -8), P::white());

    QLinearGradient gloss(box.topLeft(), QPointF(box.left(), box.top() + 40));
    gloss.setColorAt(0, P::white(0.12));
    gloss.setColorAt(1, P::white(0));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), 40), gloss);
    QLinearGradient spine(box.topLeft(), QPointF(box.left() + 8, box.top()));
    spine.setColorAt(0, P::black(0.25));
    spine.setColorAt(1, P::black(0));
    p.fillRect(QRectF(box.left(), box.top(), 8, box.height()), spine);
}

void BookResourceCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The insets leave room for the shadow: at 100 × 140 the box spans y 1 to 136, and its copy
    // shifted down by 3 ends at 139, still inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -4);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    QPainterPath shadow;
    shadow.addRoundedRect(box.translated(0, 3), 10, 10);
    p.fillPath(shadow, P::black(0.15));
    // Set only after the shadow is filled, since the clip would cut off the part that shows below
    // the cover.
    p.setClipPath(shape);
    if (m_picture.isNull()) {
        paintDefaultCover(p, box);
        return;
    }
    // Scaled to cover the box.
    const QSizeF scaled = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // Centres the scaled picture and lets the clip trim the overflow. A 300 × 300 picture in the
    // 96 × 135 box becomes 135 × 135, losing 19.5 pixels on the left and on the right.
    const QRectF target(
        box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_picture);
}

BookResourceInfoCard::BookResourceInfoCard(const BookResourceResponse &resource, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookResourceInfoCard"));
    const bool dark = DesignTokens::isDark();
    const P::InfoStyle style = P::infoStyle(resource.category);
    // Kept for `paintEvent`, which tints the glow and the corner circle with the category colour.
    m_accent = style.color;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(18);
    m_cover = new BookResourceCover(resource);
    row->addWidget(m_cover, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    m_title = new ElidedText(resource.title, AppFont::font(20, QFont::ExtraBold), DesignTokens::mainText(dark), 3);
    m_title->setObjectName(QStringLiteral("infoTitle"));
    column->addWidget(m_title);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Returns the chip and hands its text label out through `label`, so the members are filled
    // only once the chip has been made; the object names are therefore set after both calls.
    auto chip = [](IconName icon, const QString &text, const QColor &colour, QLabel **label) {
        auto *box = new QWidget;
        box->setAttribute(Qt::WA_StyledBackground);
        // `HexArgb` is needed to carry the alpha into the style sheet; the default colour name
        // drops it and the tint would turn opaque.
        box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                               .arg(P::withAlpha(colour, 0.12).name(QColor::HexArgb)));
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(8, 4, 10, 4);
        layout->setSpacing(4);
        layout->addWidget(new GlyphIcon(icon, 14, colour));
        *label = BookResourcesText::label(text, 12, QFont::DemiBold, colour);
        (*label)->setWordWrap(false);
        layout->addWidget(*label);
        return box;
    };
    chips->addWidget(chip(style.icon, style.name, style.color, &m_category));
    chips->addWidget(chip(P::infoFileIcon(resource.fileType), resource.fileType.toUpper(), P::chipGrey(), &m_fileType));
    m_category->setObjectName(QStringLiteral("infoCategory"));
    m_fileType->setObjectName(QStringLiteral("infoFileType"));
    chips->addStretch(1);
    column->addLayout(chips);

    // Without a name the whole row is left out and `m_uploader` stays null, as `uploaderLabel()`
    // promises.
    if (!resource.uploaderName.isEmpty()) {
        auto *uploader = new QHBoxLayout;
        uploader->setSpacing(4);
        uploader->addWidget(new GlyphIcon(Icons::person, 15, DesignTokens::secondaryText(dark)));
        m_uploader = new ElidedText(QStringLiteral("上传者：") + resource.uploaderName, AppFont::font(13),
            DesignTokens::secondaryText(dark), 1);
        m_uploader->setObjectName(QStringLiteral("infoUploader"));
        uploader->addWidget(m_uploader, 1);
        column->addLayout(uploader);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
}

void BookResourceInfoCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -8);
    // Runs from the widest, faintest layer to the narrowest, strongest one, so the overlaps build
    // up towards the card. The accent's alpha goes from 0.0375 at 4 to 0.15 at 1. The widest layer
    // reaches 2 pixels past the sides and 5 below, within the margins left by `box`.
    for (int i = 4; i >= 1; --i) {
        QPainterPath glow;
        glow.addRoundedRect(box.translated(0, i + 1).adjusted(-i * 0.5, 0, i * 0.5, 0), 20 + i, 20 + i);
        p.fillPath(glow, P::withAlpha(m_accent, 0.15 / i));
        p.fillPath(glow, P::black(0.08 / (i + 1)));
    }
    QPainterPath card;
    card.addRoundedRect(box, 20, 20);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, P::infoCardTop(dark));
    fill.setColorAt(1, P::infoCardBottom(dark));
    p.fillPath(card, fill);
    // The circle's centre lies 20 pixels inside the top right corner with a radius of 60, so it
    // would stick out 40 pixels above and to the right without this clip.
    p.setClipPath(card);
    p.setPen(Qt::NoPen);
    p.setBrush(P::withAlpha(m_accent, 0.05));
    p.drawEllipse(QPointF(box.right() - 20, box.top() + 20), 60, 60);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is tied to the icons in the constructor.
const QStringList &BookResourceDisclaimer::notices()
{
    static const QStringList texts = {
        QStringLiteral("本资源由第三方用户上传分享，平台仅提供信息展示服务"),
        QStringLiteral("资源仅供个人学习、研究使用，严禁用于任何商业用途"),
        QStringLiteral("请尊重知识产权，支持正版图书。如有侵权，请联系我们删除"),
        QStringLiteral("建议下载后24小时内删除，避免侵犯著作权人合法权益"),
        QStringLiteral("禁止传播、复制、出售本资源。违者自行承担法律责任"),
        QStringLiteral("平台不对资源内容、准确性、完整性作任何保证"),
        QStringLiteral("因下载、使用本资源产生的任何纠纷与本平台无关"),
    };
    return texts;
}

BookResourceDisclaimer::BookResourceDisclaimer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookResourceDisclaimer"));
    // Its warm text follows a switch like the tokens.
    ThemeCarry::usePairs(this, { { P::disclaimerText(false), P::disclaimerText(true), ThemeCarry::Role::ink } });
    const bool dark = DesignTokens::isDark();
    const QColor red = P::warningRed();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TintedGlyphBox(BookResourcesIcons::warning_amber, red, 32, 8, 20));
    header->addWidget(BookResourcesText::label(title, 16, QFont::Bold, red), 1);
    column->addLayout(header);

    // Matched to `notices()` by index, seven of each. Adding, removing or moving a notice needs
    // the same change here, as the loop below runs over the notices and indexes this array
    // unchecked.
    static const IconName icons[] = { Icons::info_outline, Icons::school, BookResourcesIcons::copyright, Icons::timer,
        BookResourcesIcons::gavel, BookResourcesIcons::verified_user, Icons::report_problem };
    for (int i = 0; i < notices().size(); ++i) {
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(new TintedGlyphBox(icons[i], red, 22, 6, 14), 0, Qt::AlignTop);
        auto *text = new ElidedText(notices()[i], AppFont::font(13), P::disclaimerText(dark), 6);
        text->setObjectName(QStringLiteral("disclaimerNotice"));
        text->setLineHeight(1.6);
        line->addWidget(text, 1);
        column->addLayout(line);
    }

    auto *closing = new QWidget;
    closing->setAttribute(Qt::WA_StyledBackground);
    closing->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(P::withAlpha(red, 0.1).name(QColor::HexArgb)));
    auto *closingRow = new QHBoxLayout(closing);
    closingRow->setContentsMargins(12, 10, 12, 10);
    closingRow->setSpacing(8);
    closingRow->addWidget(new GlyphIcon(Icons::check_circle_outline, 18, red), 0, Qt::AlignTop);
    closingRow->addWidget(BookResourcesText::label(closingNote, 13, QFont::DemiBold, red), 1);
    column->addSpacing(4);
    column->addWidget(closing);
}

void BookResourceDisclaimer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The 1.5 pixel border is centred on the path and so reaches 0.75 outwards; the 1 pixel inset
    // keeps it from being cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, P::disclaimerFill(dark));
    fill.setColorAt(1, P::disclaimerFillEnd(dark));
    p.fillPath(shape, fill);
    p.setPen(QPen(P::disclaimerBorder(dark), 1.5));
    p.drawPath(shape);
}
