/*
 * Lays short-lived child widgets out in three bands, top, centre and bottom, over a parent widget.
 * Both ways of showing one end in add, which records the widget in m_toasts, arms its timer and
 * calls relayout; the timer calls dismiss, which drops the record and lays out again. relayout
 * sets the children's geometry, the layer's mask and its visibility from m_toasts, so a change to
 * that list must be followed by a call to it. The list keeps arrival order, which is also the
 * stacking order within a band.
 */
#include "framework/toast_layer.h"

#include <QRegion>
#include <QTimer>

#include <algorithm>

namespace fw {

namespace {
constexpr int kMargin = ToastLayer::defaultMargin;
constexpr int kSpacing = 8;
const char *const kTopBarProperty = "fw_topBar";

enum class Band { Top, Centre, Bottom };

// Flags are tested in this order and Top is the fallback, so a position such as AlignRight alone
// lands in the top band.
Band bandOf(Qt::Alignment position)
{
    if (position & Qt::AlignBottom)
        return Band::Bottom;
    if (position & Qt::AlignVCenter)
        return Band::Centre;
    return Band::Top;
}
} // namespace

void markTopBar(QWidget *bar)
{
    if (bar)
        bar->setProperty(kTopBarProperty, true);
}

ToastLayer::ToastLayer(QWidget *parent) : QWidget(parent)
{
    // An explicit hide keeps the empty layer from appearing along with its parent; relayout shows
    // it once there is something to place.
    QWidget::hide();
}

ToastLayer::~ToastLayer()
{
    // The toasts die with the base class, after this part is gone: they must not call back.
    // Dismissed toasts awaiting their deferred delete are children too.
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
}

void ToastLayer::show(QWidget *toast, Qt::Alignment position, int durationMs)
{
    add(toast, position, false, durationMs);
}

void ToastLayer::showSnackbar(QWidget *bar, int durationMs, SnackbarEdge edge, int margin)
{
    const Qt::Alignment position = (edge == SnackbarEdge::Top ? Qt::AlignTop : Qt::AlignBottom) | Qt::AlignHCenter;
    add(bar, position, true, durationMs, std::max(0, margin));
}

void ToastLayer::add(QWidget *toast, Qt::Alignment position, bool snackbar, int durationMs, int margin)
{
    if (!toast)
        return;
    toast->setParent(this);
    m_toasts.append({ toast, position, snackbar, margin });
    // The QPointer is already null when destroyed is emitted, so relayout drops the entry first
    // and closes the gap it left.
    connect(toast, &QObject::destroyed, this, [this] { relayout(); });
    // The toast is the timer's context, so one deleted early takes its timer with it. A negative
    // duration counts as 0.
    QTimer::singleShot(std::max(0, durationMs), toast, [this, toast] { dismiss(toast); });
    toast->show();
    relayout();
}

bool ToastLayer::dismiss(QWidget *toast)
{
    for (qsizetype i = 0; i < m_toasts.size(); ++i) {
        if (toast && m_toasts[i].widget == toast) {
            m_toasts.removeAt(i);
            // The entry is gone and relayout follows here, so the later destroyed signal has
            // nothing left to report.
            disconnect(toast, nullptr, this, nullptr);
            toast->hide();
            toast->deleteLater();
            relayout();
            return true;
        }
    }
    return false;
}

QList<QWidget *> ToastLayer::toasts() const
{
    QList<QWidget *> out;
    for (const Toast &toast : m_toasts) {
        if (toast.widget)
            out << toast.widget.data();
    }
    return out;
}

void ToastLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

int ToastLayer::topBarBottom() const
{
    QWidget *window = parentWidget();
    if (!window)
        return 0;
    int bottom = 0;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->property(kTopBarProperty).toBool() || !w->isVisible())
            continue;
        // Measured in the window's coordinates, while the result is mapped into the layer's.
        // bottomLeft() is the last row inside the bar, hence the + 1: a bar at y 0 with height 56
        // gives 55 + 1 = 56.
        const QRect place(w->mapTo(window, QPoint(0, 0)), w->size());
        // Only a bar along the top: a bar further down the page is no concern of the top edge.
        if (place.top() <= height() / 4)
            bottom = std::max(bottom, mapFrom(window, place.bottomLeft()).y() + 1);
    }
    return bottom;
}

void ToastLayer::relayout()
{
    m_toasts.removeIf([](const Toast &toast) { return toast.widget.isNull(); });
    const int available = std::max(0, width() - 2 * kMargin);
    struct Placed {
        QWidget *widget;
        Band band;
        QRect geometry;
        int edgeMargin; // a snackbar's distance from its edge; -1 for toasts
    };
    QList<Placed> placed;
    int heights[3] = { 0, 0, 0 };
    // Snackbars keep their edge; toasts of that edge stack inside them.
    QList<Toast> ordered = m_toasts;
    // Sorted in a copy, so m_toasts keeps arrival order; the stable partition keeps that order
    // among snackbars and among toasts.
    std::stable_partition(ordered.begin(), ordered.end(), [](const Toast &toast) { return toast.snackbar; });
    for (const Toast &toast : std::as_const(ordered)) {
        const QSize hint
            = toast.widget->sizeHint().expandedTo(toast.widget->minimumSize()).boundedTo(toast.widget->maximumSize());
        // With a width of 400, a snackbar of margin 24 is 352 wide whatever its hint; a toast
        // hinting 500 is cut to 352, one hinting 200 stays at 200.
        const int w = toast.snackbar ? std::max(0, width() - 2 * toast.margin) : std::min(hint.width(), available);
        // Asked after the width is settled, since wrapped text grows taller as it gets narrower.
        const int h = toast.widget->hasHeightForWidth() ? toast.widget->heightForWidth(w) : hint.height();
        int x = kMargin;
        if (toast.snackbar)
            x = toast.margin;
        else if (toast.position & Qt::AlignRight)
            x = width() - kMargin - w;
        else if (!(toast.position & Qt::AlignLeft))
            x = (width() - w) / 2;
        const Band band = bandOf(toast.position);
        placed.append({ toast.widget, band, QRect(x, 0, w, h), toast.snackbar ? toast.margin : -1 });
        // Spacing goes between items, not before the first: heights 40 and 30 make 40 + 8 + 30 =
        // 78.
        heights[int(band)] += h + (heights[int(band)] ? kSpacing : 0);
    }

    // Later toasts stack away from their edge; the centre band is centred as a block.
    int offsets[3] = { kMargin, (height() - heights[int(Band::Centre)]) / 2, height() - kMargin };
    // The bottom offset is a running lower edge: in a layer 600 high it starts at 576, a toast 40
    // high gets its top at 536, and the next one ends at 528.
    bool bandStarted[3] = { false, false, false };
    const bool topSnackbar = std::any_of(
        placed.begin(), placed.end(), [](const Placed &p) { return p.band == Band::Top && p.edgeMargin >= 0; });
    const int barBottom = topSnackbar ? topBarBottom() : 0;
    QRegion mask;
    for (Placed &p : placed) {
        int &offset = offsets[int(p.band)];
        // The first snackbar of an edge sits at its own margin from it (at the top, from the
        // page's bar when one shows there).
        if (!bandStarted[int(p.band)] && p.edgeMargin >= 0 && p.band != Band::Centre)
            offset = p.band == Band::Bottom ? height() - p.edgeMargin
                                            : (barBottom > 0 ? barBottom + kSpacing : p.edgeMargin);
        // Set for toasts too. Snackbars come first in the list, so a second one in the band
        // continues from the running offset instead of going back to the edge.
        bandStarted[int(p.band)] = true;
        if (p.band == Band::Bottom) {
            offset -= p.geometry.height();
            p.geometry.moveTop(offset);
            offset -= kSpacing;
        } else {
            p.geometry.moveTop(offset);
            offset += p.geometry.height() + kSpacing;
        }
        p.widget->setGeometry(p.geometry);
        mask += p.geometry;
    }
    setMask(mask);
    // Qt treats an empty region as no mask at all, so an empty layer has to be hidden or it would
    // take input over its whole area.
    setVisible(!placed.isEmpty());
    if (!placed.isEmpty())
        raise();
}

} // namespace fw
