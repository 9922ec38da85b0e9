/*
 * Builds the developer page as one long scrolling list whose buttons call straight into
 * DevController. The list is thrown away and built anew when the log files, the server choice, the
 * version texts, the speech-test flag or the theme change; the speech status, IPv4 line, picked
 * image and holiday chips instead update in place through their own subscriptions. Button handlers
 * look the controller up at the moment of the click and start coroutines without waiting for them.
 * Parts of the list carry object names, by which the query methods at the end find them in the
 * current build.
 */
#include "modules/dev/dev_page.h"

#include "config/api.h"
#include "config/routes.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/holiday_egg_service.h"
#include "global/user_manager.h"
#include "modules/dev/dev_controller.h"
#include "widgets/app_bar_factory.h"
#include "widgets/custom_btn_widget.h"
#include "widgets/custom_loading.h"
#include "widgets/ex_image.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The alpha comes first, as in "#ffffffff" for white, so half-transparent tints keep their opacity
// inside a style sheet.
QString hex(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

// Read at each build: the page builds its list again when the theme changes.
bool devPageDark()
{
    return DesignTokens::isDark();
}

// The theme's text colour is frozen into the label's style sheet here, so a label is right only
// for the theme it was built under. A caller that sets its own sheet afterwards replaces this one
// completely. The size is in pixels.
QLabel *devPageText(const QString &content, QWidget *parent, int px = 14, bool bold = false)
{
    auto *label = new QLabel(content, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(hex(DesignTokens::mainText(devPageDark()))));
    return label;
}

// For tasks without a result; a task that returns a value has to go to fireAndForget directly.
void run(QCoro::Task<> task, const QString &where)
{
    fw::fireAndForget(std::move(task), where);
}

/// A compact rounded button for rows that hold two actions side by side.
QPushButton *smallButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px;"
                                         " padding: 0 14px; font-size: 14px; }")
                              .arg(hex(DesignTokens::primary()), hex(Qt::white)));
    QObject::connect(button, &QPushButton::clicked, button, [fn = std::move(onPressed)] {
        // Qt does not support exceptions passing through its signal delivery, so a throwing
        // handler must be stopped here. Failures inside a coroutine started by the handler do not
        // come this way.
        try {
            fn();
        } catch (...) {
        }
    });
    return button;
}

// Both widgets are handed over to the new row, which is why callers create them with a null
// parent. They share the width equally; with a null `right` the left one takes all of it.
QWidget *pairRow(QWidget *left, QWidget *right, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    left->setParent(row);
    layout->addWidget(left, 1);
    if (right) {
        right->setParent(row);
        layout->addWidget(right, 1);
    }
    return row;
}

/// A tinted group box with its title on top.
QWidget *groupBox(const QString &title, QWidget *parent, QVBoxLayout **content)
{
    // The name ties the style to this frame. A bare QFrame rule would also match the labels
    // inside, since QLabel is a QFrame, and give each of them a border.
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("devGroup"));
    box->setStyleSheet(
        QStringLiteral("QFrame#devGroup { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(hex(withOpacity(DesignTokens::primary(), 0.06)), hex(withOpacity(DesignTokens::primary(), 0.25))));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(10);
    // The title already occupies the first row; callers append below it through `content`, which
    // must not be null.
    layout->addWidget(devPageText(title, box, 16, true));
    *content = layout;
    return box;
}

/// One log entry: a tap opens it, a long press shares it.
class LogEntryRow : public QLabel {
public:
    // The label shows the bare file name, while the full path is kept for opening and sharing.
    LogEntryRow(const QString &path, QWidget *parent) : QLabel(QFileInfo(path).fileName(), parent), m_path(path)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(36);
        setIndent(12);
        setStyleSheet(QStringLiteral("color: %1; border-bottom: 1px solid %2;")
                          .arg(hex(DesignTokens::mainText(devPageDark())), DividerLine::css(devPageDark())));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QLabel::mousePressEvent(event);
        // Each press takes a new number, which the timer remembers. After press 1 a release raises
        // the counter to 2, so the timer of press 1 finds 2 and does nothing; the next press is 3
        // and has its own timer.
        const quint64 press = ++m_press;
        m_longFired = false;
        fw::Clock::instance().singleShot(DevPage::longPressMs, this, [this, press] {
            if (press != m_press)
                return;
            // Set before sharing, so the release that ends the long press does not open the log as
            // well.
            m_longFired = true;
            DevPage::controller().shareLogFile(m_path);
        });
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QLabel::mouseReleaseEvent(event);
        // Cancels a pending long press, also when the pointer was dragged off the row before the
        // release.
        ++m_press;
        // Opens on a short press released inside the row; dragging out of it is the way to abandon
        // a tap.
        if (!m_longFired && rect().contains(event->position().toPoint())) {
            // An exception must not leave an event handler, because Qt's event dispatch cannot
            // carry it.
            try {
                DevPage::controller().jumpToLogPage(m_path);
            } catch (...) {
            }
        }
        m_longFired = false;
    }

private:
    QString m_path;
    // Changes on each left press and release; a timer acts only if it still holds the value of its
    // own press.
    quint64 m_press = 0;
    bool m_longFired = false;
};

/// The small white badge at the lower right of the test image.
class CameraBadge : public QWidget {
public:
    explicit CameraBadge(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(30, 30);
        // The badge covers a corner of the test image; letting mouse events through keeps that
        // corner tappable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(DesignTokens::divider(devPageDark()), 1));
        p.setBrush(DesignTokens::cardColor(devPageDark()));
        // Inset by one pixel so that the outline, drawn half outside the ellipse, is not cut at
        // the widget's edge.
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        // A 16-pixel icon at 7 is centred in the 30-pixel badge: 7 + 16 + 7 = 30.
        AppIcon::paint(p, Icons::photo_camera, QRectF(7, 7, 16, 16), DesignTokens::primary());
    }
};

} // namespace

// The constructor already needs the controller, so DevController must be obtainable from the
// container before the page is created.
DevPage::DevPage(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    applyPageBackground();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AppBarFactory::simple(QStringLiteral("Dev日志页面")));

    m_body = new QWidget(this);
    layout->addWidget(m_body, 1);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created after the scroll area in the same parent, so it lies above it; placeLoading() gives
    // both the same rectangle.
    m_loading = new CustomLoading(false, m_body);

    DevController &c = controller();
    _buildList();
    // Only values that change the list's structure or its fixed texts are bound here. ipv4Text
    // must stay out: each build starts a new address lookup, so binding it could make builds
    // trigger one another.
    fw::bindView(this,
        { c.fileLogList.notifier(), c.urlSelection.notifier(), c.appVersion.notifier(), c.versionCode.notifier(),
            c.isTtsTesting.notifier() },
        [this] { _buildList(); });
    // The present state is applied by hand, since loading may already be under way when the page
    // opens; the subscription then follows later changes.
    m_loading->setLoadingVisible(c.isLoading());
    c.isLoading.subscribe(m_loading, [this](bool loading) { m_loading->setLoadingVisible(loading); });
    // The colours sit in palettes and style sheets made at build time, so a theme change needs the
    // page background and the whole list again.
    ThemeWatch::onThemeChanged(this, [this] {
        applyPageBackground();
        _buildList();
    });
}

// The Window colour is painted because the constructor turned autoFillBackground on.
void DevPage::applyPageBackground()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DesignTokens::pageBackground(devPageDark()));
    setPalette(pal);
}

// Looked up at each use and not stored, so the button lambdas need no capture and reach whichever
// instance is registered when they run.
DevController &DevPage::controller()
{
    return fw::Container::instance().find<DevController>();
}

void DevPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLoading();
}

// The scroll area and the indicator overlap inside m_body without a layout, so nothing else would
// size them.
void DevPage::placeLoading()
{
    m_scroll->setGeometry(m_body->rect());
    m_loading->setGeometry(m_body->rect());
    m_loading->raise();
}

// The new list is completed off screen, then swapped in. It holds no state of its own beyond what
// the controller and the services keep, so for instance the log row is closed again after each
// build. The scroll position is carried over by hand.
void DevPage::_buildList()
{
    DevController &c = controller();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *list = new QWidget;
    QPalette listPalette = list->palette();
    listPalette.setColor(QPalette::Window, DesignTokens::pageBackground(devPageDark()));
    list->setPalette(listPalette);
    list->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    // 1: the log files
    if (!c.fileLogList.isEmpty()) {
        // The absolute paths are copied out, so the rows do not refer to the controller's list
        // when that changes later.
        QList<QString> paths;
        for (const QFileInfo &entry : c.fileLogList())
            paths.append(entry.absoluteFilePath());
        column->addWidget(_item(paths));
    }
    // 2-4: the server and the version
    auto *host = devPageText(QStringLiteral("Host：") + Api::baseUrl, list);
    // Api::baseUrl is a plain value without a subscription; a new host appears here with the next
    // build, which a change of urlSelection brings about.
    host->setObjectName(QStringLiteral("devHost"));
    host->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(host);

    auto *segments = new QWidget(list);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    const QStringList labels{ QStringLiteral("本地Url"), QStringLiteral("RemoteUrl") };
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = new QPushButton(labels[i], segments);
        // The index doubles as the segment number given to switchServer(), so the labels must keep
        // the order of urlSelection. The size test leaves a segment unselected if the list is
        // shorter.
        const bool selected = i < c.urlSelection.size() && c.urlSelection()[i];
        segment->setCheckable(true);
        segment->setChecked(selected);
        segment->setMinimumHeight(40);
        // The fourth argument carries more than a radius. For the left segment it expands to
        // "border-radius: 0px; border-top-left-radius: 20px; border-bottom-left-radius: 20px",
        // which rounds the outer corners and leaves the inner ones square.
        segment->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                           " border-radius: %4; font-size: 14px; }")
                .arg(selected ? hex(withOpacity(DesignTokens::primary(), 0.18))
                              : hex(DesignTokens::cardColor(devPageDark())),
                    hex(DesignTokens::mainText(devPageDark())), hex(DesignTokens::primary()),
                    i == 0 ? QStringLiteral("0px; border-top-left-radius: 20px; border-bottom-left-radius: 20px")
                           : QStringLiteral("0px; border-top-right-radius: 20px; border-bottom-right-radius: 20px")));
        connect(segment, &QPushButton::clicked, this, [i] { controller().switchServer(i); });
        segmentRow->addWidget(segment, 1);
    }
    column->addWidget(segments);
    column->addWidget(pairRow(devPageText(QStringLiteral("app版本：") + c.appVersion(), nullptr),
        devPageText(QStringLiteral("versionCode：") + c.versionCode(), nullptr), list));

    // 5: the holiday override
    column->addWidget(holidayBox());
    // 6
    column->addWidget(new CustomBtnWidget(
        QStringLiteral("清除本地日志"),
        [] { run(controller().clearLogCache(), QStringLiteral("DevPage.clearLogCache")); }, QColor(Palette::accent),
        list));
    // 7-11: speech
    column->addWidget(ttsBox());
    // 12-13: the upload test
    column->addWidget(_avatarWidgets(), 0, Qt::AlignHCenter);
    // Goes to fireAndForget directly because the upload task yields an ImgUrlBean, which run()
    // does not accept. The result is not used here.
    column->addWidget(new CustomBtnWidget(
        QStringLiteral("上传图片"),
        [] { fw::fireAndForget(controller().startUploadImg(), QStringLiteral("DevPage.startUploadImg")); },
        QColor(Palette::accent), list));
    // 14
    column->addWidget(new CustomBtnWidget(
        QStringLiteral("清除本地sp存储数据"), [] { controller().clearSpData(); }, QColor(Palette::accent), list));
    // 15
    column->addWidget(showIpv4Text());
    // 16
    column->addWidget(new CustomBtnWidget(
        QStringLiteral("Web端输入测试"), [] { controller().jumpToTestInputPage(); }, QColor(Palette::accent), list));

    // 17: milestones
    QVBoxLayout *box = nullptr;
    // `box` is reused for the three groups below: groupBox() points it at the new group's layout,
    // so the buttons after each call land in that group.
    column->addWidget(groupBox(QStringLiteral("🏆 成就弹窗测试"), list, &box));
    box->addWidget(smallButton(
        QStringLiteral("测试单个成就弹窗"),
        [] { run(controller().testSingleMilestoneDialog(), QStringLiteral("DevPage.testSingleMilestoneDialog")); },
        list));
    box->addWidget(smallButton(
        QStringLiteral("测试多个成就弹窗（队列）"),
        [] {
            run(controller().testMultipleMilestoneDialogs(), QStringLiteral("DevPage.testMultipleMilestoneDialogs"));
        },
        list));
    box->addWidget(smallButton(
        QStringLiteral("清空成就弹窗队列"), [] { controller().clearMilestoneQueue(); }, list));

    // 18: effects
    column->addWidget(groupBox(QStringLiteral("🎁 彩蛋触发测试"), list, &box));
    box->addWidget(pairRow(smallButton(
                               QStringLiteral("🎆 烟花"), [] { controller().triggerFireworks(); }, nullptr),
        smallButton(
            QStringLiteral("💕 爱心雨"), [] { controller().triggerHeartRain(); }, nullptr),
        list));
    box->addWidget(pairRow(smallButton(
                               QStringLiteral("❄️ 雪花雨"), [] { controller().triggerSnowRain(); }, nullptr),
        smallButton(
            QStringLiteral("🐻 跳舞狗熊"), [] { controller().triggerDancingBear(); }, nullptr),
        list));
    box->addWidget(smallButton(
        QStringLiteral("🎉 节日横幅"), [] { controller().triggerHolidayBanner(); }, list));

    // 19: check-in
    column->addWidget(groupBox(QStringLiteral("📅 签到打卡测试"), list, &box));
    box->addWidget(smallButton(
        QStringLiteral("打开签到打卡页面"), [] { controller().openCheckInPage(); }, list));
    box->addWidget(smallButton(
        QStringLiteral("打开打卡海报页面"), [] { controller().openCheckInPosterPage(); }, list));
    box->addWidget(smallButton(
        QStringLiteral("生成打卡海报"),
        [] { run(controller().testCheckInPoster(), QStringLiteral("DevPage.testCheckInPoster")); }, list));
    box->addWidget(smallButton(
        QStringLiteral("触发签到成功震动"), [] { controller().triggerCheckInSuccessHaptic(); }, list));
    box->addWidget(smallButton(
        QStringLiteral("触发打卡彩带效果"), [] { controller().triggerCheckInConfetti(); }, list));

    // 20
    column->addWidget(new CustomBtnWidget(
        QStringLiteral("退出登录"), [] { run(controller().logout(), QStringLiteral("DevPage.logout")); },
        QColor(Palette::accent), list));
    column->addStretch(1);

    // The old list is taken out first because setWidget() would delete it at once. A build can be
    // started by a click on a button in that very list, whose handler is still running;
    // deleteLater() lets it finish.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(list);
    m_list = list;
    if (old)
        old->deleteLater();
    // After the swap, since the bar's range belongs to the new list; a position beyond a shorter
    // list is clamped to its end.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    ++m_builds;
}

// Called only when there is at least one file. The entries are all created up front and merely
// hidden, so opening the row costs nothing and logEntryNames() finds them while it is closed.
QWidget *DevPage::_item(const QList<QString> &paths)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("devLogRow"));
    row->setStyleSheet(QStringLiteral("QFrame#devLogRow { background: %1; border-radius: 10px; }")
                           .arg(hex(DesignTokens::cardColor(devPageDark()))));
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    auto *header = new QToolButton(row);
    header->setObjectName(QStringLiteral("devLogHeader"));
    const QColor headerColour = DesignTokens::mainText(devPageDark());
    header->setText(logRowTitle);
    header->setIcon(AppIcon::icon(Icons::chevron_right, headerColour));
    header->setCheckable(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setMinimumHeight(40);
    header->setStyleSheet(QStringLiteral("QToolButton { border: none; text-align: left; font-size: 14px; color: %1; }")
                              .arg(hex(DesignTokens::mainText(devPageDark()))));
    layout->addWidget(header);
    auto *entries = new QWidget(row);
    entries->setObjectName(QStringLiteral("devLogEntries"));
    auto *entryColumn = new QVBoxLayout(entries);
    entryColumn->setContentsMargins(0, 0, 0, 0);
    entryColumn->setSpacing(0);
    for (const QString &path : paths)
        entryColumn->addWidget(new LogEntryRow(path, entries));
    entries->setVisible(false);
    layout->addWidget(entries);
    // The colour is captured as a value. It cannot outlive its theme for long, because a theme
    // change builds a new row.
    connect(header, &QToolButton::toggled, entries, [header, entries, headerColour](bool open) {
        entries->setVisible(open);
        header->setIcon(AppIcon::icon(open ? Icons::expand_more : Icons::chevron_right, headerColour));
    });
    return row;
}

// The debug flag and the forced holiday live in HolidayEggService, not in the page, so a fresh
// build shows the same choice again.
QWidget *DevPage::holidayBox()
{
    HolidayEggService &holidays = HolidayEggService::to();
    QVBoxLayout *content = nullptr;
    QWidget *box = groupBox(QStringLiteral("🎉 节日彩蛋测试"), nullptr, &content);

    auto *switchRow = new QWidget(box);
    auto *switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QWidget(switchRow);
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    titleColumn->addWidget(devPageText(QStringLiteral("启用调试模式"), titles, 15));
    auto *subtitle = devPageText(QStringLiteral("强制覆盖真实日期逻辑"), titles, 12);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(hex(DesignTokens::secondaryText(devPageDark()))));
    titleColumn->addWidget(subtitle);
    switchLayout->addWidget(titles, 1);
    auto *debug = new QCheckBox(switchRow);
    debug->setObjectName(QStringLiteral("devHolidayDebug"));
    debug->setChecked(holidays.isDebugMode());
    switchLayout->addWidget(debug);
    // The check box only passes the wish on. Showing and hiding the chips follows from the
    // service's flag below, so a change from elsewhere has the same effect.
    connect(debug, &QCheckBox::toggled, this, [](bool on) { HolidayEggService::to().setDebugMode(on); });
    content->addWidget(switchRow);
    content->addWidget(devPageText(QStringLiteral("选择强制生效的节日:"), box));

    auto *chips = new QWidget(box);
    chips->setObjectName(QStringLiteral("devHolidayChips"));
    auto *chipRows = new QVBoxLayout(chips);
    chipRows->setContentsMargins(0, 0, 0, 0);
    chipRows->setSpacing(8);
    const QStringList names{ QStringLiteral("无"), QStringLiteral("情人节"), QStringLiteral("春节"),
        QStringLiteral("愚人节"), QStringLiteral("圣诞节"), QStringLiteral("跨年") };
    QHBoxLayout *line = nullptr;
    for (int i = 0; i < names.size(); ++i) {
        // Three chips to a row: a new row starts at i = 0 and i = 3, which puts the six names into
        // two rows. Index 0 always starts one, so `line` is set before its first use.
        if (i % 3 == 0) {
            line = new QHBoxLayout;
            line->setSpacing(8);
            chipRows->addLayout(line);
        }
        // The first chip stands for no holiday; it keeps its label but passes an empty name.
        QAbstractButton *chip = _buildHolidayChip(names[i], i == 0 ? QString() : names[i]);
        chip->setParent(chips);
        line->addWidget(chip);
    }
    chips->setVisible(holidays.isDebugMode());
    holidays.isDebugMode.subscribe(chips, [chips, debug](bool on) {
        chips->setVisible(on);
        // Writing the flag back into the check box would emit toggled and call setDebugMode()
        // again; the blocker breaks that circle.
        const QSignalBlocker block(debug);
        debug->setChecked(on);
    });
    content->addWidget(chips);
    return box;
}

// `holidayName` empty means no override. The chip never decides its own state: it mirrors
// currentHoliday, so the chips need no button group to exclude each other.
QAbstractButton *DevPage::_buildHolidayChip(const QString &label, const QString &holidayName)
{
    auto *chip = new QPushButton(label);
    chip->setCheckable(true);
    chip->setMinimumHeight(32);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(
        QStringLiteral("QPushButton { background: %4; color: %1; border: 1px solid %2; border-radius: 16px;"
                       " padding: 0 12px; } QPushButton:checked { background: %3; color: %5; }")
            .arg(hex(DesignTokens::mainText(devPageDark())), DividerLine::css(devPageDark()),
                hex(DesignTokens::primary()), hex(DesignTokens::cardColor(devPageDark())), hex(Qt::white)));
    // The empty chip is checked when there is no current holiday, the others when the names are
    // equal. If the current holiday has a name that is on no chip, none is checked.
    auto sync = [chip, holidayName] {
        const auto &current = HolidayEggService::to().currentHoliday();
        const bool selected = holidayName.isEmpty() ? !current.has_value() : (current && current->name == holidayName);
        const QSignalBlocker block(chip);
        chip->setChecked(selected);
    };
    sync();
    HolidayEggService::to().currentHoliday.subscribe(chip, [sync](const auto &) { sync(); });
    // Qt has already flipped the button when clicked arrives. Clicking the selected chip therefore
    // gives checked = false: no selection is made, and the closing sync() checks it again.
    connect(chip, &QPushButton::clicked, chip, [chip, holidayName, sync](bool checked) {
        // Deselecting a chip does nothing: the selection follows the current holiday.
        if (checked)
            controller().selectHoliday(holidayName.isEmpty() ? std::nullopt : std::optional<QString>(holidayName));
        sync();
    });
    return chip;
}

// The status text follows its observable through a subscription, while the test button's label and
// the cache lines are read once per build and change with the list.
QWidget *DevPage::ttsBox()
{
    DevController &c = controller();
    QVBoxLayout *content = nullptr;
    QWidget *box = groupBox(QStringLiteral("🔊 混合TTS服务测试"), nullptr, &content);

    auto *status = devPageText(QString(), box, 13);
    status->setObjectName(QStringLiteral("devTtsStatus"));
    status->setMinimumHeight(48);
    status->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 10px;")
            .arg(hex(DesignTokens::mainText(devPageDark())), hex(DesignTokens::cardColor(devPageDark()))));
    // Used for the first text and as the subscriber, so an empty result shows the prompt in both
    // cases.
    auto show = [status](const QString &result) {
        status->setText(result.isEmpty() ? QStringLiteral("点击下方按钮开始测试混合TTS服务") : result);
    };
    show(c.ttsTestResult());
    c.ttsTestResult.subscribe(status, show);
    content->addWidget(status);

    content->addWidget(smallButton(
        QStringLiteral("混合TTS测试页面"),
        [] {
            fw::fireAndForget(
                fw::Navigator::instance().toNamed(Routes::devTtsTest), QStringLiteral("DevPage.ttsTestPage"));
        },
        box));
    // isTtsTesting is among the values that rebuild the page, so the label turns to the running
    // text and back without a subscription of its own.
    const QString testLabel = c.isTtsTesting() ? QStringLiteral("测试中...") : QStringLiteral("测试混合TTS");
    content->addWidget(pairRow(smallButton(
                                   testLabel,
                                   [] {
                                       // Asked at the click, not at the build, so a second click
                                       // during a test starts nothing.
                                       if (controller().isTtsTesting())
                                           return;
                                       run(controller().testTtsService(), QStringLiteral("DevPage.testTtsService"));
                                   },
                                   nullptr),
        smallButton(
            QStringLiteral("播放俄语"),
            [] {
                run(controller().playTtsAudio(QStringLiteral("Привет мир"), QStringLiteral("ru")),
                    QStringLiteral("DevPage.play"));
            },
            nullptr),
        box));
    content->addWidget(pairRow(smallButton(
                                   QStringLiteral("播放中文"),
                                   [] {
                                       run(controller().playTtsAudio(QStringLiteral("你好世界"), QStringLiteral("zh")),
                                           QStringLiteral("DevPage.play"));
                                   },
                                   nullptr),
        smallButton(
            QStringLiteral("播放例句"),
            [] {
                run(controller().playTtsAudio(QStringLiteral("Сегодня хорошая погода"), QStringLiteral("ru")),
                    QStringLiteral("DevPage.play"));
            },
            nullptr),
        box));

    QVBoxLayout *inner = nullptr;
    QWidget *state = groupBox(QStringLiteral("🎵 混合TTS状态"), box, &inner);
    inner->addWidget(
        pairRow(smallButton(
                    QStringLiteral("查看状态"),
                    [] { run(controller().testTtsService(), QStringLiteral("DevPage.testTtsService")); }, nullptr),
            smallButton(
                QStringLiteral("清除缓存"),
                [] { run(controller().clearAudioCache(), QStringLiteral("DevPage.clearAudioCache")); }, nullptr),
            state));
    // The figures are a snapshot; the start or end of a speech test refreshes them by rebuilding
    // the list.
    inner->addWidget(showTtsCache());
    content->addWidget(state);
    return box;
}

// An "error" entry replaces the normal lines by one in the error colour, and the other keys are
// then not read.
QWidget *DevPage::showTtsCache()
{
    const QVariantMap stats = controller().getAudioCacheStats();
    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("devTtsCache"));
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (stats.contains(QStringLiteral("error"))) {
        auto *line = devPageText(QStringLiteral("状态: ") + stats.value(QStringLiteral("error")).toString(), lines, 13);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(hex(DesignTokens::error())));
        column->addWidget(line);
        return lines;
    }
    // Missing keys fall back to a default text. An absent systemTtsAvailable is an invalid
    // QVariant, whose toBool() is false, so it reads as not available.
    const QString note = stats.value(QStringLiteral("note"), QStringLiteral("混合TTS")).toString();
    const bool system = stats.value(QStringLiteral("systemTtsAvailable")).toBool();
    const QString engine = stats.value(QStringLiteral("currentEngine"), QStringLiteral("未知")).toString();
    column->addWidget(devPageText(QStringLiteral("服务类型: ") + note, lines, 13));
    column->addWidget(devPageText(
        QStringLiteral("系统TTS: ") + (system ? QStringLiteral("可用") : QStringLiteral("不可用")), lines, 13));
    column->addWidget(devPageText(QStringLiteral("当前引擎: ") + engine, lines, 13));
    column->addWidget(devPageText(QStringLiteral("缓存管理: 自动管理"), lines, 13));
    return lines;
}

// The picture is replaced as a whole whenever another image is picked, while the holder and the
// badge stay. The tap handler on the picture opens the picker through the controller.
QWidget *DevPage::_avatarWidgets()
{
    DevController &c = controller();
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("devAvatar"));
    holder->setFixedSize(120, 120);
    // Direct children only, so images nested inside an ExImage are left to their owner. Removal is
    // deferred because the pick may have begun with a tap on the very picture being replaced.
    auto rebuild = [holder](const QString &picked) {
        for (ExImage *old : holder->findChildren<ExImage *>(Qt::FindDirectChildrenOnly))
            old->deleteLater();
        // The user's avatar is looked up only while nothing is picked; a picked image is passed
        // with an empty avatar.
        const QString avatar = picked.isEmpty() ? UserManager::instance().getAvatar() : QString();
        auto *picture = new ExImage(
            ExImageType::bigAvatar, picked, avatar,
            [] { run(controller().onImageButtonPressed(), QStringLiteral("DevPage.onImageButtonPressed")); }, 120, 120,
            holder);
        picture->setGeometry(0, 0, 120, 120);
        // A child created under a parent that is already visible stays hidden until shown, which
        // is the case for each picture after the first.
        picture->show();
        picture->lower();
    };
    rebuild(c.pickedImage());
    auto *badge = new CameraBadge(holder);
    // 88 + 30 = 118, so the badge ends two pixels inside the 120-pixel holder at the right and the
    // bottom.
    badge->move(88, 88);
    badge->raise();
    c.pickedImage.subscribe(holder, [rebuild, badge](const QString &picked) {
        rebuild(picked);
        badge->raise();
    });
    return holder;
}

// Shows the address known so far and starts a lookup on each build; the answer reaches the label
// through the subscription.
QWidget *DevPage::showIpv4Text()
{
    DevController &c = controller();
    auto *line = devPageText(QStringLiteral("本机IPv4地址: ") + c.ipv4Text(), nullptr);
    line->setObjectName(QStringLiteral("devIpv4"));
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c.ipv4Text.subscribe(
        line, [line](const QString &value) { line->setText(QStringLiteral("本机IPv4地址: ") + value); });
    // Started after subscribing, so an answer that arrives at once is not missed.
    fw::fireAndForget(c.getLocalIpv4(), QStringLiteral("DevPage.getLocalIpv4"));
    return line;
}

// Searches the current list at all depths, so it also returns the log header, the server segments,
// the debug check box and the holiday chips, hidden ones included. The pointers are good until the
// next build replaces the list.
QList<QAbstractButton *> DevPage::buttons() const
{
    if (!m_list)
        return {};
    return m_list->findChildren<QAbstractButton *>();
}

// Compares the whole text and returns the first match, or null. A label that depends on state
// counts as it reads now: during a speech test "测试混合TTS" is not found, because the button says
// "测试中...".
QAbstractButton *DevPage::button(const QString &label) const
{
    for (QAbstractButton *b : buttons())
        if (b->text() == label)
            return b;
    return nullptr;
}

// Empty when there are no log files, since _buildList() then adds no row.
QStringList DevPage::logEntryNames() const
{
    QStringList names;
    if (!m_list)
        return names;
    // The rows are searched as QLabel because LogEntryRow has no meta-object of its own to search
    // by. Their text is the file name without the folder.
    if (auto *entries = m_list->findChild<QWidget *>(QStringLiteral("devLogEntries")))
        for (QLabel *row : entries->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            names << row->text();
    return names;
}

bool DevPage::hasLogRow() const
{
    return m_list && m_list->findChild<QWidget *>(QStringLiteral("devLogRow"));
}

// This and the next two return the full text on show, prefix included, and an empty string when
// the label is absent.
QString DevPage::hostText() const
{
    auto *label = m_list ? m_list->findChild<QLabel *>(QStringLiteral("devHost")) : nullptr;
    return label ? label->text() : QString();
}

QString DevPage::ipv4Line() const
{
    auto *label = m_list ? m_list->findChild<QLabel *>(QStringLiteral("devIpv4")) : nullptr;
    return label ? label->text() : QString();
}

QString DevPage::ttsStatusText() const
{
    auto *label = m_list ? m_list->findChild<QLabel *>(QStringLiteral("devTtsStatus")) : nullptr;
    return label ? label->text() : QString();
}

// One string per line on show: four for normal statistics, a single one when they report an error.
QStringList DevPage::ttsCacheLines() const
{
    QStringList out;
    if (auto *box = m_list ? m_list->findChild<QWidget *>(QStringLiteral("devTtsCache")) : nullptr)
        for (QLabel *line : box->findChildren<QLabel *>())
            out << line->text();
    return out;
}
