/*
 * Builds a sheet that edits the reader's size, colours, font family and translation display
 * through a ReadingDetailController. The handle, title, close button and divider are made once and
 * restyled on a theme change, while everything below them is torn down and remade by rebuild().
 * Controls do not change their own look for a new choice: a tap calls the controller, and the
 * binding on its fontSettings and showChineseTranslation leads back to rebuild(), which reads the
 * values afresh. The controller is held weakly, so each path checks it before use, and the sheet
 * is an empty frame without it.
 */
#include "modules/reading/widgets/font_settings_dialog.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/widgets/font_settings_palette.h"
#include "modules/reading/widgets/reading_palette.h"
#include "widgets/epub_reader_color_picker_dialog.h"
#include "widgets/outside_text.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/wrap_row.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The label has no parent yet; the layout it is added to gives it one. HexArgb keeps the alpha in
// the style sheet, which the half-transparent preview captions depend on.
QLabel *sheetLabel(const QString &text, qreal px, QFont::Weight weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, AppFont::font(px, weight), px);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

/// A colour circle: filled, ringed, ticked when selected; or the palette button.
class SwatchButton : public QAbstractButton {
public:
    // An empty fill makes this the palette button. The widget is 8 px larger than the circle, 4 px
    // on each side, so that the selection halo is not clipped: side 48 gives a 56 px widget, a 48
    // px circle and a 54 px halo.
    SwatchButton(std::optional<QColor> fill, QColor ring, bool selected, int side)
        : m_fill(fill), m_ring(ring), m_selected(selected)
    {
        setFixedSize(side + 8, side + 8);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        const QColor primary = DesignTokens::primary();
        // The halo goes first because the circle is then painted over its middle, leaving only the
        // 3 px rim visible.
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(primary, 0.2));
            p.drawEllipse(box.adjusted(-3, -3, 3, 3));
        }
        p.setBrush(m_fill ? *m_fill : DesignTokens::cardColor(DesignTokens::isDark()));
        p.setPen(QPen(m_selected ? primary : m_ring, m_selected ? 2 : 1));
        p.drawEllipse(box);
        // The palette button has no colour to tick, so its selected state shows in the ring and
        // icon colour instead. Returning here also protects the m_fill dereference below.
        if (!m_fill) {
            AppIcon::paint(
                p, Icons::palette, box.adjusted(8, 8, -8, -8), m_selected ? primary : ReadingPalette::grey(600));
            return;
        }
        if (m_selected) {
            // A tick must stand out from its own swatch: on white, lightness and value are both 1,
            // so it is drawn in the primary colour; on black both are 0, so it is white.
            const bool light = m_fill->lightnessF() > 0.5 && m_fill->valueF() > 0.5;
            // Insets of a quarter keep the tick at half the circle's width at either size: 24 px
            // in a 48 px swatch, 16 px in a 32 px one.
            AppIcon::paint(p, Icons::check,
                box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4),
                light ? primary : ReadingPalette::white());
        }
    }

private:
    std::optional<QColor> m_fill;
    QColor m_ring;
    bool m_selected;
};

/// A font chip in its own family.
class FamilyChip : public QAbstractButton {
public:
    // chipFont() reads m_family and m_selected, so both must be initialised before the width is
    // measured here. The width is fixed for the chip's life and already allows for bold text when
    // selected; a changed selection gets a new chip from rebuild(). The extra 28 px leave about 14
    // px on each side of the text.
    FamilyChip(const QString &label, const QString &family, bool selected) : m_family(family), m_selected(selected)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(34);
        setFixedWidth(int(QFontMetricsF(chipFont()).horizontalAdvance(label)) + 28);
    }

protected:
    QFont chipFont() const
    {
        QFont font = AppFont::font(13, m_selected ? QFont::Bold : QFont::Normal);
        // The default entry keeps the font AppFont chose; setFamilies would replace its family
        // list.
        if (m_family != FontSettings::defaultFamily)
            font.setFamilies({ m_family });
        return font;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp and
        // inside the widget. Radius 17 is half the fixed height of 34, which makes the ends round.
        pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17, 17);
        const bool dark = DesignTokens::isDark();
        p.fillPath(pill, m_selected ? DesignTokens::primary() : DesignTokens::cardColor(dark));
        if (!m_selected) {
            p.setPen(QPen(DesignTokens::divider(dark), 1));
            p.drawPath(pill);
        }
        p.setFont(chipFont());
        p.setPen(m_selected ? ReadingPalette::white() : DesignTokens::mainText(dark));
        TextPaint::draw(p, rect(), Qt::AlignCenter, text());
    }

private:
    QString m_family;
    bool m_selected;
};

/// The sheet's round close button.
class CloseCircleButton : public QAbstractButton {
public:
    CloseCircleButton()
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The theme is read at each paint, which is why applyFrameStyle() has no need to restyle
        // this button.
        const bool dark = DesignTokens::isDark();
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::divider(dark));
        p.drawEllipse(QRectF(rect()));
        AppIcon::paint(p, Icons::close, QRectF(rect()).adjusted(7, 7, -7, -7), DesignTokens::secondaryText(dark));
    }
};

// Compares the 8-bit ARGB values. QColor's own equality also looks at the colour model and the
// 16-bit components, so a colour given as HSV could differ from the same palette colour given as
// RGB. Alpha counts too.
bool sameArgb(const QColor &a, const QColor &b)
{
    return a.rgba() == b.rgba();
}

} // namespace

FontSettingsSheet::FontSettingsSheet(ReadingDetailController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("FontSettingsSheet"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the sheet's colour and rounded corners would not appear.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    m_handle = new QWidget;
    m_handle->setObjectName(QStringLiteral("fontSheetHandle"));
    m_handle->setFixedSize(40, 4);
    column->addWidget(m_handle, 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 12, 16, 12);
    m_title = sheetLabel(QStringLiteral("阅读设置"), 18, QFont::Bold, DesignTokens::mainText(DesignTokens::isDark()));
    header->addWidget(m_title, 1);
    auto *close = new CloseCircleButton;
    close->setObjectName(QStringLiteral("fontSheetClose"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // The window is looked up at the click, not when the sheet is built; with no current
        // window the click does nothing.
        if (fw::AppWindow *window = fw::AppWindow::current())
            window->modalLayer()->close(this);
    });
    header->addWidget(close);
    column->addLayout(header);
    m_divider = new QWidget;
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);
    // Has to come after the handle, title and divider are created, since it styles all three
    // through their pointers.
    applyFrameStyle();
    // Labels and style sheets in the sections have the theme's colours written into them when
    // built, so restyling the frame is not enough and the sections are rebuilt as well.
    ThemeWatch::onThemeChanged(this, [this] {
        applyFrameStyle();
        rebuild();
    });
    auto *body = new QWidget;
    m_sections = new QVBoxLayout(body);
    m_sections->setContentsMargins(24, 20, 24, 24);
    m_sections->setSpacing(0);
    auto *scroll = makeTransparentScrollArea(body);
    // Only the sections scroll; the header lies outside the scroll area and stays in place.
    column->addWidget(scroll, 1);
    setMinimumHeight(560);
    // Both observables are bound because the preview depends on each: the settings give its font
    // and colours, the translation flag decides whether the Chinese line exists.
    if (m_controller)
        fw::bindView(this, { m_controller->fontSettings.notifier(), m_controller->showChineseTranslation.notifier() },
            [this] { rebuild(); });
    rebuild();
}

void FontSettingsSheet::applyFrameStyle()
{
    const bool dark = DesignTokens::isDark();
    // The id selector keeps the background and rounded corners on the sheet itself; a bare rule
    // would be inherited by the child widgets.
    setStyleSheet(QStringLiteral("#FontSettingsSheet { background: %1; border-top-left-radius: 24px; "
                                 "border-top-right-radius: 24px; }")
                      .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb)));
    m_handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(DividerLine::css(dark)));
    m_title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(DesignTokens::mainText(dark).name(QColor::HexArgb)));
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(dark)));
}

// Empties the section layout and fills it again from the controller's present values. Pointers to
// widgets inside the sections are not valid across this call.
void FontSettingsSheet::rebuild()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // A rebuild can be started by a control in this very layout, such as the slider
            // reporting a new value, so the widget is hidden and detached now but destroyed later;
            // deleting it at once could destroy a sender during its own signal.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, spacers included, and deleting the item does not
        // delete its widget.
        delete item;
    }
    // Both pointers refer to widgets just discarded. m_chinese may stay null afterwards, and
    // chinesePreviewShown() relies on that.
    m_slider = nullptr;
    m_chinese = nullptr;
    // The check comes after the clearing, so a vanished controller leaves no stale controls. The
    // build methods called below use m_controller without testing it and depend on this return.
    if (!m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    m_sections->addWidget(buildPreview());
    m_sections->addSpacing(24);
    m_sections->addWidget(sheetLabel(QStringLiteral("字号大小"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    m_sections->addSpacing(10);
    auto *sizeRow = new QWidget;
    auto *row = new QHBoxLayout(sizeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sheetLabel(QStringLiteral("A"), 14, QFont::Bold, DesignTokens::secondaryText(dark)));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(7, 15); // half sizes: 14..30 in steps of 2
    m_slider->setFocusPolicy(Qt::StrongFocus);
    // The value is set before the signal is connected, so showing a size never writes it back.
    // Size 18 gives position 9; size 40 would give 20 and is held at 15, the setting itself
    // staying 40 until the slider is moved.
    m_slider->setValue(qBound(7, qRound(m_controller->fontSettings().fontSize / 2), 15));
    connect(m_slider, &QSlider::valueChanged, this, [this](int half) {
        if (m_controller)
            m_controller->updateFontSize(half * 2);
    });
    row->addWidget(m_slider, 1);
    row->addWidget(sheetLabel(QStringLiteral("A"), 22, QFont::Bold, DesignTokens::secondaryText(dark)));
    m_sections->addWidget(sizeRow);
    m_sections->addSpacing(24);
    m_sections->addWidget(sheetLabel(QStringLiteral("背景主题"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    m_sections->addSpacing(10);
    m_sections->addWidget(buildBackgrounds());
    m_sections->addSpacing(24);
    m_sections->addWidget(buildStyle());
    m_sections->addSpacing(24);
    m_sections->addWidget(buildTranslationCard());
    m_sections->addSpacing(30);
    auto *resetButton
        = new QLabel(QStringLiteral("<a href=\"reset\" style=\"color:%1; text-decoration:none;\">恢复默认设置</a>")
                         .arg(DesignTokens::primary().name()));
    resetButton->setObjectName(QStringLiteral("fontSheetReset"));
    OutsideText::useAppMarkup(resetButton);
    AppFont::setScaledFont(resetButton, AppFont::font(15, QFont::DemiBold), 15);
    // The link's target is not examined: activating it runs reset().
    connect(resetButton, &QLabel::linkActivated, this, [this] { reset(); });
    m_sections->addWidget(resetButton, 0, Qt::AlignHCenter);
    m_sections->addStretch(1);
}

// Shows the sample with the reader's chosen colours instead of the theme's, apart from the border.
// The captions are tints of the chosen font colour, so they follow it too.
QWidget *FontSettingsSheet::buildPreview()
{
    const FontSettings fs = m_controller->fontSettings();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("fontPreview"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#fontPreview { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(fs.backgroundColor.name(QColor::HexArgb), DividerLine::css(DesignTokens::isDark())));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(sheetLabel(QStringLiteral("预览 Preview"), 12, QFont::Normal, withOpacity(fs.fontColor, 0.5)));
    auto *sample = new QLabel(sampleText);
    sample->setWordWrap(true);
    QFont font = AppFont::font(fs.fontSize);
    if (fs.fontFamily != FontSettings::defaultFamily)
        font.setFamilies({ fs.fontFamily });
    AppFont::setScaledFont(sample, font, fs.fontSize);
    sample->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(fs.fontColor.name(QColor::HexArgb)));
    column->addWidget(sample);
    if (m_controller->showChineseTranslation()) {
        // The translation is set smaller and fainter than the sample: at size 18 it is 15.3 px
        // with 0.7 opacity.
        m_chinese = sheetLabel(chineseSample, fs.fontSize * 0.85, QFont::Normal, withOpacity(fs.fontColor, 0.7));
        m_chinese->setWordWrap(true);
        column->addWidget(m_chinese);
    }
    return card;
}

// A single row that scrolls sideways when the swatches do not fit; the fixed height of 64 leaves
// room for the 56 px buttons.
QWidget *FontSettingsSheet::buildBackgrounds()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(scroll);
    scroll->setFixedHeight(64);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const int selected = selectedBackgroundTheme();
    const auto &themes = FontSettingsPalette::backgroundThemes();
    for (int i = 0; i < themes.size(); ++i) {
        auto *swatch = new SwatchButton(themes[i].color, themes[i].border, i == selected, 48);
        connect(swatch, &QAbstractButton::clicked, this, [this, i] { tapBackgroundTheme(i); });
        layout->addWidget(swatch);
    }
    // A negative index means the present colour matches no theme, so the palette button is the one
    // marked as selected.
    auto *custom = new SwatchButton(std::nullopt, ReadingPalette::grey(300), selected < 0, 48);
    custom->setObjectName(QStringLiteral("customBackground"));
    // The picker can answer after a rebuild has replaced this button, so the callbacks capture a
    // weak pointer to the controller and not the sheet. It is tested at the click and again when a
    // colour arrives.
    QPointer<ReadingDetailController> c = m_controller;
    connect(custom, &QAbstractButton::clicked, this, [c] {
        if (c)
            showColorPicker(c->fontSettings().backgroundColor, [c](const QColor &colour) {
                if (c)
                    c->updateBackgroundColor(colour);
            });
    });
    layout->addWidget(custom);
    layout->addStretch(1);
    scroll->setWidget(row);
    // setWidget turns the background on; the page background shows through.
    row->setAutoFillBackground(false);
    return scroll;
}

// Places the font chips and the text colours side by side, sharing the width 3 to 2.
QWidget *FontSettingsSheet::buildStyle()
{
    const bool dark = DesignTokens::isDark();
    const FontSettings fs = m_controller->fontSettings();
    auto *block = new QWidget;
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    left->addWidget(sheetLabel(QStringLiteral("字体"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    auto *chips = new WrapRow(8, 8);
    const std::pair<QString, QString> families[] = {
        { FontSettings::defaultFamily, QStringLiteral("系统默认") },
        { QStringLiteral("MarckScript"), QStringLiteral("手写体·马克") },
        { QStringLiteral("GreatVibes"), QStringLiteral("手写体·优雅") },
    };
    for (const auto &[family, label] : families) {
        // The match is exact, so a stored family outside this list leaves every chip unselected.
        auto *chip = new FamilyChip(label, family, fs.fontFamily == family);
        // The slot needs its own copy, because family refers into a local array that is gone once
        // this method returns.
        const QString value = family;
        connect(chip, &QAbstractButton::clicked, this, [this, value] { tapFontFamily(value); });
        chips->addWidget(chip);
    }
    left->addWidget(chips);
    left->addStretch(1);
    row->addLayout(left, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(sheetLabel(QStringLiteral("字色"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    auto *colours = new WrapRow(4, 4);
    const int selected = selectedTextColor();
    const auto &textColors = FontSettingsPalette::textColors();
    for (int i = 0; i < textColors.size(); ++i) {
        auto *swatch = new SwatchButton(textColors[i], ReadingPalette::grey(300), i == selected, 32);
        connect(swatch, &QAbstractButton::clicked, this, [this, i] { tapTextColor(i); });
        colours->addWidget(swatch);
    }
    auto *custom = new SwatchButton(std::nullopt, ReadingPalette::grey(300), selected < 0, 32);
    custom->setObjectName(QStringLiteral("customTextColor"));
    QPointer<ReadingDetailController> c = m_controller;
    connect(custom, &QAbstractButton::clicked, this, [c] {
        if (c)
            showColorPicker(c->fontSettings().fontColor, [c](const QColor &colour) {
                if (c)
                    c->updateFontColor(colour);
            });
    });
    colours->addWidget(custom);
    right->addWidget(colours);
    right->addStretch(1);
    row->addLayout(right, 2);
    return block;
}

QWidget *FontSettingsSheet::buildTranslationCard()
{
    const bool dark = DesignTokens::isDark();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("fontTranslationCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#fontTranslationCard { background: %1; border-radius: 16px; }")
                            .arg(withOpacity(DesignTokens::primary(), 0.06).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    auto *texts = new QVBoxLayout;
    texts->addWidget(sheetLabel(QStringLiteral("显示中文翻译"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    texts->addWidget(sheetLabel(
        QStringLiteral("关闭后点击段落可单独查看翻译"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    row->addLayout(texts, 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("fontSheetTranslationSwitch"));
    // Set before connecting: the slot flips the controller's flag instead of assigning it, so a
    // signal from this initial value would turn the translation off again.
    toggle->setChecked(m_controller->showChineseTranslation());
    QPointer<ReadingDetailController> c = m_controller;
    connect(toggle, &QCheckBox::toggled, this, [c] {
        if (c)
            c->toggleChineseTranslation();
    });
    row->addWidget(toggle);
    return card;
}

// Gives the first theme whose colour equals the current background, or -1 for a custom colour or a
// missing controller.
int FontSettingsSheet::selectedBackgroundTheme() const
{
    if (!m_controller)
        return -1;
    const auto &themes = FontSettingsPalette::backgroundThemes();
    for (int i = 0; i < themes.size(); ++i)
        if (sameArgb(themes[i].color, m_controller->fontSettings().backgroundColor))
            return i;
    return -1;
}

int FontSettingsSheet::selectedTextColor() const
{
    if (!m_controller)
        return -1;
    const auto &colors = FontSettingsPalette::textColors();
    for (int i = 0; i < colors.size(); ++i)
        if (sameArgb(colors[i], m_controller->fontSettings().fontColor))
            return i;
    return -1;
}

// Reports what the last rebuild() put on show, not the controller's flag.
bool FontSettingsSheet::chinesePreviewShown() const
{
    return m_chinese != nullptr;
}

// An index outside the palette is ignored. The selection mark moves only when the controller's
// change leads to a rebuild.
void FontSettingsSheet::tapBackgroundTheme(int index)
{
    if (m_controller && index >= 0 && index < FontSettingsPalette::backgroundThemes().size())
        m_controller->updateBackgroundColor(FontSettingsPalette::backgroundThemes()[index].color);
}

void FontSettingsSheet::tapTextColor(int index)
{
    if (m_controller && index >= 0 && index < FontSettingsPalette::textColors().size())
        m_controller->updateFontColor(FontSettingsPalette::textColors()[index]);
}

// The name goes to the controller as given, without being checked against the chips on offer.
void FontSettingsSheet::tapFontFamily(const QString &family)
{
    if (m_controller)
        m_controller->updateFontFamily(family);
}

// Sets size, family, text colour and background one by one, and leaves the translation switch as
// it is. Size 18 puts the slider at position 9.
void FontSettingsSheet::reset()
{
    if (!m_controller)
        return;
    m_controller->updateFontSize(18);
    m_controller->updateFontFamily(FontSettings::defaultFamily);
    m_controller->updateFontColor(ReadingPalette::black());
    m_controller->updateBackgroundColor(ReadingPalette::white());
}

void FontSettingsSheet::showColorPicker(const QColor &current, std::function<void(const QColor &)> onPicked)
{
    // The callback is moved into the dialog's closure so that it outlives this call; an empty one
    // is accepted and the picked colour is then dropped.
    EpubReaderColorPickerDialog::show(current, [onPicked = std::move(onPicked)](QColor colour) {
        if (onPicked)
            onPicked(colour);
    });
}
