#include "modules/dev/views/dev_action_button.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/kit_glyph.h"
#include "widgets/progress_spinner.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int iconSide = 18;
} // namespace

DevActionButton::DevActionButton(const QString &label, Icon icon, Look look, QWidget *parent)
    : QPushButton(label, parent), m_icon(icon), m_look(look)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    const QColor primary = DesignTokens::primary();
    const QColor fg = look == Look::raised ? QColor(Qt::white) : primary;
    if (look == Look::raised)
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %5; border: none; border-radius: 20px;"
                                     " font-size: 14px; padding: 0 16px; }"
                                     "QPushButton:pressed { background: %2; }"
                                     "QPushButton:disabled { background: %3; color: %4; }")
                          .arg(primary.name(), primary.darker(115).name(), QColor(Palette::slate200).name(),
                              QColor(Palette::slate400).name(), QColor(Qt::white).name()));
    else
        setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                           " border-radius: 20px; font-size: 14px; padding: 0 16px; }"
                           "QPushButton:pressed { background: %2; }")
                .arg(primary.name(), QColor(primary.red(), primary.green(), primary.blue(), 30).name(QColor::HexArgb)));
    if (icon != Icon::none) {
        setIcon(paintIcon(fg));
        setIconSize(QSize(iconSide, iconSide));
    }
    m_spinner = new ProgressSpinner(iconSide - 2, 2, QColor(Palette::slate400), this);
    m_spinner->hide();
}

void DevActionButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    if (m_icon != Icon::none) {
        // An empty icon of the same size keeps the label where it was.
        QPixmap blank(iconSide, iconSide);
        blank.fill(Qt::transparent);
        setIcon(busy ? QIcon(blank) : paintIcon(m_look == Look::raised ? QColor(Qt::white) : DesignTokens::primary()));
    }
    m_spinner->setVisible(busy);
    placeSpinner();
}

void DevActionButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void DevActionButton::placeSpinner()
{
    const QFontMetrics fm(font());
    const int content = iconSide + 4 + fm.horizontalAdvance(text());
    const int x = (width() - content) / 2;
    m_spinner->move(qMax(4, x), (height() - m_spinner->height()) / 2);
}

QIcon DevActionButton::paintIcon(const QColor &colour) const
{
    QPixmap pixmap(iconSide * 2, iconSide * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, iconSide, iconSide);
    const qreal u = iconSide / 24.0;
    QPen pen(colour, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (m_icon) {
    case Icon::speaker:
        KitGlyphPainter::paint(p, KitGlyph::volumeUp, box, colour);
        break;
    case Icon::stop:
        KitGlyphPainter::paint(p, KitGlyph::stop, box, colour);
        break;
    case Icon::cloud: {
        QPainterPath cloud;
        cloud.addEllipse(QPointF(9 * u, 14 * u), 5 * u, 5 * u);
        cloud.addEllipse(QPointF(14 * u, 10 * u), 6 * u, 6 * u);
        cloud.addEllipse(QPointF(18 * u, 15 * u), 4 * u, 4 * u);
        cloud.addRect(QRectF(9 * u, 13 * u, 9 * u, 6 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(cloud.simplified());
        break;
    }
    case Icon::wifi:
        p.setPen(pen);
        for (int r = 1; r <= 3; ++r) {
            const qreal radius = r * 5 * u;
            p.drawArc(QRectF(12 * u - radius, 19 * u - radius, 2 * radius, 2 * radius), 45 * 16, 90 * 16);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12 * u, 19 * u), 1.6 * u, 1.6 * u);
        break;
    case Icon::clear:
        p.setPen(pen);
        p.drawLine(QPointF(6 * u, 6 * u), QPointF(18 * u, 18 * u));
        p.drawLine(QPointF(18 * u, 6 * u), QPointF(6 * u, 18 * u));
        break;
    case Icon::none:
        break;
    }
    return QIcon(pixmap);
}
