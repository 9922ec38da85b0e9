#include "modules/learning_record/views/filter_bar.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/views/learning_record_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace P = LearningRecordPalette;

QWidget *filterChip(const QString &title, bool selected, const QColor &colour, bool dark, std::function<void()> onTap)
{
    auto *chip = new TapArea;
    chip->setObjectName(selected ? QStringLiteral("filterChipSelected") : QStringLiteral("filterChip"));
    chip->setProperty("chipTitle", title);
    chip->setFixedHeight(32);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                            .arg(chip->objectName(), (selected ? colour : P::chipFill(dark)).name(QColor::HexArgb),
                                (selected ? colour : P::cardBorder(dark)).name(QColor::HexArgb)));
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
    row->addWidget(FavoritesUi::label(
        title, 14, selected ? QFont::DemiBold : QFont::Normal, selected ? P::onFill() : DesignTokens::mainText(dark)));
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
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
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
    m_chips->addWidget(filterChip(QStringLiteral("全部"), !c.masteredOnly() && !c.reviewOnly(), DesignTokens::primary(),
        dark, later([](LearningRecordController &r) { r.clearMasteredAndReviewFilters(); })));
    m_chips->addWidget(filterChip(QStringLiteral("已掌握"), c.masteredOnly(), P::masteredGreen(), dark,
        later([](LearningRecordController &r) { r.setMasteredOnly(true); })));
    m_chips->addWidget(filterChip(QStringLiteral("需复习"), c.reviewOnly(), P::learningOrange(), dark,
        later([](LearningRecordController &r) { r.setReviewOnly(true); })));
    m_chips->addStretch(1);
}
