/*
 * Assembles a fixed explanatory panel from labels, chips and rule rows and puts it in one settings
 * card. The constructor reads the dark flag once and passes it down, so all parts are built for
 * the same mode. The texts and colours of the repeated parts come from two static lists, which the
 * content builder walks in order. Nothing here is rebuilt later, so label colours stay as they
 * were at construction.
 */
#include "widgets/ebbinghaus_algorithm_widget.h"

#include "design/app_icon.h"
#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "global/services/theme_service.h"
#include "widgets/memory_stage_chip.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/settings_icon_tile.h"
#include "widgets/tinted_glyph_box.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kCardPadding = 20;
constexpr int kSectionGap = 16;

QString ebbinghausAlgorithmWidgetRgba(const QColor &c)
{
    // Writes the alpha as a fraction with three decimals for use in a style sheet: opaque white
    // becomes rgba(255,255,255,1.000).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

AppTheme currentTheme(bool dark)
{
    // An existing theme service decides alone and the dark flag is ignored; the flag matters only
    // for the theme built when there is no service.
    if (ThemeService *theme = ThemeService::to())
        return theme->currentTheme();
    return AppTheme::build(dark, DesignTokens::primary(), DesignTokens::secondary());
}

QLabel *ebbinghausAlgorithmWidgetLabel(
    const QString &text, const QFont &font, const QColor &colour, QWidget *parent, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    settingsui::setFont(l, font);
    // The colour is written into the style sheet as a fixed value. The transparent background lets
    // the card show through.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ebbinghausAlgorithmWidgetRgba(colour)));
    l->setWordWrap(wrap);
    return l;
}

QFont pixelFont(const AppTheme &theme, qreal px, int weight)
{
    // Only size and weight are set; the other fields keep their defaults, and the theme turns the
    // style into a font.
    TextStyleSpec style;
    style.pixelSize = px;
    style.weight = weight;
    return theme.font(style);
}

QColor strongText(bool dark)
{
    return dark ? QColor(Qt::white) : withOpacity(Qt::black, 0.87);
}
} // namespace

QList<MemoryStage> EbbinghausAlgorithmWidget::stages()
{
    // The intervals are display text and drive no schedule. Each entry becomes one chip, so the
    // order here is the order on screen.
    return {
        { QStringLiteral("1天"), QStringLiteral("短期记忆巩固"), QColor(Palette::green500) },
        { QStringLiteral("2天"), QStringLiteral("初步长期记忆"), QColor(Palette::lightGreen500) },
        { QStringLiteral("4天"), QStringLiteral("记忆强化阶段"), QColor(Palette::amber500) },
        { QStringLiteral("7天"), QStringLiteral("稳定记忆形成"), QColor(Palette::orange500) },
        { QStringLiteral("15天"), QStringLiteral("深度记忆巩固"), QColor(Palette::deepOrange500) },
        { QStringLiteral("30天"), QStringLiteral("长期记忆存储"), QColor(Palette::pink500) },
    };
}

QList<MemoryRule> EbbinghausAlgorithmWidget::rules()
{
    // The list is built anew on each call, so the last rule takes the primary colour in force at
    // that moment.
    return {
        { QStringLiteral("答对题目"), QStringLiteral("自动进入下一个记忆阶段，延长复习间隔"), Icons::trending_up,
            QColor(Palette::green500) },
        { QStringLiteral("答错题目"), QStringLiteral("降级到上一个记忆阶段，缩短复习间隔"), Icons::trending_down,
            QColor(Palette::red500) },
        { QStringLiteral("科学间隔"), QStringLiteral("根据遗忘曲线，在最佳时间点进行复习"), Icons::schedule,
            DesignTokens::primary() },
    };
}

EbbinghausAlgorithmWidget::EbbinghausAlgorithmWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const bool dark = DesignTokens::isDark();
    // The content is created without a parent and handed to the card builder.
    m_card = SettingsCardWidget::buildCard(buildContent(dark), {},
                                           QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the card to the layout makes it a child of this widget.
    layout->addWidget(m_card);
}

QWidget *EbbinghausAlgorithmWidget::buildContent(bool dark)
{
    const AppTheme theme = currentTheme(dark);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // With no automatic spacing, each gap below is an explicit addSpacing: 16 between sections and
    // 8 under a heading. A new section has to bring its own gap.
    column->setSpacing(0);

    column->addWidget(buildHeader(dark, content));
    column->addSpacing(kSectionGap);

    // Font and colour of the introduction come from the same text style. It is the one label in
    // this column that wraps, being a full sentence.
    const TextStyleSpec body = theme.textStyle(AppTextStyle::bodyMedium);
    column->addWidget(ebbinghausAlgorithmWidgetLabel(
        QStringLiteral("基于德国心理学家艾宾浩斯的研究，采用科学的间隔重复算法来优化记忆效果："), theme.font(body),
        body.colour, content, true));
    column->addSpacing(kSectionGap);

    // Shared by both section headings so that they look alike.
    const QFont titleSmall = pixelFont(theme, 14, 600);
    column->addWidget(
        ebbinghausAlgorithmWidgetLabel(QStringLiteral("记忆阶段："), titleSmall, theme.mainText, content));
    column->addSpacing(8);
    auto *chips = new WrapRow(8, 8, content);
    chips->setObjectName(QStringLiteral("memoryStageChips"));
    for (const MemoryStage &stage : stages())
        chips->addWidget(new MemoryStageChip(stage.interval, stage.description, stage.colour, dark));
    column->addWidget(chips);
    column->addSpacing(kSectionGap);

    column->addWidget(
        ebbinghausAlgorithmWidgetLabel(QStringLiteral("算法规则："), titleSmall, theme.mainText, content));
    for (const MemoryRule &rule : rules()) {
        // The gap goes before each rule, so the first also stands 8 below the heading and none
        // trails after the last.
        column->addSpacing(8);
        column->addWidget(buildRule(rule, dark, content));
    }
    return content;
}

QWidget *EbbinghausAlgorithmWidget::buildHeader(bool dark, QWidget *parent)
{
    const AppTheme theme = currentTheme(dark);
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(SettingsCardWidget::buildIconContainer(Icons::psychology));
    // The stretch of 1 gives the title all the width the icon leaves.
    layout->addWidget(ebbinghausAlgorithmWidgetLabel(QStringLiteral("艾宾浩斯记忆算法"), pixelFont(theme, 15, 700), DesignTokens::mainText(dark), row), 1);
    return row;
}

QWidget *EbbinghausAlgorithmWidget::buildRule(const MemoryRule &rule, bool dark, QWidget *parent)
{
    const AppTheme theme = currentTheme(dark);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("memoryRule"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Aligned to the top so that the icon stays beside the title when the description wraps onto
    // more lines.
    layout->addWidget(new TintedGlyphBox(rule.icon, rule.colour, 20, 4, 14, row), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    QLabel *title = ebbinghausAlgorithmWidgetLabel(rule.title, pixelFont(theme, 13, 600), strongText(dark), row);
    title->setObjectName(QStringLiteral("memoryRuleTitle"));
    // The description may wrap while the title stays on one line. Its grey is lighter in dark
    // mode, to stand out from the background.
    QLabel *description = ebbinghausAlgorithmWidgetLabel(rule.description, pixelFont(theme, 12, QFont::Normal),
        dark ? QColor(Palette::grey400) : QColor(Palette::grey600), row, true);
    description->setObjectName(QStringLiteral("memoryRuleDescription"));
    texts->addWidget(title);
    texts->addWidget(description);
    // The stretch hands the remaining width to the texts, which sets where the description wraps.
    layout->addLayout(texts, 1);
    return row;
}
