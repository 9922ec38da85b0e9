/*
 * Gives grammar pages a common frame that rebuilds their content, and supplies the small widgets
 * they are made of. Theme changes, controller changes and a change of screen class all end in
 * scheduleRebuild, which leads to rebuild and the subclass's build. The constructor only prepares
 * the layout and the class; a page must ask for its first build itself. GrammarKit's two bar
 * functions share one painted widget, which picks its shape by corner radius.
 */
#include "modules/grammar/views/grammar_view.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/wrap_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

namespace GK = PhoneticsKit;

/// A rounded bar filled to a fraction.
class GrammarBar : public QWidget {
public:
    // Clamping here keeps the painted fill within the widget: 1.4 becomes 1.0 and -0.2 becomes 0.
    // The property exposes the clamped value, not the one passed in.
    GrammarBar(double fraction, int height, QColor fill, QColor track, qreal cardRadius = 0)
        : m_fraction(std::clamp(fraction, 0.0, 1.0)), m_fill(fill), m_track(track), m_cardRadius(cardRadius)
    {
        setFixedHeight(height);
        setObjectName(QStringLiteral("grammarProgressBar"));
        setProperty("fraction", m_fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        if (m_cardRadius > 0 && parentWidget()) {
            // Along a card's bottom edge the bar follows the card's rounded corners.
            // The bar sits as far inside the card's sides as inside its bottom edge.
            const qreal inset = pos().x();
            // The card's outline is moved into the bar's own coordinates. For a 300x100 card with
            // a 4 high bar at (1, 95), the inset is 1 and the path becomes (0, -94, 298, 98),
            // whose bottom lies at 4, the bar's own lower edge.
            QPainterPath card;
            card.addRoundedRect(
                QRectF(parentWidget()->rect()).adjusted(inset, inset, -inset, -inset).translated(-pos()), m_cardRadius,
                m_cardRadius);
            p.setClipPath(card);
            p.fillRect(rect(), m_track);
            if (m_fraction > 0)
                p.fillRect(QRectF(0, 0, width() * m_fraction, height()), m_fill);
            return;
        }
        // Half the height as radius gives fully round ends.
        const qreal r = height() / 2.0;
        p.setBrush(m_track);
        p.drawRoundedRect(rect(), r, r);
        if (m_fraction > 0) {
            p.setBrush(m_fill);
            p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), r, r);
        }
    }

private:
    double m_fraction;
    QColor m_fill;
    QColor m_track;
    qreal m_cardRadius;
};

} // namespace

GrammarView::GrammarView(QWidget *parent) : QWidget(parent)
{
    // The controller may be missing, so code that uses the pointer has to check it. As a QPointer
    // it also turns null when the controller is destroyed.
    m_controller = fw::Container::instance().tryFind<GrammarController>();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A page is built before the navigator places it: its class comes from the window it will
    // fill, or it would be built once for the default width and again on its first resize.
    const fw::AppWindow *window = fw::AppWindow::current();
    m_class = classFor(!testAttribute(Qt::WA_Resized) && window ? window->width() : (width() > 0 ? width() : 1280));
    ThemeWatch::onThemeChanged(this, [this] { scheduleRebuild(); });
}

// Both limits belong to the wider class: 1200 is desktop, 1199 and 600 are tablet, 599 is mobile.
GrammarView::ScreenClass GrammarView::classFor(int width)
{
    if (width >= 1200)
        return ScreenClass::desktop;
    if (width >= 600)
        return ScreenClass::tablet;
    return ScreenClass::mobile;
}

qreal GrammarView::spacing(qreal desktop, qreal tablet, qreal mobile) const
{
    switch (m_class) {
    case ScreenClass::desktop:
        return desktop;
    case ScreenClass::tablet:
        return tablet;
    case ScreenClass::mobile:
        break;
    }
    return mobile;
}

// Separate from the constructor, so only pages that call it rebuild on controller changes. Without
// a controller it does nothing.
void GrammarView::watchController()
{
    if (m_controller)
        connect(m_controller, &GrammarController::changed, this, [this] { scheduleRebuild(); });
}

void GrammarView::scheduleRebuild()
{
    GK::runOnceQueued(this, m_queued, [this] { rebuild(); });
}

// build() is pure virtual, so this must not run from the GrammarView constructor. Updates stay off
// during the swap, so the emptied page is never painted.
void GrammarView::rebuild()
{
    setUpdatesEnabled(false);
    GK::clearLayout(m_layout);
    m_layout->addWidget(build());
    ++m_builds;
    setUpdatesEnabled(true);
}

void GrammarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const ScreenClass next = classFor(event->size().width());
    // Only crossing a limit rebuilds: going from 700 to 900 wide stays tablet and just lays out
    // again. The class is stored before queueing, so the queued build already sees the new one.
    if (next != m_class) {
        m_class = next;
        scheduleRebuild();
    }
}

namespace GrammarKit {

QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, bool wrap)
{
    auto *l = new WrapLabel(text);
    // Plain text keeps characters such as < visible instead of letting Qt read them as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

QWidget *stars(int difficulty, qreal size, const QColor &on, const QColor &off)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("grammarStars"));
    // The property is clamped to match what is drawn: a difficulty of 7 lights five stars, -1
    // lights none.
    row->setProperty("lit", std::clamp(difficulty, 0, 5));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    for (int i = 0; i < 5; ++i)
        h->addWidget(new GlyphIcon(Icons::star, size, i < difficulty ? on : off));
    return row;
}

QWidget *bar(double fraction, int height, const QColor &fill, const QColor &track, int width)
{
    auto *b = new GrammarBar(fraction, height, fill, track);
    // Zero or a negative width, the default included, leaves the width to the layout.
    if (width > 0)
        b->setFixedWidth(width);
    return b;
}

QWidget *button(IconName icon, const QString &text, const QColor &colour, bool outlined, qreal px,
    std::function<void()> onTap, const QString &objectName)
{
    const bool dark = DesignTokens::isDark();
    // The colour plays two parts: border and text when outlined, fill under white text otherwise.
    auto *box = outlined ? new GK::Box(DesignTokens::cardColor(dark), 12, colour, 1.5)
                         : new GK::Box(colour, 12, Qt::transparent, 1, colour.darker(110));
    box->setObjectName(objectName);
    box->setAccessibleName(text);
    box->setMinimumHeight(48);
    box->setCursor(Qt::PointingHandCursor);
    box->setOnTap(std::move(onTap));
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(8);
    const QColor fg = outlined ? colour : GrammarPalette::white();
    // Equal stretches on both sides keep the icon and text centred at any width.
    h->addStretch(1);
    h->addWidget(new GlyphIcon(icon, px + 4, fg));
    h->addWidget(label(text, px, QFont::DemiBold, fg, false));
    h->addStretch(1);
    return box;
}

// The bar must be a child of the card and placed in its coordinates, since painting reads the
// parent's rectangle. With a radius of 0 it falls back to the round-ended shape.
QWidget *edgeBar(double fraction, int height, const QColor &fill, const QColor &track, qreal cardRadius)
{
    return new GrammarBar(fraction, height, fill, track, cardRadius);
}

} // namespace GrammarKit
