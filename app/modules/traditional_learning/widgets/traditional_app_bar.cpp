/*
 * Builds three unrelated header pieces for the traditional views: the app bar with its back tile,
 * the "斩" tile and the progress box. They share no state, and each function sets up its widget
 * completely before returning it. Colours are read once during the build, so a later theme change
 * shows only in newly built widgets.
 */
#include "modules/traditional_learning/widgets/traditional_app_bar.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "modules/learning_run/traditional_box.h"
#include "modules/learning_run/traditional_learning_palette.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/unified_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>

UnifiedAppBar *traditionalAppBar(
    const QString &title, IconName icon, QList<QWidget *> actions, std::function<void()> onBack)
{
    // The bar draws the primary tile; the leading view is its white icon.
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("traditionalBack"));
    tile->setFixedSize(40, 40);
    auto *centre = new QHBoxLayout(tile);
    centre->setContentsMargins(0, 0, 0, 0);
    // Zero margins leave the whole 40 px tile to the layout, so the 20 px icon sits with 10 px
    // free on each side.
    centre->addWidget(new GlyphIcon(icon, 20, TraditionalPalette::white()), 0, Qt::AlignCenter);
    // The tile has no tap handler of its own; the bar receives `onBack` beside it.
    return AppBarFactory::standard(title, std::move(actions), nullptr, tile, onBack);
}

QWidget *traditionalSlashTile(std::function<void()> onTap)
{
    auto *tile = new TraditionalBox(10);
    tile->setObjectName(QStringLiteral("slashAction"));
    tile->setToolTip(QStringLiteral("斩词"));
    tile->setFixedSize(36, 36);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFill(withOpacity(DesignTokens::primary(), 0.1));
    tile->setBorder(withOpacity(DesignTokens::primary(), 0.3), 1);
    auto *h = new QHBoxLayout(tile);
    h->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("斩"));
    AppFont::setScaledFont(label, 16, QFont::Bold);
    // The palette is copied, changed in one role and set back, because `palette()` gives read-only
    // access. WindowText is the role a QLabel draws its text with.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, DesignTokens::primary());
    label->setPalette(p);
    h->addWidget(label, 0, Qt::AlignCenter);
    tile->onTap = std::move(onTap);
    return tile;
}

QWidget *traditionalProgressBox(const QString &text)
{
    auto *box = new TraditionalBox(10);
    box->setObjectName(QStringLiteral("progressBox"));
    box->setFill(withOpacity(TraditionalPalette::grey(), 0.12));
    auto *h = new QHBoxLayout(box);
    // No fixed size is set here, unlike the slash tile, so the box follows its text plus 10 px at
    // the sides and 5 px above and below.
    h->setContentsMargins(10, 5, 10, 5);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("progressText"));
    AppFont::setScaledFont(label, 14, QFont::Medium);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
    label->setPalette(p);
    h->addWidget(label);
    return box;
}
