/*
 * Lets the user edit three colours in a local copy and shows them at once in swatches, preview
 * blocks and the apply button. A click on a swatch opens SimpleColorPickerDialog, whose callback
 * goes through one of the setters, and each setter ends in refresh(). The sheet does not close
 * itself: apply(), the cancel button and the close button emit finished(), and the handler
 * connected in open() then closes it on the modal layer.
 */
#include "modules/mine/widgets/custom_color_picker_dialog.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/theme_service.h"
#include "modules/mine/widgets/simple_color_picker_dialog.h"
#include "utils/toast_utils.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The colours are chosen first and refresh() runs last, because it writes to the swatches, blocks
// and apply button without checking them for null.
CustomColorPickerDialog::CustomColorPickerDialog(QWidget *parent) : QWidget(parent)
{
    // The style sheet below selects by this name, so the two have to be changed together.
    setObjectName(QStringLiteral("CustomColorPickerDialog"));
    ThemeService *theme = ThemeService::to();
    const QList<QColor> stored = theme ? theme->customColorScheme() : QList<QColor>{};
    // The stored list is used only as a whole: with two colours saved, all three come from the
    // active theme instead. Entries after the third are ignored. Without a theme service the
    // design tokens supply the colours.
    if (stored.size() >= 3) {
        _selectedPrimary = stored[0], _selectedSecondary = stored[1], _selectedTertiary = stored[2];
    } else {
        _selectedPrimary = theme ? theme->primaryColor() : DesignTokens::primary();
        _selectedSecondary = theme ? theme->secondaryColor() : DesignTokens::secondary();
        _selectedTertiary = theme ? theme->tertiaryColor() : DesignTokens::tertiary();
    }
    const bool dark = DesignTokens::isDark();
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and the round corners to the sheet; a rule without a
    // selector would also apply to its child widgets.
    setStyleSheet(QStringLiteral("#CustomColorPickerDialog { background: %1; border-top-left-radius: 20px; "
                                 "border-top-right-radius: 20px; }")
                      .arg(settingsui::css(DesignTokens::cardColor(dark))));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    auto *handle = new QWidget;
    handle->setFixedSize(36, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(settingsui::css(QColor(Palette::slate300))));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    head->addWidget(new SettingsGlyphTile(Icons::palette));
    head->addWidget(settingsui::label(QStringLiteral("自定义主题配色"), settingsui::font(17, QFont::Bold),
                        settingsui::titleColour(dark)),
        1);
    auto *close = new QPushButton;
    close->setIcon(AppIcon::icon(Icons::close, settingsui::titleColour(dark)));
    close->setToolTip(QStringLiteral("关闭"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &CustomColorPickerDialog::finished);
    head->addWidget(close);
    column->addLayout(head);

    const QString labels[3] = { QStringLiteral("主色调"), QStringLiteral("次色调"), QStringLiteral("第三色调") };
    for (int k = 0; k < 3; ++k) {
        column->addWidget(
            settingsui::label(labels[k], settingsui::font(13, QFont::DemiBold), settingsui::titleColour(dark)));
        m_swatches[k] = new QPushButton;
        m_swatches[k]->setFixedHeight(48);
        m_swatches[k]->setCursor(Qt::PointingHandCursor);
        m_swatches[k]->setFont(QFont(QStringLiteral("monospace"), 13, QFont::Bold));
        // `k` is captured by value, as the loop variable is gone by the time of a click. The
        // current colour is read at the click, so the picker opens with the latest one, including
        // a colour derived from a new primary.
        connect(m_swatches[k], &QPushButton::clicked, this, [this, k] {
            const QColor current = k == 0 ? _selectedPrimary : (k == 1 ? _selectedSecondary : _selectedTertiary);
            // The picker calls back later, when this sheet may already be destroyed. The QPointer
            // is null by then and the pick is dropped, where a captured `this` would dangle.
            QPointer<CustomColorPickerDialog> self(this);
            SimpleColorPickerDialog::open(current, [self, k](QColor picked) {
                if (!self)
                    return;
                // Going through the setters matters for the primary colour, which also replaces
                // the other two.
                if (k == 0)
                    self->setPrimary(picked);
                else if (k == 1)
                    self->setSecondary(picked);
                else
                    self->setTertiary(picked);
            });
        });
        column->addWidget(m_swatches[k]);
    }
    column->addWidget(settingsui::label(
        QStringLiteral("预览效果"), settingsui::font(13, QFont::DemiBold), settingsui::titleColour(dark)));
    auto *preview = new QHBoxLayout;
    const QString blockLabels[3] = { QStringLiteral("主色调"), QStringLiteral("次色调"), QStringLiteral("第三色") };
    for (int k = 0; k < 3; ++k) {
        m_blocks[k] = new QWidget;
        m_blocks[k]->setFixedHeight(48);
        m_blocks[k]->setAttribute(Qt::WA_StyledBackground);
        auto *l = new QHBoxLayout(m_blocks[k]);
        l->addWidget(
            settingsui::label(blockLabels[k], settingsui::font(12, QFont::DemiBold), Qt::white), 0, Qt::AlignCenter);
        preview->addWidget(m_blocks[k], 1);
    }
    column->addLayout(preview);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    m_apply = new QPushButton(QStringLiteral("应用配色"));
    m_apply->setObjectName(QStringLiteral("CustomColorApply"));
    cancel->setMinimumHeight(44);
    m_apply->setMinimumHeight(44);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_apply, 2);
    connect(cancel, &QPushButton::clicked, this, &CustomColorPickerDialog::finished);
    connect(m_apply, &QPushButton::clicked, this, &CustomColorPickerDialog::apply);
    column->addLayout(buttons);
    refresh();
}

// Overwrites a secondary or tertiary colour picked earlier. Code that sets all three has to call
// this first, or its other choices are lost.
void CustomColorPickerDialog::setPrimary(const QColor &colour)
{
    _selectedPrimary = colour;
    _selectedSecondary = ThemeService::deriveSecondary(colour);
    _selectedTertiary = ThemeService::deriveTertiary(colour);
    refresh();
}

// Changes this colour alone; the primary and tertiary colours stay as they are.
void CustomColorPickerDialog::setSecondary(const QColor &colour)
{
    _selectedSecondary = colour;
    refresh();
}

void CustomColorPickerDialog::setTertiary(const QColor &colour)
{
    _selectedTertiary = colour;
    refresh();
}

void CustomColorPickerDialog::apply()
{
    // The order of the list is the order in which the constructor reads it back by index: primary,
    // secondary, tertiary.
    if (ThemeService *theme = ThemeService::to())
        theme->setCustomColorScheme({ _selectedPrimary, _selectedSecondary, _selectedTertiary });
    ToastUtils::showSuccess(QStringLiteral("已应用自定义配色"));
    // Emitted last, because the handler in open() closes the sheet in response.
    Q_EMIT finished();
}

void CustomColorPickerDialog::refresh()
{
    // The index is shared with m_swatches and m_blocks, so the order here has to match the labels
    // in the constructor.
    const QColor colours[3] = { _selectedPrimary, _selectedSecondary, _selectedTertiary };
    for (int k = 0; k < 3; ++k) {
        m_swatches[k]->setText(SimpleColorPickerDialog::colorText(colours[k]));
        m_swatches[k]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
                .arg(settingsui::css(colours[k]), settingsui::css(Qt::white)));
        m_blocks[k]->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 10px;").arg(settingsui::css(colours[k])));
    }
    // The button wears the chosen primary colour and so serves as a further preview.
    m_apply->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; "
                                          "font-weight: bold; }")
                               .arg(settingsui::css(_selectedPrimary), settingsui::css(Qt::white)));
}

// Does nothing when there is no current window, as the sheet needs its modal layer.
void CustomColorPickerDialog::open()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new CustomColorPickerDialog;
    fw::ModalLayer *modal = window->modalLayer();
    // Connected before the sheet is presented, so an early finished() is not missed. The sheet is
    // also the context object, so the connection goes away with it.
    QObject::connect(sheet, &CustomColorPickerDialog::finished, sheet, [modal, sheet] { modal->close(sheet); });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 1.0;
    // The pointers and options are passed as parameters, not captured. The lambda is a temporary
    // that is gone after this statement, and a suspended coroutine would then read dead captures,
    // while its parameters are copied into the coroutine's own frame.
    fw::fireAndForget([](fw::ModalLayer *m, QWidget *d,
                          fw::ModalOptions o) -> QCoro::Task<> { co_await m->present(d, o); }(modal, sheet, options),
        QStringLiteral("CustomColorPickerDialog"));
}
