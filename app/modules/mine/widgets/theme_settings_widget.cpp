#include "modules/mine/widgets/theme_settings_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/container.h"
#include "global/services/theme_service.h"
#include "modules/mine/widgets/custom_color_picker_dialog.h"
#include "utils/toast_utils.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings/settings_toggle_row.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/wrap_row.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QWidget *themeSettingsWidgetSectionTitle(const QString &text, bool dark)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 8);
    auto *bar = new QWidget;
    bar->setFixedSize(4, 18);
    bar->setAttribute(Qt::WA_StyledBackground);
    ThemeService *theme = ThemeService::to();
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                           .arg(settingsui::css(theme ? theme->primaryColor() : DesignTokens::primary())));
    row->addWidget(bar);
    row->addWidget(settingsui::label(text, settingsui::font(16, QFont::Bold), settingsui::titleColour(dark)), 1);
    return w;
}

QWidget *tileHead(IconName glyph, const QString &title, const QString &subtitle, bool dark)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsGlyphTile(glyph));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::label(title, settingsui::font(15, QFont::Bold), settingsui::titleColour(dark)));
    if (!subtitle.isEmpty())
        texts->addWidget(
            settingsui::label(subtitle, settingsui::font(12), settingsui::subtitleColour(dark), nullptr, true));
    row->addLayout(texts, 1);
    return w;
}

QPushButton *themeSettingsWidgetCircle(const QColor &fill, bool active, const QString &text = {})
{
    auto *b = new QPushButton(active ? QString() : text);
    if (active) {
        b->setIcon(AppIcon::icon(Icons::check, Qt::white));
        b->setIconSize(QSize(22, 22));
    }
    b->setFixedSize(48, 48);
    b->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(b, 18, QFont::Bold);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border-radius: 24px; border: %2; }")
                         .arg(settingsui::css(fill),
                             active ? QStringLiteral("3px solid ") + settingsui::css(QColor(Palette::slate800))
                                    : QStringLiteral("none"),
                             settingsui::css(Qt::white)));
    return b;
}

} // namespace

QString ThemeSettingsWidget::schemeDisplayName(const QString &name)
{
    static const QHash<QString, QString> names = {
        { QStringLiteral("purple"), QStringLiteral("紫色") },
        { QStringLiteral("blue"), QStringLiteral("蓝色") },
        { QStringLiteral("green"), QStringLiteral("绿色") },
        { QStringLiteral("orange"), QStringLiteral("橙色") },
        { QStringLiteral("teal"), QStringLiteral("青绿色") },
        { QStringLiteral("pink"), QStringLiteral("粉色") },
        { QStringLiteral("indigo"), QStringLiteral("靛蓝色") },
        { QStringLiteral("cyan"), QStringLiteral("青色") },
        { QStringLiteral("amber"), QStringLiteral("琥珀色") },
        { QStringLiteral("deepPurple"), QStringLiteral("深紫色") },
        { QStringLiteral("lightBlue"), QStringLiteral("浅蓝色") },
        { QStringLiteral("lime"), QStringLiteral("酸橙绿") },
        { QStringLiteral("brown"), QStringLiteral("棕色") },
        { QStringLiteral("rose"), QStringLiteral("玫瑰色") },
        { QStringLiteral("emerald"), QStringLiteral("翡翠绿") },
        { QStringLiteral("navy"), QStringLiteral("海军蓝") },
        { QStringLiteral("black"), QStringLiteral("黑色") },
        { QStringLiteral("custom"), QStringLiteral("自定义") },
    };
    return names.value(name, name);
}

ThemeSettingsWidget::ThemeSettingsWidget(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ThemeService *theme = ThemeService::to();
    const bool dark = DesignTokens::isDark();
    column->addWidget(themeSettingsWidgetSectionTitle(QStringLiteral("显示"), dark));
    if (!theme)
        return;
    QPointer<ThemeService> service(theme);
    m_darkRow
        = new SettingsToggleRow(QStringLiteral("夜间模式"), QStringLiteral("在暗光环境下保护视力，提升阅读舒适度"),
            dark ? Icons::dark_mode : Icons::light_mode, ToggleSource::of(theme->isDarkMode), [service] {
                if (service)
                    service->toggleTheme();
            });
    column->addWidget(m_darkRow);
    const bool following = theme->followSystem();
    m_followRow = new SettingsToggleRow(QStringLiteral("跟随系统主题"),
        following ? QStringLiteral("应用主题将跟随系统设置自动切换") : QStringLiteral("关闭后将使用手动设置的主题"),
        Icons::brightness_6, ToggleSource::of(theme->followSystem), [service] {
            if (!service)
                return;
            const bool next = !service->followSystem();
            service->setFollowSystem(next);
            ToastUtils::showSuccess(next ? QStringLiteral("已开启跟随系统主题") : QStringLiteral("已关闭跟随系统主题"));
        });
    column->addWidget(m_followRow);
    column->addWidget(buildSchemeTile());
    column->addWidget(buildBackgroundTile());
}

QWidget *ThemeSettingsWidget::buildSchemeTile()
{
    ThemeService *theme = ThemeService::to();
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(tileHead(Icons::palette, QStringLiteral("主题配色"), {}, dark));
    // Six circles a line where they fit; fewer on a narrow phone, so the card never outgrows it.
    auto *circles = new WrapRow(10, 10);
    circles->setObjectName(QStringLiteral("SchemeCircles"));
    circles->setMaxPerLine(6);
    const QString active = theme->themeColorScheme();
    QStringList names = ThemeService::colorSchemeNames();
    QPointer<ThemeService> service(theme);
    for (const QString &name : names) {
        QPushButton *b = themeSettingsWidgetCircle(ThemeService::getColorSchemePrimary(name), name == active);
        b->setToolTip(schemeDisplayName(name));
        connect(b, &QPushButton::clicked, b, [service, name] {
            if (!service)
                return;
            service->setThemeColorScheme(name);
            ToastUtils::showSuccess(QStringLiteral("已切换为") + schemeDisplayName(name) + QStringLiteral("主题"));
        });
        circles->addWidget(b);
    }
    QPushButton *custom
        = themeSettingsWidgetCircle(QColor(Palette::slate400), active == QLatin1String("custom"), QStringLiteral("🎨"));
    custom->setObjectName(QStringLiteral("CustomSchemeButton"));
    connect(custom, &QPushButton::clicked, custom, [] { CustomColorPickerDialog::open(); });
    circles->addWidget(custom);
    column->addWidget(circles);
    column->addWidget(settingsui::label(
        QStringLiteral("当前：") + schemeDisplayName(active), settingsui::font(12), settingsui::subtitleColour(dark)));
    return SettingsCardWidget::buildCard(content);
}

QWidget *ThemeSettingsWidget::buildBackgroundTile()
{
    ThemeService *theme = ThemeService::to();
    const bool dark = DesignTokens::isDark();
    QPointer<ThemeService> service(theme);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(tileHead(Icons::image, QStringLiteral("自定义背景"),
        QStringLiteral("选择内置背景或上传图片作为应用背景，个性化你的学习体验"), dark));
    column->addWidget(settingsui::label(
        QStringLiteral("内置背景"), settingsui::font(13, QFont::DemiBold), settingsui::titleColour(dark)));
    auto *strip = new QHBoxLayout;
    strip->setSpacing(8);
    const QString current = theme->customBackgroundImagePath();
    auto option = [&](const QString &title, const QString &asset) {
        // The thumbnail keeps its size; at a large text scale its name breaks onto a second line
        // inside it instead of running past its edges.
        auto *b = new QPushButton;
        b->setObjectName(QStringLiteral("BackgroundOption"));
        b->setAccessibleName(title);
        b->setFixedSize(96, 110);
        b->setCursor(Qt::PointingHandCursor);
        auto *name = new QLabel(title, b);
        name->setObjectName(QStringLiteral("BackgroundOptionTitle"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A style sheet keeps the font it was polished with: the size has to follow explicitly.
        AppFont::setScaledFont(name, AppFont::basePixelSize);
        // On a picture the name sits on a dark scrim, readable on light and dark pictures alike.
        name->setStyleSheet(asset.isEmpty()
                ? QStringLiteral("color: %1; background: transparent;")
                      .arg(settingsui::css(settingsui::titleColour(dark)))
                : QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px;")
                      .arg(settingsui::css(Qt::white), settingsui::css(Palette::withAlpha(Qt::black, 110))));
        auto *nameBox = new QVBoxLayout(b);
        nameBox->setContentsMargins(3, 3, 3, 3);
        nameBox->addWidget(name, 0, Qt::AlignCenter);
        const bool on = asset.isEmpty() ? current.isEmpty() : current == asset;
        const QString image = asset.isEmpty()
            ? QString()
            : QStringLiteral("border-image: url(:/%1) 0 0 0 0 stretch stretch;").arg(asset);
        b->setStyleSheet(
            QStringLiteral("QPushButton { %1 background: %2; color: %3; border-radius: 12px; border: %4; }")
                .arg(image, settingsui::css(dark ? Palette::withAlpha(Qt::white, 20) : QColor(Palette::slate100)),
                    settingsui::css(settingsui::titleColour(dark)),
                    on ? QStringLiteral("2px solid %1").arg(settingsui::css(DesignTokens::primary()))
                       : QStringLiteral("1px solid transparent")));
        connect(b, &QPushButton::clicked, b, [service, title, asset] {
            if (!service)
                return;
            if (asset.isEmpty()) {
                service->clearCustomBackgroundImage();
                ToastUtils::showSuccess(QStringLiteral("已恢复默认背景"));
            } else {
                service->setAssetBackgroundImage(asset);
                ToastUtils::showSuccess(QStringLiteral("背景已切换为：") + title);
            }
        });
        strip->addWidget(b);
    };
    option(QStringLiteral("默认"), {});
    for (const BackgroundImageInfo &info : ThemeService::availableBackgroundImages())
        option(info.title, info.assetPath);
    strip->addStretch(1);
    // The thumbnails scroll sideways on a narrow page instead of widening the card past it.
    auto *stripHost = new QWidget;
    stripHost->setLayout(strip);
    auto *stripScroll = new QScrollArea;
    stripScroll->setObjectName(QStringLiteral("BackgroundStrip"));
    stripScroll->setWidget(stripHost);
    stripScroll->setWidgetResizable(true);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripScroll->viewport()->setAutoFillBackground(false);
    stripHost->setAutoFillBackground(false);
    stripScroll->setFixedHeight(110 + stripScroll->horizontalScrollBar()->sizeHint().height());
    column->addWidget(stripScroll);
    auto *buttons = new QHBoxLayout;
    auto *upload = new QPushButton(QStringLiteral("上传图片"));
    upload->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(upload, AppFont::basePixelSize);
    upload->setStyleSheet(QStringLiteral("QPushButton { color: %2; background: %1; border: none; border-radius: 10px; "
                                         "padding: 8px 16px; }")
                              .arg(settingsui::css(DesignTokens::primary()), settingsui::css(Qt::white)));
    connect(upload, &QPushButton::clicked, upload, [service, upload] {
        auto *dialog = new QFileDialog(upload->window(), QStringLiteral("上传图片"), QString(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [service](const QString &file) {
            if (!service)
                return;
            if (service->setCustomBackgroundImage(file))
                ToastUtils::showSuccess(QStringLiteral("背景图片设置成功"));
            else
                ToastUtils::showError(QStringLiteral("选择图片失败: 无法读取图片"));
        });
        dialog->open();
    });
    buttons->addWidget(upload);
    if (!current.isEmpty()) {
        auto *clear = new QPushButton(QStringLiteral("清除"));
        AppFont::setScaledFont(clear, AppFont::basePixelSize);
        clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                            "border-radius: 10px; padding: 8px 16px; }")
                                 .arg(settingsui::css(Qt::white), settingsui::css(DesignTokens::error())));
        connect(clear, &QPushButton::clicked, clear, [service] {
            if (!service)
                return;
            service->clearCustomBackgroundImage();
            ToastUtils::showSuccess(QStringLiteral("已清除自定义背景"));
        });
        buttons->addWidget(clear);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return SettingsCardWidget::buildCard(content);
}
