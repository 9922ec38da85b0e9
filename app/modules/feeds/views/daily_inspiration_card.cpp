/*
 * Lays out a quote card from labels over a painted background and speaks the quote when it is
 * clicked. The constructor fills the labels once from the quote it was given; restyle sets their
 * colours then and again after a theme change. The rounded box, its shadow and its border are
 * drawn in paintEvent, whose insets must match the layout margins. A left release inside the card
 * hands the text to the speech object, which the card shares ownership of.
 */
#include "modules/feeds/views/daily_inspiration_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "widgets/glyph_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "global/services/speech_playback.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Starts from the app font for size and weight, then replaces the families; the spacing is
// absolute, in pixels, and not a percentage.
QFont dailyInspirationCardFontOf(const QStringList &families, int px, QFont::Weight weight, qreal spacing = 0)
{
    QFont font = AppFont::font(px, weight);
    font.setFamilies(families);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// The quote is set in a serif face that places stress marks; Chinese falls back to the app's.
QStringList dailyInspirationCardSerif()
{
    return QStringList{QStringLiteral("Georgia"), QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif")}
           + AppFont::families();
}
} // namespace

DailyInspirationCard::DailyInspirationCard(DailyQuote quote, std::shared_ptr<SpeechPlayback> speech, QWidget *parent)
    : QWidget(parent), m_quote(std::move(quote)), m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback())
{
    setObjectName(QStringLiteral("DailyInspirationCard"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    // 20 is the inner padding. The extra 2, 2, 2 and 6 are the strip that paintEvent leaves
    // outside the box for the shadow, so a change there must be made here too.
    column->setContentsMargins(20 + 2, 20 + 2, 20 + 2, 20 + 6);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->addWidget(new GlyphIcon(Icons::format_quote, 24, DesignTokens::primary()));
    top->addStretch(1);
    m_label = new QLabel(QStringLiteral("DAILY QUOTE"));
    AppFont::setScaledFont(m_label, dailyInspirationCardFontOf(AppFont::families(), 10, QFont::Bold, 1.5), 10);
    top->addWidget(m_label);
    column->addLayout(top);
    column->addSpacing(14);

    m_text = new QLabel(QStringLiteral("“") + m_quote.text + QStringLiteral("”"));
    m_text->setWordWrap(true);
    QFont serif = dailyInspirationCardFontOf(dailyInspirationCardSerif(), 14, QFont::Medium, 0.3);
    // If none of the named families is installed, the hint asks the font matcher for another serif
    // face.
    serif.setStyleHint(QFont::Serif);
    AppFont::setScaledFont(m_text, serif, 14);
    column->addWidget(m_text);
    column->addSpacing(8);
    m_translation = new QLabel(m_quote.translation);
    m_translation->setWordWrap(true);
    AppFont::setScaledFont(m_translation, dailyInspirationCardFontOf(AppFont::families(), 13, QFont::Normal, 0.2), 13);
    column->addWidget(m_translation);
    column->addSpacing(14);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_author = new QLabel(m_quote.author);
    AppFont::setScaledFont(m_author, dailyInspirationCardFontOf(AppFont::families(), 11, QFont::Medium), 11);
    bottom->addWidget(m_author);
    bottom->addWidget(new GlyphIcon(Icons::volume_up, 16, DesignTokens::primary()));
    column->addLayout(bottom);

    // The labels cover much of the card; letting the mouse through them makes the card itself
    // receive the click and show its pointing hand.
    for (QLabel *label : {m_label, m_text, m_translation, m_author})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    restyle();
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

// The style sheets hold colours as finished text, so they do not follow the theme and have to be
// written again. The closing update repaints the background, which picks its own colours.
void DailyInspirationCard::restyle()
{
    const bool dark = DesignTokens::isDark();
    const QString main = DesignTokens::mainText(dark).name();
    const QString muted = DesignTokens::secondaryText(dark).name();
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::primary().name()));
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(main));
    m_translation->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    // HexArgb keeps the alpha of the 12 % tint; the plain name() form would drop it and give the
    // author chip a solid background.
    m_author->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                .arg(DesignTokens::primary().name(), withOpacity(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
    update();
}

void DailyInspirationCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The lower inset is larger because the shadow needs more room there: a card of 400 by 200
    // draws a box of 396 by 192.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -6);
    // The shadow goes first, so that the fill and then the border lie on top of it.
    BoxShadowPainter::paint(p, box, 24, DesignTokens::getDynamicShadow(dark, BoxShadowType::light));
    QPainterPath shape;
    shape.addRoundedRect(box, 24, 24);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, dark ? Palette::withAlpha(Palette::slate800, 220) : Palette::withAlpha(Qt::white, 240));
    fill.setColorAt(
        1, dark ? Palette::withAlpha(Palette::tailwindIndigo900, 200) : withOpacity(DesignTokens::tertiary(), 0.45));
    p.fillPath(shape, fill);
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawPath(shape);
}

void DailyInspirationCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the card cancels the tap, as with a button, and other mouse buttons do
    // nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The speech runs as a task that nobody awaits, so the handler returns at once; the string
    // names the task for fireAndForget.
    fw::fireAndForget(m_speech->speak(m_quote.text, QStringLiteral("ru-RU"), std::nullopt),
                      QStringLiteral("DailyInspirationCard.speak"));
}
