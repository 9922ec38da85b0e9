/*
 * Builds the station search field with its clear button and, below it, the row of category chips.
 * Typed text and chip taps are only written to the shared RadioController. A chip changes its look
 * when the controller's selected category notifies it, not on the click itself, so a category set
 * elsewhere shows as well. The controller is held weakly and checked before use; without one the
 * widgets still appear but filter nothing.
 */
#include "modules/radio/views/radio_search_filter.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/views/radio_style.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

_RadioCategoryChip::_RadioCategoryChip(
    std::optional<RadioCategory> category_, QString label, IconName icon, QWidget *parent)
    : QAbstractButton(parent), category(category_), m_label(std::move(label)), m_icon(icon),
      m_controller(RadioController::to())
{
    setObjectName(QStringLiteral("radioCategoryChip"));
    setCursor(Qt::PointingHandCursor);
    setText(m_label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_controller)
            return;
        // On the chip without a category both branches give nullopt, so tapping it again leaves
        // the filter cleared.
        m_controller->setCategory(isChipSelected() ? std::nullopt : category);
    });
    // Starts at the end value, so a chip built while its category is selected appears selected at
    // once instead of blending in.
    m_progress = isChipSelected() ? 1.0 : 0.0;
    m_blend = new QVariantAnimation(this);
    m_blend->setDuration(blendMs);
    m_blend->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    if (m_controller)
        fw::bindView(this, { m_controller->selectedCategory.notifier() }, [this] { followSelection(); });
}

// Blends from the look the chip has now, not from a fixed end. A chip deselected at 0.4 runs from
// 0.4 to 0 over the full duration, without a jump.
void _RadioCategoryChip::followSelection()
{
    const qreal target = isChipSelected() ? 1.0 : 0.0;
    // qFuzzyCompare compares relatively and fails near zero, hence the + 1 on both sides. The
    // running check matters too: a blend towards 1 that still stands at 0 equals the new target 0,
    // yet must be turned round.
    if (qFuzzyCompare(m_progress + 1, target + 1) && m_blend->state() != QAbstractAnimation::Running)
        return;
    // start() does nothing on an animation that is already running, so it has to be stopped first.
    m_blend->stop();
    m_blend->setStartValue(m_progress);
    m_blend->setEndValue(target);
    m_blend->start();
}

// Two empty optionals compare equal, so the chip without a category is selected while no filter is
// set. Without a controller no chip is selected.
bool _RadioCategoryChip::isChipSelected() const
{
    return m_controller && m_controller->selectedCategory.value() == category;
}

QColor _RadioCategoryChip::chipColor() const
{
    return category ? RadioCategoryHelper::getColor(*category, DesignTokens::isDark()) : DesignTokens::primary();
}

QSize _RadioCategoryChip::sizeHint() const
{
    // Measured in bold, the selected look, so the width does not change when paintEvent switches
    // the weight. A label 60 px wide gives 16 + 18 + 6 + 60 + 16 = 116 px.
    const QFontMetrics metrics(AppFont::font(14, QFont::Bold));
    return { 16 + 18 + 6 + metrics.horizontalAdvance(m_label) + 16, 40 };
}

void _RadioCategoryChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const qreal t = m_progress;
    const QColor colour = chipColor();
    // The inset leaves room for the shadow. At a height of 40 the box spans 2 to 36 and the
    // shadow, moved down by 2 and grown by 1, spans 3 to 39, so it is not clipped.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -4);
    p.setPen(Qt::NoPen);
    // Alpha is blended along with the colour channels, because the resting fill is translucent.
    const auto mix = [t](const QColor &from, const QColor &to) {
        return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
            from.greenF() + (to.greenF() - from.greenF()) * t, from.blueF() + (to.blueF() - from.blueF()) * t,
            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
    };
    if (t > 0) {
        p.setBrush(RadioStyle::withAlpha(colour, 0.25 * t));
        p.drawRoundedRect(box.translated(0, 2).adjusted(-1, -1, 1, 1), 13, 13);
    }
    p.setBrush(mix(dark ? RadioStyle::white(0.12) : RadioStyle::black(0.03), colour));
    p.drawRoundedRect(box, 12, 12);
    const QColor content = mix(RadioStyle::grey(), RadioStyle::white());
    AppIcon::paint(p, m_icon, QRectF(box.left() + 14, box.center().y() - 9, 18, 18), content);
    p.setPen(content);
    // The weight cannot be blended, so it switches at the halfway point.
    p.setFont(AppFont::font(14, t >= 0.5 ? QFont::Bold : QFont::Normal));
    TextPaint::draw(p, QRectF(box.left() + 38, box.top(), box.width() - 44, box.height()),
        Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

RadioSearchFilter::RadioSearchFilter(bool isTablet, QWidget *parent)
    : QWidget(parent), m_controller(RadioController::to())
{
    setObjectName(QStringLiteral("RadioSearchFilter"));
    const int side = isTablet ? 24 : 20;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(side, 12, side, 8);
    column->setSpacing(12);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(14, 0, 8, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(new GlyphIcon(Icons::search, 22, DesignTokens::primary()));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("radioSearchField"));
    m_field->setPlaceholderText(QStringLiteral("搜索您感兴趣的电台..."));
    m_field->setFrame(false);
    m_field->setFont(AppFont::font(15));
    ThemeWatch::styled(m_field, [field = m_field] {
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                 .arg(RadioStyle::mainText(DesignTokens::isDark()).name(QColor::HexArgb)));
    });
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::PlaceholderText, RadioStyle::grey());
    m_field->setPalette(pal);
    rowLayout->addWidget(m_field, 1);
    m_clear = new GlyphButton(Icons::cancel, 20, RadioStyle::grey(), 32);
    m_clear->setObjectName(QStringLiteral("radioSearchClear"));
    rowLayout->addWidget(m_clear);
    auto *glass = new OptimizedFrostedGlass(row, std::nullopt, 16);
    glass->setFixedHeight(52);
    column->addWidget(glass);

    // The stored query is filled in before textChanged is connected, so restoring it does not
    // write it back to the controller.
    if (m_controller)
        m_field->setText(m_controller->searchQuery.value());
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_controller)
            m_controller->setSearchQuery(text);
        refresh();
    });
    connect(m_clear, &GlyphButton::clicked, this, [this] {
        m_field->clear();
        // clear() emits textChanged only if the field held text. This call also empties a query
        // that the field does not show.
        if (m_controller)
            m_controller->setSearchQuery(QString());
        refresh();
    });

    auto *heading = new QLabel(QStringLiteral("探索分类"));
    AppFont::setScaledFont(heading, 17, QFont::Bold);
    ThemeWatch::followColour(heading, QPalette::WindowText, &RadioStyle::mainText);
    column->addWidget(heading);

    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(10);
    // The chips get their parent from the layout below; m_chips only refers to them.
    m_chips << new _RadioCategoryChip(std::nullopt, QStringLiteral("全部电台"), Icons::waves);
    for (RadioCategory category : allRadioCategories())
        m_chips << new _RadioCategoryChip(
            category, RadioCategoryHelper::getLabel(category), RadioStyle::categoryIcon(category));
    for (_RadioCategoryChip *chip : m_chips)
        chipRow->addWidget(chip);
    // Takes up the spare width, so a short row stays at the left.
    chipRow->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("radioChipScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(chips);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(44);
    makeSeeThrough(scroll);
    column->addWidget(scroll);
    refresh();
}

// Reads the query back from the controller and not from the field, so handlers must call
// setSearchQuery() first. Without a controller the button stays hidden.
void RadioSearchFilter::refresh()
{
    m_clear->setVisible(m_controller && !m_controller->searchQuery.value().isEmpty());
}
