/*
 * Assembles a notice card: a tinted glyph beside a heading and a body, on frosted glass. The two
 * constructors differ in the body they make, a wrapped text or a list of permission lines, and
 * both end in buildFrame(), which installs the widget's layout and so runs once per card. Label
 * colours are taken from the theme during construction, so a new look needs a new card.
 * TintedGlyph is a Q_OBJECT class inside a source file, which is why the generated moc file is
 * included at the end.
 */
#include "modules/terms/views/notice_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "widgets/optimized_frosted_glass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int headingSize = 15;
constexpr int bodySize = 13;
constexpr int rowNameSize = 14;
constexpr int rowTextSize = 12;

QLabel *noticeCardLabel(const QString &text, int size, int weight, const QColor &colour)
{
    auto *l = new QLabel(text);
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setWeight(QFont::Weight(weight));
    AppFont::setScaledFont(l, font, size);
    l->setWordWrap(true);
    // Keeps Qt from guessing the format, so a text that looks like markup is shown as written.
    l->setTextFormat(Qt::PlainText);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

/// A glyph on a rounded square tinted with its colour.
class TintedGlyph : public QWidget {
    Q_OBJECT
public:
    TintedGlyph(IconName glyph, QColor colour, int side, qreal tint)
        : m_glyph(glyph), m_colour(colour), m_tint(tint)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_colour, m_tint));
        p.drawRoundedRect(rect(), width() / 4.0, width() / 4.0);
        // Corner and glyph scale with the side: a side of 40 gives a radius of 10 and a glyph of
        // 22, inset by 9 all round.
        const qreal icon = width() * 0.55;
        AppIcon::paint(p, m_glyph, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), m_colour);
    }

private:
    IconName m_glyph;
    QColor m_colour;
    qreal m_tint;
};

} // namespace

NoticeCard::NoticeCard(IconName glyph, QColor accent, const QString &heading, const QString &body, QWidget *parent)
    : QWidget(parent), m_heading(heading)
{
    const bool dark = DesignTokens::isDark();
    auto *text = noticeCardLabel(body, bodySize, QFont::Normal, DesignTokens::secondaryText(dark));
    text->setObjectName(QStringLiteral("noticeBody"));
    // buildFrame() reads m_heading, which the initialiser list has already set.
    buildFrame(glyph, accent, text);
}

NoticeCard::NoticeCard(IconName glyph, QColor accent, const QString &heading, const QList<PermissionRow> &rows,
                       QWidget *parent)
    : QWidget(parent), m_heading(heading)
{
    const bool dark = DesignTokens::isDark();
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(12);
    for (const PermissionRow &row : rows) {
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        // Aligned to the top, so the glyph stays beside the name when the description wraps over
        // several lines.
        h->addWidget(new TintedGlyph(row.glyph, row.accent, rowIconSide, 0.12), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(noticeCardLabel(row.name, rowNameSize, QFont::Bold, DesignTokens::mainText(dark)));
        texts->addWidget(
            noticeCardLabel(row.description, rowTextSize, QFont::Normal, DesignTokens::secondaryText(dark)));
        h->addLayout(texts, 1);
        column->addWidget(line);
    }
    buildFrame(glyph, accent, list);
}

// `body` comes without a parent and gets one through the layouts here, so it is deleted with the
// card.
QWidget *NoticeCard::buildFrame(IconName glyph, QColor accent, QWidget *body)
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(new TintedGlyph(glyph, accent, badgeSide, 0.15), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title = noticeCardLabel(m_heading, headingSize, QFont::Bold, DesignTokens::mainText(dark));
    title->setObjectName(QStringLiteral("noticeHeading"));
    texts->addWidget(title);
    texts->addWidget(body);
    // The stretch gives the texts all the width the fixed-size badge leaves, which their word wrap
    // then fills.
    row->addLayout(texts, 1);

    auto *glass = new OptimizedFrostedGlass(inner, std::nullopt, 20);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glass);
    return glass;
}

#include "notice_card.moc"
