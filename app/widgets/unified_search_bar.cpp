/*
 * Draws a rounded search box and runs the text editing inside it. Typed edits go from the field to
 * onEdited, which formats them and hands them to report; submitting and clearing call report too.
 * m_lastText links these steps as the old text given to the formatters. m_focus is written by the
 * focus animation and read while painting, which uses a cached picture of the box when it is at
 * rest. The four caller handlers run through guarded, so a std::exception from one is logged and
 * goes no further.
 */
#include "widgets/unified_search_bar.h"

#include "design/app_font.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "utils/log_utils.h"
#include "widgets/cached_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <exception>

namespace {

const QString kUnifiedSearchBarTag = QStringLiteral("UnifiedSearchBar");
constexpr QRgb grey400 = Palette::grey400, grey500 = Palette::grey500, grey600 = Palette::grey600;

// Blends each channel linearly, alpha included: t = 0 gives a, 1 gives b, and red 0.2 to 0.6 at t
// = 0.5 gives 0.4. t is not clamped, so callers keep it in 0..1.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

/// The field's colours for the current theme.
void applyFieldColours(QLineEdit *field)
{
    const bool dark = DesignTokens::isDark();
    QPalette pal = field->palette();
    // Transparent, so that the box painted by the parent bar shows behind the text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Palette::flatCharcoal));
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(dark ? grey500 : grey400));
    field->setPalette(pal);
}

/// The text field; it knows whether an input method is composing.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    bool composing() const { return m_composing; }

Q_SIGNALS:
    /// A composition ended without changing the text (cancelled, or committed as it was).
    void compositionCancelled();
    void focusChanged(bool focused);

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QLineEdit::event(event);
        // A style-sheet polish (its own sheet, or a page's) hands back the palette the field had
        // before: the colours are laid on again once it is done.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish)
            applyFieldColours(this);
        return handled;
    }
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        const bool was = m_composing;
        const QString before = text();
        // Set before the base call, which can emit textEdited synchronously: onEdited reads
        // isComposing(), and with the old value the edit that commits a composition would go
        // unreported.
        m_composing = !event->preeditString().isEmpty();
        QLineEdit::inputMethodEvent(event);
        if (was && !m_composing && text() == before)
            Q_EMIT compositionCancelled();
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        Q_EMIT focusChanged(true);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        Q_EMIT focusChanged(false);
    }

private:
    bool m_composing = false;
};

/// A trailing action of the bar: filled with its colour (primary) or tinted at 10% with a
/// 30% border; the symbol at 18.
class SearchActionButton : public QAbstractButton {
    Q_OBJECT
public:
    // The colour is a function called on each paint, so a button using the theme's primary colour
    // needs no update of its own when the theme changes.
    SearchActionButton(IconName symbol, bool primary, std::function<QColor()> colour, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_symbol(symbol), m_primary(primary), m_colour(std::move(colour))
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        // Clicking the button leaves the keyboard focus in the field, so typing can go on after a
        // clear.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_colour();
        // Half a pixel in on each side, so that the 1 px border, centred on its path, is not cut
        // off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_primary) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
        } else {
            p.setPen(QPen(withOpacity(c, 0.3), 1));
            p.setBrush(withOpacity(c, 0.1));
        }
        p.drawRoundedRect(box, 12, 12);
        if (isDown())
            p.fillPath(
                [&] {
                    QPainterPath path;
                    path.addRoundedRect(box, 12, 12);
                    return path;
                }(),
                withOpacity(c, 0.12));
        AppIcon::paint(p, m_symbol, QRectF(9, 9, 18, 18), m_primary ? QColor(Qt::white) : c);
    }

private:
    IconName m_symbol;
    bool m_primary;
    std::function<QColor()> m_colour;
};

} // namespace

UnifiedSearchBar::UnifiedSearchBar(const QString &initialValue, UnifiedSearchBarOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_initial(initialValue), m_lastText(initialValue)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_options.height + m_options.margin.top() + m_options.margin.bottom());

    auto *row = new QHBoxLayout(this);
    // The left inset leaves room for the icon that paintBox draws: 16 before it, 22 for it and 12
    // after. With the default margin of 20 the text starts at 70. Change it together with the icon
    // rectangle there.
    row->setContentsMargins(m_options.margin + QMargins(16 + 22 + 12, 0, 10, 0));
    row->setSpacing(8);

    auto *field = new SearchField(initialValue);
    field->setFrame(false);
    field->setPlaceholderText(m_options.hintText);
    field->setAttribute(Qt::WA_InputMethodEnabled);
    m_field = field;
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    row->addWidget(field, 1);

    auto primary = [] { return DesignTokens::primary(); };
    m_clear = new SearchActionButton(Icons::clear, false, [] { return QColor::fromRgba(grey600); });
    m_search = new SearchActionButton(Icons::search, true, primary);
    m_refresh = new SearchActionButton(Icons::refresh, false, primary);
    for (QAbstractButton *b : { m_clear.data(), m_search.data(), m_refresh.data() })
        row->addWidget(b, 0, Qt::AlignVCenter);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_focus = v.toReal();
        update();
    });

    // textEdited comes from user edits only, while textChanged also follows setText and clear. The
    // formatted text can therefore be written back without re-entering onEdited, and the clear
    // button still follows it.
    connect(field, &QLineEdit::textEdited, this, &UnifiedSearchBar::onEdited);
    connect(field, &QLineEdit::textChanged, this, &UnifiedSearchBar::syncButtons);
    // Ending a composition is an edit even when it leaves the text as it was.
    connect(field, &SearchField::compositionCancelled, this, [this] { report(text()); });
    connect(field, &SearchField::focusChanged, this, &UnifiedSearchBar::onFocusChanged);
    connect(field, &QLineEdit::returnPressed, this, &UnifiedSearchBar::submit);
    connect(m_search, &QAbstractButton::clicked, this, &UnifiedSearchBar::submit);
    connect(m_clear, &QAbstractButton::clicked, this, &UnifiedSearchBar::clearText);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { guarded(m_options.onRefresh, "refresh"); });

    // At rest (no focus) the box looks the same on every repaint: painted once per size, theme and
    // text scale. Focused or growing, it is painted each time.
    m_restingBox = new CachedLayer(this, [this](QPainter &p) { paintBox(p); });
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
    restyle();
    syncButtons();
}

QString UnifiedSearchBar::text() const
{
    return m_field ? m_field->text() : QString();
}

bool UnifiedSearchBar::isComposing() const
{
    // The cast holds because the constructor stores a SearchField in m_field and nothing else
    // assigns it.
    auto *field = static_cast<SearchField *>(m_field.data());
    return field && field->composing();
}

QRect UnifiedSearchBar::boxRect() const
{
    return rect().marginsRemoved(m_options.margin);
}

void UnifiedSearchBar::guarded(const std::function<void()> &fn, const char *what)
{
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception &e) {
        LogUtils::printLog(kUnifiedSearchBarTag,
            QStringLiteral("%1 handler failed: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())), {},
            LogLevel::error);
    }
}

void UnifiedSearchBar::report(const QString &text)
{
    // Stored before the handler runs: a handler may call setInitialValue, which sets m_lastText
    // itself, and storing afterwards would overwrite that newer value.
    m_lastText = text;
    if (m_options.onChanged)
        guarded([&] { m_options.onChanged(text); }, "change");
}

// Formatters run in order; each gets the text before the edit and the previous one's result. With
// a digits-only formatter, typing "a" after "12" gives "12a", then "12"; the field is rewritten
// and the cursor goes from 3 to min(3, 2) = 2.
void UnifiedSearchBar::onEdited(const QString &edited)
{
    QString text = edited;
    for (const SearchInputFormatter &format : std::as_const(m_options.inputFormatters)) {
        if (format)
            text = format(m_lastText, text);
    }
    if (text != edited) {
        // Read before setText, which moves the cursor to the end.
        const int cursor = qMin(m_field->cursorPosition(), int(text.size()));
        m_field->setText(text);
        m_field->setCursorPosition(cursor);
    }
    if (isComposing()) {
        // Nothing is reported during a composition, but the text is remembered so that the
        // formatters get the right old text on the next edit.
        m_lastText = text;
        return;
    }
    report(text);
}

void UnifiedSearchBar::submit()
{
    const QString current = text();
    // Reported first, so the caller holds the current text by the time onSubmitted, which takes no
    // argument, runs.
    report(current);
    if (QWidget *focused = window() ? window()->focusWidget() : nullptr)
        focused->clearFocus();
    guarded(m_options.onSubmitted, "submit");
}

void UnifiedSearchBar::clearText()
{
    // clear() emits textChanged, which hides the clear button, but not textEdited, so the empty
    // text is reported by hand below, after onClear.
    m_field->clear();
    guarded(m_options.onClear, "clear");
    report(QString());
}

void UnifiedSearchBar::setInitialValue(const QString &value)
{
    // Compared with the caller's previous value, not with the field: if the caller gave "a" and
    // the user typed "ab", a rebuild with "a" must not wipe the typing.
    if (value == m_initial)
        return;
    m_initial = value;
    if (value == m_field->text())
        return;
    // Silences the field's signals while its text is replaced. syncButtons, normally run by
    // textChanged, is therefore called directly at the end.
    const QSignalBlocker block(m_field);
    if (m_field->hasFocus()) {
        const int start = m_field->hasSelectedText() ? m_field->selectionStart() : m_field->cursorPosition();
        const int end = m_field->hasSelectedText() ? m_field->selectionEnd() : start;
        const int length = int(value.size());
        m_field->setText(value);
        // Both ends are clamped to the new length: a selection from 3 to 8 with a value of 5
        // characters becomes start 3, length 2.
        m_field->setSelection(qBound(0, start, length), qBound(0, end, length) - qBound(0, start, length));
        if (start == end)
            m_field->setCursorPosition(qBound(0, start, length));
    } else {
        m_field->setText(value);
        m_field->setCursorPosition(int(value.size()));
    }
    m_lastText = value;
    syncButtons();
}

void UnifiedSearchBar::onFocusChanged(bool focused)
{
    m_animation->stop();
    // Starts from the value now shown, so a change of focus halfway does not jump: losing focus at
    // 0.4 runs from 0.4 to 0, still over the full 200 ms.
    m_animation->setStartValue(m_focus);
    m_animation->setEndValue(focused ? 1.0 : 0.0);
    m_animation->start();
}

void UnifiedSearchBar::syncButtons()
{
    // A hidden button takes no room in the row, so the field widens when the text becomes empty.
    m_clear->setVisible(!text().isEmpty());
    m_search->setVisible(m_options.showSearchButton);
    m_refresh->setVisible(m_options.showRefreshButton);
}

void UnifiedSearchBar::restyle()
{
    // Built from the bar's own font rather than the field's, so repeated calls do not scale an
    // already scaled size.
    QFont f = font();
    f.setWeight(QFont::Medium);
    AppFont::setScaledFont(m_field, f, 16);
    applyFieldColours(m_field);
    update();
}

void UnifiedSearchBar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Both tests are needed. When focus has just arrived m_focus is still 0 but the border is
    // already the focused one; when it has just left, m_focus is still above 0. The fade ends
    // exactly on 0, so the comparison is met.
    if (m_focus == 0 && !m_field->hasFocus()) {
        m_restingBox->draw(p, event->region());
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p);
}

void UnifiedSearchBar::paintBox(QPainter &p) const
{
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    const QRectF box = boxRect();

    // The box grows to 1.02 about its centre as focus comes in.
    const qreal scale = 1.0 + 0.02 * m_focus;
    // A 360×56 box at full focus becomes 367.2×57.12, 3.6 more on each side, which the default
    // margin of 20 has room for. The transform stays on the painter; the field and buttons are
    // child widgets and do not grow.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());

    const QList<BoxShadow> shadows = {
        BoxShadow{ withOpacity(Qt::black, dark ? 0.15 : 0.08), 16, { 0, 4 }, 0 },
        BoxShadow{ withOpacity(primary, 0.2 * m_focus), 20, { 0, 6 }, 0 },
        BoxShadow{ withOpacity(Qt::white, dark ? 0.05 : 0.8), 8, { 0, -2 }, 0 },
    };
    BoxShadowPainter::paint(p, box, 20, shadows);

    QPainterPath shape;
    shape.addRoundedRect(box, 20, 20);
    const QColor base = dark ? QColor(Palette::darkCard) : QColor(Qt::white);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, withOpacity(base, 0.95));
    fill.setColorAt(1, withOpacity(base, 0.9));
    p.fillPath(shape, fill);

    // The border switches at once with the keyboard focus, while the scale, the tinted shadow and
    // the icon colour follow m_focus gradually.
    const bool focused = m_field->hasFocus();
    const qreal borderWidth = focused ? 2 : 1;
    const QColor border = focused ? withOpacity(primary, 0.3)
                                  : (dark ? withOpacity(Qt::white, 0.1) : withOpacity(QColor::fromRgba(grey500), 0.2));
    p.setPen(QPen(border, borderWidth));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so the path moves in by half the width: a border of 2 is
    // inset by 1 with radius 19, and its outer edge meets the box's radius of 20.
    const qreal half = borderWidth / 2;
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), 20 - half, 20 - half);

    const QColor idle = QColor::fromRgba(dark ? grey400 : grey600);
    const QRectF icon(box.left() + 16, box.center().y() - 11, 22, 22);
    AppIcon::paint(p, Icons::search, icon, mix(idle, primary, m_focus));
}

#include "unified_search_bar.moc"
