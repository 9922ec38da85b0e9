/*
 * Builds a card that asks about one word and paints a round badge half above its top edge. The
 * base card reserves half the badge size as overhang, and the constructor leaves matching space
 * below the edge before the title. The body text is measured first, which decides whether the word
 * stays in the sentence or gets its own line. On each paint the base draws the card, then the
 * badge goes over it as glow, bordered gradient circle and icon.
 */
#include "widgets/dialogs/slash_word_dialog.h"

#include "design/app_icon.h"
#include "design/app_font.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "widgets/dialogs/dialog_button.h"
#include "widgets/outside_text.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kSlashWordDialogTitleGap = 12;
constexpr int kSlashWordDialogButtonsGap = 24;
constexpr qreal kBadgeBorder = 4;
constexpr qreal kBadgeShadowBlur = 16;
constexpr qreal kBadgeShadowOffsetY = 6;
constexpr qreal kBadgeShadowOpacity = 0.4;

// Whether the question fits one line of `width`; otherwise the quoted word gets a line of its
// own rather than leaving "确定要" stranded above it.
bool questionFitsOneLine(const QString &word, const QFont &body, int width)
{
    // The word is measured in the size and weight its span gets in bodyHtml, the rest in the body
    // font. The two quotation marks lie outside the span, so they count as body text.
    QFont wordFont = body;
    wordFont.setPixelSize(AppFont::scaledPixels(SlashWordDialog::wordPx));
    wordFont.setWeight(QFont::Bold);
    const QFontMetrics bodyMetrics(body);
    const int total = bodyMetrics.horizontalAdvance(QStringLiteral("确定要将\"\"标记为已掌握吗？"))
                      + QFontMetrics(wordFont).horizontalAdvance(word);
    return total <= width;
}

QString bodyHtml(const QString &word, const QColor &primary, bool oneLine)
{
    // The gap fills both %5 markers, one before the opening quote and one after the closing quote.
    // If the question does not fit, the word therefore stands between two line breaks; otherwise
    // both markers vanish.
    const QString gap = oneLine ? QString() : QStringLiteral("<br/>");
    // The word comes from course data: escape it so it is shown, never interpreted.
    return QStringLiteral("确定要将%5\"<span style=\"font-size:%1px; font-weight:700; color:%2;\">%3</span>\"%5标记为已掌握吗？"
                          "<br/><span style=\"font-size:%4px;\">斩词后不再在当前词书中出现不再进行复习。</span>")
        .arg(AppFont::scaledPixels(SlashWordDialog::wordPx))
        .arg(primary.name(QColor::HexRgb), word.toHtmlEscaped())
        .arg(AppFont::scaledPixels(SlashWordDialog::notePx))
        .arg(gap);
}
} // namespace

SlashWordDialog::SlashWordDialog(const QString &word, bool isDark, QWidget *parent)
    : DialogCard(DialogPalette::forMode(isDark, true), badgeSize / 2, parent), m_word(word)
{
    setObjectName(QStringLiteral("SlashWordDialog"));
    const DialogPalette &p = dialogPalette();
    // The lower half of the badge lies inside the card, above the title.
    column()->addSpacing(badgeSize / 2 - 8);

    m_title = new QLabel(QStringLiteral("确认斩词"));
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::Black);
    AppFont::setScaledFont(m_title, titleFont, titlePx);
    // Giving the label its own palette with the title colour is also what lets the base card's
    // theme handler find it and recolour it.
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, p.title);
    m_title->setPalette(titlePalette);

    m_body = new QLabel;
    m_body->setObjectName(QStringLiteral("message"));
    OutsideText::useAppMarkup(m_body);
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignCenter);
    QFont bodyFont = m_body->font();
    AppFont::setScaledFont(m_body, bodyFont, bodyPx);
    const int textWidth = cardWidth - 2 * contentPadding;
    // Runs after the scaled font is set, because the measurement uses the label's current font.
    // The width is 360 - 2 * 24 = 312, the space the column leaves for text.
    m_body->setText(bodyHtml(word, DesignTokens::primary(), questionFitsOneLine(word, m_body->font(), textWidth)));
    QPalette bodyPalette = m_body->palette();
    bodyPalette.setColor(QPalette::WindowText, p.body);
    m_body->setPalette(bodyPalette);

    column()->addWidget(m_title);
    column()->addSpacing(kSlashWordDialogTitleGap);
    column()->addWidget(m_body);
    column()->addSpacing(kSlashWordDialogButtonsGap);
    addButtons(new DialogButton(QStringLiteral("再想想"), DialogButton::Kind::secondary, p),
               new DialogButton(QStringLiteral("确认斩词"), DialogButton::Kind::gradient, p));
}

QRectF SlashWordDialog::badgeRect() const
{
    const QRect card = cardRect();
    // The badge's vertical centre lies on the card's top edge. With a shadow reach of 32 the card
    // starts at 68, so the badge spans 32 to 104.
    return QRectF(card.center().x() + 0.5 - badgeSize / 2.0, card.top() - badgeSize / 2.0, badgeSize, badgeSize);
}

void SlashWordDialog::paintEvent(QPaintEvent *event)
{
    // The base opens and closes its own painter on this widget, so it must finish before the next
    // one begins; drawn later, the card would cover the badge's lower half.
    DialogCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge = badgeRect();
    const QColor primary = DesignTokens::primary();
    const QList<BoxShadow> glow{
        BoxShadow{withOpacity(primary, kBadgeShadowOpacity), kBadgeShadowBlur, QPointF(0, kBadgeShadowOffsetY), 0}};
    BoxShadowPainter::paint(painter, badge, badge.width() / 2, glow);

    QLinearGradient fill(badge.topLeft(), badge.bottomRight());
    fill.setColorAt(0, primary);
    fill.setColorAt(1, dialogPalette().gradientEnd);
    painter.setPen(QPen(dialogPalette().card, kBadgeBorder));
    painter.setBrush(fill);
    // A pen is centred on its path, so the circle is inset by half the border: 68 across, with the
    // stroke reaching from 64 to the full 72.
    painter.drawEllipse(badge.adjusted(kBadgeBorder / 2, kBadgeBorder / 2, -kBadgeBorder / 2, -kBadgeBorder / 2));
    const qreal icon = badgeSize * 0.5;
    paintLightning(painter, QRectF(badge.center().x() - icon / 2, badge.center().y() - icon / 2, icon, icon));
}

void SlashWordDialog::paintLightning(QPainter &painter, const QRectF &box) const
{
    AppIcon::paint(painter, Icons::flash_on, box, dialogPalette().primaryLabel);
}
