/*
 * Shows a word as a styled label and turns a left-button release on it into a call of the stored
 * callback. The look and the presence of a callback are fixed at construction and decide font,
 * colours and cursor. A theme switch runs _restyle again, which rebuilds the whole style sheet
 * from the current tokens.
 */
#include "modules/morphology/views/morphology_chip.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QMouseEvent>

MorphologyChip::MorphologyChip(
    const QString &text, Look look, std::function<void()> onTap, bool selectable, QWidget *parent)
    : QLabel(text, parent), m_look(look), m_onTap(std::move(onTap))
{
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(look == Look::word && m_onTap);
    AppFont::setScaledFont(this, f, look == Look::small ? 11 : 14);
    if (selectable)
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    ThemeWatch::onThemeChanged(this, [this] { _restyle(); });
    // The watcher covers later switches; this call gives the chip its first colours.
    _restyle();
}

namespace {

QString chipCss(const QColor &c)
{
    // Three decimals keep faint fills precise: an alpha of 0.08 is written as 0.080.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

} // namespace

void MorphologyChip::_restyle()
{
    const bool dark = DesignTokens::isDark();
    const QColor text = m_look == Look::small ? DesignTokens::secondaryText(dark)
        : m_look == Look::tag                 ? DesignTokens::primary()
        : m_onTap                             ? DesignTokens::primary()
                                              : DesignTokens::mainText(dark);
    const QColor fill = m_look == Look::small ? withOpacity(DesignTokens::secondaryText(dark), 0.12)
                                              : withOpacity(DesignTokens::primary(), dark ? 0.2 : 0.08);
    const int radius = m_look == Look::small ? 8 : 14;
    const QString padding = m_look == Look::small ? QStringLiteral("2px 8px") : QStringLiteral("5px 12px");
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: %4; }")
                      .arg(chipCss(text), chipCss(fill))
                      .arg(radius)
                      .arg(padding));
}

void MorphologyChip::mouseReleaseEvent(QMouseEvent *event)
{
    // The label handles the release first, so the selection is up to date when it is checked
    // below.
    QLabel::mouseReleaseEvent(event);
    if (!m_onTap || event->button() != Qt::LeftButton || hasSelectedText())
        return;
    // A press that is dragged off the chip and released outside does not count as a tap.
    if (rect().contains(event->position().toPoint()))
        m_onTap();
}
