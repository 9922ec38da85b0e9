/*
 * Builds the theme settings column: a section heading followed by four tiles whose cards are
 * thrown away and built again from the state in ThemeService. A click writes to the service, and
 * its themeChanged signal makes the tiles read the state back, so most controls hold no state of
 * their own. Uploading a background runs as a coroutine that picks an image, moves it into the
 * backgrounds folder and hands the path to the service. Each tile must be rebuilt once after
 * construction, because its constructor leaves it empty.
 */
#include "modules/mine/widgets/theme_settings_widget.h"

#include "base/failure_text.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/theme_service.h"
#include "modules/mine/widgets/custom_color_picker_dialog.h"
#include "utils/image_picker.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/focus_handoff.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/wrap_row.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Colours are resolved at the moment of the call; without a service the bar takes the design
// token's primary colour.
QWidget *themeSectionTitle(const QString &text, bool dark)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 8);
    auto *bar = new QWidget;
    bar->setFixedSize(4, 18);
    // Asks a plain QWidget to paint the background and rounded corners given by the style sheet
    // below.
    bar->setAttribute(Qt::WA_StyledBackground);
    ThemeService *theme = ThemeService::to();
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                           .arg(settingsui::css(theme ? theme->primaryColor() : DesignTokens::primary())));
    row->addWidget(bar);
    row->addWidget(settingsui::label(text, settingsui::font(16, QFont::Bold), settingsui::titleColour(dark)), 1);
    return w;
}

/// The first row of a tile: the 40 px icon tile, the 15 px bold title and the 12 px subtitle.
QHBoxLayout *tileHead(IconName glyph, const QString &title, const QString &subtitle, bool dark)
{
    // The row starts without a parent. The caller has to add it to a layout that belongs to a
    // widget, which is what gives the icon and labels their parent.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsGlyphTile(glyph), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *t = settingsui::label(title, settingsui::font(15, QFont::Bold), settingsui::titleColour(dark));
    t->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(t);
    // An empty subtitle creates no label at all, so the title has no blank line under it; the
    // colour scheme tile relies on this.
    if (!subtitle.isEmpty()) {
        QLabel *s = settingsui::label(subtitle, settingsui::font(12), settingsui::subtitleColour(dark), nullptr, true);
        s->setObjectName(QStringLiteral("tileSubtitle"));
        texts->addWidget(s);
    }
    row->addLayout(texts, 1);
    return row;
}

/// A tile that rebuilds its card whenever the theme changes what it shows.
class ThemeTile : public QWidget {
public:
    // Only installs an empty layout. The card cannot be built here because fill() is pure virtual
    // until the derived object exists, so the creator must call rebuild() afterwards.
    explicit ThemeTile(const QString &name)
    {
        setObjectName(name);
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
    }

    // Replaces the whole card instead of updating controls in place. The old card is taken out
    // first, then fill() puts fresh content in a new column and the card wrapped around it becomes
    // m_card. On the first call there is no old card and the removal is skipped.
    void rebuild()
    {
        // The cast holds because the constructor installs a QVBoxLayout; a subclass must not
        // replace it.
        auto *box = static_cast<QVBoxLayout *>(layout());
        if (m_card) {
            // A swatch just clicked keeps the focus in this tile, not in a control further down.
            handFocusOver(m_card, this);
            box->removeWidget(m_card);
            // Deletion waits for the event loop, so without hiding it the old card could still be
            // seen next to the new one.
            m_card->hide();
            // Must stay a deferred delete: a rebuild can start inside the click handler of a
            // switch or swatch that lives in this very card, and deleting it at once would destroy
            // the sender while it is still emitting.
            m_card->deleteLater();
        }
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // Dark mode is read anew on each rebuild, so subclasses should use the passed flag and not
        // store it.
        fill(column, DesignTokens::isDark());
        m_card = SettingsCardWidget::buildCard(content);
        box->addWidget(m_card);
    }

    // Ties the tile to the service. With a null service the tile keeps the card it has and gets no
    // updates from here.
    void watch(ThemeService *theme)
    {
        if (!theme)
            return;
        // Using the tile as context ends the connection when the tile is destroyed, so the lambda
        // cannot run on a dead object.
        connect(theme, &ThemeService::themeChanged, this, [this] { rebuild(); });
    }

protected:
    // Adds the card's content to an empty column. It runs on each rebuild, so it must create new
    // widgets every time and keep no pointers to those of an earlier card.
    virtual void fill(QVBoxLayout *column, bool dark) = 0;

private:
    QWidget *m_card = nullptr;
};

SettingsSwitch *tileSwitch(bool on, const QString &name)
{
    auto *s = new SettingsSwitch(on);
    s->setObjectName(name);
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

// Keeps no state: icon and switch position come from isDarkMode at each rebuild, and a click only
// asks the service to toggle.
class ThemeSwitchTile : public ThemeTile {
public:
    ThemeSwitchTile() : ThemeTile(QStringLiteral("ThemeSwitchTile")) { }

protected:
    void fill(QVBoxLayout *column, bool dark) override
    {
        ThemeService *theme = ThemeService::to();
        const bool on = theme && theme->isDarkMode.value();
        QHBoxLayout *head = tileHead(on ? Icons::dark_mode : Icons::light_mode, QStringLiteral("夜间模式"),
            QStringLiteral("在暗光环境下保护视力，提升阅读舒适度"), dark);
        SettingsSwitch *toggle = tileSwitch(on, QStringLiteral("darkModeSwitch"));
        QPointer<ThemeService> service(theme);
        // The switch is its own context, so this connection disappears with the old card. The
        // QPointer turns null if the service is destroyed first, and the click then does nothing.
        connect(toggle, &QAbstractButton::clicked, toggle, [service] {
            if (service)
                service->toggleTheme();
        });
        head->addWidget(toggle, 0, Qt::AlignVCenter);
        column->addLayout(head);
    }
};

// Unlike the other tiles, this one draws from its own copy of the setting, _enabled, which the
// constructor reads from the service and the click handler flips.
class SystemThemeToggleTile : public ThemeTile {
public:
    SystemThemeToggleTile() : ThemeTile(QStringLiteral("SystemThemeToggleTile"))
    {
        ThemeService *theme = ThemeService::to();
        // Has to be set before the creator's first rebuild(), since fill() looks at this copy and
        // not at the service.
        _enabled = theme && theme->followSystem.value();
    }

protected:
    void fill(QVBoxLayout *column, bool dark) override
    {
        QHBoxLayout *head = tileHead(_enabled ? Icons::brightness_auto : Icons::brightness_6,
            QStringLiteral("跟随系统主题"),
            _enabled ? QStringLiteral("应用主题将跟随系统设置自动切换") : QStringLiteral("关闭后将使用手动设置的主题"),
            dark);
        SettingsSwitch *toggle = tileSwitch(_enabled, QStringLiteral("followSystemSwitch"));
        // The order matters: _enabled changes before the service is told, so if setFollowSystem()
        // leads to themeChanged and a rebuild, that card already shows the new value. The final
        // rebuild() updates icon and subtitle even when no signal arrives.
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            const bool next = !_enabled;
            _enabled = next;
            if (ThemeService *service = ThemeService::to())
                service->setFollowSystem(next);
            ToastUtils::showSuccess(next ? QStringLiteral("已开启跟随系统主题") : QStringLiteral("已关闭跟随系统主题"));
            rebuild();
        });
        head->addWidget(toggle, 0, Qt::AlignVCenter);
        column->addLayout(head);
    }

private:
    bool _enabled = false;
};

/// A 48 px colour circle; the current one has a 3 px ring in the theme's primary colour, a glow
/// of its own colour and a white check.
class SchemeSwatch : public QPushButton {
public:
    // The two colours are the ends of a diagonal gradient; passing the same one twice gives a flat
    // circle. The idle icon is drawn only while the swatch is not current, and a null icon leaves
    // the circle bare.
    SchemeSwatch(QColor from, QColor to, bool current, QColor ring, IconName idleIcon)
        : m_from(from), m_to(to), m_current(current), m_ring(ring), m_idle(idleIcon)
    {
        // The 48 px circle plus 4 px on each side, which leaves room around it for the glow;
        // paintEvent() and the spacing of the swatch row both count on this margin.
        setFixedSize(48 + 8, 48 + 8);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(4, 4, 48, 48);
        // Painted before the circle so that the circle covers the middle of the glow.
        if (m_current)
            BoxShadowPainter::paint(p, circle, 24, { BoxShadow{ withOpacity(m_from, 0.4), 8, QPointF(0, 0), 2 } });
        QLinearGradient g(circle.topLeft(), circle.bottomRight());
        g.setColorAt(0, m_from);
        g.setColorAt(1, m_to);
        p.setPen(m_current ? QPen(m_ring, 3) : QPen(Qt::NoPen));
        p.setBrush(g);
        // The inset is half of the 3 px pen, so the ring's outer edge lands exactly on the 48 px
        // circle: the path starts at 5.5 and the stroke reaches out to 4. A swatch without a ring
        // is therefore 45 px across.
        p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
        // The check mark takes precedence over the idle icon, so the custom swatch swaps its
        // palette icon for a check when it is active. The 20 px square at 18 is centred in the 56
        // px widget, as 18 + 10 = 28.
        if (m_current)
            AppIcon::paint(p, Icons::check, QRectF(18, 18, 20, 20), Qt::white);
        else if (!m_idle.isNull())
            AppIcon::paint(p, m_idle, QRectF(18, 18, 20, 20), Qt::white);
    }

private:
    QColor m_from, m_to;
    bool m_current;
    QColor m_ring;
    IconName m_idle;
};

// Shows one swatch per named scheme, then the custom one, then the active scheme's name. Which
// swatch is current is decided while building, so a new choice becomes visible through the next
// rebuild.
class ThemeColorSchemeTile : public ThemeTile {
public:
    ThemeColorSchemeTile() : ThemeTile(QStringLiteral("ThemeColorSchemeTile")) { }

protected:
    void fill(QVBoxLayout *column, bool dark) override
    {
        ThemeService *theme = ThemeService::to();
        column->addLayout(tileHead(Icons::palette, QStringLiteral("主题配色"), {}, dark));
        // Without a service the card consists of its heading alone.
        if (!theme)
            return;
        // Each swatch already carries a 4 px margin, so a spacing of 2 puts neighbouring circles 4
        // + 2 + 4 = 10 px apart.
        auto *swatches = new WrapRow(10 - 8, 10 - 8);
        swatches->setObjectName(QStringLiteral("SchemeCircles"));
        const QString active = theme->themeColorScheme.value();
        const QColor ring = theme->primaryColor();
        QPointer<ThemeService> service(theme);
        for (const QString &name : ThemeService::colorSchemeNames()) {
            const QColor c = ThemeService::getColorSchemePrimary(name);
            auto *swatch = new SchemeSwatch(c, c, name == active, ring, {});
            swatch->setObjectName(QStringLiteral("scheme_") + name);
            OutsideText::setToolTip(swatch, ThemeSettingsWidget::schemeDisplayName(name));
            // Captures the name by value, because the handler outlives the loop. If the call below
            // rebuilds this tile, the swatch is merely queued for deletion, so the captures remain
            // valid for the message.
            connect(swatch, &QPushButton::clicked, swatch, [service, name] {
                if (!service)
                    return;
                service->setThemeColorScheme(name);
                ToastUtils::showSuccess(
                    QStringLiteral("已切换为") + ThemeSettingsWidget::schemeDisplayName(name) + QStringLiteral("主题"));
            });
            swatches->addWidget(swatch);
        }
        const QList<QColor> custom = theme->customColorScheme.value();
        // An empty custom list has no first element, so the primary token stands in for it.
        const QColor first = custom.isEmpty() ? DesignTokens::primary() : custom.first();
        // The custom scheme is previewed by its first colour fading to 80 % opacity, and counts as
        // current when the stored scheme name is "custom".
        auto *customSwatch
            = new SchemeSwatch(first, withOpacity(first, 0.8), active == QLatin1String("custom"), ring, Icons::palette);
        customSwatch->setObjectName(QStringLiteral("CustomSchemeButton"));
        // Its label font follows the text scale like the other settings texts.
        AppFont::setScaledFont(customSwatch, 18, QFont::Bold);
        OutsideText::setToolTip(customSwatch, ThemeSettingsWidget::schemeDisplayName(QStringLiteral("custom")));
        connect(customSwatch, &QPushButton::clicked, customSwatch, [] { CustomColorPickerDialog::open(); });
        swatches->addWidget(customSwatch);
        column->addWidget(swatches);
        QLabel *current = settingsui::label(QStringLiteral("当前：") + ThemeSettingsWidget::schemeDisplayName(active),
            settingsui::font(12), settingsui::subtitleColour(dark));
        current->setObjectName(QStringLiteral("currentScheme"));
        column->addWidget(current);
    }
};

/// A 100 × 100 thumbnail with its label below; the selected one has a 2 px primary ring and glow.
class BackgroundOption : public QWidget {
public:
    // An empty asset path marks the option for no background, which is drawn with an icon and
    // loads nothing. The selected state is fixed for the widget's life; a change of selection
    // comes with a rebuilt tile.
    BackgroundOption(const QString &label, const QString &asset, bool selected, bool dark, std::function<void()> onTap)
        : m_asset(asset), m_selected(selected), m_dark(dark), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("BackgroundOption"));
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // The 100 px thumbnail and 2 px on either side for the selection ring.
        setFixedWidth(104);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(2, 2, 2, 0);
        column->setSpacing(6);
        // Reserves the area where paintEvent() draws the thumbnail; it must match the 100 px box
        // there.
        column->addSpacing(100);
        const QColor primary = DesignTokens::primary();
        QLabel *name = settingsui::label(label, settingsui::font(11, selected ? QFont::DemiBold : QFont::Normal),
            selected ? primary : settingsui::subtitleColour(dark));
        name->setObjectName(QStringLiteral("BackgroundOptionTitle"));
        name->setAlignment(Qt::AlignHCenter);
        // Ignoring the label's own width keeps a long title from demanding more than the option's
        // fixed width.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(name);
        column->addStretch(1);
        if (!asset.isEmpty()) {
            QImageReader reader(QStringLiteral(":/") + asset);
            // Scales while decoding, so the full-size picture need not be kept. The result fits in
            // 200 × 200, twice the drawn size: a 1920 × 1080 image becomes 200 × 112. A failed
            // read yields a null pixmap, which paintEvent() shows as a broken image.
            reader.setScaledSize(reader.size().scaled(200, 200, Qt::KeepAspectRatio));
            m_thumbnail = QPixmap::fromImage(reader.read());
        }
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = DesignTokens::primary();
        const QRectF box(2, 2, 100, 100);
        if (m_selected)
            BoxShadowPainter::paint(p, box, 12, { BoxShadow{ withOpacity(primary, 0.3), 8, QPointF(0, 0), 2 } });
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        const QColor muted = settingsui::subtitleColour(m_dark);
        // Three cases: no asset gives the tinted "no image" tile, an asset that failed to load
        // gives the broken-image tile, and otherwise the thumbnail is drawn. The first test must
        // come first, since an option without an asset has a null thumbnail too.
        if (m_asset.isEmpty()) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, withOpacity(primary, 0.18));
            g.setColorAt(1, withOpacity(primary, 0.06));
            p.fillPath(shape, g);
            AppIcon::paint(p, Icons::image_not_supported, QRectF(box.center() - QPointF(14, 14), QSizeF(28, 28)),
                m_selected ? primary : muted);
        } else if (m_thumbnail.isNull()) {
            p.fillPath(shape, withOpacity(muted, 0.15));
            AppIcon::paint(p, Icons::broken_image, QRectF(box.center() - QPointF(14, 14), QSizeF(28, 28)), muted);
        } else {
            p.fillPath(shape, withOpacity(muted, 0.08));
            // Contains the picture without cropping and centres it: 200 × 112 becomes 100 × 56
            // with its top at 52 - 28 = 24. The muted fill beneath shows in the bands left over.
            const QSizeF fitted = QSizeF(m_thumbnail.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            // The clip rounds the picture's corners and has to be undone before the ring is drawn,
            // because half of the ring's stroke lies outside this shape.
            p.save();
            p.setClipPath(shape);
            p.drawPixmap(target, m_thumbnail, QRectF(m_thumbnail.rect()));
            p.restore();
        }
        if (m_selected) {
            p.setPen(QPen(primary, 2));
            p.setBrush(Qt::NoBrush);
            // The 2 px stroke is centred on the box edge, reaching 1 px outwards, which the 2 px
            // margin can hold.
            p.drawPath(shape);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing the button after dragging off the option counts as a change of mind. The
        // callback comes last because it can trigger a rebuild that schedules this widget for
        // deletion.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QString m_asset;
    bool m_selected;
    bool m_dark;
    std::function<void()> m_onTap;
    QPixmap m_thumbnail;
};

/// The picked file, contained in a 150 px box; a broken-image box when the file is gone.
class BackgroundPreview : public QWidget {
public:
    // Loads the picture once, on construction. A missing file and one that cannot be decoded both
    // leave the pixmap null and get the same broken-image box. Each rebuild of the tile creates a
    // new preview and so reads the file again.
    explicit BackgroundPreview(const QString &path) : m_path(path)
    {
        setObjectName(QStringLiteral("BackgroundPreview"));
        setFixedHeight(150);
        if (QFileInfo::exists(path))
            m_image = QPixmap(path);
    }
    bool showsPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp and
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        const QColor muted = settingsui::subtitleColour(DesignTokens::isDark());
        if (m_image.isNull()) {
            p.fillPath(shape, withOpacity(muted, 0.15));
            AppIcon::paint(p, Icons::broken_image, QRectF(box.center() - QPointF(20, 20), QSizeF(40, 40)), muted);
        } else {
            // Contained, not cropped: in a 299 × 149 box a 1920 × 1080 picture is drawn about 265
            // × 149, with empty bands at left and right.
            const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            p.save();
            p.setClipPath(shape);
            p.drawPixmap(target, m_image, QRectF(m_image.rect()));
            p.restore();
        }
        p.setPen(QPen(withOpacity(DesignTokens::primary(), 0.4), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

private:
    QString m_path;
    QPixmap m_image;
};

QPushButton *backgroundButton(const QString &text, IconName icon, const QColor &fill, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcon::icon(icon, Qt::white));
    b->setIconSize(QSize(18, 18));
    AppFont::setScaledFont(b, AppFont::basePixelSize);
    b->setMinimumHeight(40);
    // The placeholders are matched by number, not by position: %1 is the fill and %2 the text
    // colour, although %2 appears first.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %2; background: %1; border: none; border-radius: 12px; "
                                    "padding: 8px 16px; }")
                         .arg(settingsui::css(fill), settingsui::css(Qt::white)));
    return b;
}

// Offers the built-in backgrounds and the upload button, and adds a preview and a clear button
// depending on what the service currently uses.
class BackgroundImageTile : public ThemeTile {
public:
    BackgroundImageTile() : ThemeTile(QStringLiteral("BackgroundImageTile")) { }

protected:
    void fill(QVBoxLayout *column, bool dark) override
    {
        column->addLayout(tileHead(Icons::image, QStringLiteral("自定义背景"),
            QStringLiteral("选择内置背景或上传图片作为应用背景，个性化你的学习体验"), dark));
        ThemeService *theme = ThemeService::to();
        if (!theme)
            return;
        column->addWidget(settingsui::label(
            QStringLiteral("内置背景"), settingsui::font(13, QFont::DemiBold), settingsui::titleColour(dark)));
        column->addWidget(_buildAssetBackgroundSelector(theme, dark));
        const QString path = theme->customBackgroundImagePath.value();
        const QString type = theme->backgroundImageType.value();
        const bool inUse = theme->useCustomBackground.value();
        // The preview is for uploaded pictures; a built-in background also has a path, but its
        // type is "asset" and its option in the strip shows it.
        if (inUse && !path.isEmpty() && type == QLatin1String("file"))
            column->addWidget(new BackgroundPreview(path));
        auto *actions = new QHBoxLayout;
        actions->setSpacing(8);
        QPushButton *upload = backgroundButton(QStringLiteral("上传图片"), Icons::photo_library,
            DesignTokens::primary(), QStringLiteral("uploadBackground"));
        connect(upload, &QPushButton::clicked, upload, [] {
            // Starts the coroutine without waiting for it. Nothing of this tile is captured, so
            // the card may be rebuilt while the picker is still open.
            fw::fireAndForget(ThemeSettingsWidget::_pickBackgroundImage(), QStringLiteral("ThemeSettings.pick"));
        });
        actions->addWidget(upload, 1);
        // Broader than the preview's condition: a built-in background in use can be cleared as
        // well.
        if (inUse && !path.isEmpty()) {
            QPushButton *clear = backgroundButton(QStringLiteral("清除"), Icons::delete_outline, DesignTokens::error(),
                QStringLiteral("clearBackground"));
            connect(clear, &QPushButton::clicked, clear, [] { ThemeSettingsWidget::_clearBackgroundImage(); });
            actions->addWidget(clear);
        }
        column->addLayout(actions);
    }

private:
    QWidget *_buildAssetBackgroundSelector(ThemeService *theme, bool dark)
    {
        const QString path = theme->customBackgroundImagePath.value();
        const QString type = theme->backgroundImageType.value();
        auto *strip = new QWidget;
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QPointer<ThemeService> service(theme);
        // The default option is also selected when no path is stored and custom backgrounds are
        // off, whatever the type says.
        const bool noneSelected
            = type == QLatin1String("none") || (path.isEmpty() && !theme->useCustomBackground.value());
        row->addWidget(new BackgroundOption(QStringLiteral("默认"), {}, noneSelected, dark, [service] {
            if (!service)
                return;
            service->clearCustomBackgroundImage();
            ToastUtils::showSuccess(QStringLiteral("已恢复默认背景"));
        }));
        for (const BackgroundImageInfo &info : ThemeService::availableBackgroundImages()) {
            // The type has to match along with the path, so an uploaded file does not highlight a
            // built-in option.
            const bool on = type == QLatin1String("asset") && path == info.assetPath;
            // The handler outlives the loop, so it holds its own copies of the path and title.
            const QString asset = info.assetPath;
            const QString title = info.title;
            row->addWidget(new BackgroundOption(title, asset, on, dark, [service, asset, title] {
                if (!service)
                    return;
                service->setAssetBackgroundImage(asset);
                ToastUtils::showSuccess(QStringLiteral("背景已切换为：") + title);
            }));
        }
        row->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("BackgroundStrip"));
        // Passes ownership of the strip to the scroll area. The strip's layout has to be installed
        // before this call.
        scroll->setWidget(strip);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->viewport()->setAutoFillBackground(false);
        // Must follow setWidget(), which turns automatic background filling on for the widget it
        // receives; set earlier, this would be overridden and the strip would hide the card behind
        // it.
        strip->setAutoFillBackground(false);
        // The height includes the horizontal scroll bar whether it is showing or not, so its
        // appearance neither covers the titles nor changes the tile's height.
        scroll->setFixedHeight(135 + scroll->horizontalScrollBar()->sizeHint().height());
        return scroll;
    }
};

} // namespace

// Maps a scheme's stored name to its label. A name missing from the table is returned unchanged,
// so a newly added scheme shows its raw name until it gets an entry here.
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

// The order of the list is the order on the page. The column layout makes this widget the parent
// of the tiles, and m_tiles merely keeps pointers to them.
ThemeSettingsWidget::ThemeSettingsWidget(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(themeSectionTitle(QStringLiteral("显示"), DesignTokens::isDark()));
    ThemeService *theme = ThemeService::to();
    const QList<ThemeTile *> tiles{ new ThemeSwitchTile, new SystemThemeToggleTile, new ThemeColorSchemeTile,
        new BackgroundImageTile };
    for (ThemeTile *tile : tiles) {
        // Gives the tile its first card; watch() alone would leave it empty until the next
        // themeChanged.
        tile->rebuild();
        tile->watch(theme);
        column->addWidget(tile);
        m_tiles << tile;
    }
    // Extra height stays below the tiles instead of stretching them.
    column->addStretch(1);
}

// Used by the clear button. The default option in the strip makes the same service call but
// reports it with its own message.
void ThemeSettingsWidget::_clearBackgroundImage()
{
    if (ThemeService *theme = ThemeService::to())
        theme->clearCustomBackgroundImage();
    ToastUtils::showSuccess(QStringLiteral("已清除自定义背景"));
}

// Picks, stores and applies a background. Every exception thrown along the way is caught and ends
// in one log entry and one error message, so the caller need not handle them.
QCoro::Task<> ThemeSettingsWidget::_pickBackgroundImage()
{
    std::exception_ptr failure;
    try {
        ImagePicker picker;
        const std::optional<QString> fitted = co_await picker.pickBackgroundImage();
        // No value means nothing was picked; the task ends without a message or a log entry.
        if (!fitted)
            co_return;
        const QString dir = ThemeService::backgroundsDir();
        if (!QDir().mkpath(dir)) {
            // The picked file has not been moved yet, so it is removed here before giving up.
            QFile::remove(*fitted);
            throw ShownFailure(
                QStringLiteral("无法创建目录 %1").arg(dir), FailureText::reason(FailureText::Kind::fileSystem));
        }
        // The time in milliseconds gives each upload its own path, for example
        // custom_background_1700000000000.jpg, so a new picture does not overwrite the one in use.
        const QString target
            = QStringLiteral("%1/custom_background_%2.jpg").arg(dir).arg(fw::Clock::instance().nowMs());
        // The file has to be at its target before the service is given that path.
        ImagePicker::placePicked(*fitted, target);
        // Looked up after the wait instead of before it, since the service may have gone while the
        // picker was open.
        ThemeService *theme = ThemeService::to();
        if (!theme || !theme->setCustomBackgroundImage(target)) {
            // A picture the service did not accept is not left behind in the backgrounds folder.
            QFile::remove(target);
            throw ShownFailure(QStringLiteral("无法读取图片"));
        }
        ToastUtils::showSuccess(QStringLiteral("背景图片设置成功"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The log receives the full description of the exception, while the message on screen uses
        // the wording from FailureText.
        LogUtils::printLog(QStringLiteral("ThemeSettingsWidget"),
            QStringLiteral("选择图片失败: ") + fw::describeException(failure), QStringLiteral("_pickBackgroundImage"),
            LogLevel::warn);
        // The folder's path and the image reader's words stay in the log.
        ToastUtils::showError(QStringLiteral("选择图片失败: ") + FailureText::forError(failure));
    }
}
