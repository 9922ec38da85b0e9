/*
 * Shows the favourite categories as a scrolling column of cards and runs the dialogs that create,
 * edit and delete them. The page holds no category data of its own: it reads the controller's list
 * and rebuilds the whole column when the list, the loading flag or the theme changes. Taps start
 * coroutines that put a dialog or sheet on the current window's modal layer and wait there. The
 * dialog buttons start coroutines of their own for the requests, holding the controller and the
 * dialog through QPointer because either may be gone when an answer arrives.
 */
#include "modules/favorites/pages/favorite_category_management_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/services/theme_service.h"
#include "modules/favorites/controllers/favorite_category_controller.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/favorite_category_skeleton.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_palette.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/page_frame.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

using FavoritesUi::ButtonKind;

// A card that runs `onTap` on a click anywhere outside its own buttons.
using CategoryCardFrame = TapArea;

// Name and description fields of the create and edit dialogs, limited as the server allows.
struct CategoryFields {
    // Plain pointers that own nothing: both fields are children of the box and go with it, and the
    // box has no parent until a dialog puts it in a layout. Copies of this struct are good only
    // while that dialog exists.
    QLineEdit *name = nullptr;
    QPlainTextEdit *description = nullptr;
    QWidget *box = nullptr;
};

// Builds both fields with a live counter under each, filled with the given texts. The create
// dialog passes empty strings, the edit dialog the category's current ones.
CategoryFields categoryFields(const QString &name, const QString &description)
{
    const bool dark = DesignTokens::isDark();
    CategoryFields f;
    f.box = new QWidget;
    auto *column = new QVBoxLayout(f.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(FavoritesUi::label(QStringLiteral("分类名称"), 14, QFont::Medium, DesignTokens::mainText(dark)));
    f.name = new QLineEdit(name);
    f.name->setObjectName(QStringLiteral("categoryNameField"));
    f.name->setPlaceholderText(QStringLiteral("例如：常用单词、考试必备"));
    f.name->setMaxLength(FavoriteCategoryManagementPage::nameLimit);
    AppFont::setScaledFont(f.name, 14);
    column->addWidget(f.name);
    auto *nameCounter = FavoritesUi::label(QString(), 11, QFont::Normal, DesignTokens::secondaryText(dark));
    nameCounter->setAlignment(Qt::AlignRight);
    // The field pointer is copied into the lambda because the struct is a local of this function,
    // while the lambda runs on later edits.
    const auto countName = [nameCounter, edit = f.name] {
        nameCounter->setText(
            QStringLiteral("%1/%2").arg(edit->text().size()).arg(FavoriteCategoryManagementPage::nameLimit));
    };
    QObject::connect(f.name, &QLineEdit::textChanged, nameCounter, countName);
    // The starting text was set before the connection existed, so the first count has to be made
    // by hand.
    countName();
    column->addWidget(nameCounter);
    column->addWidget(
        FavoritesUi::label(QStringLiteral("分类描述（可选）"), 14, QFont::Medium, DesignTokens::mainText(dark)));
    f.description = new QPlainTextEdit(description);
    f.description->setObjectName(QStringLiteral("categoryDescriptionField"));
    f.description->setPlaceholderText(QStringLiteral("简单描述这个分类的用途"));
    f.description->setFixedHeight(72);
    AppFont::setScaledFont(f.description, 14);
    auto *descCounter = FavoritesUi::label(QString(), 11, QFont::Normal, DesignTokens::secondaryText(dark));
    descCounter->setAlignment(Qt::AlignRight);
    // QPlainTextEdit has no maximum length, so the limit is applied after each change. Text three
    // characters over is cut back to the limit and the counter then reads limit/limit. The cut is
    // made at the end, so a paste into the middle of a full field pushes out the old tail, not the
    // pasted part.
    QObject::connect(f.description, &QPlainTextEdit::textChanged, descCounter, [edit = f.description, descCounter] {
        const int limit = FavoriteCategoryManagementPage::descriptionLimit;
        QString text = edit->toPlainText();
        if (text.size() > limit) {
            // The field takes no more than the limit, like the name's.
            text.truncate(limit);
            // Setting the text would emit textChanged and enter this lambda again, so signals are
            // held back. The new text also puts the cursor at the start, hence the move to the
            // end.
            const QSignalBlocker block(edit);
            edit->setPlainText(text);
            edit->moveCursor(QTextCursor::End);
        }
        descCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(limit));
    });
    descCounter->setText(
        QStringLiteral("%1/%2").arg(description.size()).arg(FavoriteCategoryManagementPage::descriptionLimit));
    column->addWidget(f.description);
    column->addWidget(descCounter);
    return f;
}

// Lays the buttons out from left to right in list order, pushed to the right edge by the leading
// stretch. The row has no parent until the caller adds it to a layout, which then also parents the
// buttons.
QHBoxLayout *dialogButtons(QList<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

// Null when there is no current window; the dialogs below then return without showing anything.
fw::ModalLayer *categoryModal()
{
    fw::AppWindow *window = fw::AppWindow::current();
    return window ? window->modalLayer() : nullptr;
}

} // namespace

// Sets up the frame, the app bar and the empty column once; later changes only replace what is
// inside the column. The controller is looked up, not created, so the page can also stand without
// one.
FavoriteCategoryManagementPage::FavoriteCategoryManagementPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FavoriteCategoryManagementPage"));
    m_controller = fw::Container::instance().tryFind<FavoriteCategoryController>();
    // The button's lambda captures this guarded copy and not the page, so a click after the
    // controller was deleted does nothing.
    QPointer<FavoriteCategoryController> controller = m_controller;
    auto *add = new UnifiedAppBarButton(
        Icons::add,
        [controller] {
            if (controller)
                fw::fireAndForget(
                    showCreateDialog(controller), QStringLiteral("FavoriteCategoryManagementPage.create"));
        },
        QStringLiteral("创建分类"));
    QVBoxLayout *body = framePage(this, AppBarFactory::standard(QStringLiteral("收藏分类"), { add }));
    m_content = new QWidget;
    m_body = new QVBoxLayout(m_content);
    m_body->setContentsMargins(16, 12, 16, 16);
    m_body->setSpacing(12);
    body->addWidget(makeTransparentScrollArea(m_content), 1);
    if (m_controller) {
        auto *theme = fw::Container::instance().tryFind<ThemeService>();
        // The theme is watched as well because the cards take their colours when they are built,
        // so a switch between light and dark needs new cards. The entry is null when no theme
        // service is registered.
        m_watch = fw::bindView(this,
            { m_controller->categories.notifier(), m_controller->isLoading.notifier(),
                theme ? theme->isDarkMode.notifier() : nullptr },
            [this] { _rebuild(); });
    }
    // With no controller there is no watch either, so this call leaves the column empty and
    // nothing fills it later.
    _rebuild();
}

// Empties the column and fills it with one of three views: the skeleton, the empty state or the
// cards. It keeps nothing from the previous build, so it may run any number of times.
void FavoriteCategoryManagementPage::_rebuild()
{
    // Taking an item out passes it to this loop, and deleting the item does not delete its widget,
    // so both are released separately. Stretches have no widget. Only widgets and stretches may be
    // added straight to this column, since the contents of a nested layout would not be cleared
    // here.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Counts the cards of the latest build, so it stays 0 for the skeleton and for the empty
    // state.
    m_cards = 0;
    if (!m_controller)
        return;
    // Loading is tested before emptiness, otherwise a first load would show "no categories" until
    // its answer came. A reload replaces cards already on screen with the skeleton too.
    if (m_controller->isLoading()) {
        m_body->addWidget(new FavoriteCategorySkeleton);
        m_body->addStretch(1);
        return;
    }
    if (m_controller->categories.isEmpty()) {
        m_body->addWidget(_buildEmpty(), 1);
        return;
    }
    for (const FavoriteCategoryResponse &category : m_controller->categories.value()) {
        m_body->addWidget(_buildCard(category));
        ++m_cards;
    }
    // Takes up the spare height, so that a few cards stay at the top and are not spread over the
    // page.
    m_body->addStretch(1);
}

QWidget *FavoriteCategoryManagementPage::_buildEmpty()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("categoryEmpty"));
    auto *column = new QVBoxLayout(box);
    // One part of the spare height goes above and two below, which sets the block a little over
    // the middle: with 300 pixels to spare, 100 lie above it and 200 below.
    column->addStretch(1);
    QWidget *circle = FavoritesUi::panel(40, FavoritesPalette::tint(DesignTokens::primary(), 0.1), Qt::transparent, 0);
    circle->setFixedSize(80, 80);
    auto *circleRow = new QVBoxLayout(circle);
    circleRow->addWidget(new GlyphIcon(Icons::folder_open, 40, DesignTokens::primary()), 0, Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel *title
        = FavoritesUi::label(QStringLiteral("暂无收藏分类"), 17, QFont::DemiBold, DesignTokens::mainText(dark));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *hint = FavoritesUi::label(
        QStringLiteral("创建分类来更好地管理您的收藏单词"), 14, QFont::Normal, DesignTokens::secondaryText(dark));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addSpacing(16);
    QPointer<FavoriteCategoryController> controller = m_controller;
    QPushButton *create = FavoritesUi::button(QStringLiteral("创建分类"), ButtonKind::filled, [controller] {
        if (controller)
            fw::fireAndForget(showCreateDialog(controller), QStringLiteral("FavoriteCategoryManagementPage.create"));
    });
    column->addWidget(create, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

// The default category gets a filled tile and a tag but neither tap nor menu, so it cannot be
// edited or deleted from this page.
QWidget *FavoriteCategoryManagementPage::_buildCard(const FavoriteCategoryResponse &category)
{
    const bool dark = DesignTokens::isDark();
    auto *card = new CategoryCardFrame;
    card->setObjectName(QStringLiteral("categoryCard"));
    // A plain widget subclass does not paint a style sheet background without this attribute.
    card->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the border and background on the card itself; a rule without it
    // would reach the child widgets too. The colours are written with their alpha, so translucent
    // ones survive.
    card->setStyleSheet(QStringLiteral("#categoryCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(FavoritesPalette::card(dark).name(QColor::HexArgb),
                                FavoritesPalette::cardBorder(dark).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 8, 14);
    row->setSpacing(12);
    QWidget *tile = FavoritesUi::panel(12,
        category.isDefault ? DesignTokens::primary() : FavoritesPalette::tint(DesignTokens::primary(), 0.1),
        Qt::transparent, 0);
    tile->setFixedSize(44, 44);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new GlyphIcon(category.isDefault ? Icons::folder_special : Icons::folder, 24,
                              category.isDefault ? FavoritesPalette::onFill() : DesignTokens::primary()),
        0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    QLabel *name = FavoritesUi::label(category.categoryName, 16, QFont::DemiBold, DesignTokens::mainText(dark));
    name->setObjectName(QStringLiteral("categoryName"));
    nameRow->addWidget(name, 0);
    if (category.isDefault) {
        QLabel *tag = FavoritesUi::label(QStringLiteral("默认"), 11, QFont::Medium, DesignTokens::primary());
        tag->setContentsMargins(6, 1, 6, 1);
        tag->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;")
                               .arg(FavoritesPalette::tint(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
        nameRow->addWidget(tag);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    if (!category.description.isEmpty()) {
        QLabel *desc = FavoritesUi::label(category.description, 13, QFont::Normal, DesignTokens::secondaryText(dark));
        desc->setWordWrap(true);
        // Caps the description at two lines in the label's own font, plus 2 pixels of slack: a
        // line spacing of 18 gives 2 * 18 + 2 = 38. Further lines are cut off without an ellipsis.
        desc->setMaximumHeight(desc->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(desc);
    }
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(4);
    countRow->addWidget(new GlyphIcon(Icons::bookmark, 14, DesignTokens::secondaryText(dark)));
    countRow->addWidget(
        FavoritesUi::label(QStringLiteral("%1 个单词").arg(FavoriteCategoryResponse::shownCount(category.wordCount)),
            12, QFont::Normal, DesignTokens::secondaryText(dark)));
    countRow->addStretch(1);
    texts->addLayout(countRow);
    row->addLayout(texts, 1);
    if (!category.isDefault) {
        QPointer<FavoriteCategoryController> controller = m_controller;
        card->setCursor(Qt::PointingHandCursor);
        // The category is captured by value, since the list element it came from may be replaced
        // before the tap.
        card->onTap = [category] {
            fw::fireAndForget(showEditDialog(category), QStringLiteral("FavoriteCategoryManagementPage.edit"));
        };
        auto *more = new GlyphButton(Icons::more_vert, 22, DesignTokens::secondaryText(dark), 36);
        more->setObjectName(QStringLiteral("categoryMore"));
        connect(more, &GlyphButton::clicked, card, [controller, category] {
            if (controller)
                fw::fireAndForget(
                    showActionSheet(controller, category), QStringLiteral("FavoriteCategoryManagementPage.more"));
        });
        row->addWidget(more, 0, Qt::AlignVCenter);
    }
    return card;
}

// Shows the dialog and stays suspended until the modal layer finishes with it. The raw pointer is
// needed only up to the first wait; the button handlers use the guarded copy.
QCoro::Task<> FavoriteCategoryManagementPage::showCreateDialog(FavoriteCategoryController *controller)
{
    fw::ModalLayer *modal = categoryModal();
    if (!modal || !controller)
        co_return;
    QPointer<FavoriteCategoryController> guard(controller);
    CategoryFields fields = categoryFields(QString(), QString());
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fields.box);
    QWidget *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // The holder is the widget given to the modal layer, so it is also the one to close. The
    // guarded pointer turns null once it is destroyed, which the handlers rely on after a wait.
    QPointer<QWidget> dialog(holder);
    QPushButton *cancel = FavoritesUi::button(
        QStringLiteral("取消"), ButtonKind::text, [dialog] { FavoritesUi::closeOverlay(dialog); });
    QPushButton *create = nullptr;
    // The field pointers are copied in; they hold here because the button sits in the same dialog
    // as the fields.
    create = FavoritesUi::button(QStringLiteral("创建"), ButtonKind::filled, [dialog, guard, fields]() {
        // Trimmed before the check, so a name of spaces alone counts as empty, and " abc " is sent
        // as "abc". The counter under the field still counts the untrimmed text.
        const QString name = fields.name->text().trimmed();
        if (name.isEmpty()) {
            ToastUtils::showInfo(QStringLiteral("请输入分类名称"));
            return;
        }
        const QString description = fields.description->toPlainText().trimmed();
        // The lambda captures nothing and takes all it needs as parameters. A coroutine's
        // parameters are copied into its frame, while captures stay in the lambda object, and that
        // local is gone when this click handler returns, long before the answer arrives.
        auto run = [](QPointer<QWidget> d, QPointer<FavoriteCategoryController> c, QString n,
                       QString desc) -> QCoro::Task<> {
            if (!c)
                co_return;
            QCoro::Task<bool> creating = c->createCategory(n, desc);
            const bool ok = co_await std::move(creating);
            // Success closes the dialog; failure leaves it open with the typed text, so the user
            // can try again. Either toast appears even if the dialog was dismissed during the
            // request.
            if (ok) {
                if (d)
                    FavoritesUi::closeOverlay(d);
                ToastUtils::showSuccess(QStringLiteral("分类创建成功"));
            } else {
                ToastUtils::showError(QStringLiteral("分类创建失败，请稍后重试"));
            }
        };
        fw::fireAndForget(
            run(dialog, guard, name, description), QStringLiteral("FavoriteCategoryManagementPage.createCategory"));
    });
    create->setObjectName(QStringLiteral("categoryCreateButton"));
    column->addLayout(dialogButtons({ cancel, create }));
    holderLayout->addWidget(FavoritesUi::dialogFrame(Icons::create_new_folder, DesignTokens::primary(),
        QStringLiteral("创建收藏分类"), body, [dialog] { FavoritesUi::closeOverlay(dialog); }));
    holder->setObjectName(QStringLiteral("categoryCreateDialog"));
    // The value the modal layer returns is dropped, because the button handlers have already dealt
    // with the outcome.
    QCoro::Task<std::optional<QVariant>> shown = modal->present(holder);
    co_await std::move(shown);
}

// The category is taken by value so that the coroutine owns its copy while suspended; a reference
// into the controller's list could dangle after a reload. No controller is needed, as nothing here
// calls it.
QCoro::Task<> FavoriteCategoryManagementPage::showEditDialog(FavoriteCategoryResponse category)
{
    fw::ModalLayer *modal = categoryModal();
    if (!modal)
        co_return;
    CategoryFields fields = categoryFields(category.categoryName, category.description);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fields.box);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("categoryEditDialog"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> dialog(holder);
    QPushButton *cancel = FavoritesUi::button(
        QStringLiteral("取消"), ButtonKind::text, [dialog] { FavoritesUi::closeOverlay(dialog); });
    QPushButton *save = FavoritesUi::button(QStringLiteral("保存"), ButtonKind::filled, [dialog, fields] {
        if (fields.name->text().trimmed().isEmpty()) {
            ToastUtils::showInfo(QStringLiteral("请输入分类名称"));
            return;
        }
        // The server offers no way to change a category yet.
        FavoritesUi::closeOverlay(dialog);
        ToastUtils::showInfo(QStringLiteral("编辑功能开发中..."));
    });
    save->setObjectName(QStringLiteral("categorySaveButton"));
    column->addLayout(dialogButtons({ cancel, save }));
    holderLayout->addWidget(FavoritesUi::dialogFrame(Icons::edit, FavoritesPalette::editBlue(),
        QStringLiteral("编辑收藏分类"), body, [dialog] { FavoritesUi::closeOverlay(dialog); }));
    QCoro::Task<std::optional<QVariant>> shown = modal->present(holder);
    co_await std::move(shown);
}

// Asks for confirmation, warning that the category's words go too, and sends the request only from
// the confirm button. Cancelling or dismissing the dialog changes nothing.
QCoro::Task<> FavoriteCategoryManagementPage::showDeleteDialog(
    FavoriteCategoryController *controller, FavoriteCategoryResponse category)
{
    fw::ModalLayer *modal = categoryModal();
    if (!modal || !controller)
        co_return;
    const bool dark = DesignTokens::isDark();
    QPointer<FavoriteCategoryController> guard(controller);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel *question
        = FavoritesUi::label(QStringLiteral("确定要删除分类\"") + category.categoryName + QStringLiteral("\"吗？"), 15,
            QFont::Normal, DesignTokens::mainText(dark));
    question->setWordWrap(true);
    column->addWidget(question);
    QWidget *notice = FavoritesUi::panel(
        10, FavoritesPalette::tint(DesignTokens::error(), 0.08), FavoritesPalette::tint(DesignTokens::error(), 0.2));
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->addWidget(new GlyphIcon(Icons::info_outline, 18, DesignTokens::error()), 0, Qt::AlignTop);
    QLabel *noticeText = FavoritesUi::label(QStringLiteral("删除后，该分类下的所有收藏单词也将被删除，且无法恢复。"),
        13, QFont::Normal, DesignTokens::error());
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    column->addWidget(notice);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("categoryDeleteDialog"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> dialog(holder);
    // The handler needs only the id, so it does not carry a copy of the whole category.
    const qint64 id = category.id;
    QPushButton *cancel = FavoritesUi::button(
        QStringLiteral("取消"), ButtonKind::text, [dialog] { FavoritesUi::closeOverlay(dialog); });
    QPushButton *confirm = FavoritesUi::button(QStringLiteral("确认删除"), ButtonKind::danger, [dialog, guard, id] {
        // As in the create dialog, everything goes in as parameters, so that it outlives the click
        // handler. The controller is checked before the request and the dialog again after it,
        // since both can vanish independently.
        auto run = [](QPointer<QWidget> d, QPointer<FavoriteCategoryController> c, qint64 categoryId) -> QCoro::Task<> {
            if (!c)
                co_return;
            QCoro::Task<bool> deleting = c->deleteCategory(categoryId);
            const bool ok = co_await std::move(deleting);
            // A failed delete keeps the dialog open, so the confirm button can be pressed again.
            if (ok) {
                if (d)
                    FavoritesUi::closeOverlay(d);
                ToastUtils::showSuccess(QStringLiteral("分类删除成功"));
            } else {
                ToastUtils::showError(QStringLiteral("分类删除失败，请稍后重试"));
            }
        };
        fw::fireAndForget(run(dialog, guard, id), QStringLiteral("FavoriteCategoryManagementPage.deleteCategory"));
    });
    confirm->setObjectName(QStringLiteral("categoryConfirmDelete"));
    column->addLayout(dialogButtons({ cancel, confirm }));
    holderLayout->addWidget(FavoritesUi::dialogFrame(Icons::warning, DesignTokens::error(), QStringLiteral("确认删除"),
        body, [dialog] { FavoritesUi::closeOverlay(dialog); }));
    QCoro::Task<std::optional<QVariant>> shown = modal->present(holder);
    co_await std::move(shown);
}

// Offers edit and delete for one category; each choice closes the sheet and then opens its own
// dialog. The controller may be null here, because it is tested only when delete is chosen.
QCoro::Task<> FavoriteCategoryManagementPage::showActionSheet(
    FavoriteCategoryController *controller, FavoriteCategoryResponse category)
{
    fw::ModalLayer *modal = categoryModal();
    if (!modal)
        co_return;
    const bool dark = DesignTokens::isDark();
    QWidget *sheet = FavoritesUi::panel(24, FavoritesPalette::card(dark), FavoritesPalette::cardBorder(dark));
    sheet->setObjectName(QStringLiteral("categoryActionSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::folder, 22, DesignTokens::primary()));
    header->addWidget(FavoritesUi::label(category.categoryName, 16, QFont::DemiBold, DesignTokens::mainText(dark)), 1);
    column->addLayout(header);
    QWidget *rule = FavoritesUi::panel(0, DesignTokens::divider(dark), Qt::transparent, 0);
    rule->setFixedHeight(1);
    column->addWidget(rule);
    QPointer<QWidget> self(sheet);
    QPointer<FavoriteCategoryController> guard(controller);
    // Adds one row to the sheet. Capturing by reference is fine for this helper, as it is called
    // only below, before the wait; the click handler inside it runs later and therefore copies
    // what it uses.
    const auto action = [&](IconName icon, const QColor &colour, const QString &text, std::function<void()> run) {
        auto *button = new QPushButton;
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(4, 10, 4, 10);
        row->addWidget(new GlyphIcon(icon, 22, colour));
        // The delete row is recognised by its exact label and drawn in its icon's colour, while
        // other rows use the normal text colour. Changing the label at the call below without
        // changing it here would lose the red text.
        row->addWidget(FavoritesUi::label(text, 15, QFont::Medium,
                           text == QStringLiteral("删除分类") ? colour : DesignTokens::mainText(dark)),
            1);
        // A QPushButton takes its size from its own text and icon, not from a layout placed inside
        // it, so the height must be set. The icon with its margins needs 22 + 10 + 10 = 42 pixels,
        // which fits in 48.
        button->setMinimumHeight(48);
        // The sheet is closed before the action runs, so the dialog that follows is not opened
        // underneath it.
        connect(button, &QPushButton::clicked, sheet, [self, run] {
            FavoritesUi::closeOverlay(self);
            run();
        });
        column->addWidget(button);
    };
    action(Icons::edit, FavoritesPalette::editBlue(), QStringLiteral("编辑分类"), [category] {
        fw::fireAndForget(showEditDialog(category), QStringLiteral("FavoriteCategoryManagementPage.edit"));
    });
    // The controller is tested at the time of the tap, since it may have been deleted while the
    // sheet was open.
    action(Icons::delete_outline, DesignTokens::error(), QStringLiteral("删除分类"), [guard, category] {
        if (guard)
            fw::fireAndForget(
                showDeleteDialog(guard, category), QStringLiteral("FavoriteCategoryManagementPage.delete"));
    });
    fw::ModalOptions options;
    // Only this menu sets a style; the three dialogs are presented with the default options.
    options.style = fw::ModalOptions::Style::BottomSheet;
    QCoro::Task<std::optional<QVariant>> shown = modal->present(sheet, options);
    co_await std::move(shown);
}
