/*
 * Lets the user enter a source text, choose both languages and start a translation, and draws the
 * panel shown in place of a result. Typed text goes from the field into the controller's text,
 * then updateSourceTextStatus() is called; the word count and emptiness come back through
 * notifiers and refresh the chip and the floating buttons. The translate button reads the same
 * emptiness plus the translating flag in _sync(), which sets text, enabled state and two
 * animations whose values paintEvent() turns into colours, shadow, scale and opacity. The card and
 * the button hold the controller through a QPointer, so their callbacks do nothing once it is
 * gone.
 */
#include "modules/translate/widgets/translate_input_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/observable.h"
#include "modules/text_check/widgets/text_tool_parts.h"
#include "modules/translate/models/supported_language.h"
#include "modules/translate/translate_controller.h"
#include "modules/translate/translate_palette.h"
#include "modules/translate/widgets/translate_language_sheet.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/grow_with_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/rounded_panel.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

namespace Parts = TextToolParts;

/// A language selector: the side's caption above the language's name and an unfold mark.
QPushButton *translateSelector(const QString &caption, QLabel **name, bool dark)
{
    // The name label is created empty and handed back through the name pointer, which must not be
    // null; the caller fills it once it knows the language. It sits in this button's layout, so
    // the button owns it.
    auto *button = new QPushButton;
    button->setCursor(Qt::PointingHandCursor);
    QColor ground = DesignTokens::primary();
    ground.setAlphaF(dark ? 0.16 : 0.07);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 14px; }").arg(Parts::css(ground)));
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(14, 6, 10, 6);
    column->setSpacing(2);
    QLabel *captionLabel = Parts::label(caption, 11, QFont::Normal, DesignTokens::secondaryText(dark), false);
    // Labels and the mark let mouse events through, so a press anywhere on them reaches the button
    // itself and gives one click.
    captionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(captionLabel);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    *name = Parts::label(QString(), 15, QFont::Bold, DesignTokens::mainText(dark), false);
    (*name)->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(*name, 1);
    auto *unfold = new GlyphIcon(Icons::unfold_more, 20, DesignTokens::secondaryText(dark));
    unfold->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(unfold);
    column->addLayout(line);
    // A QPushButton takes its own size hint from its text and icon, and neither is set here, so
    // the size has to be arranged separately for the layout inside it.
    GrowWithText::sizeOfLayout(button, 58);
    return button;
}

GlyphButton *translateFloatingButton(IconName icon, const QString &name, bool dark)
{
    auto *button = new GlyphButton(icon, 16, DesignTokens::secondaryText(dark), 30);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString translateFieldStyle(bool dark)
{
    // The transparent ground lets the card show through; without it the field would paint its own
    // base colour as a box.
    return QStringLiteral("QPlainTextEdit { color: %1; background: transparent; border: none; }")
        .arg(Parts::css(DesignTokens::mainText(dark)));
}

} // namespace

// ---- Input card -------------------------------------------------------------------------------

TranslateInputCard::TranslateInputCard(TranslateController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("TranslateInputCard"));
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(Parts::card(dark, &column));
    column->setSpacing(14);

    auto *languages = new QHBoxLayout;
    languages->setSpacing(10);
    // These two labels are not members. The language binding further down captures them, and that
    // is how later language changes reach them.
    QLabel *sourceName = nullptr;
    QLabel *targetName = nullptr;
    m_source = translateSelector(QStringLiteral("源语言"), &sourceName, dark);
    m_source->setObjectName(QStringLiteral("translateSourceSelector"));
    m_target = translateSelector(QStringLiteral("目标语言"), &targetName, dark);
    m_target->setObjectName(QStringLiteral("translateTargetSelector"));
    sourceName->setObjectName(QStringLiteral("translateSourceName"));
    targetName->setObjectName(QStringLiteral("translateTargetName"));
    m_swap = new GlyphButton(Icons::swap_horiz, 22, DesignTokens::primary(), 44);
    m_swap->setObjectName(QStringLiteral("translateSwap"));
    m_swap->setToolTip(QStringLiteral("交换语言"));
    m_swap->setCursor(Qt::PointingHandCursor);
    // Equal stretch gives both selectors the same share of the width, which keeps the swap button
    // in the middle whatever the length of the names.
    languages->addWidget(m_source, 1);
    languages->addWidget(m_swap);
    languages->addWidget(m_target, 1);
    column->addLayout(languages);

    m_fieldBox = new QWidget;
    auto *fieldLayout = new QVBoxLayout(m_fieldBox);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("translateSourceField"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(QStringLiteral("在此输入或粘贴文本..."));
    // No scroll bar is needed because _fitField() makes the field as tall as its text.
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setStyleSheet(translateFieldStyle(dark));
    AppFont::setScaledFont(m_field, 16);
    // Loaded before textChanged is connected below, so filling the field from the controller does
    // not write the same text back to it.
    m_field->setPlainText(controller.sourceTextController.text());
    fieldLayout->addWidget(m_field);
    // A child of the box but left out of its layout, so the row floats over the field rather than
    // taking space above it. _placeFloatingButtons() must therefore position it by hand.
    m_floating = new QWidget(m_fieldBox);
    auto *floatingRow = new QHBoxLayout(m_floating);
    floatingRow->setContentsMargins(0, 0, 0, 0);
    floatingRow->setSpacing(6);
    m_copy = translateFloatingButton(Icons::content_copy, QStringLiteral("translateCopySource"), dark);
    m_clear = translateFloatingButton(Icons::close, QStringLiteral("translateClearSource"), dark);
    floatingRow->addWidget(m_copy);
    floatingRow->addWidget(m_clear);
    m_floating->adjustSize();
    // The box's width decides both where the floating row goes and how the text wraps, so its
    // resizes are watched in eventFilter().
    m_fieldBox->installEventFilter(this);
    column->addWidget(m_fieldBox);

    m_chip = Parts::label(QString(), 12, QFont::DemiBold, DesignTokens::primary(), false);
    m_chip->setObjectName(QStringLiteral("translateWordChip"));
    column->addWidget(m_chip, 0, Qt::AlignLeft);

    // Captured by value in the slots below. The connections end with the card, while this guard
    // covers a controller that is destroyed first.
    QPointer<TranslateController> c(m_controller);
    connect(m_source, &QPushButton::clicked, this, [c] {
        if (c)
            _showLanguageSelector(*c, true);
    });
    connect(m_target, &QPushButton::clicked, this, [c] {
        if (c)
            _showLanguageSelector(*c, false);
    });
    connect(m_swap, &GlyphButton::clicked, this, [c] {
        if (c)
            c->swapLanguages();
    });
    connect(m_copy, &GlyphButton::clicked, this, [c] {
        if (!c)
            return;
        QGuiApplication::clipboard()->setText(c->sourceTextController.text());
        ToastUtils::showSuccess(QStringLiteral("已复制原文"));
    });
    connect(m_clear, &GlyphButton::clicked, this, [c] {
        if (c)
            c->executeClearInput();
    });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this, c] {
        if (!c)
            return;
        // The text is stored before the status call, so that call works on the new text. If the
        // controller reports the change back, the slot below finds field and controller equal and
        // stops there.
        c->sourceTextController.setText(m_field->toPlainText());
        c->updateSourceTextStatus();
        _fitField();
    });
    // The way back, for text set from elsewhere than the field. The comparison matters:
    // setPlainText() puts the cursor at the start and clears the undo history, so without it
    // typing could lose its place on each key. Typing "a" stores "a", the field already holds "a",
    // and nothing is reset.
    connect(&controller.sourceTextController, &TextInputController::textChanged, m_field, [this](const QString &text) {
        if (m_field->toPlainText() != text)
            m_field->setPlainText(text);
    });
    fw::bindView(this, { controller.sourceLanguage.notifier(), controller.targetLanguage.notifier() },
        [this, sourceName, targetName] {
            if (!m_controller)
                return;
            sourceName->setText(SupportedLanguage::displayName(m_controller->sourceLanguage()));
            targetName->setText(SupportedLanguage::displayName(m_controller->targetLanguage()));
        });
    // The names are filled once directly, so the first display does not depend on the binding
    // running before a change.
    sourceName->setText(SupportedLanguage::displayName(controller.sourceLanguage()));
    targetName->setText(SupportedLanguage::displayName(controller.targetLanguage()));
    fw::bindView(
        this, { controller.isSourceTextEmpty.notifier(), controller.wordCount.notifier() }, [this] { _syncText(); });
    _syncText();
    // The card has no final width yet, so this height is provisional; the box's first resize fits
    // it again with the real wrapping.
    _fitField();
}

void TranslateInputCard::_showLanguageSelector(TranslateController &controller, bool isSource)
{
    // The sheet writes the choice to the controller itself, so its pointer is not needed here. The
    // new name arrives through the language notifiers.
    TranslateLanguageSheet::present(controller, isSource);
}

bool TranslateInputCard::eventFilter(QObject *watched, QEvent *event)
{
    // A new field height can resize the box and bring control back here; that ends because
    // _fitField() leaves a height that already fits alone. The event is never swallowed, so the
    // box still handles its own resize.
    if (watched == m_fieldBox && event->type() == QEvent::Resize) {
        _placeFloatingButtons();
        _fitField();
    }
    return QWidget::eventFilter(watched, event);
}

void TranslateInputCard::_placeFloatingButtons()
{
    // The row's size must be settled first, as its width gives the position: in a box 320 wide, a
    // row 66 wide goes to x = 254. Raising it keeps it above the field, its sibling.
    m_floating->adjustSize();
    m_floating->move(m_fieldBox->width() - m_floating->width(), 0);
    m_floating->raise();
}

void TranslateInputCard::_fitField()
{
    // At least six lines, then as tall as the text: the page scrolls, not the field.
    const int line = QFontMetrics(m_field->font()).lineSpacing();
    // The layout of a QPlainTextEdit reports its height in lines, wrapped ones included, not in
    // pixels. That is why it is multiplied by the line spacing below.
    const qreal lines = m_field->document()->documentLayout()->documentSize().height();
    const int margins = int(2 * m_field->document()->documentMargin()) + m_field->contentsMargins().top()
        + m_field->contentsMargins().bottom() + 4;
    // With a line spacing of 20 and margins of 12, three lines still get 6 * 20 + 12 = 132, while
    // nine lines get 9 * 20 + 12 = 192.
    const int wanted = std::max(6, int(std::ceil(lines))) * line + margins;
    // Setting the height only when it differs avoids needless layout passes and stops the loop
    // through eventFilter().
    if (m_field->height() != wanted)
        m_field->setFixedHeight(wanted);
}

void TranslateInputCard::_syncText()
{
    if (!m_controller)
        return;
    // Copy and clear have nothing to act on without text, so the row is hidden as a whole.
    m_floating->setVisible(!m_controller->isSourceTextEmpty());
    _placeFloatingButtons();
    const int words = m_controller->wordCount();
    // Only a count above the limit changes the colour; exactly maxWords still shows the primary
    // one. The chip's ground is the same colour at a tenth of its strength, so text and ground
    // change together.
    const QColor colour
        = words > TranslateController::maxWords ? TranslatePalette::overLimit() : DesignTokens::primary();
    QColor ground = colour;
    ground.setAlphaF(0.1);
    m_chip->setText(QString::number(words) + QStringLiteral(" / ") + QString::number(TranslateController::maxWords));
    m_chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px; }")
            .arg(Parts::css(colour), Parts::css(ground)));
}

// ---- Translate button -------------------------------------------------------------------------

TranslateActionButton::TranslateActionButton(TranslateController &controller, QWidget *parent)
    : QAbstractButton(parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("translateAction"));
    setFixedHeight(buttonHeight);
    setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(this, 17, QFont::Bold);
    // The light theme's card colour is used in both themes, here and for the text in paintEvent(),
    // because it lies on the button's own gradient and not on the page.
    m_spinner = new ProgressSpinner(20, 2.5, DesignTokens::cardColor(false), this);
    m_spinner->hide();
    // The spinner is a child widget that paints itself, so the painter opacity set in paintEvent()
    // does not reach it. This effect gives it the same fade, driven from _animate().
    m_spinnerFade = new QGraphicsOpacityEffect(m_spinner);
    m_spinnerFade->setOpacity(1);
    m_spinner->setGraphicsEffect(m_spinnerFade);
    QPointer<TranslateController> c(m_controller);
    connect(this, &QAbstractButton::clicked, this, [c] {
        // The state is read again at the click, so a translation is not started twice or for an
        // empty text even if the enabled state lags behind.
        if (c && !c->isTranslating() && !c->isSourceTextEmpty())
            fw::fireAndForget(c->executeTranslate(), QStringLiteral("TranslateActionButton.executeTranslate"));
    });
    fw::bindView(
        this, { controller.isTranslating.notifier(), controller.isSourceTextEmpty.notifier() }, [this] { _sync(); });
    _sync();
}

bool TranslateActionButton::isTranslating() const
{
    // A controller that is gone counts as not translating; _sync() then also finds the button not
    // live and disables it.
    return m_controller && m_controller->isTranslating();
}

QSize TranslateActionButton::sizeHint() const
{
    return QSize(240, buttonHeight);
}

void TranslateActionButton::_sync()
{
    const bool translating = isTranslating();
    // Translating counts as not live, so the button is disabled and blends to grey while it runs,
    // just as it does without text.
    const bool live = m_controller && !translating && !m_controller->isSourceTextEmpty();
    const bool first = !m_synced;
    // Only a flip of the translating flag changes the content. Text appearing or disappearing in
    // the field blends the gradient and shadow but leaves the label still.
    const bool contentChanged = translating != m_shownTranslating;
    m_synced = true;
    m_shownTranslating = translating;
    setEnabled(live);
    setText(translating ? QStringLiteral("正在智能翻译...") : QStringLiteral("立即翻译"));
    m_spinner->setVisible(translating);
    // Called by hand to place the spinner again, since the new label has another width. It must
    // follow setText(); the null event skips the base class.
    resizeEvent(nullptr);
    // The gradient and shadow blend to the new state; new content fades and grows in.
    const qreal liveTarget = live ? 1 : 0;
    // The first pass, from the constructor, takes its state at once so the button does not animate
    // on appearing.
    if (first) {
        m_live = liveTarget;
    } else if (liveTarget != m_live) {
        // The blend starts from the present value, so one interrupted at 0.4 goes on from 0.4
        // without a jump.
        _animate(m_decorAnimation, m_live, liveTarget, decorationMs, &m_live);
    }
    if (!first && contentChanged) {
        // Set to zero before the animation so the new label is not painted once at full strength.
        m_content = 0;
        _animate(m_contentAnimation, 0, 1, contentMs, &m_content);
    }
    update();
}

void TranslateActionButton::_animate(QPointer<QVariantAnimation> &slot, qreal from, qreal to, int ms, qreal *value)
{
    // A running animation of the same slot is deleted first, or two would write the same value in
    // turn. A finished one has deleted itself and the QPointer is null, which delete accepts.
    delete slot;
    slot = new QVariantAnimation(this);
    slot->setDuration(ms);
    slot->setStartValue(from);
    slot->setEndValue(to);
    slot->setEasingCurve(QEasingCurve::InOutCubic);
    // The value pointer must refer to a member of this button: the animation is its child and the
    // connection ends with it, so the pointer stays valid. Connected before start() so that the
    // first value is not missed.
    connect(slot, &QVariantAnimation::valueChanged, this, [this, value](const QVariant &v) {
        *value = v.toReal();
        m_spinnerFade->setOpacity(m_content);
        update();
    });
    slot->start(QAbstractAnimation::DeleteWhenStopped);
}

void TranslateActionButton::resizeEvent(QResizeEvent *event)
{
    // _sync() passes null when only the label has changed; the base class must not see that.
    if (event)
        QAbstractButton::resizeEvent(event);
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // Placed to the left of the centred label. With a width of 300 and a label of 140 the text
    // begins at 80 and the spinner at 48; being 20 wide it ends at 68, leaving a gap of 12.
    m_spinner->move((width() - textWidth) / 2 - 32, (height() - m_spinner->height()) / 2);
}

namespace {

// Mixes each channel in a straight line, alpha included: 0 gives a, 1 gives b, and 0.2 to 0.8 at
// half way gives 0.5. The factor must stay within 0 and 1, which the InOutCubic curve keeps to as
// it does not overshoot.
QColor translateBlend(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

void TranslateActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The inset leaves room for the shadow inside the widget, as painting outside it is clipped.
    // Most of it is at the bottom: a height of 58 leaves a box of 50.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -6);
    if (m_live > 0) {
        QList<BoxShadow> shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
        // The shadow's alpha follows the blend, so it fades with the gradient: 0.1 becomes 0.05 at
        // half way.
        for (BoxShadow &shadow : shadows)
            shadow.colour.setAlphaF(shadow.colour.alphaF() * m_live);
        BoxShadowPainter::paint(p, box, 18, shadows);
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, translateBlend(TranslatePalette::idleStart(dark), DesignTokens::primary(), m_live));
    fill.setColorAt(1, translateBlend(TranslatePalette::idleEnd(dark), DesignTokens::secondary(), m_live));
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    p.fillPath(shape, fill);

    // The content, fading and growing in after a change of state.
    p.setOpacity(m_content);
    // Grows from 0.8 to full size, for example 0.9 at half way. The gradient is already painted,
    // so only the content fades and scales.
    const qreal scale = 0.8 + 0.2 * m_content;
    // Moving the centre to the origin and back makes the content grow from its middle; scaling
    // alone would pull it towards the top left corner.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    QColor ink = DesignTokens::cardColor(false);
    // Only the button without text gets dimmed ink. While translating it is disabled too, but its
    // label stays at full strength.
    if (!isEnabled() && !isTranslating())
        ink.setAlphaF(0.7);
    p.setPen(ink);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    // The sparkle is left out here; the spinner widget draws itself beside the centred label at
    // the place resizeEvent() gave it.
    if (isTranslating()) {
        p.drawText(box, Qt::AlignCenter, text());
        return;
    }
    constexpr int kIcon = 22;
    // Icon, gap and label are centred as one group. With a label of 68 and the centre at 150 the
    // group is 98 wide: the icon runs from 101 to 123 and the label from 131 to 199.
    const qreal left = box.center().x() - (textWidth + kIcon + 8) / 2.0;
    const QRectF iconBox(left, box.center().y() - kIcon / 2.0, kIcon, kIcon);
    AppIcon::paint(p, Icons::auto_awesome, iconBox, ink);
    // Four pixels beyond the measured width keep the last glyph from being clipped.
    p.drawText(
        QRectF(iconBox.right() + 8, box.top(), textWidth + 4, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- Empty state ------------------------------------------------------------------------------

TranslateEmptyState::TranslateEmptyState(int panelHeight, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TranslateEmptyState"));
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    RoundedPanel *panel = Parts::card(dark, &column);
    // The caller chooses the height, so the panel keeps it whatever its content needs.
    panel->setFixedHeight(panelHeight);
    column->setSpacing(10);
    // This stretch and the one after the note share the spare height equally, which holds the
    // sparkle and texts in the vertical middle.
    column->addStretch(1);
    QColor faint = DesignTokens::primary();
    faint.setAlphaF(0.55);
    column->addWidget(new GlyphIcon(Icons::auto_awesome, 48, faint), 0, Qt::AlignHCenter);
    QLabel *title
        = Parts::label(QStringLiteral("输入文本，开始智能翻译"), 17, QFont::Bold, DesignTokens::mainText(dark));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *note = Parts::label(
        QStringLiteral("超级算法驱动 · 高质量翻译"), 13, QFont::Normal, DesignTokens::secondaryText(dark));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    outer->addWidget(panel);
}
