/*
 * Builds the brush toolbar and the three popovers that edit brush size, colour and opacity. The
 * items keep no copy of the brush settings: their faces read the practice controller at paint
 * time, and a change notification or theme switch just asks for a repaint. Each popover writes to
 * the controller, whose notifier then refreshes the value or mark shown. Callbacks hold the
 * controller through a `QPointer`, so once it is gone they do nothing or paint a default.
 */
#include "modules/handwriting/widgets/practice_toolbar.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "modules/handwriting/handwriting_palette.h"
#include "modules/handwriting/handwriting_practice_controller.h"
#include "modules/handwriting/widgets/handwriting_sheet.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/wrap_row.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>

#include <functional>

namespace {

/// One toolbar item: a 24-px icon (or what `paintFace` draws) in a 44-px box, tinted when selected.
class PracticeToolItem : public QAbstractButton {
public:
    // `selected` may be empty for an item that is never shown as selected, but `paintFace` is
    // called on every paint and must hold a function.
    PracticeToolItem(std::function<void(QPainter &, const QRectF &)> paintFace, std::function<bool()> selected)
        : m_paintFace(std::move(paintFace)), m_selected(std::move(selected))
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
    }
    bool isSelected() const { return m_selected && m_selected(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isSelected() || isDown()) {
            QColor tint = DesignTokens::primary();
            // Being selected wins over being pressed, so a pressed selected item keeps the
            // stronger tint.
            tint.setAlphaF(isSelected() ? 0.15f : 0.08f);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        // Insets of 10 leave the 24-px face in the middle of the 44-px box.
        m_paintFace(p, QRectF(rect()).adjusted(10, 10, -10, -10));
    }

private:
    std::function<void(QPainter &, const QRectF &)> m_paintFace;
    std::function<bool()> m_selected;
};

QColor practiceToolColour(bool selected)
{
    return selected ? DesignTokens::primary() : HandwritingPalette::toolIdle(DesignTokens::isDark());
}

QLabel *practiceValueLabel()
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("practicePopoverValue"));
    AppFont::setScaledFont(label, 16, QFont::Bold);
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
    label->setPalette(pal);
    return label;
}

} // namespace

// Works without a controller too: the items are still built and painted, but nothing is bound to
// it and clicks have no effect.
PracticeToolbar::PracticeToolbar(HandwritingPracticeController *controller, bool vertical, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_vertical(vertical)
{
    setObjectName(QStringLiteral("PracticeToolbar"));
    auto *outer = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QWidget;
    auto *row = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, strip);
    row->setContentsMargins(vertical ? 0 : 16, vertical ? 16 : 0, vertical ? 0 : 16, vertical ? 16 : 0);
    row->setSpacing(16);
    // With the matching stretch after the items, this centres them when the strip is longer than
    // they need.
    row->addStretch(1);

    // The faces below outlive this constructor, so they capture this guarded pointer instead of
    // the raw one.
    QPointer<HandwritingPracticeController> c(controller);
    auto *size = new PracticeToolItem(
        [](QPainter &p, const QRectF &r) { AppIcon::paint(p, Icons::line_weight, r, practiceToolColour(false)); }, {});
    auto *colour = new PracticeToolItem(
        [c](QPainter &p, const QRectF &r) {
            QColor ring = DesignTokens::primary();
            ring.setAlphaF(0.2f);
            p.setPen(QPen(ring, 2));
            p.setBrush(c ? c->brushColor() : HandwritingPalette::defaultInk());
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
        },
        {});
    auto *opacity = new PracticeToolItem(
        [](QPainter &p, const QRectF &r) { AppIcon::paint(p, Icons::opacity, r, practiceToolColour(false)); }, {});
    // The one item with a `selected` test; its icon, colour and tint all follow the same flag.
    auto *grid = new PracticeToolItem(
        [c](QPainter &p, const QRectF &r) {
            const bool on = c && c->showGrid();
            AppIcon::paint(p, on ? Icons::grid_on : Icons::grid_off, r, practiceToolColour(on));
        },
        [c] { return c && c->showGrid(); });
    size->setObjectName(QStringLiteral("practiceToolSize"));
    colour->setObjectName(QStringLiteral("practiceToolColour"));
    opacity->setObjectName(QStringLiteral("practiceToolOpacity"));
    grid->setObjectName(QStringLiteral("practiceToolGrid"));
    size->setToolTip(QStringLiteral("笔刷粗细"));
    colour->setToolTip(QStringLiteral("墨水颜色"));
    opacity->setToolTip(QStringLiteral("笔刷透明度"));
    grid->setToolTip(QStringLiteral("参考网格"));
    // The order here fixes the indices of `item`: 0 size, 1 colour, 2 opacity, 3 grid.
    m_items = { size, colour, opacity, grid };
    for (QWidget *item : m_items)
        row->addWidget(item, 0, Qt::AlignCenter);
    row->addStretch(1);
    connect(size, &QAbstractButton::clicked, this, [this] { openBrushSizePopover(); });
    connect(colour, &QAbstractButton::clicked, this, [this] { openColorPopover(); });
    connect(opacity, &QAbstractButton::clicked, this, [this] { openOpacityPopover(); });
    connect(grid, &QAbstractButton::clicked, this, [c] {
        if (c)
            c->toggleGrid();
    });

    // Lets the items scroll when the page is too small for them; the sizes set below keep the
    // 44-px boxes from being cut across the strip.
    QScrollArea *scroller = makeTransparentScrollArea(strip, !vertical);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (vertical)
        scroller->setMinimumWidth(44);
    else
        scroller->setFixedHeight(48);
    outer->addWidget(scroller);

    // The faces depend on the brush colour and the grid flag alone, so size and opacity changes
    // need no repaint.
    if (controller)
        fw::bindView(this, { controller->brushColor.notifier(), controller->showGrid.notifier() }, [this] {
            for (QWidget *item : m_items)
                item->update();
        });
    ThemeWatch::onThemeChanged(this, [this] {
        for (QWidget *item : m_items)
            item->update();
    });
}

QWidget *PracticeToolbar::item(int index) const
{
    // An index out of range gives null, as `QList::value` returns a default pointer.
    return m_items.value(index);
}

void PracticeToolbar::openBrushSizePopover()
{
    if (!m_controller)
        return;
    // No parent is set: `present` hands the sheet to the modal layer or deletes it.
    auto *sheet = new HandwritingSheet(QStringLiteral("笔刷粗细"), 24, false, 16);
    sheet->setObjectName(QStringLiteral("practiceSizePopover"));
    QPointer<HandwritingPracticeController> c(m_controller);
    auto *slider = new QSlider(Qt::Horizontal);
    // The range is set before the value, which would otherwise be clamped to the default 0 to 99,
    // and both precede the connection, so opening the popover writes nothing back to the
    // controller.
    slider->setRange(
        int(HandwritingPracticeController::minBrushSize), int(HandwritingPracticeController::maxBrushSize));
    slider->setValue(qRound(m_controller->brushSize()));
    QLabel *value = practiceValueLabel();
    // Reads the controller rather than the slider, so the label shows what was really stored.
    auto sync = [c, value] {
        if (c)
            value->setText(QStringLiteral("%1 pt").arg(int(c->brushSize())));
    };
    connect(slider, &QSlider::valueChanged, slider, [c](int v) {
        if (c)
            c->changeBrushSize(v);
    });
    fw::bindView(sheet, { m_controller->brushSize.notifier() }, sync);
    sync();
    sheet->content()->addWidget(slider);
    sheet->content()->addSpacing(8);
    sheet->content()->addWidget(value);
    HandwritingSheet::present(sheet, QStringLiteral("PracticeToolbar.size"));
}

void PracticeToolbar::openColorPopover()
{
    if (!m_controller)
        return;
    auto *sheet = new HandwritingSheet(QStringLiteral("墨水颜色"), 24, false, 16);
    sheet->setObjectName(QStringLiteral("practiceColourPopover"));
    QPointer<HandwritingPracticeController> c(m_controller);
    auto *wrap = new WrapRow(12, 12);
    for (const QColor &colour : m_controller->colorPalette) {
        auto *disc = new PracticeToolItem(
            [colour, c](QPainter &p, const QRectF &r) {
                // Growing the 24-px face by 6 on each side gives a 36-px disc, leaving 4 px of the
                // box around it for the ring and the shadow.
                const QRectF circle = r.adjusted(-6, -6, 6, 6);
                p.setPen(Qt::NoPen);
                p.setBrush(HandwritingPalette::shade(0.08));
                p.drawEllipse(circle.translated(0, 1));
                // The mark compares exact colours, so a brush colour outside the palette marks no
                // disc.
                const bool chosen = c && c->brushColor() == colour;
                p.setPen(QPen(chosen ? DesignTokens::primary() : HandwritingPalette::white(), 2));
                p.setBrush(colour);
                p.drawEllipse(circle);
            },
            {});
        disc->setObjectName(QStringLiteral("brushDisc_") + colour.name());
        // The popover stays open, so the mark moves at once.
        connect(disc, &QAbstractButton::clicked, disc, [c, colour] {
            if (c)
                c->changeBrushColor(colour);
        });
        // Each disc listens for itself, so the old choice loses its ring as the new one gains it.
        fw::bindView(disc, { m_controller->brushColor.notifier() }, [disc] { disc->update(); });
        wrap->addWidget(disc);
    }
    sheet->content()->addWidget(wrap);
    HandwritingSheet::present(sheet, QStringLiteral("PracticeToolbar.colour"));
}

void PracticeToolbar::openOpacityPopover()
{
    if (!m_controller)
        return;
    auto *sheet = new HandwritingSheet(QStringLiteral("笔刷透明度"), 24, false, 16);
    sheet->setObjectName(QStringLiteral("practiceOpacityPopover"));
    QPointer<HandwritingPracticeController> c(m_controller);
    auto *slider = new QSlider(Qt::Horizontal);
    // Positions stand for tenths: 7 means an opacity of 0.7. Starting at 1 keeps this slider from
    // making the brush fully transparent.
    slider->setRange(1, 10);
    slider->setValue(qRound(m_controller->brushOpacity() * 10));
    QLabel *value = practiceValueLabel();
    // The tiny addition guards the cut to a whole number: 0.29 * 100 comes out just below 29 and
    // would read 28 %.
    auto sync = [c, value] {
        if (c)
            value->setText(QStringLiteral("%1 %").arg(int(c->brushOpacity() * 100 + 1e-6)));
    };
    // Dividing by 10.0 keeps the fraction; an integer division would give 0 for every position
    // below 10.
    connect(slider, &QSlider::valueChanged, slider, [c](int v) {
        if (c)
            c->changeBrushOpacity(v / 10.0);
    });
    fw::bindView(sheet, { m_controller->brushOpacity.notifier() }, sync);
    sync();
    sheet->content()->addWidget(slider);
    sheet->content()->addSpacing(8);
    sheet->content()->addWidget(value);
    HandwritingSheet::present(sheet, QStringLiteral("PracticeToolbar.opacity"));
}
