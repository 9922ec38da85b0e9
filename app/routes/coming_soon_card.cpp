/*
 * Lays out a card of badge, title, chip and note, with an optional back button, and keeps its
 * colours and fonts in step with the theme and text scale. The constructor builds the children
 * once, and one restyling pass sets all that depends on theme or scale, at first and after each
 * change. The size methods and the centring row work together so that the wrapped text gets its
 * height from the width the card really has.
 */
#include "routes/coming_soon_card.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "global/services/font_size_service.h"
#include "widgets/gradient_circle.h"
#include "widgets/not_found_page.h"
#include "widgets/pill_button.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int cardMaxWidth = 420;
// Space around the visible card for its shadow. It is added to both the width limit and the
// content margins, so 420 px is the card alone and the widget may grow to 420 + 16 + 16 = 452.
const QMargins shadowRoom(16, 16, 16, 20);

QFont sized(const QFont &base, qreal px, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(qRound(FontSizeService::scaled(px)));
    f.setWeight(weight);
    return f;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

ComingSoonCard::ComingSoonCard(QString featureName, bool withBack, QWidget *parent)
    : RoundedPanel(parent), m_featureName(std::move(featureName))
{
    setOuterMargins(shadowRoom);
    setMaximumWidth(cardMaxWidth + shadowRoom.left() + shadowRoom.right());
    setMinimumWidth(280);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(shadowRoom.left() + 32, shadowRoom.top() + 36, shadowRoom.right() + 32,
                            shadowRoom.bottom() + 32);
    col->setSpacing(0);

    m_badge = new GradientCircle(72, 1.0);
    m_badge->setGlyph(Icons::schedule);
    col->addWidget(m_badge, 0, Qt::AlignHCenter);
    col->addSpacing(20);

    m_title = new QLabel(m_featureName);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    col->addWidget(m_title);
    col->addSpacing(10);

    m_chip = new QLabel(QStringLiteral("即将上线"));
    m_chip->setAlignment(Qt::AlignCenter);
    // The style sheet in restyle() selects the chip by this name, so the two must change together.
    m_chip->setObjectName(QStringLiteral("comingChip"));
    col->addWidget(m_chip, 0, Qt::AlignHCenter);
    col->addSpacing(16);

    m_body = new QLabel(QStringLiteral("我们正在精心打磨「%1」，很快就能和你见面，敬请期待。").arg(m_featureName));
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    col->addWidget(m_body);

    if (withBack) {
        col->addSpacing(28);
        auto *back = new PillButton(QStringLiteral("返回上一页"), PillButton::Kind::filled, [] { NotFoundPage::goBack(); });
        back->setObjectName(QStringLiteral("backButton"));
        col->addWidget(back, 0, Qt::AlignHCenter);
    }

    // Must come after the children exist, since it uses the badge, title, chip and body without
    // null checks.
    restyle();
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
    ThemeWatch::onTextScaleChanged(this, [this] { restyle(); });
}

QSize ComingSoonCard::sizeHint() const
{
    const int w = maximumWidth();
    return {w, heightForWidth(w)};
}

int ComingSoonCard::heightForWidth(int width) const
{
    // A row offering 800 px still gets the height for 452, because the card will not grow past
    // that and its text wraps there.
    return RoundedPanel::heightForWidth(std::min(width, maximumWidth()));
}

QLayout *ComingSoonCard::centredRow()
{
    // The row has no parent yet; the caller must add it to a layout, which then gives the card its
    // parent widget.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The factor of 100 against 1 and 1 lets the card take nearly all the width until its maximum
    // stops it. In a 1000 px row it stays at 452, and the stretches share the other 548 as 274
    // each.
    row->addWidget(this, 100);
    row->addStretch(1);
    return row;
}

void ComingSoonCard::restyle()
{
    const bool dark = DesignTokens::isDark();
    Style style;
    style.fill = withOpacity(DesignTokens::cardColor(dark), dark ? 0.92 : 0.96);
    style.border = DesignTokens::cardBorder(dark);
    style.borderWidth = 1;
    style.radius = 24;
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::emphasis);
    setPanelStyle(style);

    m_badge->setColours({DesignTokens::primary(), DesignTokens::secondary()}, DesignTokens::cardColor(false));

    m_title->setFont(sized(font(), 22, QFont::Bold));
    setTextColour(m_title, DesignTokens::mainText(dark));
    m_body->setFont(sized(font(), 15, QFont::Normal));
    setTextColour(m_body, DesignTokens::secondaryText(dark));

    const QColor primary = DesignTokens::primary();
    const int chipPx = qRound(FontSizeService::scaled(13));
    m_chip->setFont(sized(font(), 13, QFont::DemiBold));
    const QColor chipText = dark ? primary.lighter(140) : primary;
    // HexArgb keeps the alpha of the tinted background, which a plain #RRGGBB name would drop. The
    // radius follows the scaled font: 13 px gives 13 / 2 + 6 = 12 in integer division.
    m_chip->setStyleSheet(QStringLiteral("QLabel#comingChip { background: %1; color: %2; border-radius: %3px;"
                                         " padding: 4px 14px; }")
                              .arg(withOpacity(primary, dark ? 0.22 : 0.12).name(QColor::HexArgb),
                                   chipText.name(QColor::HexArgb))
                              .arg(chipPx / 2 + 6));
}
