/*
 * Shows a loader and a one-line message centred in a rounded, theme-coloured box. The constructor
 * fixes the width and builds the row, then restyle() sets the label's colour and cut text, and
 * runs again on each theme change. paintEvent draws the box itself and reads the theme at every
 * paint. Both restyle() and paintEvent take the box from boxRect(), which leaves the margin
 * unpainted.
 */
#include "widgets/search_loading_widget.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "widgets/loading_animation.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr QRgb grey100 = Palette::grey100, grey300 = Palette::grey300, grey700 = Palette::grey700,
               grey800 = Palette::grey800;
}

SearchLoadingWidget::SearchLoadingWidget(const QString &message, int width, std::optional<QMargins> margin,
                                         std::optional<QMargins> insets, QWidget *parent)
    : QWidget(parent)
    , m_margin(margin.value_or(QMargins(0, 12, 0, 0)))
    , m_message(message)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // `width` is the width of the box, so the side margins are added on top. This has to come
    // before restyle(), which measures the room for the text from the widget's current width.
    setFixedWidth(width + m_margin.left() + m_margin.right());
    auto *row = new QHBoxLayout(this);
    // The layout counts from the widget's edge, so the margin and the insets add up: with both
    // defaults the content starts 12 + 12 = 24 px from the top and 16 px from the left.
    row->setContentsMargins(m_margin + insets.value_or(QMargins(16, 12, 16, 12)));
    row->setSpacing(12);
    row->addStretch(1);
    auto *loader = new LoadingAnimation(LoadingType::gif, LoadingSize::small);
    loader->setFixedSize(24, 24);
    row->addWidget(loader);
    m_label = new QLabel;
    m_label->setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    m_label->setFont(f);
    m_label->setMinimumWidth(0);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_label, 0);
    row->addStretch(1);
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
    // Needs m_label to exist, as restyle() uses it without a check.
    restyle();
    if (ProgressSpinner *spinner = loader->spinner()) {
        spinner->setArcColor(DesignTokens::isDark() ? QColor(Palette::flatPurple) : QColor(Palette::blue500));
        spinner->setTrackColor(Qt::transparent);
    }
}

QRect SearchLoadingWidget::boxRect() const
{
    return rect().marginsRemoved(m_margin);
}

void SearchLoadingWidget::restyle()
{
    const bool dark = DesignTokens::isDark();
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(dark ? grey300 : grey700));
    m_label->setPalette(pal);
    // One line, cut with an ellipsis when the box is too narrow.
    const int room = boxRect().width() - 16 * 2 - 24 - 12;
    // With the default insets, a box 200 px wide leaves 200 - 32 - 24 - 12 = 132 px for the text.
    // The cut is made from m_message, which keeps the full wording, and not from the label's
    // already shortened text.
    m_label->setText(QFontMetrics(m_label->font()).elidedText(m_message, Qt::ElideRight, qMax(0, room)));
    update();
}

void SearchLoadingWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // Half a pixel in on each side puts the 1 px outline on whole pixels inside the box.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(dark ? withOpacity(QColor::fromRgba(grey700), 0.3) : withOpacity(QColor::fromRgba(grey300), 0.5), 1));
    p.setBrush(dark ? withOpacity(QColor::fromRgba(grey800), 0.3) : withOpacity(QColor::fromRgba(grey100), 0.8));
    p.drawRoundedRect(box, 12, 12);
}
