/*
 * Paints one selectable category row by hand and works out its fixed height from the fonts in use.
 * The two height helpers feed both sizeHint() and paintEvent(), so the space reserved and the text
 * drawn in it stay in step. A theme change only repaints the row, while a text scale change fixes
 * the height anew first. A click does not select the row here: whoever handles it has to call
 * setSelected().
 */
#include "modules/mine/settings/views/setting_category_item.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "widgets/settings/settings_text.h"

#include <QPainter>

#include <algorithm>

namespace {

QFont settingCategoryTitleFont()
{
    return settingsui::font(15, QFont::Bold);
}

QFont settingCategorySubtitleFont()
{
    return settingsui::font(12);
}

// The text lines' heights: their size at scale 1, taller where the scaled text needs it.
int settingCategoryTitleHeight()
{
    return std::max(24, QFontMetrics(settingCategoryTitleFont()).height());
}

int settingCategorySubtitleHeight()
{
    return std::max(20, QFontMetrics(settingCategorySubtitleFont()).height());
}

} // namespace

SettingCategoryItem::SettingCategoryItem(const SettingCategory &category, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_category(category), m_selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(sizeHint().height());
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    ThemeWatch::onTextScaleChanged(this, [this] {
        setFixedHeight(sizeHint().height());
        update();
    });
}

QSize SettingCategoryItem::sizeHint() const
{
    // Outline inset, padding above, title, gap, subtitle, padding below, room for the outline.
    const int text = 12 + settingCategoryTitleHeight() + 2 + settingCategorySubtitleHeight() + 12;
    // With both lines at their minimum, text is 12 + 24 + 2 + 20 + 12 = 70, and 1 + 70 + 5 gives
    // exactly 76. A taller font adds its excess to the row.
    return { 280, std::max(76, 1 + text + 5) };
}

void SettingCategoryItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void SettingCategoryItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    // These insets are the 1 and the 5 that sizeHint() adds around the text; change them together.
    // A 76 px row leaves a box 70 px high.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -5);
    if (m_selected) {
        p.setPen(QPen(primary, 1.5));
        p.setBrush(withOpacity(primary, 0.1));
        p.drawRoundedRect(box, 16, 16);
    }
    const QRectF iconBox(box.left() + 12, box.center().y() - 24, 48, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? primary : (dark ? Palette::withAlpha(Qt::white, 20) : QColor(Palette::slate100)));
    p.drawRoundedRect(iconBox, 12, 12);
    AppIcon::paint(p, m_category.icon, iconBox.adjusted(12, 12, -12, -12),
                                m_selected ? QColor(Qt::white) : settingsui::subtitleColour(dark));
    const qreal textLeft = iconBox.right() + 14;
    const int titleHeight = settingCategoryTitleHeight();
    const int subtitleHeight = settingCategorySubtitleHeight();
    // In a 76 px row the box centre is at 36 and the text block is 46 high, so the title starts at
    // 13, which is the 12 px padding below the box's top edge.
    const qreal textTop = box.center().y() - (titleHeight + 2 + subtitleHeight) / 2.0;
    const QRectF titleBox(textLeft, textTop, box.right() - textLeft - 8, titleHeight);
    p.setFont(settingCategoryTitleFont());
    p.setPen(m_selected ? primary : settingsui::titleColour(dark));
    TextPaint::draw(p, titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(m_category.title, Qt::ElideRight, int(titleBox.width())));
    p.setFont(settingCategorySubtitleFont());
    p.setPen(settingsui::subtitleColour(dark));
    const QRectF subtitleBox(textLeft, titleBox.bottom() + 2, titleBox.width(), subtitleHeight);
    TextPaint::draw(p, subtitleBox, Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(m_category.subtitle, Qt::ElideRight, int(subtitleBox.width())));
}
