/*
 * Paints a fixed-size sheet in one pass. A faint mark, made of the logo or a drawn substitute with
 * a name beneath it, is centred on the whole sheet, then the title and date are centred as one
 * block inside the margins. The size comes from the PdfExportService page constants, so the widget
 * fills the area that the service captures.
 */
#include "global/services/pdf_export/wordbook_title_page.h"

#include "design/app_icon.h"
#include "design/palette.h"
#include "global/services/pdf_export/wordbook_pdf_style.h"
#include "global/services/pdf_export_service.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/share_poster/poster_paint.h"

#include <QPainter>

using PosterPaint::drawText;

WordbookTitlePage::WordbookTitlePage(QString title, QDate date, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_date(date)
{
    setFixedSize(sizeHint());
}

QSize WordbookTitlePage::sizeHint() const
{
    return {PdfExportService::pageWidth, PdfExportService::pageHeight};
}

QString WordbookTitlePage::dateText(const QDate &date)
{
    // Month and day are padded to two digits, the year is not. An invalid QDate reports 0 for each
    // part and gives "0-00-00" after the label.
    return QStringLiteral("导出日期: %1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

void WordbookTitlePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    p.fillRect(rect(), Qt::white);

    // Watermark: logo (or a grey book in a circle) over the product name, at 15%.
    p.save();
    p.setOpacity(0.15);
    const QFont nameFont = PosterPaint::font(36, QFont::Bold);
    const qreal nameHeight = PosterPaint::linesHeight(nameFont, 1);
    // Logo, gap of 8 and name are centred as one group: with h = 842 and a name height of 42, top
    // is (842 - 200) / 2 = 321.
    const qreal top = (h - 150 - 8 - nameHeight) / 2;
    const QRectF logo((w - 150) / 2, top, 150, 150);
    const QImage image = PosterAssets::image(PosterAssets::Asset::appLogo);
    if (!image.isNull()) {
        PosterPaint::fitImage(p, image, logo);
    } else {
        PosterPaint::circle(p, logo.center(), 75, QColor(WordbookPdfStyle::logoCircle));
        AppIcon::paint(p, Icons::menu_book, QRectF(logo.center().x() - 40, logo.center().y() - 40, 80, 80),
            QColor(Palette::grey500));
    }
    drawText(p, QRectF(0, logo.bottom() + 8, w, nameHeight), QStringLiteral("Zorvik"), nameFont,
        QColor(Palette::grey500), Qt::AlignHCenter, 1);
    p.restore();

    // Title and date, centred inside the margins.
    const QRectF inner(50, 80, w - 100, h - 160);
    const QFont titleFont = PosterPaint::font(18, QFont::Bold);
    const QFont dateFont = PosterPaint::font(14);
    const QString date = dateText(m_date);
    const qreal titleHeight = PosterPaint::measureText(m_title, titleFont, inner.width());
    const qreal dateHeight = PosterPaint::linesHeight(dateFont, 1);
    const qreal total = titleHeight + 30 + dateHeight;
    // On a sheet 842 high the inner area is 682 high, so a block of 100 starts at 80 + 291 = 371.
    // A block taller than the area would give a negative offset; the clamp starts it at the top
    // margin instead, and the clip below cuts off what runs past the bottom.
    qreal y = inner.top() + std::max<qreal>(0, (inner.height() - total) / 2);
    p.save();
    p.setClipRect(inner);
    // The height returned by the drawing moves y on, so the date follows the title however many
    // lines it wraps to.
    y += drawText(p, QRectF(inner.left(), y, inner.width(), inner.height()), m_title, titleFont, Qt::black,
                  Qt::AlignHCenter);
    y += 30;
    drawText(p, QRectF(inner.left(), y, inner.width(), dateHeight), date, dateFont, Palette::withAlpha(Qt::black, 222),
        Qt::AlignHCenter);
    p.restore();
}
