/*
 * Builds and paints the rounded card used as a bottom sheet, and opens and closes it through the
 * window's modal layer. A caller creates a sheet, fills `content()` and hands it to `present`; a
 * widget inside can later end it with `closeFor`. The constructor reserves the space in which
 * `paintEvent` draws the handle, so the two must keep the same offsets.
 */
#include "modules/handwriting/widgets/handwriting_sheet.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/handwriting/handwriting_palette.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

HandwritingSheet::HandwritingSheet(const QString &title, qreal radius, bool handle, qreal titleSize, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_handle(handle)
{
    setObjectName(QStringLiteral("HandwritingSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, handle ? 12 : 24, 24, 24);
    column->setSpacing(0);
    // Room for the 4-px handle and a 20-px gap; the 12-px top margin matches the y of 12 at which
    // the handle is painted.
    if (handle)
        column->addSpacing(4 + 20);
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("handwritingSheetTitle"));
    AppFont::setScaledFont(label, titleSize, QFont::Bold);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
    label->setPalette(pal);
    column->addWidget(label);
    column->addSpacing(handle ? 24 : 20);
    m_content = new QVBoxLayout;
    m_content->setSpacing(0);
    column->addLayout(m_content);
    if (!handle)
        column->addSpacing(20);
}

void HandwritingSheet::present(HandwritingSheet *sheet, const QString &where)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window) {
        // Without a window nothing can take the sheet over, so it is freed here; callers must not
        // use it after `present`.
        delete sheet;
        return;
    }
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.barrierColor = Qt::transparent;
    options.maxHeightRatio = 1.0;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), where);
}

void HandwritingSheet::closeFor(QWidget *widget)
{
    // The search starts at `widget` itself, so a sheet may be passed directly; if no sheet
    // encloses it, nothing is closed.
    QWidget *w = widget;
    while (w && !qobject_cast<HandwritingSheet *>(w))
        w = w->parentWidget();
    if (fw::AppWindow *window = fw::AppWindow::current(); window && w)
        window->modalLayer()->close(w);
}

void HandwritingSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath card;
    // The rectangle runs `m_radius` past the bottom edge, which pushes the lower corners out of
    // view and leaves only the top ones rounded.
    card.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, m_radius), m_radius, m_radius);
    // The generator's sheets (corners of 32) take the card colour, the practice popovers the dialog's.
    p.fillPath(card, m_radius > 28 ? HandwritingPalette::card(dark) : HandwritingPalette::dialog(dark));
    if (m_handle) {
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::divider(dark));
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 12, 40, 4), 2, 2);
    }
}
