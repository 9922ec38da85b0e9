/*
 * Turns the words into blocks of styled lines on construction and draws those stored blocks on
 * each paint. Painting lays down the white sheet, then the watermarks, then the text, so that the
 * text lies on top. A single y position runs down through the blocks and drawing stops once it
 * passes the bottom margin. textLines reads the same blocks, so it also returns lines that
 * painting cuts off.
 */
#include "global/services/pdf_export/wordbook_words_page.h"

#include "design/palette.h"
#include "global/services/pdf_export/wordbook_pdf_style.h"
#include "global/services/pdf_export_service.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/share_poster/poster_paint.h"

#include <QPainter>


namespace {

constexpr qreal kWordbookWordsPageSide = 50;
constexpr qreal kWordbookWordsPageTopBottom = 80;
constexpr qreal kBlockGap = 12;

// Alpha 222 of 255 is about 87% and 138 of 255 about 54%, hence the names.
const QColor kBlack87(Palette::withAlpha(Qt::black, 222));
const QColor kBlack54(Palette::withAlpha(Qt::black, 138));
const QColor kWordbookWordsPageGrey = QColor(Palette::grey500);

// An optional that holds an empty text counts as absent, so no empty brackets or bare labels are
// produced for it.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

/// Logo over the product name, centred on `centre`; a logo that cannot be loaded is left out.
void mark(QPainter &p, QPointF centre, qreal logoSide, qreal nameSize, qreal opacity)
{
    const QImage logo = PosterAssets::image(PosterAssets::Asset::appLogo);
    const QFont nameFont = PosterPaint::font(nameSize, QFont::Bold);
    const qreal nameHeight = PosterPaint::linesHeight(nameFont, 1);
    const qreal logoHeight = logo.isNull() ? 0 : logoSide + 4;
    // With a logo side of 100 and a name height of 28 the group is 104 + 28 = 132 high, so top
    // lies 66 above the centre. Without a logo logoHeight is 0 and the name alone is centred.
    const qreal top = centre.y() - (logoHeight + nameHeight) / 2;
    // Opacity is painter state: without the save and restore, the page text drawn later would be
    // as faint as the marks.
    p.save();
    p.setOpacity(opacity);
    if (!logo.isNull())
        PosterPaint::fitImage(p, logo, QRectF(centre.x() - logoSide / 2, top, logoSide, logoSide));
    PosterPaint::drawText(p, QRectF(centre.x() - 150, top + logoHeight, 300, nameHeight), QStringLiteral("Zorvik"),
        nameFont, kWordbookWordsPageGrey, Qt::AlignHCenter, 1);
    p.restore();
}

} // namespace

WordbookPdfWordsPage::WordbookPdfWordsPage(int firstIndex, QList<RerororWordDto> words, QWidget *parent)
    : QWidget(parent), m_firstIndex(firstIndex)
{
    setFixedSize(sizeHint());
    // firstIndex counts from zero and the printed numbers from one: a page with firstIndex 6
    // starts at number 7.
    for (int i = 0; i < words.size(); ++i)
        m_blocks.append(blockFor(firstIndex + i + 1, words[i]));
}

QSize WordbookPdfWordsPage::sizeHint() const
{
    return {PdfExportService::pageWidth, PdfExportService::pageHeight};
}

QList<WordbookPdfWordsPage::Line> WordbookPdfWordsPage::blockFor(int number, const RerororWordDto &word)
{
    QList<Line> lines;
    lines.append({QString::number(number) + QStringLiteral(". ") + word.word, PosterPaint::font(12, QFont::Bold), Qt::black, 0});
    QString translation = word.translation;
    if (present(word.partOfSpeech))
        translation += QStringLiteral(" [") + *word.partOfSpeech + QLatin1Char(']');
    lines.append({translation, PosterPaint::font(12), kBlack87, 4});
    if (present(word.pronunciation))
        lines.append({QLatin1Char('[') + *word.pronunciation + QLatin1Char(']'), PosterPaint::font(10, QFont::Normal, true), kBlack54,
                      2});
    // The example's translation is nested here on purpose of layout: it belongs under its example,
    // so a translation without an example is left out.
    if (present(word.examples)) {
        lines.append({QStringLiteral("例: ") + *word.examples, PosterPaint::font(11), kBlack87, 4});
        if (present(word.exampleTranslation))
            lines.append({QStringLiteral("  ") + *word.exampleTranslation, PosterPaint::font(11), kBlack54, 0});
    }
    return lines;
}

QStringList WordbookPdfWordsPage::textLines() const
{
    QStringList out;
    for (const auto &block : m_blocks) {
        for (const Line &line : block)
            out << line.text;
    }
    return out;
}

void WordbookPdfWordsPage::paintWatermarks(QPainter &p) const
{
    const qreal w = width(), h = height();
    mark(p, QPointF(w / 2, h / 2), 100, 24, 0.10);
    // Corner marks, 50 from the sheet's edges.
    const qreal half = 40;
    // These are centres, so half of the 80 logo side is added to the distance of 50. On a 595 ×
    // 842 sheet they are (90, 90), (505, 90), (90, 752) and (505, 752).
    const QList<QPointF> corners = {{50 + half, 50 + half}, {w - 50 - half, 50 + half}, {50 + half, h - 50 - half},
                                    {w - 50 - half, h - 50 - half}};
    for (const QPointF &c : corners)
        mark(p, c, 80, 18, 0.06);
}

void WordbookPdfWordsPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), Qt::white);
    paintWatermarks(p);

    const QRectF inner(kWordbookWordsPageSide, kWordbookWordsPageTopBottom, width() - 2 * kWordbookWordsPageSide,
        height() - 2 * kWordbookWordsPageTopBottom);
    // The clip must come after the watermarks, because the corner marks reach outside these
    // margins and would be cut.
    p.setClipRect(inner);
    qreal y = inner.top();
    for (const auto &block : m_blocks) {
        for (const Line &line : block) {
            y += line.gapBefore;
            // An empty line still takes its height, as a line of text would. Only the lines that can
            // show are laid out, so a huge entry costs no more than a full page.
            const qreal step = PosterPaint::linesHeight(line.font, 1);
            // The division drops the fraction and the added one covers a line that is partly
            // visible: with 50 left and a step of 16 it gives 3 + 1 = 4 lines, the last one cut by
            // the clip.
            const int visibleLines = int((inner.bottom() - y) / step) + 1;
            const qreal height = line.text.isEmpty()
                                     ? step
                                     : PosterPaint::drawText(p, QRectF(inner.left(), y, inner.width(), step),
                                                             line.text, line.font, line.colour, Qt::AlignLeft,
                                                             visibleLines);
            y += height;
            // Leaves both loops, as later lines would lie wholly below the margin. A line that
            // ends exactly on the margin does not stop the drawing.
            if (y > inner.bottom())
                return;
        }
        y += kBlockGap;
    }
}
