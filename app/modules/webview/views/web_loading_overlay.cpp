/*
 * Draws a translucent veil with a centred column of indicator, percentage, bar and text.
 * setProgress is the one place that changes the progress; the label and the bar then read it back
 * through percentText and filledWidth, so the two cannot disagree. Painted colours are looked up
 * at each paint, while the labels' fonts and colours are set by restyle, which runs once at the
 * start and again on each theme change.
 */
#include "modules/webview/views/web_loading_overlay.h"

#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "widgets/loading_animation.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int loadingTextSize = 14;
constexpr int gap = 16;

QFont overlayFont(int pixelSize, int weight)
{
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

/// The progress bar: a rounded track and the filled part in the scheme's gradient.
class ProgressBarStrip : public QWidget {
    Q_OBJECT
public:
    // Keeps a plain pointer to the overlay, which is also its parent once the layout takes the
    // strip in, so the pointer stays valid while the strip is in use.
    explicit ProgressBarStrip(const WebLoadingOverlay *overlay) : m_overlay(overlay)
    {
        setFixedSize(WebLoadingOverlay::barWidth, WebLoadingOverlay::barHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal radius = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(DesignTokens::primary(), 0.15));
        p.drawRoundedRect(rect(), radius, radius);
        const int filled = m_overlay->filledWidth();
        // At 0 per cent only the track is drawn.
        if (filled <= 0)
            return;
        // The gradient spans the whole track, not the filled part, so the full secondary colour
        // appears only near 100 per cent; at 50 the fill ends in an even mix.
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, DesignTokens::primary());
        gradient.setColorAt(1, DesignTokens::secondary());
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(0, 0, filled, height()), radius, radius);
    }

private:
    const WebLoadingOverlay *m_overlay;
};

} // namespace

WebLoadingOverlay::WebLoadingOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WebLoadingOverlay"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(gap);
    column->addStretch(1);
    m_indicator = new LoadingAnimation(LoadingType::gif, LoadingSize::large);
    column->addWidget(m_indicator, 0, Qt::AlignHCenter);
    m_percent = new QLabel;
    m_percent->setAlignment(Qt::AlignCenter);
    column->addWidget(m_percent, 0, Qt::AlignHCenter);
    m_bar = new ProgressBarStrip(this);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    m_text = new QLabel(loadingText);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
    // Both calls use the labels and the bar, so they come after all of these exist.
    restyle();
    setProgress(0);
}

void WebLoadingOverlay::setProgress(int percent)
{
    // -5 becomes 0 and 130 becomes 100, which also keeps filledWidth within the bar.
    m_progress = std::clamp(percent, 0, 100);
    m_percent->setText(percentText());
    m_bar->update();
}

QString WebLoadingOverlay::percentText() const
{
    return QStringLiteral("%1%").arg(m_progress);
}

QRect WebLoadingOverlay::barRect() const
{
    return m_bar->geometry();
}

int WebLoadingOverlay::filledWidth() const
{
    // With a 200 px bar each per cent is 2 px: 37 gives 74.
    return qRound(barWidth * m_progress / 100.0);
}

void WebLoadingOverlay::restyle()
{
    const bool dark = DesignTokens::isDark();
    m_percent->setFont(overlayFont(percentSize, QFont::DemiBold));
    QPalette percentPalette = m_percent->palette();
    // WindowText is the palette role a QLabel draws its text with.
    percentPalette.setColor(QPalette::WindowText, DesignTokens::primary());
    m_percent->setPalette(percentPalette);
    m_text->setFont(overlayFont(loadingTextSize, QFont::Normal));
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, DesignTokens::secondaryText(dark));
    m_text->setPalette(textPalette);
    m_bar->update();
    update();
}

void WebLoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool dark = DesignTokens::isDark();
    const QColor veil = dark ? withOpacity(QColor(Qt::black), darkVeilOpacity)
                             : withOpacity(QColor(Qt::white), lightVeilOpacity);
    // The opacities let 30 per cent of what lies beneath show through in the dark theme and 10 per
    // cent in the light one.
    p.fillRect(rect(), veil);
}

#include "web_loading_overlay.moc"
