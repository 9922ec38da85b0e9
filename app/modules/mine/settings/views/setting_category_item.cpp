#include "modules/mine/settings/views/setting_category_item.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "modules/mine/widgets/settings_text.h"

#include <QPainter>

SettingCategoryItem::SettingCategoryItem(const SettingCategory &category, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_category(category), m_selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(sizeHint().height());
    ThemeWatch::onThemeChanged(this, [this] { update(); });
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
    const QRectF titleBox(textLeft, box.top() + 12, box.right() - textLeft - 8, 24);
    p.setFont(settingsui::font(15, QFont::Bold));
    p.setPen(m_selected ? primary : settingsui::titleColour(dark));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, m_category.title);
    p.setFont(settingsui::font(12));
    p.setPen(settingsui::subtitleColour(dark));
    p.drawText(QRectF(textLeft, titleBox.bottom() + 2, titleBox.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               m_category.subtitle);
}
