/*
 * Builds a header with a word count and a strip of three filter chips, and rebuilds the chips
 * whenever the count, a filter flag or the theme changes. A tap does not restyle a chip: it queues
 * a call on the controller, whose changed flags lead back to a rebuild. Because the chips are
 * replaced each time, the bar remembers by title how far each one's selection blend had got and
 * hands that to the successor. The chips also carry their title and selected state as a property
 * and an object name, which the query methods read back.
 */
#include "modules/learning_record/views/filter_bar.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/views/learning_record_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/selection_blend.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace P = LearningRecordPalette;

/// A filter chip: between plain (0) and selected (1) its fill, border and text blend.
class FilterChip : public TapArea {
public:
    FilterChip(QColor colour, bool dark) : m_colour(std::move(colour)), m_dark(dark) { }
    // Called for each step of the blend. The fill and border are mixed at paint time from the
    // stored value, while the label paints itself and so needs its palette changed here. The label
    // is null until the factory below has set it.
    void setShown(qreal shown)
    {
        m_shown = shown;
        if (m_label) {
            QPalette pal = m_label->palette();
            pal.setColor(
                QPalette::WindowText, SelectionBlend::mix(DesignTokens::mainText(m_dark), P::onFill(), m_shown));
            m_label->setPalette(pal);
        }
        update();
    }
    QLabel *m_label = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(SelectionBlend::mix(P::cardBorder(m_dark), m_colour, m_shown), 1));
        p.setBrush(SelectionBlend::mix(P::chipFill(m_dark), m_colour, m_shown));
        // The half-pixel inset keeps the 1 px outline inside the widget: at a height of 32 the
        // path runs from 0.5 to 31.5, so the stroke covers 0 to 1 and 31 to 32. Radius 16 is half
        // that height, which rounds the ends fully.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QColor m_colour;
    bool m_dark;
    qreal m_shown = 0;
};

// Builds a chip in its final look for the given state; the blend attached later only moves the
// colours. The object name and the title property set here are what the bar's lookups match on, so
// they must change together with those.
FilterChip *filterChip(
    const QString &title, bool selected, const QColor &colour, bool dark, std::function<void()> onTap)
{
    auto *chip = new FilterChip(colour, dark);
    chip->setObjectName(selected ? QStringLiteral("filterChipSelected") : QStringLiteral("filterChip"));
    chip->setProperty("chipTitle", title);
    chip->setFixedHeight(32);
    chip->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(6);
    if (selected) {
        QWidget *badge = FavoritesUi::panel(8, P::tint(P::onFill(), 0.3), Qt::transparent, 0);
        badge->setFixedSize(16, 16);
        auto *l = new QVBoxLayout(badge);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new GlyphIcon(Icons::check, 12, P::onFill()), 0, Qt::AlignCenter);
        row->addWidget(badge);
    }
    chip->m_label = FavoritesUi::label(
        title, 14, selected ? QFont::DemiBold : QFont::Normal, selected ? P::onFill() : DesignTokens::mainText(dark));
    row->addWidget(chip->m_label);
    chip->onTap = std::move(onTap);
    return chip;
}

} // namespace

FilterBar::FilterBar(LearningRecordController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("FilterBar"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 4);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    QWidget *bar = FavoritesUi::panel(2, DesignTokens::primary(), Qt::transparent, 0);
    bar->setFixedSize(4, 16);
    header->addWidget(bar);
    header->addWidget(FavoritesUi::label(QStringLiteral("筛选"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    header->addStretch(1);
    m_count = FavoritesUi::label(QString(), 13, QFont::Normal, DesignTokens::secondaryText(dark));
    m_count->setObjectName(QStringLiteral("filterCount"));
    header->addWidget(m_count);
    column->addLayout(header);
    auto *strip = new QWidget;
    m_chips = new QHBoxLayout(strip);
    m_chips->setContentsMargins(0, 2, 0, 2);
    m_chips->setSpacing(8);
    QScrollArea *scroll = makeTransparentScrollArea(strip, true);
    // The height is the chip's 32 plus the strip's margins of 2 above and 2 below; change one and
    // the others must follow.
    scroll->setFixedHeight(36);
    column->addWidget(scroll);
    if (m_controller) {
        LearningRecordController &c = *m_controller;
        fw::bindView(this,
            { c.totalCount.notifier(), c.masteredOnly.notifier(), c.reviewOnly.notifier(),
                ThemeWatch::themeNotifier() },
            [this] { _rebuild(); });
    }
    _rebuild();
}

QString FilterBar::countText() const
{
    return m_count->text();
}

QWidget *FilterBar::chip(const QString &title) const
{
    // The layout also holds a trailing stretch, whose item has no widget, hence the null test.
    for (int i = 0; i < m_chips->count(); ++i)
        if (QWidget *w = m_chips->itemAt(i)->widget(); w && w->property("chipTitle").toString() == title)
            return w;
    return nullptr;
}

QStringList FilterBar::selectedChips() const
{
    QStringList out;
    for (int i = 0; i < m_chips->count(); ++i)
        if (QWidget *w = m_chips->itemAt(i)->widget(); w && w->objectName() == QStringLiteral("filterChipSelected"))
            out << w->property("chipTitle").toString();
    return out;
}

void FilterBar::_rebuild()
{
    // Taking an item out of the layout does not remove its widget, so the old chip is hidden at
    // once and deleted when control returns to the event loop. From here on, lookups through the
    // layout no longer find it.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Without a controller the strip stays empty and the count keeps its last text.
    if (!m_controller)
        return;
    LearningRecordController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    m_count->setText(QStringLiteral("共 %1 个单词").arg(c.totalCount()));
    QPointer<LearningRecordController> guard = m_controller;
    // Queued: a tap rebuilds the very chip it landed on.
    const auto later = [guard](std::function<void(LearningRecordController &)> fn) {
        return [guard, fn] {
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, fn] {
                    if (guard)
                        fn(*guard);
                },
                Qt::QueuedConnection);
        };
    };
    // Built again on each change: each chip's blend runs on from how the last chip of its title showed.
    const auto add = [this](FilterChip *chip, bool selected) {
        const QString title = chip->property("chipTitle").toString();
        // Read before the blend is attached, because the blend's callback writes the same entry.
        // The -1 marks a title that has not been shown yet, for which there is nothing to resume.
        // If a rebuild comes while a chip stands at 0.4, its successor takes over from 0.4.
        const qreal before = m_chipShown.value(title, -1);
        m_shownChips[title] = chip;
        QPointer<FilterBar> bar(this);
        QPointer<FilterChip> self(chip);
        SelectionBlend *blend = SelectionBlend::attach(chip, selected, selected, [bar, self, title](qreal t) {
            if (!self)
                return;
            self->setShown(t);
            // A replaced chip can still be alive while it waits for deletion. Only the chip
            // currently registered for the title may record progress, or the old one would
            // overwrite its successor's value.
            if (bar && bar->m_shownChips.value(title) == self.data())
                bar->m_chipShown[title] = t;
        });
        if (before >= 0)
            blend->resumeFrom(before);
        m_chips->addWidget(chip);
    };
    // "全部" has no flag of its own: it is selected when both others are off. With masteredOnly true
    // and reviewOnly false, the three chips get false, true, false.
    const bool all = !c.masteredOnly() && !c.reviewOnly();
    add(filterChip(QStringLiteral("全部"), all, DesignTokens::primary(), dark,
            later([](LearningRecordController &r) { r.clearMasteredAndReviewFilters(); })),
        all);
    add(filterChip(QStringLiteral("已掌握"), c.masteredOnly(), P::masteredGreen(), dark,
            later([](LearningRecordController &r) { r.setMasteredOnly(true); })),
        c.masteredOnly());
    add(filterChip(QStringLiteral("需复习"), c.reviewOnly(), P::learningOrange(), dark,
            later([](LearningRecordController &r) { r.setReviewOnly(true); })),
        c.reviewOnly());
    m_chips->addStretch(1);
}
