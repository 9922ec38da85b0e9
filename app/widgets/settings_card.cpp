/*
 * Paints a frosted card over a blurred copy of the page background and turns a left press and
 * release inside the card into one call of the tap action. event() looks up the enclosing
 * background, and paintEvent() takes that background's blur from a cache shared between cards and
 * draws the slice behind this one. The cache has no lock, so it must stay on the GUI thread. A
 * press only drives an animated level that tints the fill.
 */
#include "widgets/settings_card.h"

#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "utils/log_utils.h"
#include "widgets/app_background.h"
#include "widgets/image_blur.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QString kSettingsCardTag = QStringLiteral("SettingsCard");

// A blur together with the generation and size it was made from; both must still match for it to
// be used again.
struct BlurEntry {
    quint64 generation = 0;
    QSize size;
    QImage image;
};

QHash<const AppBackground *, BlurEntry> &blurCache()
{
    static QHash<const AppBackground *, BlurEntry> cache;
    return cache;
}

QList<BoxShadow> outerShadow(bool dark)
{
    return { BoxShadow{
        dark ? withOpacity(Qt::black, 0.2) : withOpacity(QColor(Palette::coolGrey), 0.1), 16, { 0, 4 }, 0 } };
}

// Shifted up where the drop shadow is shifted down, and much fainter in dark mode (0.05 against
// 0.8).
QList<BoxShadow> topHighlight(bool dark)
{
    return {BoxShadow{withOpacity(Qt::white, dark ? 0.05 : 0.8), 10, {0, -2}, 0}};
}
} // namespace

SettingsCard::SettingsCard(QWidget *child, std::function<void()> onTap, QMargins padding, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // The widget is taller than the visible card, so the child is also kept out of the space below
    // it: with a padding of 16 the bottom inset is 16 + 12 = 28.
    layout->setContentsMargins(padding.left(), padding.top(), padding.right(), padding.bottom() + bottomMargin);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    m_pressFade = new QVariantAnimation(this);
    m_pressFade->setDuration(pressFadeMs);
    connect(m_pressFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressLevel = value.toReal();
        update();
    });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

QRectF SettingsCard::cardRect() const
{
    // The clamp turns a widget shorter than the margin into an empty card, which paintEvent()
    // skips: a height of 8 gives 0, not -4.
    return QRectF(0, 0, width(), std::max(0, height() - bottomMargin));
}

bool SettingsCard::hasBackdrop() const
{
    return m_background && !m_background->size().isEmpty();
}

QImage SettingsCard::blurredBackground(AppBackground *background)
{
    if (!background)
        return {};
    // Asked first, so a background that has not repainted since the theme or its size changed
    // renews its picture (and generation) before the cached blur is judged.
    const QPixmap page = background->backgroundPixmap();
    // A background seen for the first time gets an empty entry here; its null image fails the test
    // below and leads to a new blur.
    BlurEntry &entry = blurCache()[background];
    if (entry.generation == background->generation() && entry.size == background->size() && !entry.image.isNull())
        return entry.image;
    // The key is a bare pointer, so the entry has to go with its background; a later one at the
    // same address could otherwise find the old blur.
    if (entry.image.isNull())
        QObject::connect(background, &QObject::destroyed, [background] { blurCache().remove(background); });
    // A null page is stored as a null image, so the next call tries again.
    entry.image = page.isNull() ? QImage() : ImageBlur::gaussian(page.toImage(), blurSigma);
    entry.generation = background->generation();
    entry.size = background->size();
    return entry.image;
}

bool SettingsCard::event(QEvent *event)
{
    // ParentChange reaches only the widget that was moved, not its descendants, so Show is handled
    // too: it catches a card whose ancestor was placed under a background later.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        attach();
    return QWidget::event(event);
}

void SettingsCard::attach()
{
    AppBackground *found = AppBackground::enclosing(this);
    if (found == m_background)
        return;
    // Otherwise the card would go on repainting for a background it has left.
    if (m_background)
        disconnect(m_background, nullptr, this, nullptr);
    m_background = found;
    if (found)
        connect(found, &AppBackground::backgroundChanged, this, qOverload<>(&QWidget::update));
    update();
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    const bool dark = DesignTokens::isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    if (card.isEmpty())
        return;
    BoxShadowPainter::paint(painter, card, radius, outerShadow(dark));

    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.save();
    // The drop shadow is painted before this clip because it lies outside the shape; the blur,
    // highlight and fill must stay within the rounded corners.
    painter.setClipPath(shape);
    if (m_background) {
        const QImage behind = blurredBackground(m_background);
        if (!behind.isNull()) {
            const qreal dpr = behind.devicePixelRatio();
            const QPointF at = mapTo(m_background, QPoint(0, 0));
            // The source rectangle is in image pixels: at a ratio of 2, a 300 × 80 card at (10,
            // 50) reads 600 × 160 pixels from (20, 100).
            painter.drawImage(card, behind, QRectF(at * dpr, card.size() * dpr));
        }
    }
    // The highlight glows under the translucent fill, brightest along the top edge.
    BoxShadowPainter::paint(painter, card, radius, topHighlight(dark));
    painter.fillPath(shape, dark ? withOpacity(QColor(Palette::darkCard), 0.6) : withOpacity(Qt::white, 0.6));
    if (m_pressLevel > 0)
        painter.fillPath(shape, withOpacity(dark ? Qt::white : Qt::black, 0.06 * m_pressLevel));
    painter.restore();

    painter.setPen(QPen(withOpacity(Qt::white, dark ? 0.15 : 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // card.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

void SettingsCard::fadePress(bool pressed)
{
    // Starts from the present level, so a release at 0.4 fades down from 0.4 and does not jump to
    // 1 first.
    m_pressFade->stop();
    m_pressFade->setStartValue(m_pressLevel);
    m_pressFade->setEndValue(pressed ? 1.0 : 0.0);
    m_pressFade->start();
}

void SettingsCard::mousePressEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton || !cardRect().contains(event->position())) {
        // The base handler ignores the event, which lets it travel on to the parent.
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    fadePress(true);
    event->accept();
}

void SettingsCard::mouseReleaseEvent(QMouseEvent *event)
{
    // m_pressed is set only by a left press on a tappable card, so m_onTap need not be tested
    // again below.
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    fadePress(false);
    event->accept();
    // Letting go outside the card cancels the tap, though the tint fades out either way.
    if (!cardRect().contains(event->position()))
        return;
    try {
        m_onTap();
    } catch (const std::exception &error) {
        LogUtils::printLog(kSettingsCardTag, QStringLiteral("卡片点击处理失败: ") + QString::fromUtf8(error.what()), {},
            LogLevel::error);
    } catch (...) {
        LogUtils::printLog(kSettingsCardTag, QStringLiteral("卡片点击处理失败"), {}, LogLevel::error);
    }
}
