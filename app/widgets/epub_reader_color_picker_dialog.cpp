/*
 * A modal card offers a grid of preset colours and hands the tapped one to a callback. The static
 * entry point builds the dialog and presents it on the current window's modal layer. A tap runs
 * the callback first and then closes through that same layer, while cancel goes straight to
 * closing. Which circle is marked is settled once, when the grid is built.
 */
#include "widgets/epub_reader_color_picker_dialog.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "widgets/epub_reader_color_picker_palette.h"
#include "widgets/outside_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

EpubColorPresetCircle::EpubColorPresetCircle(QColor colour, bool marked, QWidget *parent)
    : QAbstractButton(parent), m_colour(colour), m_marked(marked)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    OutsideText::setToolTip(this, EpubReaderColorPickerDialog::hexText(colour));
}

void EpubColorPresetCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In the 30 px widget this leaves a 24 px circle. The glow below is 29 px wide, so 2.5 px of
    // it shows on each side.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (m_marked) {
        QColor glow = m_colour;
        glow.setAlphaF(0.6f);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        // Drawn before the circle, which would otherwise be covered by it.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.setBrush(m_colour);
    p.setPen(m_marked ? QPen(Qt::white, 2) : QPen(withOpacity(QColor(Qt::gray), 0.35), 1));
    p.drawEllipse(box);
    if (m_marked) {
        QPainterPath tick;
        const QPointF c = box.center();
        tick.moveTo(c + QPointF(-5, 0));
        tick.lineTo(c + QPointF(-1.5, 3.5));
        tick.lineTo(c + QPointF(5, -4));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
}

const QList<QRgb> &EpubReaderColorPickerDialog::presets()
{
    return EpubReaderColorPickerPalette::presets();
}

QString EpubReaderColorPickerDialog::hexText(const QColor &colour)
{
    // The mask drops alpha, so 0xDD000000 and 0xFF000000 both read "#000000". Zero padding to six
    // digits keeps leading zeros, as in "#00796B".
    return QStringLiteral("#%1").arg(colour.rgba() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

EpubReaderColorPickerDialog::EpubReaderColorPickerDialog(
    QColor current, std::function<void(QColor)> onColorSelected, QWidget *parent)
    : QWidget(parent), m_onColorSelected(std::move(onColorSelected)), m_dark(DesignTokens::isDark())
{
    setObjectName(QStringLiteral("EpubReaderColorPickerDialog"));
    // Leaves the corners outside the rounded card see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("选择颜色"));
    AppFont::setScaledFont(title, AppFont::font(18, QFont::Bold), 18);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(m_dark).name()));
    column->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    const QRgb currentArgb = current.rgba();
    for (int i = 0; i < presets().size(); ++i) {
        const QColor colour = QColor::fromRgba(presets()[i]);
        // The comparison includes alpha, which tells the two blacks of the palette apart. A
        // current colour that is not a preset leaves every circle unmarked.
        auto *circle = new EpubColorPresetCircle(colour, presets()[i] == currentArgb);
        // The callback is moved out of the member before it runs, so a second tap, even one
        // arriving during the call, finds it empty and only asks to close again. A dialog opened
        // with an empty callback closes the same way.
        connect(circle, &QAbstractButton::clicked, this, [this, colour] {
            // Once per opening, however quickly the taps come.
            if (auto pick = std::exchange(m_onColorSelected, {}))
                pick(colour);
            finish();
        });
        m_circles.append(circle);
        // Eight circles per row: index 9 lands in row 1, column 1, and the 38 presets end with six
        // in the fifth row.
        grid->addWidget(circle, i / 8, i % 8);
    }
    column->addLayout(grid);

    // Shows the colour the dialog was opened with; a tap closes the dialog instead of updating
    // this label.
    m_preview = new QLabel(hexText(current));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFixedSize(300, 60);
    QFont mono = AppFont::font(16, QFont::Bold);
    mono.setFamilies(
        { QStringLiteral("Noto Sans Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace") });
    mono.setStyleHint(QFont::Monospace);
    m_preview->setFont(mono);
    // The placeholders follow argument order, not their place in the text: %2 is the border and %3
    // the text colour. The background keeps its alpha through HexArgb, unlike the hex text shown
    // on it.
    m_preview->setStyleSheet(QStringLiteral("background: %1; color: %3; border: 1px solid %2; border-radius: 10px;")
                                 .arg(current.name(QColor::HexArgb), DividerLine::css(m_dark),
                                     QColor::fromRgba(EpubReaderColorPickerPalette::previewText).name()));
    column->addWidget(m_preview, 0, Qt::AlignHCenter);

    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFlat(true);
    AppFont::setScaledFont(cancel, AppFont::font(15, QFont::DemiBold), 15);
    cancel->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 8px 14px; }")
            .arg(DesignTokens::primary().name()));
    connect(cancel, &QPushButton::clicked, this, &EpubReaderColorPickerDialog::finish);
    m_cancel = cancel;
    column->addWidget(cancel, 0, Qt::AlignRight);
}

QString EpubReaderColorPickerDialog::previewText() const
{
    return m_preview->text();
}

void EpubReaderColorPickerDialog::finish()
{
    // The window is looked up again at closing time; if it or its modal layer is gone, nothing
    // happens.
    if (fw::AppWindow *window = fw::AppWindow::current(); window && window->modalLayer())
        window->modalLayer()->close(this);
}

void EpubReaderColorPickerDialog::show(QColor current, std::function<void(QColor)> onColorSelected)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Checked before the dialog is built, so without a modal layer nothing is created and the
    // callback is dropped uncalled.
    if (!window || !window->modalLayer())
        return;
    auto *dialog = new EpubReaderColorPickerDialog(current, std::move(onColorSelected));
    fw::fireAndForget(window->modalLayer()->present(dialog), QStringLiteral("EpubReaderColorPickerDialog.show"));
}

void EpubReaderColorPickerDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    p.fillPath(shape, DesignTokens::cardColor(DesignTokens::isDark()));
}
