/*
 * Draws one book as a rounded tile and tells a tap from a long press. The constructor decodes a
 * local cover once, and paintEvent() draws that image or, without one, a generated cover whose
 * colours come from the title. The format badge and the reading bar go on top in either case.
 * Presses and releases share a serial number with the long-press timer, so that a timer from an
 * earlier press does nothing.
 */
#include "modules/epub_reader/widgets/epub_book_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/clock.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "widgets/books/book_decorations.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using EpubReaderStyle::rgba;

// _hasCover() is asked before coverPath is dereferenced, since it rules out an absent value. A
// file that cannot be decoded leaves m_cover null, and paintEvent() then falls back to the
// generated cover.
EpubBookCard::EpubBookCard(
    EpubBookModel book, std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent)
    : QWidget(parent), m_book(std::move(book)), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress))
{
    setObjectName(QStringLiteral("EpubBookCard"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_book.title);
    // Network covers are not fetched here; a local one is decoded once, at the card's size class.
    if (_hasCover(m_book) && !m_book.coverPath->startsWith(QStringLiteral("http")))
        m_cover = QImage(*m_book.coverPath);
}

// A network address counts as a cover without being fetched, while a local path must name an
// existing file. Paths to missing files therefore get the generated cover with its text.
bool EpubBookCard::_hasCover(const EpubBookModel &book)
{
    if (!book.coverPath || book.coverPath->isEmpty())
        return false;
    const QString &p = *book.coverPath;
    return p.startsWith(QStringLiteral("http://")) || p.startsWith(QStringLiteral("https://")) || QFileInfo(p).isFile();
}

QColor EpubBookCard::bookColor(const QString &title)
{
    // The same title gives the same colour each time. The index relies on a hash that is not
    // negative and a table of at least ten colours.
    return QColor::fromRgba(EpubReaderStyle::bookColors[epubPathHash(title) % 10]);
}

QColor EpubBookCard::darkerColor(const QColor &colour)
{
    float h, s, l, a;
    colour.getHslF(&h, &s, &l, &a);
    // Lowers the lightness by 0.15 and stops at black: 0.5 becomes 0.35, and 0.1 becomes 0.
    return QColor::fromHslF(h, s, qMax(0.0f, l - 0.15f), a);
}

QString EpubBookCard::_getProgressText(const EpubBookModel &b)
{
    // A book turned past its first page has been read, whichever chapter it is in: its bar
    // shows it, so the text says so too.
    const bool opened = b.currentChapterIndex > 0 || b.currentPosition > 0;
    if (!opened)
        return QStringLiteral("未读");
    if (b.totalChapters > 0) {
        // The current chapter counts as read, and halves round up: index 2 of 8 chapters gives
        // 37.5 and shows 38%.
        const double p = double(b.currentChapterIndex + 1) / double(b.totalChapters) * 100.0;
        return QStringLiteral("已读 %1%").arg(qint64(std::floor(p + 0.5)));
    }
    return QStringLiteral("第%1章").arg(qMax<qint64>(0, b.currentChapterIndex) + 1);
}

// Index 0 of 20 chapters already gives 0.05, even for an unopened book, so paintBadgeAndProgress()
// tests for that itself. The bound keeps the bar inside its track when the index runs past the
// last chapter.
double EpubBookCard::progressFraction(const EpubBookModel &b)
{
    if (b.totalChapters < 1)
        return 0;
    return qBound(0.0, double(b.currentChapterIndex + 1) / double(b.totalChapters), 1.0);
}

void EpubBookCard::mousePressEvent(QMouseEvent *event)
{
    // A right click acts as a long press at once and starts no press, so its release cannot tap.
    if (event->button() == Qt::RightButton) {
        if (m_onLongPress)
            m_onLongPress();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_longPressed = false;
    const int serial = ++m_pressSerial;
    fw::Clock::instance().singleShot(longPressMs, this, [this, serial] {
        // After a quick release and a second press m_pressed is true again, and only the serial
        // shows that this timer belongs to the first press.
        if (!m_pressed || serial != m_pressSerial)
            return;
        // Set before the callback, so that the release that follows does not tap as well.
        m_longPressed = true;
        if (m_onLongPress)
            m_onLongPress();
    });
}

void EpubBookCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // Makes the pending timer stale. Moving off the card before letting go cancels the tap.
    ++m_pressSerial;
    if (!m_longPressed && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void EpubBookCard::paintDefaultCover(QPainter &p, const QRectF &r, bool withText) const
{
    const QColor base = bookColor(m_book.title);
    const QColor dark = darkerColor(base);
    // The middle colour is 30% of the way to the dark one but sits at 60% of the diagonal, so the
    // cover stays light for longer and darkens near the corner.
    const QColor mid = QColor::fromRgbF(base.redF() + (dark.redF() - base.redF()) * 0.3f,
        base.greenF() + (dark.greenF() - base.greenF()) * 0.3f, base.blueF() + (dark.blueF() - base.blueF()) * 0.3f);
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, base);
    gradient.setColorAt(0.6, mid);
    gradient.setColorAt(1, dark);
    p.fillRect(r, gradient);
    const QColor white = QColor::fromRgba(EpubReaderStyle::white);
    if (!withText) {
        const double side = r.width() * 0.4;
        AppIcon::paint(
            p, Icons::menu_book, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), white);
        return;
    }
    p.save();
    p.translate(r.topLeft());
    BookDecorations::paintRingsAndCurve(p, r.size(), BookDecorations::coverPatternColor());
    p.restore();

    const double pad = qMax(8.0, r.width() * 0.08);
    // y runs down the cover: each block is placed at it and then moves it below itself, so a
    // missing author lets the progress pill move up.
    double y = r.top() + r.height() * 0.18;
    const double tile = qMax(22.0, r.width() * 0.22);
    QPainterPath tileShape;
    tileShape.addRoundedRect(QRectF(r.center().x() - tile / 2, y, tile, tile), 8, 8);
    p.fillPath(tileShape, rgba(EpubReaderStyle::white, 0.2));
    AppIcon::paint(
        p, Icons::menu_book, QRectF(r.center().x() - tile * 0.3, y + tile * 0.2, tile * 0.6, tile * 0.6), white);
    y += tile + 10;

    QFont titleFont = AppFont::font(qBound(11.0, r.width() / 10.0, 16.0), QFont::Bold);
    p.setFont(titleFont);
    p.setPen(white);
    const QFontMetricsF fm(titleFont);
    const QRectF titleBox(r.left() + pad, y, r.width() - 2 * pad, fm.height() * 2 + 2);
    QString title = m_book.title;
    // Two lines at most, the second ended with an ellipsis when the title runs on.
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Wrapping at words wastes some room, so less than two full lines is allowed. With a box 100
    // wide and an average character of 6, titles over 188 are shortened to 182.
    if (fm.horizontalAdvance(title) > titleBox.width() * 2 - fm.averageCharWidth() * 2)
        title = fm.elidedText(title, Qt::ElideRight, titleBox.width() * 2 - fm.averageCharWidth() * 3);
    p.drawText(titleBox, title, option);
    y = titleBox.bottom() + 6;

    QFont small = AppFont::font(qBound(9.0, r.width() / 14.0, 12.0));
    const QFontMetricsF sm(small);
    p.setFont(small);
    if (m_book.author && !m_book.author->isEmpty()) {
        const double chipW = r.width() - 2 * pad;
        const QRectF chip(r.left() + pad, y, chipW, sm.height() + 6);
        QPainterPath chipShape;
        chipShape.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        p.fillPath(chipShape, rgba(EpubReaderStyle::black, 0.2));
        const double icon = sm.height();
        AppIcon::paint(p, Icons::person, QRectF(chip.left() + 6, chip.top() + 3, icon, icon), white);
        p.setPen(white);
        TextPaint::draw(p, chip.adjusted(icon + 10, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
            sm.elidedText(*m_book.author, Qt::ElideRight, chip.width() - icon - 16));
        y = chip.bottom() + 6;
    }
    const QString progress = _getProgressText(m_book);
    const double progressW = sm.horizontalAdvance(progress) + sm.height() + 18;
    // On a low cover the pill is pulled up to end 10 pixels above the bottom edge, even if it then
    // overlaps the blocks above.
    const QRectF pill(
        r.center().x() - progressW / 2, qMin(y, r.bottom() - sm.height() - 16), progressW, sm.height() + 6);
    QPainterPath pillShape;
    pillShape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.fillPath(pillShape, white);
    AppIcon::paint(p, Icons::bookmark, QRectF(pill.left() + 6, pill.top() + 3, sm.height(), sm.height()), base);
    p.setPen(base);
    TextPaint::draw(p, pill.adjusted(sm.height() + 9, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, progress);

    // Spine along the right edge and a gloss over the top.
    p.fillRect(QRectF(r.right() - 6, r.top(), 6, r.height()), rgba(EpubReaderStyle::black, 0.15));
    // Drawn after the text so that it lies over it. The gradient ends where the filled area does,
    // so the gloss fades out without an edge.
    QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.4));
    gloss.setColorAt(0, rgba(EpubReaderStyle::white, 0.22));
    gloss.setColorAt(1, rgba(EpubReaderStyle::white, 0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.4), gloss);
}

void EpubBookCard::paintBadgeAndProgress(QPainter &p, const QRectF &r) const
{
    QFont badgeFont = AppFont::font(9, QFont::Bold);
    const QFontMetricsF bm(badgeFont);
    const QRectF badge(
        r.left() + 6, r.top() + 6, bm.horizontalAdvance(QStringLiteral("EPUB")) + bm.height() + 12, bm.height() + 4);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badge, 4, 4);
    p.fillPath(badgeShape, rgba(EpubReaderStyle::black, 0.45));
    const QColor white = QColor::fromRgba(EpubReaderStyle::white);
    AppIcon::paint(p, Icons::book, QRectF(badge.left() + 4, badge.top() + 2, bm.height(), bm.height()), white);
    p.setFont(badgeFont);
    p.setPen(white);
    TextPaint::draw(
        p, badge.adjusted(bm.height() + 6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("EPUB"));
    // An unopened book gets the badge but no bar.
    if (m_book.currentChapterIndex == 0 && m_book.currentPosition == 0)
        return;
    const QRectF track(r.left(), r.bottom() - 3, r.width(), 3);
    p.fillRect(track, rgba(EpubReaderStyle::black, 0.3));
    p.fillRect(QRectF(track.left(), track.top(), track.width() * progressFraction(m_book), 3),
        rgba(EpubReaderStyle::white, 0.92));
}

void EpubBookCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The uneven inset leaves room below for the shadow, which is the same shape moved down by 2.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -4);
    QPainterPath shadow;
    shadow.addRoundedRect(r.translated(0, 2), 10, 10);
    p.fillPath(shadow, rgba(EpubReaderStyle::black, 0.12));
    QPainterPath clip;
    clip.addRoundedRect(r, 10, 10);
    // Set after the shadow, which reaches outside this shape. Covers, badge and bar are all cut to
    // the rounded corners by it.
    p.setClipPath(clip);
    if (!m_cover.isNull()) {
        // The image fills the tile and its overflow is clipped evenly: a square cover in a 100 ×
        // 150 tile becomes 150 × 150 and starts 25 to the left.
        const QImage scaled
            = m_cover.scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(
            QPointF(r.left() + (r.width() - scaled.width()) / 2, r.top() + (r.height() - scaled.height()) / 2), scaled);
    } else {
        // A cover address whose file is gone, or one that will not load, shows the plain cover.
        paintDefaultCover(p, r, !_hasCover(m_book));
    }
    paintBadgeAndProgress(p, r);
}
