/*
 * Ties a slider in whole percent to the font size service, which works with a factor such as 1.15.
 * A move of the slider sends the new factor to the service, and the service's notifier leads back
 * to sync(), which updates the text and the slider. sync() blocks the slider's signals, so this
 * circle ends there.
 */
#include "modules/mine/widgets/font_size_settings_widget.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "global/services/font_size_scale.h"
#include "global/services/font_size_service.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/slider_value_bubble.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

FontSizeSettingsWidget::FontSizeSettingsWidget(QWidget *parent) : QWidget(parent)
{
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new SettingsGlyphTile(Icons::format_size));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::label(QStringLiteral("字体大小"), settingsui::font(15, QFont::Bold),
                                       settingsui::titleColour(dark)));
    // Created empty; sync() fills it in before the constructor returns.
    m_current = settingsui::label({}, settingsui::font(12), settingsui::subtitleColour(dark));
    m_current->setObjectName(QStringLiteral("FontSizeCurrent"));
    texts->addWidget(m_current);
    head->addLayout(texts, 1);
    column->addLayout(head);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("FontSizeSlider"));
    // Percent, so 0.75 to 1.6 as a factor. QSlider clamps to the range: a stored factor of 1.8
    // would put the handle at 160 while the text says 180%.
    m_slider->setRange(75, 160);
    // The handle's margin of -7 on both sides of the 4 pixel groove makes it 18 high, equal to its
    // width, and the radius of 9 turns that into a circle.
    m_slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %1; width: 18px; margin: -7px 0; border-radius: 9px; }")
            .arg(settingsui::css(primary), settingsui::css(withOpacity(primary, 0.2))));
    SliderValueBubble::attach(m_slider, [](int percent) { return QString::number(percent) + QLatin1Char('%'); });
    column->addWidget(m_slider);
    auto *note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(new GlyphIcon(Icons::info, 14, settingsui::subtitleColour(dark)));
    note->addWidget(settingsui::label(QStringLiteral("调整字体大小后，应用内所有文本都会同步变化"), settingsui::font(12),
                                      settingsui::subtitleColour(dark)),
                    1);
    column->addLayout(note);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(SettingsCardWidget::buildCard(content));

    // This fires for each step of a drag, not only on release. Dividing by 100.0 keeps the
    // fraction; with an integer 100, 115 would become 1.
    connect(m_slider, &QSlider::valueChanged, this, [this](int percent) {
        if (FontSizeService *service = FontSizeService::to())
            fw::fireAndForget(service->setFontSizeValue(percent / 100.0), QStringLiteral("FontSizeSettingsWidget"));
    });
    // Runs once by hand so that the text and the handle are right even without a service to bind
    // to.
    sync();
    if (FontSizeService *service = FontSizeService::to())
        fw::bindView(this, {service->currentScale.notifier()}, [this] { sync(); });
}

QString FontSizeSettingsWidget::currentText(qreal scale)
{
    // 1.15 * 100 is slightly less than 115 in floating point and would be cut to 114; the tiny
    // addition prevents that. Real fractions are still cut, so 1.157 shows as 115%.
    const int percent = int(std::trunc(scale * 100 + 1e-9));
    return QStringLiteral("当前：") + FontSizeScale::fromScale(scale).label() + QStringLiteral(" (") +
           QString::number(percent) + QStringLiteral("%)");
}

QString FontSizeSettingsWidget::current() const
{
    return m_current->text();
}

void FontSizeSettingsWidget::sync()
{
    FontSizeService *service = FontSizeService::to();
    const qreal scale = service ? service->currentScale() : FontSizeService::defaultScale;
    m_current->setText(currentText(scale));
    // Without this, setValue() would emit valueChanged and write the rounded value back: a stored
    // 1.157 puts the handle at 116 and would be overwritten with 1.16. The block lasts until the
    // function returns.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(qRound(scale * 100));
}
