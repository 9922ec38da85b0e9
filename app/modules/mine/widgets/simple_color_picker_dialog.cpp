/*
 * Lets the user pick a colour from preset swatches or three HSL sliders. The choice is held twice,
 * as _selectedColor and as separate hue, saturation and lightness. A swatch sets the colour and
 * derives the components from it; a slider sets one component and rebuilds the colour. Both then
 * call refresh(), which writes the state back to swatches, preview and sliders. Confirming passes
 * the colour to the callback, and finished() is the signal on which open() closes the modal.
 */
#include "modules/mine/widgets/simple_color_picker_dialog.h"

#include "design/app_icon.h"
#include "design/contrast.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_carry.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/mine/widgets/color_picker_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// The order fixes the swatch positions: the constructor, checkedPreset() and refresh() all use the
// same index.
const QList<QRgb> &SimpleColorPickerDialog::presetColors()
{
    static const QList<QRgb> list = { Palette::red500, Palette::pink500, Palette::purple500, Palette::deepPurple500,
        Palette::indigo500, Palette::blue500, Palette::lightBlue500, Palette::cyan500, Palette::teal500,
        Palette::green500, Palette::lightGreen500, Palette::lime500, Palette::amber500, Palette::orange500,
        Palette::deepOrange500, Palette::brown500, Palette::grey500, Palette::blueGrey500, Palette::accent,
        ColorPickerPalette::royal, Palette::accentGreen, ColorPickerPalette::crimson, ColorPickerPalette::ochre };
    return list;
}

QString SimpleColorPickerDialog::colorText(const QColor &c)
{
    // The mask drops alpha, and the field is padded to six hex digits, so pure blue reads #0000FF
    // and not #FF.
    return QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

SimpleColorPickerDialog::SimpleColorPickerDialog(QColor initial, std::function<void(QColor)> onPicked, QWidget *parent)
    : QWidget(parent), _selectedColor(std::move(initial)), m_onPicked(std::move(onPicked))
{
    setObjectName(QStringLiteral("SimpleColorPickerDialog"));
    // refresh() sets the sliders from the components, so they must be taken from the initial
    // colour before it runs.
    takeComponents(_selectedColor);
    setAttribute(Qt::WA_StyledBackground);
    // White in either theme.
    ThemeCarry::keepColours(this);
    setStyleSheet(QStringLiteral("#SimpleColorPickerDialog { background: %1; border-radius: 16px; }")
                      .arg(settingsui::css(Qt::white)));
    setMaximumWidth(400);
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::colorize, 22, QColor(Palette::flatPurple)));
    head->addWidget(settingsui::label(QStringLiteral("选择颜色"), settingsui::font(17, QFont::Bold), Qt::black), 1);
    auto *close = new QPushButton;
    close->setIcon(AppIcon::icon(Icons::close, Qt::black));
    close->setToolTip(QStringLiteral("关闭"));
    close->setFlat(true);
    // Closing and cancelling emit finished() without calling m_onPicked.
    connect(close, &QPushButton::clicked, this, &SimpleColorPickerDialog::finished);
    head->addWidget(close);
    column->addLayout(head);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < presetColors().size(); ++i) {
        auto *swatch = new QPushButton;
        swatch->setFixedSize(44, 44);
        swatch->setCursor(Qt::PointingHandCursor);
        // fromRgba() keeps the alpha byte, which the QColor(QRgb) constructor would ignore;
        // checkedPreset() compares alpha as well.
        const QColor colour = QColor::fromRgba(presetColors()[i]);
        connect(swatch, &QPushButton::clicked, this, [this, colour] { setSelectedColor(colour); });
        // Six swatches to a row: index 7 lands in row 1, column 1.
        grid->addWidget(swatch, i / 6, i % 6);
        m_presets.append(swatch);
    }
    column->addLayout(grid);

    m_preview = new QWidget;
    m_preview->setObjectName(QStringLiteral("colorPreview"));
    m_preview->setFixedHeight(60);
    m_preview->setAttribute(Qt::WA_StyledBackground);
    auto *previewLayout = new QHBoxLayout(m_preview);
    m_previewText = settingsui::label({}, QFont(QStringLiteral("monospace"), 14, QFont::Bold), Qt::white);
    m_previewText->setObjectName(QStringLiteral("colorPreviewText"));
    previewLayout->addWidget(m_previewText, 0, Qt::AlignCenter);
    column->addWidget(m_preview);

    const QString labels[3] = { QStringLiteral("色相"), QStringLiteral("饱和度"), QStringLiteral("亮度") };
    for (int k = 0; k < 3; ++k) {
        auto *row = new QHBoxLayout;
        auto *l = settingsui::label(labels[k], settingsui::font(13), Qt::black);
        l->setFixedWidth(48);
        row->addWidget(l);
        m_sliders[k] = new QSlider(Qt::Horizontal);
        // Hue runs in degrees, saturation and lightness in percent.
        m_sliders[k]->setRange(0, k == 0 ? 360 : 100);
        connect(m_sliders[k], &QSlider::sliderMoved, this, [this, k](int v) { moveSlider(k, v); });
        row->addWidget(m_sliders[k], 1);
        column->addLayout(row);
    }
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    auto *ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("SimpleColorPickerOk"));
    for (QPushButton *b : { cancel, ok }) {
        b->setMinimumHeight(40);
        settingsui::setFont(b, settingsui::font(14, QFont::DemiBold));
        buttons->addWidget(b, 1);
    }
    connect(cancel, &QPushButton::clicked, this, &SimpleColorPickerDialog::finished);
    connect(ok, &QPushButton::clicked, this, &SimpleColorPickerDialog::confirm);
    column->addLayout(buttons);
    // This must come last, as it touches the swatches, the preview and all three sliders.
    refresh();
}

void SimpleColorPickerDialog::setSelectedColor(const QColor &colour)
{
    _selectedColor = colour;
    takeComponents(colour);
    refresh();
}

void SimpleColorPickerDialog::takeComponents(const QColor &colour)
{
    // A grey has no hue, and black or white no saturation either: the sliders keep what they
    // had, so raising the saturation or leaving the ends brings the chosen hue back.
    const QColor hsl = colour.toHsl();
    const qreal l = hsl.lightnessF();
    // hslHueF() is -1 for a colour without hue. Going from blue to a mid grey therefore keeps
    // blue's hue while the saturation drops to 0, and raising the saturation gives blue again.
    if (hsl.hslHueF() >= 0)
        m_hue = hsl.hslHueF();
    if (l > 0 && l < 1)
        m_saturation = hsl.hslSaturationF();
    m_lightness = l;
}

// The result is -1 when the colour is not a preset, which matches no swatch in refresh(). Alpha
// counts: a preset's RGB with another alpha is not a match.
int SimpleColorPickerDialog::checkedPreset() const
{
    return int(presetColors().indexOf(_selectedColor.rgba()));
}

void SimpleColorPickerDialog::moveSlider(int which, int value)
{
    // 360 degrees is the same hue as 0, so the top of the slider is held at 359 / 360 and does not
    // wrap back to the start.
    if (which == 0)
        m_hue = qBound(0, value, 359) / 360.0;
    else if (which == 1)
        m_saturation = qBound(0, value, 100) / 100.0;
    else
        m_lightness = qBound(0, value, 100) / 100.0;
    // The components are not read back from the new colour, so dragging through grey, black or
    // white loses neither hue nor saturation. The alpha of the current colour is carried over.
    _selectedColor = QColor::fromHslF(m_hue, m_saturation, m_lightness, _selectedColor.alphaF()).toRgb();
    refresh();
}

void SimpleColorPickerDialog::confirm()
{
    // Calling an empty std::function would throw. The callback runs before finished(), so the
    // colour is delivered before the dialog is told to close.
    if (m_onPicked)
        m_onPicked(_selectedColor);
    Q_EMIT finished();
}

void SimpleColorPickerDialog::refresh()
{
    const int checked = checkedPreset();
    for (int i = 0; i < m_presets.size(); ++i) {
        const QColor c = QColor::fromRgba(presetColors()[i]);
        // The empty icon removes the tick from a swatch that was checked before.
        m_presets[i]->setIcon(i == checked ? AppIcon::icon(Icons::check, Qt::white) : QIcon());
        m_presets[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %3; border-radius: 22px; "
                           "border: %2; font-weight: bold; }")
                .arg(settingsui::css(c),
                    i == checked ? QStringLiteral("3px solid ") + settingsui::css(Qt::white) : QStringLiteral("none"),
                    settingsui::css(Qt::white)));
    }
    m_preview->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(settingsui::css(_selectedColor)));
    m_previewText->setText(colorText(_selectedColor));
    // White on the colour, or dark where white would not read (the default white itself).
    settingsui::setLabelColour(
        m_previewText, Contrast::readableOn(Qt::white, { _selectedColor }, DesignTokens::mainText(false), 3.0));
    // A hue just below 1 can round up to 360, and the modulo turns that into 0.
    const int values[3] = { qRound(m_hue * 360) % 360, qRound(m_saturation * 100), qRound(m_lightness * 100) };
    for (int k = 0; k < 3; ++k) {
        // During a drag, setValue() can emit sliderMoved: a hue dragged to 360 is set back to 359
        // here, and without the blocker that would re-enter moveSlider().
        const QSignalBlocker block(m_sliders[k]);
        m_sliders[k]->setValue(values[k]);
    }
}

void SimpleColorPickerDialog::open(QColor initial, std::function<void(QColor)> onPicked)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a current window no dialog appears and onPicked is not called.
    if (!window)
        return;
    auto *dialog = new SimpleColorPickerDialog(std::move(initial), std::move(onPicked));
    fw::ModalLayer *modal = window->modalLayer();
    // finished() is connected before the dialog is presented, so every way of ending it leads to
    // close().
    QObject::connect(dialog, &SimpleColorPickerDialog::finished, dialog, [modal, dialog] { modal->close(dialog); });
    // The pointers are passed as arguments, not captured, because the coroutine frame copies its
    // parameters while the temporary lambda is gone after this statement.
    fw::fireAndForget([](fw::ModalLayer *m, QWidget *d) -> QCoro::Task<> { co_await m->present(d); }(modal, dialog),
        QStringLiteral("SimpleColorPickerDialog"));
}
