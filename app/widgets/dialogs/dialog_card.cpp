/*
 * Provides the shared frame of the dialogs: a fixed-width widget that paints a shadowed card and
 * lays out its content in one column inside it. A derived class fills the column and then calls
 * addButtons, after which clicks and Enter end in the cancelled or confirmed signal. The card
 * never closes itself; that is left to whoever receives the signals. The shadow reach and the
 * overhang, both fixed at construction, tie the margins, the card rectangle and the painting
 * together.
 */
#include "widgets/dialogs/dialog_card.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include "design/app_font.h"
#include "design/box_shadow.h"
#include "widgets/dialogs/dialog_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kDialogCardPadding = DialogCard::contentPadding;
constexpr int kButtonGap = 12;
constexpr qreal kDialogCardShadowBlur = 24;
constexpr qreal kDialogCardShadowOffsetY = 8;

QList<BoxShadow> cardShadow(const QColor &colour)
{
    return { BoxShadow{ colour, kDialogCardShadowBlur, QPointF(0, kDialogCardShadowOffsetY), 0 } };
}
} // namespace

DialogCard::DialogCard(const DialogPalette &palette, int topOverhang, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_overhang(topOverhang),
      m_reach(int(std::ceil(BoxShadowPainter::reach(cardShadow(palette.cardShadow)))))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The shadow needs room inside the widget, so the reach is added on both sides. The content
    // keeps 360 - 2 * 24 = 312 pixels whatever the reach is.
    setFixedWidth(cardWidth + 2 * m_reach);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(m_reach + kDialogCardPadding, m_reach + m_overhang + kDialogCardPadding,
        m_reach + kDialogCardPadding, m_reach + kDialogCardPadding);
    m_column->setSpacing(0);
    ThemeWatch::onThemeChanged(this, [this] {
        // The old palette is kept because the labels are matched by the colours it gave them.
        const DialogPalette was = m_palette;
        m_palette = was.now();
        // Texts a dialog coloured from its palette take the same colour of the new one, however
        // the dialog built them.
        for (QLabel *label : findChildren<QLabel *>()) {
            // A label without a palette of its own inherits its colour, and setting one here would
            // cut it off from its parent.
            if (!label->testAttribute(Qt::WA_SetPalette))
                continue;
            const QColor ink = label->palette().color(QPalette::WindowText);
            for (QColor DialogPalette::*member :
                { &DialogPalette::title, &DialogPalette::body, &DialogPalette::secondaryLabel }) {
                if (ink == was.*member) {
                    QPalette pal = label->palette();
                    pal.setColor(QPalette::WindowText, m_palette.*member);
                    label->setPalette(pal);
                    // The first match wins: if two roles shared a colour in the old palette, the
                    // label takes the new colour of the earlier role in the list.
                    break;
                }
            }
        }
        update();
    });
}

QRect DialogCard::cardRect() const
{
    // Must agree with the column margins set in the constructor. With a reach of 32 and an
    // overhang of 36, a widget of 424 by 400 holds a card at (32, 68) of 360 by 300.
    return QRect(m_reach, m_reach + m_overhang, width() - 2 * m_reach, height() - 2 * m_reach - m_overhang);
}

void DialogCard::addButtons(DialogButton *cancel, DialogButton *confirm)
{
    m_cancel = cancel;
    m_confirm = confirm;
    cancel->setObjectName(QStringLiteral("cancelButton"));
    confirm->setObjectName(QStringLiteral("confirmButton"));
    auto *row = new QHBoxLayout;
    row->setSpacing(kButtonGap);
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    // Adding the row to the installed column makes both buttons children of the card. Neither
    // pointer may be null.
    m_column->addLayout(row);
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT cancelled(); });
    connect(confirm, &QAbstractButton::clicked, this, [this] { Q_EMIT confirmed(); });
}

void DialogCard::setBusy(bool busy)
{
    // Does nothing before addButtons has run. Disabled buttons also stop Enter, as keyPressEvent
    // checks the target's state.
    for (DialogButton *button : { m_cancel, m_confirm }) {
        if (button)
            button->setEnabled(!busy);
    }
}

QSize DialogCard::sizeHint() const
{
    // Wrapped labels grow taller as the width shrinks, so the height is asked for at the card's
    // fixed width.
    const int h = m_column->hasHeightForWidth() ? m_column->heightForWidth(width()) : m_column->sizeHint().height();
    return { width(), h };
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    BoxShadowPainter::paint(painter, card, cardRadius, cardShadow(m_palette.cardShadow));
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(shape, m_palette.card);
}

void DialogCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->ignore();
        return;
    }
    // Accepted even when the target is disabled, so Enter on a busy card does not travel on to the
    // parent.
    event->accept();
    auto *focused = qobject_cast<DialogButton *>(QApplication::focusWidget());
    DialogButton *target = (focused == m_cancel || focused == m_confirm) ? focused : m_confirm;
    if (target && target->isEnabled())
        target->click();
}

QLabel *DialogCard::textLabel(
    const QString &text, const QString &name, int pixelSize, int weight, const QColor &colour, Qt::Alignment alignment)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // QLabel would otherwise detect markup in the text and render it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    QFont f = label->font();
    f.setWeight(QFont::Weight(weight));
    AppFont::setScaledFont(label, f, pixelSize);
    ThemeWatch::followColour(
        label, QPalette::WindowText, DialogPalette::forMode(DesignTokens::isDark()).tokenOf(colour));
    return label;
}
