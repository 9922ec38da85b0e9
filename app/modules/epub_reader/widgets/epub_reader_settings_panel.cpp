/*
 * Builds the reader's settings sheet and ties it to the reader controller in both directions.
 * Input from sliders, circles, segments and tiles goes to the controller; its notifiers come back
 * through followBrightness(), which may rebuild the body, and then sync(), which copies the
 * current values into the widgets. populate() only creates widgets and leaves their state unset,
 * so a sync() has to follow it. With no controller the sheet still appears, but its controls do
 * nothing.
 */
#include "modules/epub_reader/widgets/epub_reader_settings_panel.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "widgets/epub_reader_color_picker_dialog.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Slider positions are whole steps above these minimums: the font range 0..10 set in populate()
// gives 12 to 32, the line range 0..6 gives 1.0 to 2.5. Changing a step or minimum moves the upper
// limit too, unless the range is changed with it.
constexpr double fontMin = 12, fontStep = 2;
constexpr double lineMin = 1.0, lineStep = 0.25;

// The label has no parent until a layout takes it in. HexArgb carries the colour's alpha into the
// style sheet, which a plain name() would drop.
QLabel *label(const QString &value, qreal px, int weight, const QColor &colour)
{
    auto *l = new QLabel(value);
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

// The rule is bound to the object name, so the tint and rounding stay on the card and don't spread
// to the labels, sliders and buttons placed inside it.
QWidget *card(bool dark)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("settingsCard"));
    w->setStyleSheet(QStringLiteral("#settingsCard { background: %1; border-radius: 14px; }")
                         .arg(EpubSheetFrame::boxTint(dark).name(QColor::HexArgb)));
    return w;
}

// Turns one sRGB component (0..1) into linear light: a straight line near black, a power curve
// above. For example 0.5 becomes (0.555 / 1.055)^2.4, about 0.214, so a half-scale component
// counts for far less than half the light.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

EpubBackgroundPresetCircle::EpubBackgroundPresetCircle(QColor colour, QWidget *parent)
    : QAbstractButton(parent), m_colour(colour)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// sync() calls this on every circle for each notification, so the early return limits repainting
// to the circles whose state really changes.
void EpubBackgroundPresetCircle::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// Because luminance is linear, the switch to black comes later than the eye may expect: grey 128
// has about 0.22 and still gets a white tick.
QColor EpubBackgroundPresetCircle::tickColour() const
{
    return QColor::fromRgba(
        EpubReaderSettingsPanel::relativeLuminance(m_colour) > 0.5 ? EpubReaderStyle::black : EpubReaderStyle::white);
}

void EpubBackgroundPresetCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 6 px inset leaves a 40 px circle in the 52 px widget and room for the shadow, whose
    // widest ring reaches 5 px beyond the circle. A larger shadow would be cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (m_selected) {
        // Rings run from the outside in with alpha 0.08, 0.16 and 0.24. They overlap, so the shade
        // builds up towards the circle.
        for (int i = 3; i >= 1; --i) {
            QColor shade = DesignTokens::primary();
            shade.setAlphaF(0.08f * float(4 - i));
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawEllipse(box.adjusted(-i - 2, -i - 2, i + 2, i + 2));
        }
    }
    // The circle goes on after the shadow to cover the rings' inner area, and the tick comes last
    // to lie on top.
    p.setBrush(m_colour);
    p.setPen(m_selected ? QPen(DesignTokens::primary(), 3) : QPen(withOpacity(QColor(Qt::gray), 0.4), 1));
    p.drawEllipse(box);
    if (m_selected) {
        QPainterPath tick;
        const QPointF c = box.center();
        tick.moveTo(c + QPointF(-8, 0));
        tick.lineTo(c + QPointF(-2, 6));
        tick.lineTo(c + QPointF(9, -6));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(tickColour(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
}

// The list is built once and shared. Its order is the order of the circles, and sync() finds the
// current preset by comparing the exact ARGB value.
const QList<EpubReaderSettingsPanel::Preset> &EpubReaderSettingsPanel::backgroundPresets()
{
    static const QList<Preset> presets{ { QStringLiteral("纯白"), EpubReaderPalette::white },
        { QStringLiteral("米黄"), EpubReaderPalette::beige }, { QStringLiteral("护眼"), EpubReaderPalette::eyeCare },
        { QStringLiteral("夜间"), EpubReaderPalette::night } };
    return presets;
}

// The weights add up to 1, so black gives 0 and white gives 1. Pure green alone reaches 0.7152 and
// counts as light, while pure red stays at 0.2126 and counts as dark.
double EpubReaderSettingsPanel::relativeLuminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

EpubReaderSettingsPanel::EpubReaderSettingsPanel(QWidget *parent) : EpubSheetFrame(0, QString(), parent)
{
    setObjectName(QStringLiteral("EpubReaderSettingsPanel"));
    setMaxHeightRatio(0.85);
    // The controller has to be looked up before wantsDark(), which reads its page colour, and the
    // brightness set before populate(), which takes its colours from dark().
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    setDark(wantsDark());
    populate();
    if (m_controller) {
        fw::bindView(this,
            { m_controller->fontSize.notifier(), m_controller->lineHeight.notifier(),
                m_controller->backgroundColor.notifier(), m_controller->isVerticalScroll.notifier(),
                m_controller->isPageFlip.notifier(), m_controller->clickWordAction.notifier() },
            [this] {
                // Brightness comes first: it may replace the widgets, and sync() must then fill
                // the new ones rather than those about to go.
                followBrightness();
                sync();
            });
    }
    sync();
}

// A dark page is enough to make the panel dark under a light app theme, but a light page doesn't
// lighten it in dark mode. Without a controller the app theme alone decides.
bool EpubReaderSettingsPanel::wantsDark() const
{
    return DesignTokens::isDark()
        || (m_controller && EpubReaderPalette::isDarkBackground(m_controller->backgroundColor()));
}

namespace {

void clearLayout(QLayout *layout)
{
    // Taking item 0 until none is left empties the layout but keeps the layout itself for reuse.
    // Stretches are neither widget nor layout and are simply deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, since a rebuild may be set off by a signal from
            // one of these widgets. Hiding them at once keeps the old controls from showing among
            // the new ones meanwhile.
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // A nested layout, such as the row of circles, doesn't own its widgets, so they are
            // cleared first. The item is the inner layout itself, so the delete below removes it
            // too.
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace

void EpubReaderSettingsPanel::followTheme()
{
    // Forced, because the theme's colours can need rebuilding even when the panel's dark flag
    // comes out the same as before.
    followBrightness(true);
    sync();
}

void EpubReaderSettingsPanel::followBrightness(bool always)
{
    const bool d = wantsDark();
    // Font and line changes also arrive here, on every step of a drag. Without this test the
    // slider under the user's pointer would be replaced in mid-drag.
    if (d == dark() && !always)
        return;
    clearLayout(body());
    // These lists hold plain pointers to widgets now waiting for deletion, and populate() appends
    // to them. Left uncleared, sync() would style dead buttons and the indices would no longer
    // match the modes. The slider and picker pointers are simply overwritten.
    m_presets.clear();
    m_turnSegments.clear();
    m_wordSegments.clear();
    m_tiles.clear();
    setDark(d);
    populate();
}

// Expects an empty body and the brightness already set; sections appear in the order they are
// added here.
void EpubReaderSettingsPanel::populate()
{
    const bool d = dark();
    const QColor sectionColour = DesignTokens::secondaryText(d);
    const QColor text = DesignTokens::mainText(d);

    body()->addWidget(label(QStringLiteral("字号与行距"), 13, QFont::Bold, sectionColour));
    QWidget *sizes = card(d);
    auto *sizeColumn = new QVBoxLayout(sizes);
    sizeColumn->setContentsMargins(14, 8, 14, 8);
    auto sliderRow = [&](QWidget *left, QSlider *slider, QWidget *right) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(left);
        row->addWidget(slider, 1);
        row->addWidget(right);
        sizeColumn->addLayout(row);
    };
    m_fontSlider = new QSlider(Qt::Horizontal);
    m_fontSlider->setRange(0, 10);
    m_lineSlider = new QSlider(Qt::Horizontal);
    m_lineSlider->setRange(0, 6);
    sliderRow(label(QStringLiteral("A-"), 14, QFont::Normal, text), m_fontSlider,
        label(QStringLiteral("A+"), 20, QFont::Normal, text));
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(d)));
    sizeColumn->addWidget(divider);
    sliderRow(new GlyphIcon(Icons::format_align_justify, 20, text), m_lineSlider,
        new GlyphIcon(Icons::unfold_more, 20, text));
    body()->addWidget(sizes);
    for (QSlider *s : { m_fontSlider, m_lineSlider }) {
        // Qt's default page step of 10 would throw either slider from one end to the other on a
        // single click in the groove.
        s->setPageStep(1);
        connect(s, &QSlider::valueChanged, this, [this, s] { sliderMoved(s); });
        connect(s, &QSlider::sliderReleased, this, &EpubReaderSettingsPanel::sliderDone);
    }

    body()->addWidget(label(QStringLiteral("背景主题"), 13, QFont::Bold, sectionColour));
    auto *circles = new QHBoxLayout;
    circles->setSpacing(8);
    for (const Preset &preset : backgroundPresets()) {
        auto *circle = new EpubBackgroundPresetCircle(QColor::fromRgba(preset.argb));
        OutsideText::setToolTip(circle, preset.name);
        circle->setAccessibleName(preset.name);
        // The click doesn't mark the circle itself. The ring moves when the controller reports its
        // new colour and sync() compares it with each preset.
        connect(circle, &QAbstractButton::clicked, this, [this, preset] {
            if (m_controller)
                fw::fireAndForget(m_controller->setBackgroundColor(QColor::fromRgba(preset.argb)),
                    QStringLiteral("EpubReaderSettingsPanel.setBackgroundColor"));
        });
        m_presets.append(circle);
        circles->addWidget(circle);
    }
    m_picker = new QPushButton;
    m_picker->setObjectName(QStringLiteral("backgroundPicker"));
    m_picker->setToolTip(QStringLiteral("选择颜色"));
    m_picker->setCursor(Qt::PointingHandCursor);
    m_picker->setFixedSize(52, 52);
    m_picker->setStyleSheet(
        QStringLiteral("#backgroundPicker { background: %1; border: 1px solid %2; border-radius: 20px; "
                       "margin: 6px; }")
            .arg(withOpacity(text, 0.06).name(QColor::HexArgb), DividerLine::css(d)));
    auto *dropper = new GlyphIcon(Icons::colorize, 20, text, m_picker);
    // 16 px on either side centre the 20 px glyph in the 52 px button; it lets the mouse through
    // so that clicks on it reach the button.
    dropper->move(16, 16);
    dropper->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_picker, &QPushButton::clicked, this, [this] {
        if (!m_controller)
            return;
        // The callback holds a guarded pointer to the controller and not the panel, so a colour
        // can still be picked after the panel has been rebuilt or closed, and is dropped if the
        // controller has gone.
        QPointer<EpubReaderViewController> controller = m_controller;
        EpubReaderColorPickerDialog::show(m_controller->backgroundColor(), [controller](QColor picked) {
            if (controller)
                fw::fireAndForget(controller->setBackgroundColor(picked),
                    QStringLiteral("EpubReaderSettingsPanel.setBackgroundColor"));
        });
    });
    circles->addWidget(m_picker);
    circles->addStretch(1);
    body()->addLayout(circles);

    // Buttons share the width equally and land in `into` in the order of the names. Callers use
    // that index as the setting's value, so reordering names changes their meaning. The look of
    // the selected one is left to sync().
    auto segmentedRow = [&](const QStringList &names, QList<QPushButton *> &into) {
        QWidget *row = card(d);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        line->setSpacing(4);
        for (const QString &name : names) {
            auto *b = new QPushButton(name);
            b->setCursor(Qt::PointingHandCursor);
            b->setFixedHeight(36);
            into.append(b);
            line->addWidget(b, 1);
        }
        body()->addWidget(row);
    };
    body()->addWidget(label(QStringLiteral("翻页方式"), 13, QFont::Bold, sectionColour));
    segmentedRow(
        { QStringLiteral("左右翻页"), QStringLiteral("仿真翻页"), QStringLiteral("上下滚动") }, m_turnSegments);
    // The index is the mode chooseTurnMode() and sync() work with: 0 sideways, 1 page flip, 2
    // vertical scroll.
    for (int i = 0; i < m_turnSegments.size(); ++i)
        connect(m_turnSegments[i], &QPushButton::clicked, this, [this, i] { chooseTurnMode(i); });
    body()->addWidget(label(QStringLiteral("单词点击交互"), 13, QFont::Bold, sectionColour));
    segmentedRow({ QStringLiteral("无操作"), QStringLiteral("快速翻译"), QStringLiteral("抽屉查词") }, m_wordSegments);
    for (int i = 0; i < m_wordSegments.size(); ++i)
        connect(m_wordSegments[i], &QPushButton::clicked, this, [this, i] {
            if (!m_controller)
                return;
            // The segment's index is stored directly as the setting. Unlike the turn mode, this
            // choice only saves the settings and asks for no new pagination.
            m_controller->clickWordAction.set(i);
            fw::fireAndForget(m_controller->saveReaderSettings(), QStringLiteral("EpubReaderSettingsPanel.save"));
        });

    // Makes a full-width row button and adds it to the body at once, so the calls below fix the
    // order of the tiles. Glyph and text ignore the mouse, leaving the whole row clickable.
    auto tile = [&](IconName icon, const QString &name, bool chevron) {
        auto *b = new QPushButton;
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(50);
        b->setAccessibleName(name);
        b->setObjectName(QStringLiteral("settingsTile"));
        b->setStyleSheet(QStringLiteral("#settingsTile { background: %1; border: none; border-radius: 12px; }")
                             .arg(boxTint(d).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(b);
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(12);
        auto *glyph = new GlyphIcon(icon, 22, DesignTokens::primary());
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph);
        QLabel *l = label(name, 15, QFont::Normal, text);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(l, 1);
        if (chevron) {
            auto *more = new GlyphIcon(Icons::chevron_right, 20, sectionColour);
            more->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(more);
        }
        m_tiles.append(b);
        body()->addWidget(b);
        return b;
    };
    connect(tile(Icons::refresh, QStringLiteral("重新加载并分页"), false), &QPushButton::clicked, this, [this] {
        if (m_controller)
            fw::fireAndForget(m_controller->applyReaderSettingsAndRepaginate(true),
                QStringLiteral("EpubReaderSettingsPanel.repaginate"));
    });
    connect(tile(Icons::image, QStringLiteral("自定义背景图"), true), &QPushButton::clicked, this, [this] {
        if (m_controller)
            fw::fireAndForget(
                m_controller->pickBackgroundImage(), QStringLiteral("EpubReaderSettingsPanel.pickBackgroundImage"));
    });
    connect(tile(Icons::restore, QStringLiteral("恢复默认设置"), false), &QPushButton::clicked, this, [this] {
        if (m_controller)
            fw::fireAndForget(m_controller->resetSettings(), QStringLiteral("EpubReaderSettingsPanel.resetSettings"));
    });
    // Takes up spare height, so the rows stay together at the top when the sheet is taller than
    // its content.
    body()->addStretch(1);
}

QSize EpubReaderSettingsPanel::sizeHint() const
{
    const QSize frame = EpubSheetFrame::sizeHint();
    const QWidget *content = body()->parentWidget();
    // Handle, spacing and the frame's margins around the scrolling body.
    const int chrome = 10 + 4 + 12 + 12 + 16 + 4;
    // The fixed parts add up to 58, so content 500 high asks for 558. The sum repeats the frame's
    // own layout and must be changed along with it.
    return QSize(frame.width(), content ? content->sizeHint().height() + chrome : frame.height());
}

void EpubReaderSettingsPanel::show()
{
    EpubSheetFrame::present(new EpubReaderSettingsPanel, QStringLiteral("EpubReaderSettingsPanel.show"), 0.3);
}

void EpubReaderSettingsPanel::styleSegment(QPushButton *b, bool selected, bool dark)
{
    const QColor surface = QColor::fromRgba(dark ? EpubReaderStyle::darkSurface : EpubReaderStyle::lightSurface);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }")
                         .arg(selected ? surface.name(QColor::HexArgb) : QStringLiteral("transparent"),
                             (selected ? DesignTokens::primary() : DesignTokens::secondaryText(dark)).name()));
    AppFont::setScaledFont(b, AppFont::font(14, selected ? QFont::Bold : QFont::Normal), 14);
}

// Runs one way, from controller to widgets, and may be repeated freely.
void EpubReaderSettingsPanel::sync()
{
    if (!m_controller)
        return;
    // Writing the controller's values back into the sliders is not a user's move.
    const QSignalBlocker fontBlock(m_fontSlider);
    const QSignalBlocker lineBlock(m_lineSlider);
    // Values between steps show at the nearest one: 17 gives 2.5, rounded to position 3, which
    // stands for 18. As signals are blocked, the controller keeps its 17. Values beyond the range
    // stop at the slider's end.
    m_fontSlider->setValue(int(std::lround((m_controller->fontSize() - fontMin) / fontStep)));
    m_lineSlider->setValue(int(std::lround((m_controller->lineHeight() - lineMin) / lineStep)));
    // The match includes alpha and must be exact, so a colour from the picker that equals no
    // preset leaves every circle unmarked.
    const QRgb background = m_controller->backgroundColor().rgba();
    for (EpubBackgroundPresetCircle *circle : std::as_const(m_presets))
        circle->setSelected(circle->colour().rgba() == background);
    // Page flip wins if both flags are set, and neither means sideways. chooseTurnMode() uses the
    // same order, so the highlighted segment is the one it treats as current.
    const int mode = m_controller->isPageFlip() ? 1 : m_controller->isVerticalScroll() ? 2 : 0;
    for (int i = 0; i < m_turnSegments.size(); ++i)
        styleSegment(m_turnSegments[i], i == mode, dark());
    for (int i = 0; i < m_wordSegments.size(); ++i)
        styleSegment(m_wordSegments[i], i == m_controller->clickWordAction(), dark());
}

// During a drag each step is written to the controller, position 3 of the font slider as 12 + 2 *
// 3 = 18, while the costlier repagination waits for the release.
void EpubReaderSettingsPanel::sliderMoved(QSlider *slider)
{
    if (!m_controller)
        return;
    if (slider == m_fontSlider)
        m_controller->fontSize.set(fontMin + fontStep * slider->value());
    else
        m_controller->lineHeight.set(lineMin + lineStep * slider->value());
    // A keyboard or click step has no release: it ends at once.
    if (!slider->isSliderDown())
        sliderDone();
}

// Reached on release of either slider, or straight from sliderMoved() for a step made without
// dragging.
void EpubReaderSettingsPanel::sliderDone()
{
    if (m_controller)
        fw::fireAndForget(m_controller->applyReaderSettingsAndRepaginate(false),
            QStringLiteral("EpubReaderSettingsPanel.repaginate"));
}

void EpubReaderSettingsPanel::chooseTurnMode(int mode)
{
    if (!m_controller)
        return;
    const int current = m_controller->isPageFlip() ? 1 : m_controller->isVerticalScroll() ? 2 : 0;
    // A click on the segment already chosen ends here and causes no repagination.
    if (mode == current)
        return;
    // Both flags are written, which keeps them from being true together, and both are in place
    // before the repagination starts.
    m_controller->isVerticalScroll.set(mode == 2);
    m_controller->isPageFlip.set(mode == 1);
    fw::fireAndForget(
        m_controller->applyReaderSettingsAndRepaginate(true), QStringLiteral("EpubReaderSettingsPanel.repaginate"));
}
