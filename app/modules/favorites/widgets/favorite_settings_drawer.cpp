/*
 * Builds the bottom sheet that picks which language the word cards hide, and the option card it
 * repeats. show() is the favourites page's way in: it passes showModeSheet() the controller as
 * owner, the address of its hideMode and a callback that stores the choice. showModeSheet() lays
 * out the sheet, fills it with cards from _buildOption() and stays suspended until the sheet
 * closes. The cards hold no selection of their own: a tap runs the callback, and the rebuild bound
 * to the mode's notifier replaces the cards when the mode changes.
 */
#include "modules/favorites/widgets/favorite_settings_drawer.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_palette.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/tap_area.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
using DrawerOptionCard = TapArea;
} // namespace

// The selection is decided once, by comparing two strings, and is then fixed into the border, tile
// and title. With currentMode "chinese", the card whose value is "chinese" gets the 2px primary
// border and the check mark; a card with value "none" gets the 1px border and no mark.
QWidget *FavoriteSettingsDrawer::_buildOption(const QString &currentMode, IconName icon, bool isDark,
    std::function<void()> onTap, const QString &subtitle, const QString &title, const QString &value)
{
    const bool selected = currentMode == value;
    auto *card = new DrawerOptionCard;
    // The style sheet below selects by this name, so the fill and border stay on the card and do
    // not spread to the labels and panels inside it.
    card->setObjectName(selected ? QStringLiteral("optionSelected") : QStringLiteral("option"));
    card->setProperty("optionValue", value);
    card->setCursor(Qt::PointingHandCursor);
    card->setAttribute(Qt::WA_StyledBackground);
    const QColor fill
        = selected ? FavoritesPalette::tint(DesignTokens::primary(), 0.08) : FavoritesPalette::optionFill(isDark);
    const QColor border = selected ? DesignTokens::primary() : FavoritesPalette::cardBorder(isDark);
    // HexArgb keeps the alpha of a translucent tint, which the plain colour name would drop.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 14px; }")
                            .arg(card->objectName(), fill.name(QColor::HexArgb))
                            .arg(selected ? 2 : 1)
                            .arg(border.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    QWidget *tile = FavoritesUi::panel(10,
        selected ? DesignTokens::primary() : FavoritesPalette::tint(FavoritesPalette::grey(), 0.15), Qt::transparent,
        0);
    tile->setFixedSize(40, 40);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(
        new GlyphIcon(icon, 22, selected ? FavoritesPalette::onFill() : DesignTokens::secondaryText(isDark)), 0,
        Qt::AlignCenter);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(FavoritesUi::label(
        title, 15, QFont::DemiBold, selected ? DesignTokens::primary() : DesignTokens::mainText(isDark)));
    texts->addWidget(FavoritesUi::label(subtitle, 12, QFont::Normal, DesignTokens::secondaryText(isDark)));
    row->addLayout(texts, 1);
    if (selected) {
        QWidget *check = FavoritesUi::panel(12, DesignTokens::primary(), Qt::transparent, 0);
        check->setObjectName(QStringLiteral("optionCheck"));
        check->setFixedSize(24, 24);
        auto *checkLayout = new QVBoxLayout(check);
        checkLayout->setContentsMargins(0, 0, 0, 0);
        checkLayout->addWidget(new GlyphIcon(Icons::check, 16, FavoritesPalette::onFill()), 0, Qt::AlignCenter);
        row->addWidget(check);
    }
    card->onTap = std::move(onTap);
    return card;
}

QCoro::Task<> FavoriteSettingsDrawer::show(FavoriteWordsController *controller)
{
    if (!controller)
        co_return;
    // The controller may be gone by the time an option is tapped, so the callback holds it weakly
    // and then stores nothing.
    QPointer<FavoriteWordsController> guard(controller);
    QCoro::Task<> shown
        = showModeSheet(QStringLiteral("预览设置"), false, controller, &controller->hideMode, [guard](QString mode) {
              if (guard)
                  fw::fireAndForget(guard->setHideMode(mode), QStringLiteral("FavoriteSettingsDrawer.setHideMode"));
          });
    co_await std::move(shown);
}

// `owner` stands for the lifetime of `mode`: the observable is a raw pointer, read only after the
// guard on `owner` has passed. A caller must therefore pass an object that keeps `mode` alive, as
// show() does with a member of the controller.
QCoro::Task<> FavoriteSettingsDrawer::showModeSheet(QString title, bool accentBar, QObject *owner,
    const fw::Observable<QString> *mode, std::function<void(QString)> choose)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !owner || !mode)
        co_return;
    const bool dark = DesignTokens::isDark();
    QWidget *sheet = FavoritesUi::panel(24, FavoritesPalette::card(dark), FavoritesPalette::cardBorder(dark));
    // A property, not the object name: the panel's style sheet selects it by its own name.
    sheet->setProperty("role", QStringLiteral("favoriteSettingsSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 10, 20, 24);
    column->setSpacing(10);
    QWidget *handle = FavoritesUi::panel(2, FavoritesPalette::tint(FavoritesPalette::grey(), 0.3), Qt::transparent, 0);
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    if (accentBar) {
        QWidget *bar = FavoritesUi::panel(2, DesignTokens::primary(), Qt::transparent, 0);
        bar->setFixedSize(4, 18);
        header->addWidget(bar);
    }
    header->addWidget(FavoritesUi::label(title, 18, QFont::DemiBold, DesignTokens::mainText(dark)));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(FavoritesUi::label(
        QStringLiteral("自定义单词卡片显示方式"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    auto *options = new QWidget;
    auto *optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 6, 0, 0);
    optionColumn->setSpacing(10);
    column->addWidget(options);
    QPointer<QObject> guard(owner);
    QPointer<QWidget> self(sheet);
    struct Option {
        QString title, subtitle, value;
        IconName icon;
    };
    // The mark is decided by string equality with the current mode, so a mode that is none of
    // these three values leaves all cards unmarked.
    const QList<Option> all{ { QStringLiteral("全部显示"), QStringLiteral("同时显示俄语和中文释义"), noneMode,
                                 Icons::visibility },
        { QStringLiteral("隐藏中文"), QStringLiteral("点击卡片查看中文释义"), chineseMode, Icons::translate },
        { QStringLiteral("隐藏俄语"), QStringLiteral("点击卡片查看俄语单词"), rerororMode, Icons::abc } };
    // The marks follow the mode while the sheet is open.
    const auto rebuild = [optionColumn, all, guard, self, dark, mode, choose] {
        // A tap can lead back here from inside a card's own onTap, through `choose` and the mode's
        // notifier. The old cards are therefore released with deleteLater and not deleted on the
        // spot. takeAt hands over only the layout item, which has to be deleted apart from its
        // widget.
        while (QLayoutItem *item = optionColumn->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        // Without the owner `mode` must not be read any more, so the column is left empty.
        if (!guard)
            return;
        for (const Option &o : all) {
            const QString value = o.value;
            optionColumn->addWidget(_buildOption(
                mode->value(), o.icon, dark,
                [guard, self, value, choose] {
                    // The sheet closes even when the owner is gone and the choice has nowhere to
                    // go.
                    if (guard)
                        choose(value);
                    FavoritesUi::closeOverlay(self);
                },
                o.subtitle, o.title, o.value));
        }
    };
    // Fills the sheet before it is presented.
    rebuild();
    // Held in this coroutine's frame, so the watch lasts while the sheet is awaited below.
    fw::Worker watch = fw::bindView(sheet, { mode->notifier() }, rebuild);
    fw::ModalOptions options_;
    options_.style = fw::ModalOptions::Style::BottomSheet;
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(sheet, options_);
    co_await std::move(shown);
}
