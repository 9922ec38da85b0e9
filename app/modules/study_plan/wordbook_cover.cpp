/*
 * Derives a wordbook's short title, colour and icon from its name and category, and paints them as
 * a small book cover. The view derives all three once in its constructor and paints from the
 * stored values, so a changed book needs a new view.
 */
#include "modules/study_plan/wordbook_cover.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "utils/graphemes.h"
#include "widgets/learning/vocabulary_mapper_utils.h"

#include <QPainter>
#include <QPainterPath>

namespace {

bool containsAny(const QString &text, std::initializer_list<const char16_t *> parts)
{
    for (const char16_t *part : parts)
        if (text.contains(QString::fromUtf16(part)))
            return true;
    return false;
}

bool containsBoth(const QString &text, const char16_t *a, const char16_t *b)
{
    return text.contains(QString::fromUtf16(a)) && text.contains(QString::fromUtf16(b));
}

} // namespace

// "大学俄语四级词汇" has 8 characters and becomes "大学俄语四级...". Counting graphemes instead of QChars keeps
// a combined character or emoji from being split.
QString WordbookCover::shortTitle(const QString &bookName)
{
    if (Graphemes::count(bookName) <= 6)
        return bookName;
    return Graphemes::left(bookName, 6) + QStringLiteral("...");
}

QString WordbookCover::coverKey(const std::optional<QString> &category)
{
    return category ? *category : QStringLiteral("其它");
}

// The key goes to the mapper as it is, whereas icon() lower-cases and trims it first.
QColor WordbookCover::color(const std::optional<QString> &category)
{
    return VocabularyMapperUtils::mapThemeColor(coverKey(category));
}

// The order of the rules decides overlaps: "大学商务俄语" meets both the school and the business rule
// and gets the school icon, as that one is tested first.
IconName WordbookCover::icon(const std::optional<QString> &category)
{
    const QString c = coverKey(category).toLower().trimmed();
    if (containsBoth(c, u"基础", u"俄语") || containsAny(c, { u"初中" }) || containsAny(c, { u"高中" })
        || containsBoth(c, u"大学", u"俄语"))
        return Icons::school;
    if (containsAny(c, { u"商业", u"外贸", u"商务" }))
        return Icons::business_center;
    if (containsBoth(c, u"用户", u"分享"))
        return Icons::share;
    // These compare the whole key, already in lower case: "JuniorHigh" matches, while
    // "juniorhigh1" falls through to the book.
    if (c == QStringLiteral("basicvudedin") || c == QStringLiteral("juniorhigh"))
        return Icons::school;
    if (c == QStringLiteral("business"))
        return Icons::business_center;
    return Icons::book;
}

WordbookCoverView::WordbookCoverView(const QString &bookName, const std::optional<QString> &category, QWidget *parent)
    : QWidget(parent), m_title(WordbookCover::shortTitle(bookName)), m_color(WordbookCover::color(category)),
      m_icon(WordbookCover::icon(category))
{
    setFixedSize(80, 100);
    setObjectName(QStringLiteral("wordbookCover"));
}

void WordbookCoverView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    // The clip rounds the corners of everything filled after it, so the gradient, spine and strip
    // can be plain rectangles.
    p.setClipPath(shape);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, m_color.lighter(115));
    fill.setColorAt(1, m_color.darker(125));
    p.fillRect(box, fill);

    // The spine: a darker strip along the right edge.
    QColor spine = m_color.darker(160);
    spine.setAlphaF(0.6f);
    p.fillRect(QRectF(box.right() - 8, 0, 8, box.height()), spine);

    // Centred on the 72 px left of the spine, not on the full width: 40 - 4 (half the spine) - 18
    // (the radius) puts the circle at x 18 to 54, its middle at 36.
    const QRectF circle(box.center().x() - 4 - 18, 16, 36, 36);
    QColor disc(Qt::white);
    disc.setAlphaF(0.22f);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(circle);
    AppIcon::paint(p, m_icon, circle.adjusted(8, 8, -8, -8), Qt::white);

    QColor strip(Qt::black);
    strip.setAlphaF(0.35f);
    // At the fixed size this covers y 66 to 90 and stops at x = 72, where the spine begins.
    const QRectF titleBox(0, box.height() - 34, box.width() - 8, 24);
    p.fillRect(titleBox, strip);
    p.setPen(Qt::white);
    p.setFont(AppFont::font(10, QFont::Bold));
    // Qt::ElideNone leaves the text uncut, as shortTitle has already limited its length.
    TextPaint::draw(p, titleBox.adjusted(3, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
        p.fontMetrics().elidedText(m_title, Qt::ElideNone, int(titleBox.width())));
}
