/*
 * Paints the splash by hand on one canvas over the page background and moves it with four
 * animations: logo scale, logo opacity, name opacity and slogan opacity. The controller's scale
 * and opacity notifiers call follow(), which retargets the animations through animateTo(); each
 * value change then schedules a canvas repaint that reads the current values in paintCanvas(). The
 * footer depends on none of them and is there from the first frame. Painting also records the
 * unscaled logo box, which logoRect() and the destructor use later.
 */
#include "modules/splash/splash_page.h"

#include "design/app_font.h"
#include "design/app_logo.h"
#include "design/app_theme.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/malloc_arenas.h"
#include "modules/splash/splash_controller.h"
#include "widgets/app_background.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Shared by every splash page in the process; read when an animation is started, so a change does
// not affect one already running.
bool g_animationsEnabled = true;

constexpr int nameSize = 32;
constexpr qreal nameSpacing = 4;
constexpr int barWidth = 24;
constexpr int barHeight = 3;
constexpr int barGap = 8;
constexpr int sloganSize = 16;
constexpr int footerSize = 12;

QFont splashFont(const QStringList &families, int pixelSize)
{
    QFont font;
    // One installed family: the splash's Latin and Cyrillic texts need no fall-back chain, and
    // building one before the first frame costs more than painting the page.
    const QString installed = AppFont::firstInstalledFamily(families);
    // With none of the families installed, the whole list goes to Qt and its font matching picks a
    // substitute.
    if (installed.isEmpty())
        font.setFamilies(families);
    else
        font.setFamily(installed);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

/// Paints the splash on top of the page background.
class SplashCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SplashCanvas(SplashPage *page) : m_page(page) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_page->paintCanvas(p, rect());
    }

private:
    SplashPage *m_page;
};

const QString SplashPage::productName = QStringLiteral("Zorvik");
const QString SplashPage::slogan = QStringLiteral("Добро пожаловать в мир русского языка");

QFont SplashPage::nameFont()
{
    QFont font = splashFont(AppTheme::fontFamilies(), nameSize);
    font.setWeight(QFont::Bold);
    // Absolute spacing adds the same pixels after every letter, the last included; paintGroup()
    // takes that last gap out when centring.
    font.setLetterSpacing(QFont::AbsoluteSpacing, nameSpacing);
    return font;
}

QFont SplashPage::sloganFont()
{
    // Both spellings of the handwriting family are tried before the app's own families, which
    // serve until the face is registered.
    QStringList families = {QStringLiteral("Great Vibes"), QStringLiteral("GreatVibes")};
    families << AppTheme::fontFamilies();
    QFont font = splashFont(families, sloganSize);
    font.setItalic(true);
    return font;
}

QFont SplashPage::footerFont()
{
    return splashFont(AppTheme::fontFamilies(), footerSize);
}

QWidget *SplashPage::build(const fw::RouteContext &)
{
    return new SplashPage(&fw::Container::instance().find<SplashController>());
}

SplashPage::SplashPage(SplashController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_nameFont(nameFont()), m_sloganFont(sloganFont()),
      m_footerFont(footerFont())
{
    setObjectName(QStringLiteral("SplashPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new SplashCanvas(this);
    layout->addWidget(new AppBackground(m_canvas));

    // Zero start and end values keep the logo, name and slogan hidden until follow() sets a target
    // above zero.
    for (QVariantAnimation *animation : {&m_scale, &m_logoOpacity, &m_nameOpacity, &m_sloganOpacity}) {
        animation->setStartValue(0.0);
        animation->setEndValue(0.0);
        connect(animation, &QVariantAnimation::valueChanged, m_canvas, qOverload<>(&QWidget::update));
    }
    if (controller) {
        const std::initializer_list<const fw::ObservableNotifier *> sources = {controller->logoScale.notifier(),
                                                                               controller->logoOpacity.notifier()};
        for (const fw::ObservableNotifier *source : sources)
            connect(source, &fw::ObservableNotifier::changed, this, [this] { follow(); });
        // The controller deletes itself on leaving; the page then stands at full size.
        connect(controller, &QObject::destroyed, this, [this] { follow(); });
    }
    ThemeWatch::onThemeChanged(this, [this] { m_canvas->update(); });
    // Picks up the controller's present values, since the notifiers report only later changes.
    // Without a controller this already starts the animations towards full size.
    follow();
}

SplashPage::~SplashPage()
{
    // The splash shows once a run: its logo's shadow and what its page held go with it.
    if (!m_logoBox.isEmpty()) {
        // Both themes are covered because the theme can change while the splash shows. Box, radius
        // and shadow must match those given to paint() in paintLogo().
        for (const bool dark : { false, true })
            BoxShadowPainter::forget(m_logoBox, logoRadius,
                DesignTokens::getDynamicShadow(dark, BoxShadowType::emphasis), devicePixelRatioF());
    }
    fw::releaseFreedHeapWhenIdle();
}

void SplashPage::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

QRectF SplashPage::logoRect() const
{
    // The box is kept in canvas coordinates and mapped to the page here; it is empty until the
    // logo, name and slogan are first painted.
    return m_logoBox.translated(m_canvas->mapTo(this, QPoint(0, 0)));
}

qreal SplashPage::shownScale() const
{
    return m_scale.currentValue().toReal();
}

qreal SplashPage::shownLogoOpacity() const
{
    return m_logoOpacity.currentValue().toReal();
}

QString SplashPage::footerText()
{
    const int year = fw::Clock::instance().now().date().year();
    return QStringLiteral("© %1 %2. All rights reserved.").arg(year).arg(productName);
}

void SplashPage::follow()
{
    // A controller no longer registered counts as gone, and both targets become 1.0, so the page
    // finishes its entrance instead of freezing halfway.
    const bool live = m_controller && fw::Container::instance().isRegistered<SplashController>();
    const qreal scale = live ? m_controller->logoScale.value() : 1.0;
    const qreal opacity = live ? m_controller->logoOpacity.value() : 1.0;
    // The slogan is set in one of the bundled handwriting faces. They join the font database as
    // the group starts to show, never for the first frame, and the slogan's font is chosen then:
    // chosen before, it settled on the next installed family.
    if (opacity > 0 && !m_sloganFontChosen) {
        // Set once, so the registration and the font match are not repeated on each later step of
        // the controller.
        m_sloganFontChosen = true;
        HandwritingFonts::ensureRegistered();
        m_sloganFont = sloganFont();
    }
    // OutBack runs past its target before settling, so the logo briefly grows beyond full size.
    // The opacities use curves that do not overshoot.
    animateTo(m_scale, scale, easeMs, QEasingCurve::OutBack);
    animateTo(m_logoOpacity, opacity, easeMs, QEasingCurve::Linear);
    animateTo(m_nameOpacity, opacity, easeMs, QEasingCurve::OutCubic);
    animateTo(m_sloganOpacity, opacity, sloganEaseMs, QEasingCurve::OutCubic);
}

void SplashPage::animateTo(QVariantAnimation &animation, qreal target, int ms, QEasingCurve curve)
{
    // The comparison is relative and unreliable near zero, hence the shift by one. follow() runs
    // for each notifier, so a scale change also arrives here for the opacities; restarting those
    // on an unchanged target would stretch their fade.
    if (qFuzzyCompare(animation.endValue().toReal() + 1, target + 1) && animation.state() == QAbstractAnimation::Running)
        return;
    // Read before the stop and the new start value, so a retargeted animation goes on from what is
    // on screen: at 0.5 with target 1 it runs from 0.5 to 1, without a jump.
    const qreal from = animation.currentValue().toReal();
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(target);
    animation.setEasingCurve(curve);
    // A zero duration puts the value at its target at once, with no wait for the event loop.
    animation.setDuration(g_animationsEnabled ? ms : 0);
    animation.start();
    if (!g_animationsEnabled)
        animation.setCurrentTime(animation.duration());
    m_canvas->update();
}

bool SplashPage::isDark() const
{
    return DesignTokens::isDark();
}

void SplashPage::paintCanvas(QPainter &p, const QRect &area)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = isDark();

    const qreal nameOpacity = std::clamp(m_nameOpacity.currentValue().toReal(), 0.0, 1.0);
    const qreal sloganOpacity = std::clamp(m_sloganOpacity.currentValue().toReal(), 0.0, 1.0);
    // Until the group fades in nothing of it shows: its two fonts (a match over every installed
    // face each) and the shaping of its texts wait for the frame that shows them, which keeps them
    // out of the first frame.
    if (nameOpacity > 0 || sloganOpacity > 0 || logoShows())
        paintGroup(p, area, dark, nameOpacity, sloganOpacity);
    paintFooter(p, area, dark);
}

bool SplashPage::logoShows() const
{
    // Either value at zero hides the logo, as in the early return of paintLogo().
    return m_scale.currentValue().toReal() > 0 && m_logoOpacity.currentValue().toReal() > 0;
}

void SplashPage::paintGroup(QPainter &p, const QRect &area, bool dark, qreal nameOpacity, qreal sloganOpacity)
{
    const QFont &name = m_nameFont;
    const QFont &sloganF = m_sloganFont;
    const QFontMetricsF nameMetrics(name);
    const QFontMetricsF sloganMetrics(sloganF);
    // The full height of the stack, from logo to slogan, is summed first so that it can be centred
    // vertically as one block.
    const qreal groupHeight = logoSide + logoGap + nameMetrics.height() + barGap + barHeight + sloganGap
                              + sloganMetrics.height();
    qreal y = area.center().y() - groupHeight / 2;
    // QRect::center() gives a whole pixel index; the half moves to that pixel's middle. For a
    // width of 801 it yields 400, and 400.5 is the exact centre.
    const qreal cx = area.center().x() + 0.5;

    // Stored without the animated scale, so the box keeps its size while the logo grows;
    // paintLogo() scales only the painter.
    m_logoBox = QRectF(cx - logoSide / 2.0, y, logoSide, logoSide);
    paintLogo(p, m_logoBox, dark);
    y += logoSide + logoGap;

    p.save();
    p.setOpacity(nameOpacity);
    p.setFont(name);
    p.setPen(DesignTokens::mainText(dark));
    // Letter spacing also follows the last letter; centre on the letters themselves.
    const qreal nameWidth = nameMetrics.horizontalAdvance(productName) - nameSpacing;
    // The six letters carry 24 pixels of spacing, 4 of them after the last. Centring the full
    // advance would put the letters 2 pixels too far left; the rectangle adds the 4 back so the
    // text still fits.
    TextPaint::draw(p, QRectF(cx - nameWidth / 2, y, nameWidth + nameSpacing, nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, productName);
    y += nameMetrics.height() + barGap;
    p.setPen(Qt::NoPen);
    p.setBrush(DesignTokens::primary());
    // Drawn before the restore, so the bar fades with the name. A radius of half its height, 1.5,
    // makes the ends round.
    p.drawRoundedRect(QRectF(cx - barWidth / 2.0, y, barWidth, barHeight), barHeight / 2.0, barHeight / 2.0);
    y += barHeight + sloganGap;
    p.restore();

    p.save();
    p.setOpacity(sloganOpacity);
    p.setFont(sloganF);
    p.setPen(DesignTokens::secondaryText(dark));
    TextPaint::draw(p, QRectF(area.left() + 16, y, area.width() - 32, sloganMetrics.height()), Qt::AlignCenter, slogan);
    // Undoes the slogan's opacity; paintFooter() sets none of its own and would otherwise fade
    // with the slogan.
    p.restore();
}

void SplashPage::paintFooter(QPainter &p, const QRect &area, bool dark)
{
    const QFont &footer = m_footerFont;
    const QFontMetricsF footerMetrics(footer);
    p.setFont(footer);
    p.setPen(withOpacity(DesignTokens::secondaryText(dark), 0.8));
    TextPaint::draw(p,
        QRectF(
            area.left(), area.bottom() - footerBottom - footerMetrics.height(), area.width(), footerMetrics.height()),
        Qt::AlignCenter, footerText());
}

void SplashPage::paintLogo(QPainter &p, const QRectF &box, bool dark)
{
    // Only the lower end is limited, as a negative scale would mirror the logo; values above 1
    // must pass for the overshoot.
    const qreal scale = std::max(0.0, m_scale.currentValue().toReal());
    const qreal opacity = std::clamp(m_logoOpacity.currentValue().toReal(), 0.0, 1.0);
    if (scale <= 0 || opacity <= 0)
        return;
    p.save();
    p.setOpacity(opacity);
    // Moving the centre to the origin and back makes the logo grow about its middle rather than
    // from the canvas corner.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    BoxShadowPainter::paint(p, box, logoRadius, DesignTokens::getDynamicShadow(dark, BoxShadowType::emphasis));
    AppLogo::paint(p, box, logoRadius);
    p.restore();
}

#include "splash_page.moc"
