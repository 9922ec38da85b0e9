/*
 * Builds the playback settings sheet and keeps it in step with the walkman's config. Moving a
 * slider or clicking a switch goes through _change, which hands the controller an altered copy of
 * its config; the observable watched in the constructor then leads to _refresh, which writes
 * sliders, labels, switches and icon tiles from that config. Because _refresh moves the sliders
 * itself, m_refreshing stops those moves from being written back as user input. Without a
 * controller the sheet still shows a default config, and input has no effect. The builder methods
 * must run before the signal connections and the first _refresh, which both use the widgets they
 * create.
 */
#include "modules/walkman/views/walkman_settings_bottom_sheet.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/walkman/views/walkman_style.h"
#include "modules/walkman/views/walkman_text.h"
#include "modules/walkman/walkman_controller.h"
#include "widgets/rounded_panel.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/transparent_scroll_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The line is the frame's own background in the Window colour, so autofill has to be on and the
// edited palette copy has to be set back. The colour is picked once, from the `dark` passed in.
QFrame *settingsLine(bool dark)
{
    auto *l = new QFrame;
    l->setFixedHeight(1);
    l->setAutoFillBackground(true);
    QPalette palette = l->palette();
    palette.setColor(QPalette::Window, DesignTokens::divider(dark));
    l->setPalette(palette);
    return l;
}

// A square icon tile: tinted primary while on, grey while off.
class SettingsIconTile : public QWidget {
public:
    explicit SettingsIconTile(IconName icon) : m_icon(icon) { setFixedSize(40, 40); }
    void setOn(bool on)
    {
        m_on = on;
        update();
    }

protected:
    // Colours are looked up on each paint, so a repaint after a theme change picks up the new ones
    // without the tile storing any.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_on ? DesignTokens::primary() : DesignTokens::secondaryText(DesignTokens::isDark());
        p.setPen(Qt::NoPen);
        p.setBrush(WalkmanStyle::withAlpha(tint, m_on ? 0.15 : 0.12));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        AppIcon::paint(p, m_icon, QRectF(10, 10, 20, 20), tint);
    }

private:
    IconName m_icon;
    bool m_on = false;
};

// The groove is 6px high, so the handle needs a negative margin of thumbRadius - 3 above and below
// to stand out from it. For a radius of 10 the handle is 20px, the margin -7px, and 6 + 7 + 7
// gives the 20px again. Changing the groove height means changing the 3 as well.
QString sliderStyle(int thumbRadius)
{
    const QString primary = DesignTokens::primary().name();
    // Plain name() drops the alpha, which would turn the pale track into the full primary colour.
    const QString track = WalkmanStyle::withAlpha(DesignTokens::primary(), 0.2).name(QColor::HexArgb);
    // The two-string arg() fills %1 and %2 together; each later arg() fills the lowest marker
    // left, so the order of the calls decides which number lands in %3, %4 and %5.
    return QStringLiteral("QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: %2; }"
                          "QSlider::sub-page:horizontal { height: 6px; border-radius: 3px; background: %1; }"
                          "QSlider::handle:horizontal { background: %1; width: %3px; height: %3px; margin: -%4px 0;"
                          " border-radius: %5px; }")
        .arg(primary, track)
        .arg(thumbRadius * 2)
        .arg(thumbRadius - 3)
        .arg(thumbRadius);
}

} // namespace

WalkmanSettingsBottomSheet::WalkmanSettingsBottomSheet(QWidget *parent)
    : SheetPanel(28, QSize(46, 4), parent), m_controller(fw::Container::instance().tryFind<WalkmanController>()),
      m_dark(DesignTokens::isDark())
{
    setObjectName(QStringLiteral("walkmanSettingsSheet"));
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a window the width counts as 1280, which is outside the tablet range of 600 to 1199.
    const int width = window ? window->width() : 1280;
    // Set before any builder runs, since they all read m_tablet for their font sizes or margins.
    m_tablet = width >= 600 && width < 1200;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    column->addWidget(settingsLine(m_dark));

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(24, 20, 24, 20);
    const int sliderGap = m_tablet ? 24 : 20;
    const int switchGap = m_tablet ? 16 : 12;
    // The limits given to the three sliders are repeated as clamps in _refresh; change both
    // together.
    rows->addWidget(_buildSlider(Icons::repeat, QStringLiteral("重复次数"), QStringLiteral("每个单词朗读的次数"),
        &m_repeat, &m_repeatValue, 1, 10));
    rows->addSpacing(sliderGap);
    // This slider holds steps, not speeds: step v stands for 0.5 + 0.25 * v, so 0 to 6 covers 0.5
    // to 2.0.
    rows->addWidget(_buildSlider(
        Icons::speed, QStringLiteral("播放速度"), QStringLiteral("调整朗读速度"), &m_speed, &m_speedValue, 0, 6));
    rows->addSpacing(sliderGap);
    rows->addWidget(_buildSlider(Icons::timer, QStringLiteral("单词间隔"), QStringLiteral("两个单词之间的停顿时间"),
        &m_interval, &m_intervalValue, 0, 5));
    rows->addSpacing(sliderGap);
    // The order of the four _buildSwitch calls fixes the indexes in m_switches, on which the
    // connections below and the values array in _refresh rely.
    rows->addWidget(_buildSwitch(Icons::featured_play_list, QStringLiteral("自动播放下一个"),
        QStringLiteral("单词播放完成后自动播放下一个"), 0));
    rows->addSpacing(switchGap);
    rows->addWidget(
        _buildSwitch(Icons::spellcheck, QStringLiteral("字母拼读"), QStringLiteral("在俄语单词之后按字母拼读"), 1));
    rows->addSpacing(switchGap);
    rows->addWidget(
        _buildSwitch(Icons::skip_next, QStringLiteral("跳过例句"), QStringLiteral("只播放单词和翻译，不播放例句"), 2));
    rows->addSpacing(switchGap);
    rows->addWidget(_buildSwitch(
        Icons::text_fields, QStringLiteral("只朗读俄语"), QStringLiteral("只朗读俄语单词，不朗读中文翻译"), 3));
    rows->addStretch(1);
    // The stretch gives the list the height left over, so the header and footer stay in place
    // while the rows scroll.
    column->addWidget(makeTransparentScrollArea(list), 1);
    column->addWidget(settingsLine(m_dark));
    column->addWidget(_buildFooter());

    // Connected only after the ranges are set: a new slider stands at 0, and the range 1 to 10
    // moves it to 1, which would otherwise be written as a repeat count.
    connect(m_repeat, &QSlider::valueChanged, this, [this](int v) { _change({ .repeatCount = v }); });
    connect(m_speed, &QSlider::valueChanged, this, [this](int v) { _change({ .playbackSpeed = 0.5 + 0.25 * v }); });
    connect(m_interval, &QSlider::valueChanged, this, [this](int v) { _change({ .wordInterval = v }); });
    // Each click requests the opposite of what isOn() reports; _refresh sets the switch and its
    // tile from the resulting config.
    connect(m_switches[0], &QAbstractButton::clicked, this,
        [this] { _change({ .autoPlayNext = !m_switches[0]->isOn() }); });
    connect(m_switches[1], &QAbstractButton::clicked, this,
        [this] { _change({ .spellLettersEnabled = !m_switches[1]->isOn() }); });
    connect(m_switches[2], &QAbstractButton::clicked, this,
        [this] { _change({ .skipExamples = !m_switches[2]->isOn() }); });
    connect(m_switches[3], &QAbstractButton::clicked, this,
        [this] { _change({ .onlyPlayWord = !m_switches[3]->isOn() }); });
    if (m_controller)
        fw::ever(m_controller->configObservable(), this, [this](const WalkmanConfig &) { _refresh(); });
    // The value labels are built empty, so this first call fills them, also when there is no
    // controller to watch.
    _refresh();
}

// Rounds before formatting, so that ties go up: 1.25 becomes 12.5, plus 0.5 is 13, giving "1.3x".
// The text is therefore coarser than the slider's quarter steps.
QString WalkmanSettingsBottomSheet::speedText(double speed)
{
    return QString::number(std::floor(speed * 10 + 0.5) / 10, 'f', 1) + QStringLiteral("x");
}

QWidget *WalkmanSettingsBottomSheet::_buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 8, 16, 14);
    row->setSpacing(12);
    auto *tile = new SettingsIconTile(Icons::tune);
    tile->setOn(true);
    row->addWidget(tile);
    row->addWidget(
        walkmanText(QStringLiteral("播放设置"), m_tablet ? 22 : 20, QFont::Bold, DesignTokens::mainText(m_dark)));
    row->addStretch(1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(QStringLiteral("关闭"));
    // The lambda asks for the current theme each time it runs instead of using m_dark, which keeps
    // the value from construction.
    ThemeWatch::styled(close,
        [close] { close->setIcon(AppIcon::icon(Icons::close, DesignTokens::secondaryText(DesignTokens::isDark()))); });
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &WalkmanSettingsBottomSheet::closeRequested);
    row->addWidget(close);
    return header;
}

// Stores the new slider and value label through the two out pointers, which the constructor points
// at its members. The label stays empty until _refresh writes it.
QWidget *WalkmanSettingsBottomSheet::_buildSlider(
    IconName icon, const QString &title, const QString &description, QSlider **slider, QLabel **value, int min, int max)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *glyph = new QLabel;
    glyph->setPixmap(AppIcon::pixmap(icon, 20, DesignTokens::primary(), 2.0));
    glyph->setFixedSize(20, 20);
    glyph->setScaledContents(true);
    head->addWidget(glyph);
    head->addWidget(walkmanText(title, m_tablet ? 16 : 14, QFont::Bold, DesignTokens::mainText(m_dark)));
    head->addStretch(1);
    column->addLayout(head);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    *value = walkmanText(QString(), m_tablet ? 18 : 16, QFont::Bold, DesignTokens::primary());
    (*value)->setMinimumWidth(56);
    row->addWidget(*value);
    *slider = new QSlider(Qt::Horizontal);
    (*slider)->setRange(min, max);
    (*slider)->setPageStep(1);
    (*slider)->setSingleStep(1);
    (*slider)->setStyleSheet(sliderStyle(10));
    (*slider)->setFixedHeight(24);
    row->addWidget(*slider, 1);
    column->addLayout(row);
    column->addWidget(walkmanText(description, m_tablet ? 12 : 11, QFont::Normal, DesignTokens::secondaryText(m_dark)));
    return box;
}

// Appends one tile and one switch per call, so the same index in m_switchIcons and m_switches
// belongs to the same row.
QWidget *WalkmanSettingsBottomSheet::_buildSwitch(IconName icon, const QString &title, const QString &description, int)
{
    auto *card = new RoundedPanel;
    RoundedPanel::Style style;
    style.border = WalkmanStyle::withAlpha(DesignTokens::primary(), 0.18);
    style.borderWidth = 1;
    style.radius = 16;
    card->setPanelStyle(style);
    ThemeWatch::styled(
        card, [card] { card->setFill(WalkmanStyle::withAlpha(DesignTokens::cardColor(DesignTokens::isDark()), 0.6)); });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *tile = new SettingsIconTile(icon);
    row->addWidget(tile);
    m_switchIcons.append(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(walkmanText(title, m_tablet ? 15 : 14, QFont::DemiBold, DesignTokens::mainText(m_dark)));
    texts->addWidget(walkmanText(description, m_tablet ? 12 : 11, QFont::Normal, DesignTokens::secondaryText(m_dark)));
    row->addLayout(texts, 1);
    auto *toggle = new SettingsSwitch(false);
    row->addWidget(toggle);
    m_switches.append(toggle);
    return card;
}

QWidget *WalkmanSettingsBottomSheet::_buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 14, 24, m_tablet ? 20 : 16);
    row->setSpacing(12);
    const QString primary = DesignTokens::primary().name();
    auto *restore = new QPushButton(QStringLiteral("恢复默认"));
    restore->setObjectName(QStringLiteral("restoreDefaults"));
    restore->setFont(AppFont::font(15, QFont::DemiBold));
    restore->setCursor(Qt::PointingHandCursor);
    restore->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: transparent;"
                                          " border-radius: 16px; padding: 12px; }")
                               .arg(primary));
    // Restoring leaves the sheet open, with the defaults shown through _refresh.
    connect(restore, &QPushButton::clicked, this, [this] { restoreDefaults(); });
    auto *done = new QPushButton(QStringLiteral("完成"));
    done->setObjectName(QStringLiteral("doneButton"));
    done->setFont(AppFont::font(15, QFont::DemiBold));
    done->setCursor(Qt::PointingHandCursor);
    done->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %2; background: %1; border-radius: 16px;"
                                       " padding: 12px; }")
                            .arg(primary, QColor(Qt::white).name()));
    // Changes are already with the controller by now, so this button only asks to be closed, like
    // the one in the header.
    connect(done, &QPushButton::clicked, this, &WalkmanSettingsBottomSheet::closeRequested);
    row->addWidget(restore, 1);
    row->addWidget(done, 1);
    return footer;
}

// Clamping applies to the slider positions only; the labels show the config's own values. A repeat
// count of 12 puts the slider at 10 while the label reads 12.
void WalkmanSettingsBottomSheet::_refresh()
{
    const WalkmanConfig c = m_controller ? m_controller->config() : WalkmanConfig();
    // setValue emits valueChanged at once, which calls _change. Unguarded, a speed of 0.8 would
    // move the slider to step 1 and be written back as 0.75.
    m_refreshing = true;
    m_repeat->setValue(qBound(1, c.repeatCount, 10));
    // Inverse of the step formula in the constructor, rounded to the nearest step: 1.0 gives 2,
    // and 2.5 gives 8, which is clamped to 6.
    m_speed->setValue(qBound(0, int(std::lround((c.playbackSpeed - 0.5) / 0.25)), 6));
    m_interval->setValue(qBound(0, c.wordInterval, 5));
    m_refreshing = false;
    m_repeatValue->setText(QStringLiteral("%1 次").arg(c.repeatCount));
    m_speedValue->setText(speedText(c.playbackSpeed));
    m_intervalValue->setText(QStringLiteral("%1 秒").arg(c.wordInterval));
    // Must keep the order in which the constructor builds the switches.
    const bool values[] = { c.autoPlayNext, c.spellLettersEnabled, c.skipExamples, c.onlyPlayWord };
    for (int i = 0; i < 4; ++i) {
        m_switches[i]->setOn(values[i]);
        // The list holds plain QWidget pointers because the tile class is local to this source
        // file; the cast holds as long as _buildSwitch appends nothing but SettingsIconTile.
        static_cast<SettingsIconTile *>(m_switchIcons[i])->setOn(values[i]);
    }
}

// Starts from the controller's config at the time of the call, so settings changed elsewhere while
// the sheet is open are carried along.
void WalkmanSettingsBottomSheet::_change(WalkmanConfig::Changes changes)
{
    if (m_refreshing || !m_controller)
        return;
    m_controller->updateConfig(m_controller->config().copyWith(changes));
}

// Replaces the whole record, including any setting this sheet has no row for.
void WalkmanSettingsBottomSheet::restoreDefaults()
{
    if (m_controller)
        m_controller->updateConfig(WalkmanConfig());
}

QStringList WalkmanSettingsBottomSheet::shownValues() const
{
    return { m_repeatValue->text(), m_speedValue->text(), m_intervalValue->text() };
}

void WalkmanSettingsBottomSheet::open()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new WalkmanSettingsBottomSheet;
    // Uses the same share as maxHeightRatio below, so keep the two equal. A window 800 high gives
    // a sheet of 680.
    sheet->setFixedHeight(int(window->height() * 0.85));
    // Held weakly because the close handler may run after the layer is gone; it then does nothing.
    QPointer<fw::ModalLayer> modal(window->modalLayer());
    // The sheet only emits closeRequested and does not close itself, so this must be connected
    // before it is presented.
    connect(sheet, &WalkmanSettingsBottomSheet::closeRequested, sheet, [modal, sheet] {
        if (modal)
            modal->close(sheet);
    });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.85;
    fw::fireAndForget(modal->present(sheet, options), QStringLiteral("WalkmanSettingsBottomSheet.open"));
}
