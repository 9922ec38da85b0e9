/*
 * Turns one book's metadata into a bottom sheet, built once in the constructor and not refreshed
 * afterwards. The header gets the cover, title, author and a few chips; the body gets the
 * description, the subject chips and a table of details, and the optional parts are left out when
 * empty. Small file-local builders make the widgets, while the static-like formatters turn sizes,
 * times, language codes and marked-up descriptions into display text, so that a chip and a table
 * row word the same value alike. The entry point at the end creates the sheet and hands it to the
 * frame class to be presented.
 */
#include "modules/epub_reader/widgets/epub_book_info_bottom_sheet.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/wrap_row.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Plain-text format makes markup in a book's metadata appear literally instead of being rendered.
// The transparent background matters inside a chip, whose style also reaches its children: without
// it the label would paint the translucent tint a second time. The label has no parent until a
// caller adds it to a layout.
QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, bool wrap = true)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

/// The cover thumbnail: the picture cropped to cover the box, or an open-book placeholder.
class CoverThumb : public QWidget {
public:
    explicit CoverThumb(const std::optional<QString> &path)
    {
        setFixedSize(80, 110);
        // Only an existing local file is loaded. A web address, a missing file or a picture that
        // cannot be decoded leaves the image null, which selects the placeholder when painting.
        if (path && !path->isEmpty() && QFileInfo(*path).isFile())
            m_image = QImage(*path);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        // Set before either branch draws, so the picture and the placeholder both get the rounded
        // corners.
        p.setClipPath(clip);
        if (!m_image.isNull()) {
            // Expanding scales until both sides cover the box, and the negative offset then
            // centres the surplus for the clip to cut. A 600 × 600 picture becomes 110 × 110 in
            // the 80 × 110 box and is drawn at x = (80 - 110) / 2 = -15, losing 15 pixels on each
            // side.
            const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            return;
        }
        p.fillRect(rect(), withOpacity(DesignTokens::primary(), 0.15));
        AppIcon::paint(
            p, Icons::menu_book, QRectF((width() - 36) / 2.0, (height() - 36) / 2.0, 36, 36), DesignTokens::primary());
    }

private:
    QImage m_image;
};

// The style has no selector, so it applies to the chip and cascades to the widgets inside it. The
// text does not wrap, which keeps a chip to one line unless the text itself has breaks.
QWidget *chip(IconName icon, const QString &text, bool dark)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    row->addWidget(new GlyphIcon(icon, 13, DesignTokens::primary()));
    row->addWidget(label(text, 12, QFont::Medium, DesignTokens::mainText(dark), false));
    w->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                         .arg(withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    return w;
}

QWidget *sectionTitle(IconName icon, const QString &text, bool dark)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(6);
    row->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary()));
    // The stretch gives the text all the remaining width, keeping the icon at the left edge.
    row->addWidget(label(text, 15, QFont::Bold, DesignTokens::mainText(dark), false), 1);
    return w;
}

QWidget *box(QWidget *inner, bool dark)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("infoBox"));
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(12, 10, 12, 10);
    l->addWidget(inner);
    // The object-name selector limits the tint and the rounding to the frame; without it the
    // labels and divider lines inside would inherit both.
    frame->setStyleSheet(QStringLiteral("#infoBox { background: %1; border-radius: 12px; }")
                             .arg(EpubSheetFrame::boxTint(dark).name(QColor::HexArgb)));
    return frame;
}

} // namespace

QString EpubBookInfoBottomSheet::_formatFileSize(qint64 n)
{
    if (n < 1024)
        return QStringLiteral("%1 B").arg(n);
    if (n > 1048575)
        return QStringLiteral("%1 MB").arg(double(n) / 1048576.0, 0, 'f', 1);
    return QStringLiteral("%1 KB").arg(double(n) / 1024.0, 0, 'f', 1);
}

// Every field but the year is padded to two digits, so month 3 reads "03". The time is shown in
// the zone the value already carries, with no conversion.
QString EpubBookInfoBottomSheet::_formatDateTime(const QDateTime &t)
{
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(t.date().year())
        .arg(t.date().month(), 2, 10, QLatin1Char('0'))
        .arg(t.date().day(), 2, 10, QLatin1Char('0'))
        .arg(t.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(t.time().minute(), 2, 10, QLatin1Char('0'));
}

QString EpubBookInfoBottomSheet::_formatLanguage(const QString &code)
{
    // The lookup is exact and case-sensitive. A code not listed, such as "en-US", is shown as it
    // stands rather than reduced to "en".
    static const QHash<QString, QString> names{ { "ru", "俄语" }, { "en", "英语" }, { "zh", "中文" },
        { "zh-CN", "简体中文" }, { "zh-TW", "繁体中文" }, { "fr", "法语" }, { "de", "德语" }, { "es", "西班牙语" },
        { "it", "意大利语" }, { "ja", "日语" }, { "ko", "韩语" }, { "pt", "葡萄牙语" }, { "ar", "阿拉伯语" },
        { "uk", "乌克兰语" }, { "pl", "波兰语" }, { "cs", "捷克语" }, { "bg", "保加利亚语" }, { "sr", "塞尔维亚语" },
        { "hr", "克罗地亚语" }, { "sk", "斯洛伐克语" } };
    return names.value(code, code);
}

QString EpubBookInfoBottomSheet::_cleanDescription(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString s = text;
    // Tags go before the entities are decoded: an escaped "&lt;b&gt;" then survives as the visible
    // text "<b>", whereas the reverse order would delete it as a tag.
    s.replace(tag, QString());
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&#13;"), QStringLiteral("\n"));
    s.replace(QStringLiteral("&#10;"), QStringLiteral("\n"));
    return s.trimmed();
}

// The title, chapter count, file size and import time are always listed, and the eight optional
// fields only when set, which gives 4 to 12 rows in a fixed order.
QList<std::pair<QString, QString>> EpubBookInfoBottomSheet::detailRows(const EpubBookModel &b)
{
    QList<std::pair<QString, QString>> rows{ { QStringLiteral("标题"), b.title } };
    const auto add = [&](const char *name, const std::optional<QString> &value, bool language = false) {
        if (value)
            rows.append({ QString::fromUtf8(name), language ? _formatLanguage(*value) : *value });
    };
    add("作者", b.author);
    add("出版社", b.publisher);
    add("出版日期", b.publishDate);
    add("语言", b.language, true);
    add("贡献者", b.contributor);
    add("标识符", b.identifier);
    add("来源", b.source);
    add("版权", b.rights);
    rows.append({ QStringLiteral("章节数"), QStringLiteral("%1 章").arg(b.totalChapters) });
    rows.append({ QStringLiteral("文件大小"), _formatFileSize(b.fileSize) });
    rows.append({ QStringLiteral("导入时间"), _formatDateTime(b.importTime) });
    return rows;
}

// The argument is moved into the member, so the body must read the member and not the parameter.
// The theme is read once here, which fixes the colours for the sheet's lifetime.
EpubBookInfoBottomSheet::EpubBookInfoBottomSheet(EpubBookModel book, QWidget *parent)
    : EpubSheetFrame(0.8, QStringLiteral("关闭"), parent), m_book(std::move(book))
{
    setObjectName(QStringLiteral("EpubBookInfoBottomSheet"));
    const bool d = dark();
    const QColor main = DesignTokens::mainText(d);
    const QColor secondary = DesignTokens::secondaryText(d);

    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(14);
    headRow->addWidget(new CoverThumb(m_book.coverPath), 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(6);
    // At most three lines, the last cut with an ellipsis.
    auto *title = new ElidedText(m_book.title, AppFont::font(18, QFont::Bold), main, 3);
    title->setObjectName(QStringLiteral("bookTitle"));
    facts->addWidget(title);
    // An unset author and an empty one are treated alike, so the person icon never stands without
    // a name.
    if (m_book.author && !m_book.author->isEmpty()) {
        auto *authorRow = new QHBoxLayout;
        authorRow->setSpacing(4);
        authorRow->addWidget(new GlyphIcon(Icons::person, 15, secondary), 0, Qt::AlignTop);
        auto *author = new ElidedText(*m_book.author, AppFont::font(13), secondary, 2);
        author->setObjectName(QStringLiteral("bookAuthor"));
        authorRow->addWidget(author, 1);
        facts->addLayout(authorRow);
    }
    auto *tags = new WrapRow(6, 6);
    if (m_book.language && !m_book.language->isEmpty())
        tags->addWidget(chip(Icons::language, _formatLanguage(*m_book.language), d));
    tags->addWidget(chip(Icons::menu_book, QStringLiteral("%1 章").arg(m_book.totalChapters), d));
    // An unknown or zero size gets no chip here, though the table below still prints "0 B" for
    // zero.
    if (m_book.fileSize > 0)
        tags->addWidget(chip(Icons::storage, _formatFileSize(m_book.fileSize), d));
    facts->addWidget(tags);
    // Takes up the spare height when the cover is taller than the text, keeping the facts together
    // at the top.
    facts->addStretch(1);
    headRow->addLayout(facts, 1);
    header()->addWidget(head);

    if (m_book.description && !m_book.description->isEmpty()) {
        body()->addWidget(sectionTitle(Icons::description, QStringLiteral("简介"), d));
        body()->addWidget(box(label(_cleanDescription(*m_book.description), 14, QFont::Normal, main), d));
    }
    if (!m_book.subjects.isEmpty()) {
        body()->addWidget(sectionTitle(Icons::label, QStringLiteral("主题标签"), d));
        auto *subjects = new WrapRow(6, 6);
        for (const QString &s : m_book.subjects)
            subjects->addWidget(chip(Icons::label, s, d));
        body()->addWidget(subjects);
    }
    body()->addWidget(sectionTitle(Icons::info_outline, QStringLiteral("详细信息"), d));
    auto *table = new QWidget;
    auto *rows = new QGridLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(0);
    rows->setVerticalSpacing(8);
    // The label column is 72 wide, wider where a larger text step needs it: one width for all rows.
    rows->setColumnMinimumWidth(0, 72);
    rows->setColumnStretch(1, 1);
    const auto details = detailRows(m_book);
    for (int i = 0; i < details.size(); ++i) {
        // Each detail takes two grid rows, its text at 2i and a divider at 2i + 1. Four details
        // use rows 0, 2, 4 and 6 with dividers at 1, 3 and 5; the last has none, so no line trails
        // the table.
        const int at = 2 * i;
        // Unwrapped, so the column widens to fit its longest label; top alignment keeps the label
        // beside the first line of a value that wraps.
        rows->addWidget(label(details[i].first, 13, QFont::Medium, secondary, false), at, 0, Qt::AlignTop);
        rows->addWidget(label(details[i].second, 13, QFont::Normal, main), at, 1);
        if (i + 1 < details.size()) {
            auto *line = new QWidget;
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(d)));
            rows->addWidget(line, at + 1, 0, 1, 2);
        }
    }
    body()->addWidget(box(table, d));
    // Absorbs leftover height so that the sections are not spread apart when the content is short.
    body()->addStretch(1);
}

// The sheet keeps its own copy of the book, so the caller's object need not outlive this call. It
// is created without a parent, and no pointer to it is kept here.
void EpubBookInfoBottomSheet::show(const EpubBookModel &book)
{
    EpubSheetFrame::present(new EpubBookInfoBottomSheet(book), QStringLiteral("EpubBookInfoBottomSheet.show"));
}
