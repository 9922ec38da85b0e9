/*
 * Builds the strip at the top of an account screen and paints its right-hand pill by hand.
 * AuthTopBar puts the back button and the pill in one row with a stretch between them, and passes
 * their clicks on to the two callbacks. The pill measures its two texts with the same pair of
 * fonts in sizeHint and in paintEvent, so a change to the fonts has to reach both or the text no
 * longer fits its box.
 */
#include "widgets/account/auth_top_bar.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "widgets/account/account_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

AuthSwitchPill::AuthSwitchPill(const QString &question, const QString &link, QWidget *parent)
    : QAbstractButton(parent), m_question(question), m_link(link)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Painting uses the two parts; the joined text is what QAbstractButton itself knows, for
    // instance as its accessible name.
    setText(question + link);
}

QFont AuthSwitchPill::textFont() const
{
    QFont f = font();
    f.setPixelSize(AppFont::scaledPixels(14));
    return f;
}

QSize AuthSwitchPill::sizeHint() const
{
    QFont bold = textFont();
    bold.setBold(true);
    // Measured as two runs because the link is bold. With runs of 60 and 56 pixels the hint is 60
    // + 56 + 32 = 148 wide, which leaves 16 on each side once paintEvent centres the pair.
    const int w = QFontMetrics(textFont()).horizontalAdvance(m_question) + QFontMetrics(bold).horizontalAdvance(m_link);
    return {w + 32, 36};
}

void AuthSwitchPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The half-pixel inset keeps the one-pixel outline whole inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(shape, dark ? Palette::withAlpha(Qt::white, 20) : Palette::withAlpha(Qt::white, 220));
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawPath(shape);
    QFont normal = textFont();
    QFont bold = normal;
    bold.setBold(true);
    const int qw = QFontMetrics(normal).horizontalAdvance(m_question);
    const int lw = QFontMetrics(bold).horizontalAdvance(m_link);
    const qreal x = (width() - qw - lw) / 2.0;
    p.setFont(normal);
    p.setPen(DesignTokens::secondaryText(dark));
    TextPaint::draw(p, QRectF(x, 0, qw, height()), Qt::AlignVCenter | Qt::AlignLeft, m_question);
    p.setFont(bold);
    p.setPen(DesignTokens::primary());
    TextPaint::draw(p, QRectF(x + qw, 0, lw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_link);
}

AuthTopBar::AuthTopBar(const QString &question, const QString &link, std::function<void()> onBack,
                       std::function<void()> onSwitch, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 16, 8);
    m_back = new AccountIconButton(Icons::arrow_back, 22, 40, DesignTokens::mainText(DesignTokens::isDark()), this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_pill = new AuthSwitchPill(question, link, this);
    m_pill->setObjectName(QStringLiteral("switchPill"));
    row->addWidget(m_back);
    row->addStretch(1);
    row->addWidget(m_pill);
    // Calling an empty std::function throws, so a bar built without a callback needs this check.
    connect(m_back, &QAbstractButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    connect(m_pill, &QAbstractButton::clicked, this, [onSwitch] {
        if (onSwitch)
            onSwitch();
    });
}
