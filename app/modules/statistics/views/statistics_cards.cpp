#include "modules/statistics/views/statistics_cards.h"

#include "design/design_tokens.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace StatisticsCards {

RoundedPanel *buildGlassCard(bool dark, int padding, int spacing)
{
    auto *card = PlainUi::panel(StatisticsPalette::glassFill(dark), 16, QBoxLayout::TopToBottom,
        QMargins(padding, padding, padding, padding), spacing, StatisticsPalette::glassBorder(dark), 1);
    RoundedPanel::Style style = card->panelStyle();
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    card->setPanelStyle(style);
    card->setOuterMargins(QMargins(2, 2, 2, 4));
    return card;
}

RoundedPanel *buildSectionCard(bool dark, IconName icon, const QString &title, const QColor &accent)
{
    RoundedPanel *card = buildGlassCard(dark);
    auto *head = PlainUi::hbox(nullptr, 8);
    head->addWidget(new GlyphIcon(icon, 20, accent));
    head->addWidget(PlainUi::label(title, 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    PlainUi::boxOf(card)->addLayout(head);
    return card;
}

QWidget *buildMetricTile(bool dark, const QString &value, const QString &label, const QColor &accent)
{
    auto *tile = PlainUi::panel(StatisticsPalette::withAlpha(accent, dark ? 0.18 : 0.1), 12, QBoxLayout::TopToBottom,
        QMargins(10, 10, 10, 10), 4);
    PlainUi::boxOf(tile)->addWidget(PlainUi::label(value, 20, QFont::Black, accent, Qt::AlignCenter));
    PlainUi::boxOf(tile)->addWidget(
        PlainUi::label(label, 12, QFont::Medium, DesignTokens::secondaryText(dark), Qt::AlignCenter));
    return tile;
}

} // namespace StatisticsCards

void FadeInAnimation::start(QWidget *widget, int durationMs)
{
    if (!widget)
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(durationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect goes when done: an opacity effect on a settled widget only costs paint time.
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
