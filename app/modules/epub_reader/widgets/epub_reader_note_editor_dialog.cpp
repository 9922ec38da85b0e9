/*
 * Asks for a note on a selected passage and returns its text and colour as a map. show() presents
 * the dialog on the window's modal layer and waits; the buttons end that wait through finish(),
 * with a map for a save and with nothing for a cancel. selectColor() is the one place where the
 * colour changes, and it keeps the stored value, the chosen circle and the quote box in step.
 * EpubQuoteBox, also defined here, paints the quoted passage in an accent colour.
 */
#include "modules/epub_reader/widgets/epub_reader_note_editor_dialog.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

/// One colour choice: ring, glow and tick when chosen.
class NoteColourCircle : public QWidget {
public:
    NoteColourCircle(QRgb argb, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_argb(argb), m_onTap(std::move(onTap))
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // The name is also the circle's key: selectColor() finds the chosen one by building the
        // same string. The value is padded to eight hex digits, so 0xFF00AA11 gives
        // noteColour_ff00aa11. A change of format has to be made in both places.
        setObjectName(QStringLiteral("noteColour_%1").arg(argb, 8, 16, QLatin1Char('0')));
    }
    // Changes the look only; the stored colour belongs to the dialog.
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool chosen() const { return m_chosen; }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = QColor::fromRgba(m_argb);
        // The disc is 30 pixels across in the 40 pixel widget, which leaves room for the glow
        // around it.
        const QRectF box = QRectF(rect()).adjusted(5, 5, -5, -5);
        if (m_chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(EpubReaderStyle::rgba(m_argb, 0.35));
            // Drawn before the disc, which covers its middle: the glow is 38 pixels across, so
            // only a rim of it shows.
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        p.setBrush(c);
        p.setPen(m_chosen ? QPen(QColor::fromRgba(EpubReaderStyle::white), 3) : Qt::NoPen);
        p.drawEllipse(box);
        if (m_chosen) {
            QPen tick(QColor::fromRgba(EpubReaderStyle::white), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(tick);
            const QPointF m = box.center();
            // The tick is placed from the centre: with the centre at (20, 20) it runs from (13,
            // 20) through (18, 25) to (27, 15).
            p.drawPolyline(QPolygonF({ m + QPointF(-7, 0), m + QPointF(-2, 5), m + QPointF(7, -5) }));
        }
    }

private:
    QRgb m_argb;
    std::function<void()> m_onTap;
    bool m_chosen = false;
};

// The size is taken as given, without the app's text scale. Callers either pass the font to
// setScaledFont() with its base size or scale the pixels first, as the quote does.
QFont uiFont(int px, int weight = QFont::Normal)
{
    QFont f;
    f.setFamilies(AppFont::families());
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

EpubQuoteBox::EpubQuoteBox(const QString &text, QColor accent, bool dark, QWidget *parent)
    : QWidget(parent), m_accent(accent), m_dark(dark)
{
    setObjectName(QStringLiteral("EpubQuoteBox"));
    auto *column = new QVBoxLayout(this);
    // The left margin is 4 wider than the right one, to make room for the accent bar that
    // paintEvent() draws there.
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    m_icon = new GlyphIcon(Icons::format_quote, 18, accent, this);
    head->addWidget(m_icon);
    auto *label = new QLabel(QStringLiteral("原文"), this);
    AppFont::setScaledFont(label, uiFont(13, QFont::DemiBold), 13);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::secondaryText(dark).name()));
    head->addWidget(label);
    head->addStretch();
    column->addLayout(head);
    // At the current text scale, which the elided text then follows.
    QFont serif = uiFont(AppFont::scaledPixels(15));
    serif.setItalic(true);
    // Replaces the families set by uiFont(), so they are added again behind the serif ones as
    // fallbacks.
    serif.setFamilies(
        QStringList{ QStringLiteral("Noto Serif"), QStringLiteral("Noto Serif CJK SC") } + AppFont::families());
    m_quote = new ElidedText(text, serif, DesignTokens::mainText(dark), 4, this);
    column->addWidget(m_quote);
    // Its tint's strength is the mode's; the texts are carried with the tokens.
    ThemeWatch::onThemeChanged(this, [this] {
        m_dark = DesignTokens::isDark();
        update();
    });
}

// The icon holds a colour of its own and has to be told; the tint and the bar read m_accent when
// the repaint comes.
void EpubQuoteBox::setAccent(QColor accent)
{
    m_accent = accent;
    m_icon->setColour(accent);
    update();
}

QString EpubQuoteBox::quotedText() const
{
    return m_quote->text();
}

void EpubQuoteBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    QColor fill = m_accent;
    // Only the fill is made faint, 12 % in dark mode and 8 % in light. It works on a copy of the
    // accent, so the bar below is drawn at the accent's own strength.
    fill.setAlphaF(m_dark ? 0.12f : 0.08f);
    p.fillPath(box, fill);
    p.fillRect(QRectF(0, 0, 4, height()), m_accent);
}

EpubReaderNoteEditorDialog::EpubReaderNoteEditorDialog(QString selectedText, QWidget *parent)
    : QWidget(parent), m_text(std::move(selectedText)), _selectedColorValue(EpubReaderPalette::noteDefault),
      m_dark(DesignTokens::isDark())
{
    setObjectName(QStringLiteral("EpubReaderNoteEditorDialog"));
    const QColor text = DesignTokens::mainText(m_dark);
    const QColor secondary = DesignTokens::secondaryText(m_dark);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 6);
    // Makes a header button that differs from the other only in label and colour; the dialog is
    // its parent from the start.
    auto flat = [&](const QString &label, const QColor &colour) {
        auto *b = new QPushButton(label, this);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        AppFont::setScaledFont(b, uiFont(15, QFont::DemiBold), 15);
        b->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 8px; background: transparent; }")
                .arg(colour.name()));
        return b;
    };
    m_cancel = flat(QStringLiteral("取消"), secondary);
    m_save = flat(QStringLiteral("保存"), DesignTokens::primary());
    auto *title = new QLabel(QStringLiteral("添加笔记"), this);
    AppFont::setScaledFont(title, uiFont(17, QFont::Bold), 17);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    header->addWidget(m_cancel);
    header->addWidget(title, 1);
    header->addWidget(m_save);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(scroll);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(16);
    // The nine circles scroll sideways when the dialog is narrow.
    auto *strip = new QScrollArea(body);
    strip->setObjectName(QStringLiteral("noteColours"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Four pixels more than a circle's height of 40, so the circles are not cut off; both scroll
    // bars are off and need no room.
    strip->setFixedHeight(44);
    auto *row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *colours = new QHBoxLayout(row);
    colours->setContentsMargins(0, 0, 0, 0);
    colours->setSpacing(0);
    for (const QRgb argb : EpubReaderPalette::noteColors) {
        // The circle reaches the dialog through a guarded pointer, so a tap does nothing once the
        // dialog has been destroyed.
        QPointer<EpubReaderNoteEditorDialog> self = this;
        auto *circle = new NoteColourCircle(
            argb,
            [self, argb] {
                if (self)
                    self->selectColor(argb);
            },
            row);
        m_circles.append(circle);
        colours->addWidget(circle);
    }
    colours->addStretch();
    strip->setWidget(row);
    makeSeeThrough(strip);
    // setWidget() turns background filling on for the widget it is given, so this has to come
    // after it.
    row->setAutoFillBackground(false);
    column->addWidget(strip);
    m_quote = new EpubQuoteBox(m_text, QColor::fromRgba(QRgb(_selectedColorValue)), m_dark, body);
    column->addWidget(m_quote);
    auto *thoughts = new QLabel(QStringLiteral("我的想法"), body);
    AppFont::setScaledFont(thoughts, uiFont(14, QFont::DemiBold), 14);
    thoughts->setStyleSheet(QStringLiteral("color: %1;").arg(secondary.name()));
    column->addWidget(thoughts);
    m_field = new QPlainTextEdit(body);
    m_field->setObjectName(QStringLiteral("noteField"));
    m_field->setPlaceholderText(QStringLiteral("记录下此刻的想法..."));
    AppFont::setScaledFont(m_field, uiFont(15), 15);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: transparent; }").arg(text.name()));
    // Measured after the field has its font. With a line spacing of 20 the field may be 72 to 172
    // pixels high, that is three to eight lines plus 12; longer text scrolls inside it.
    const int line = QFontMetrics(m_field->font()).lineSpacing();
    m_field->setMinimumHeight(3 * line + 12);
    m_field->setMaximumHeight(8 * line + 12);
    column->addWidget(m_field);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // the dialog shows through the fields
    outer->addWidget(scroll, 1);
    // Marks the default colour's circle as chosen. It must follow the creation of the circles and
    // of m_quote, because selectColor() uses both.
    selectColor(_selectedColorValue);

    // The card is painted in the mode; what it holds is carried with the tokens.
    ThemeWatch::onThemeChanged(this, [this] {
        m_dark = DesignTokens::isDark();
        update();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    connect(m_save, &QPushButton::clicked, this, [this] { _handleSave(); });
}

// The name is built from the low 32 bits, the same unsigned value the circle was named with. A
// colour that no circle has leaves them all unchosen, yet it is still stored and shown in the
// quote box. The cast relies on m_circles holding NoteColourCircle objects, which is what the
// constructor puts there.
void EpubReaderNoteEditorDialog::selectColor(qint64 argb)
{
    _selectedColorValue = argb;
    for (QWidget *w : m_circles)
        static_cast<NoteColourCircle *>(w)->setChosen(
            w->objectName() == QStringLiteral("noteColour_%1").arg(quint32(argb), 8, 16, QLatin1Char('0')));
    m_quote->setAccent(QColor::fromRgba(QRgb(quint32(argb))));
}

// White space around the text is cut, so "  good \n" is saved as "good". Text with nothing else in
// it ends the dialog like a cancel, even if another colour was picked.
void EpubReaderNoteEditorDialog::_handleSave()
{
    const QString content = m_field->toPlainText().trimmed();
    if (content.isEmpty()) {
        finish(std::nullopt);
        return;
    }
    // These two keys are what the caller of show() reads from the map.
    finish(
        QVariantMap{ { QStringLiteral("content"), content }, { QStringLiteral("colorValue"), _selectedColorValue } });
}

// Without a window or a modal layer nothing happens and the dialog stays as it is. The map is
// passed on as a variant, and show() recognises a save by that variant's type.
void EpubReaderNoteEditorDialog::finish(std::optional<QVariantMap> result)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer())
        return;
    if (result)
        window->modalLayer()->close(this, *result);
    else
        window->modalLayer()->close(this);
}

// Gives no value when there is nowhere to show the dialog, and in that case does not create one.
QCoro::Task<std::optional<QVariantMap>> EpubReaderNoteEditorDialog::show(QString selectedText)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer())
        co_return std::nullopt;
    auto *dialog = new EpubReaderNoteEditorDialog(selectedText);
    auto presenting = window->modalLayer()->present(dialog);
    // The coroutine rests here until the modal layer ends the presentation. The dialog is not
    // touched after this point, so it does not matter whether it still exists.
    const std::optional<QVariant> value = co_await std::move(presenting);
    // Covers a dialog closed without a value as well as a value of another type, so the caller
    // sees either a map or nothing.
    if (!value || value->typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return value->toMap();
}

// Keeps 48 pixels of the parent free in each direction: a parent 500 high gives min(470, 452) =
// 452, one 800 high gives 470. Without a parent the full size is used.
QSize EpubReaderNoteEditorDialog::sizeHint() const
{
    const QWidget *host = parentWidget();
    const int width = host ? std::min(maxWidth, host->width() - 48) : maxWidth;
    const int wanted = 470;
    const int height = host ? std::min(wanted, host->height() - 48) : wanted;
    return QSize(width, height);
}

void EpubReaderNoteEditorDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The field takes the keyboard once the dialog is first on show.
    if (!m_focused) {
        m_focused = true;
        // Runs once control is back in the event loop, after the show has been handled. With the
        // field as context the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
    }
}

// Draws the rounded card that the see-through scroll areas and the text field lie on; without it
// they would have no background.
void EpubReaderNoteEditorDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(shape, DesignTokens::cardColor(m_dark));
}
