/*
 * Builds a two-way form over the shared controller: each field starts from a controller value, and
 * what the user edits is written straight back. `_rebuild` creates the whole content anew, as the
 * form alone or, on a wide page, with a preview beside it, while `_refreshPreview` replaces only
 * the card inside that preview. Because no input is kept in the widgets, they can be thrown away
 * whenever the layout changes. Saving is handed to the controller, whose `isSaving` drives the
 * look of the button. The switch for publishing goes through `_togglePublic`, which may answer
 * with a dialog instead of changing the value.
 */
#include "modules/custom_wordbook/custom_wordbook_create_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "modules/custom_wordbook/word_search_page.h"
#include "utils/dialog_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_info_chip.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/loading_animation.h"
#include "widgets/outside_text.h"
#include "widgets/page_frame.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/transparent_scroll_area.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
namespace Pal = CustomWordbookPalette;

// The card is returned without a parent; the layout it is added to takes it over.
VocabularyPanel *createFormCard()
{
    auto *card = new VocabularyPanel;
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(&DesignTokens::getThemeBorderColor);
    card->setRadius(16);
    return card;
}

// The layout is constructed on `card`, so the card owns it and the returned pointer is valid only
// as long as the card. An empty `header` gives a column without a heading.
QVBoxLayout *createCardColumn(VocabularyPanel *card, const QString &header)
{
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(10);
    if (!header.isEmpty())
        column->addWidget(vocabularyLabel(header, 16, DesignTokens::mainText(DesignTokens::isDark()), QFont::Bold));
    return column;
}

/// `field`'s look as a form field of the theme in use, laid again on every switch.
void styleField(QWidget *field, const char *type)
{
    // `type` is copied into a QString because the callback runs again on later theme switches. It
    // also serves as the selector: "QLineEdit" gives a rule starting `QLineEdit {`, which leaves
    // child widgets of other classes alone. HexArgb keeps the alpha of a translucent token, which
    // a plain `name()` would drop.
    ThemeWatch::followStyleSheet(field, [type = QString::fromLatin1(type)](bool dark) {
        return QStringLiteral(
            "%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 10px; padding: 8px; }")
            .arg(type, DesignTokens::pageBackground(dark).name(QColor::HexArgb),
                DesignTokens::mainText(dark).name(QColor::HexArgb), DividerLine::css(dark));
    });
}

// The corner radius grows with the tile, a quarter of its side: 52 gives 13 and 48 gives 12.
QWidget *createIconTile(IconName icon, int side, int iconSize)
{
    auto *tile = vocabularyIconTile(side, new GlyphIcon(icon, iconSize, Pal::onFill()));
    tile->setGradient({ DesignTokens::primary(), DesignTokens::secondary() }, { 0, 0 }, { 1, 1 });
    tile->setRadius(side / 4.0);
    return tile;
}
} // namespace

// The order matters: the controller's form is prepared first, then `framePage` supplies `m_body`,
// and only then can `_rebuild` read the values and add content to that column.
CustomWordbookCreatePage::CustomWordbookCreatePage(std::optional<CustomWordbook> book, QWidget *parent)
    : QWidget(parent), book(std::move(book))
{
    setObjectName(QStringLiteral("CustomWordbookCreatePage"));
    m_controller = &CustomWordbookController::shared();
    // Must run before `_rebuild`, since the fields copy their text from the controller only when
    // they are built. An edit skips it because its values are filled in below.
    if (!isEditMode())
        m_controller->startCreating();
    const bool edit = isEditMode();
    auto *leading = new GlyphIcon(edit ? Icons::edit : Icons::add, 18, Pal::onFill());
    m_body = framePage(this,
        AppBarFactory::standard(edit ? QStringLiteral("编辑词书") : QStringLiteral("创建词书"), {}, nullptr, leading,
            [] { fw::Navigator::instance().back(); }));

    QPointer<CustomWordbookController> controller = m_controller;
    // Each of these three values appears as a chip in the preview. On a narrow page there is no
    // preview, and the refresh returns at once.
    fw::bindView(this,
        { controller->selectedDifficulty.notifier(), controller->isPublic.notifier(),
            controller->selectedCategory.notifier() },
        [this] { _refreshPreview(); });
    // `this->book` is spelled out because the parameter of the same name hides the member here and
    // has already been moved from.
    if (edit) {
        // Filled once, after the first frame: a later resize keeps what the user typed.
        const CustomWordbook filled = *this->book;
        // With `this` as context the call is dropped if the page is destroyed first. The book is
        // captured by value, so the callback does not depend on the member.
        QTimer::singleShot(0, this, [this, filled] {
            if (!m_controller)
                return;
            // The text fields do not listen to the controller, so filling it changes nothing on
            // screen until `_rebuild` creates them again.
            m_controller->fillEditForm(filled);
            _rebuild();
        });
    }
    _rebuild();
}

void CustomWordbookCreatePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the threshold rebuilds: going from 600 to 601 pixels does, going from 601 to
    // 900 does not. Rebuilding on every resize would keep taking the focus and cursor away from
    // the field in use.
    if (usesTabletLayout(width()) != m_tablet)
        _rebuild();
}

// Replaces the content for the current width. It may be called repeatedly; typed text survives
// because the new fields read it back from the controller. If the controller is gone, the old
// content stays as it is.
void CustomWordbookCreatePage::_rebuild()
{
    if (!m_controller)
        return;
    m_tablet = usesTabletLayout(width());
    // Rebuilt from a resize or a timer, never from inside the old content: deleted at once.
    delete m_content;
    // On a wide page `m_preview` is a child of `m_content` and was just deleted with it, so both
    // pointers are reset. On a narrow page `m_preview` stays null, which is how `_refreshPreview`
    // knows there is nothing to draw.
    m_content = nullptr;
    m_preview = nullptr;
    QWidget *form = makeTransparentScrollArea(_buildForm());
    if (!m_tablet) {
        m_content = form;
    } else {
        m_content = new QWidget;
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Stretch factors 3 and 2 share what the divider leaves: in a row of 1001 pixels the form
        // gets 600 and the preview 400, as far as their minimum sizes allow.
        row->addWidget(form, 3);
        auto *divider = new QWidget;
        divider->setFixedWidth(1);
        // A plain child widget does not paint its palette's window colour unless this is set, and
        // the line would be invisible.
        divider->setAutoFillBackground(true);
        QPalette p = divider->palette();
        p.setColor(QPalette::Window, DesignTokens::divider(DesignTokens::isDark()));
        divider->setPalette(p);
        row->addWidget(divider);
        m_preview = _buildPreview();
        row->addWidget(m_preview, 2);
    }
    m_body->addWidget(m_content);
    // `_buildPreview` makes only the frame, so the card has to be put in after every rebuild.
    _refreshPreview();
}

// Precondition: `m_controller` is not null, which `_rebuild` checks. The handlers capture a
// QPointer rather than the reference `c`, since they run later, when the controller may be gone.
QWidget *CustomWordbookCreatePage::_buildForm()
{
    CustomWordbookController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    const bool edit = isEditMode();
    QPointer<CustomWordbookController> controller = m_controller;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(16);

    auto *info = createFormCard();
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(18, 16, 18, 16);
    infoRow->setSpacing(14);
    infoRow->addWidget(createIconTile(edit ? Icons::edit_note : Icons::auto_stories, 52, 28));
    auto *infoText = new QVBoxLayout;
    infoText->addWidget(vocabularyLabel(edit ? QStringLiteral("编辑词书") : QStringLiteral("创建自定义词书"), 18,
        DesignTokens::mainText(dark), QFont::Bold));
    QLabel *subtitle = vocabularyLabel(
        edit ? QStringLiteral("修改词书的基本信息和设置") : QStringLiteral("创建您的专属俄语词书，添加自定义单词"), 13,
        DesignTokens::secondaryText(dark));
    subtitle->setWordWrap(true);
    infoText->addWidget(subtitle);
    infoRow->addLayout(infoText, 1);
    column->addWidget(info);

    auto *basic = createFormCard();
    QVBoxLayout *basicColumn = createCardColumn(basic, QStringLiteral("基本信息"));
    // The markup colours only the required-field star; `danger().name()` gives "#ef4444". The
    // string is fixed text and contains nothing the user typed.
    QLabel *titleLabel
        = vocabularyLabel(QStringLiteral("词书标题 <span style='color:%1'>*</span>").arg(Pal::danger().name()), 14,
            DesignTokens::mainText(dark), QFont::Medium);
    OutsideText::useAppMarkup(titleLabel);
    basicColumn->addWidget(titleLabel);
    auto *title = new QLineEdit(c.titleController());
    title->setObjectName(QStringLiteral("titleField"));
    title->setPlaceholderText(QStringLiteral("请输入词书标题（必填）"));
    styleField(title, "QLineEdit");
    AppFont::setScaledFont(title, 15);
    // `textEdited` reports only the user's own edits, not text set by code.
    connect(title, &QLineEdit::textEdited, this, [controller](const QString &text) {
        if (controller)
            controller->titleController.set(text);
    });
    basicColumn->addWidget(title);
    basicColumn->addWidget(
        vocabularyLabel(QStringLiteral("词书描述"), 14, DesignTokens::mainText(dark), QFont::Medium));
    auto *description = new QPlainTextEdit(c.descriptionController());
    description->setObjectName(QStringLiteral("descriptionField"));
    description->setPlaceholderText(QStringLiteral("请输入词书描述（可选）"));
    styleField(description, "QPlainTextEdit");
    AppFont::setScaledFont(description, 15);
    // Measured after the scaled font is set, otherwise the height would be that of the former
    // font. A line spacing of 20 gives 3 * 20 + 26 = 86 pixels.
    description->setFixedHeight(QFontMetrics(description->font()).lineSpacing() * 3 + 26);
    // This signal also fires for changes made by code. It is connected after the constructor has
    // put the text in, so the initial text is not written back.
    connect(description, &QPlainTextEdit::textChanged, this, [controller, description] {
        if (controller)
            controller->descriptionController.set(description->toPlainText());
    });
    basicColumn->addWidget(description);
    column->addWidget(basic);

    auto *settings = createFormCard();
    QVBoxLayout *settingsColumn = createCardColumn(settings, QStringLiteral("词书设置"));
    settingsColumn->addWidget(
        vocabularyLabel(QStringLiteral("难度等级"), 14, DesignTokens::mainText(dark), QFont::Medium));
    auto *difficulty = new QComboBox;
    difficulty->setObjectName(QStringLiteral("difficultyBox"));
    difficulty->addItems({ QStringLiteral("初级"), QStringLiteral("中级"), QStringLiteral("高级") });
    // A value that is not among the three entries leaves the box on its first one; the controller
    // keeps its own value until the user picks an entry.
    difficulty->setCurrentText(c.selectedDifficulty());
    // Leaves out focus by mouse wheel, so scrolling the form across the box does not move the
    // focus into it.
    difficulty->setFocusPolicy(Qt::StrongFocus);
    styleField(difficulty, "QComboBox");
    AppFont::setScaledFont(difficulty, 15);
    // `textActivated` reports a choice by the user, so the `setCurrentText` above could not
    // trigger it.
    connect(difficulty, &QComboBox::textActivated, this, [controller](const QString &text) {
        if (controller)
            controller->selectedDifficulty.set(text);
    });
    settingsColumn->addWidget(difficulty);
    settingsColumn->addWidget(
        vocabularyLabel(QStringLiteral("词书分类"), 14, DesignTokens::mainText(dark), QFont::Medium));
    auto *category = new QLineEdit(c.selectedCategory());
    category->setObjectName(QStringLiteral("categoryBox"));
    category->setReadOnly(true);
    styleField(category, "QLineEdit");
    AppFont::setScaledFont(category, 15);
    settingsColumn->addWidget(category);
    settingsColumn->addWidget(
        vocabularyLabel(QStringLiteral("分类固定为\"用户分享\"，不可修改"), 12, DesignTokens::secondaryText(dark)));
    auto *publicRow = new QHBoxLayout;
    auto *publicText = new QVBoxLayout;
    publicText->addWidget(vocabularyLabel(QStringLiteral("公开词书"), 14, DesignTokens::mainText(dark), QFont::Medium));
    QLabel *publicNote = vocabularyLabel(
        QStringLiteral("开启后其他用户可以搜索并使用您的词书"), 12, DesignTokens::secondaryText(dark));
    publicNote->setWordWrap(true);
    publicText->addWidget(publicNote);
    publicRow->addLayout(publicText, 1);
    auto *toggle = new SettingsSwitch(c.isPublic());
    toggle->setObjectName(QStringLiteral("publicSwitch"));
    // Asks for the opposite of the state now shown. The request goes through `_togglePublic`
    // rather than to the controller directly, so that the word minimum is checked.
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle] { _togglePublic(!toggle->isOn()); });
    // The switch takes its state from `isPublic`, so it also follows changes made elsewhere, such
    // as a form being filled.
    fw::bindView(toggle, { c.isPublic.notifier() }, [toggle, controller] {
        if (controller)
            toggle->setOn(controller->isPublic());
    });
    publicRow->addWidget(toggle, 0, Qt::AlignVCenter);
    settingsColumn->addLayout(publicRow);
    column->addWidget(settings);

    auto *save = new VocabularyPanel;
    save->setObjectName(QStringLiteral("saveButton"));
    save->setFixedHeight(52);
    save->setRadius(14);
    save->setCursor(Qt::PointingHandCursor);
    auto *saveRow = new QHBoxLayout(save);
    saveRow->setAlignment(Qt::AlignCenter);
    auto *spinner = new LoadingAnimation(LoadingType::circular, LoadingSize::small);
    saveRow->addWidget(spinner);
    QLabel *saveText = vocabularyLabel(QString(), 16, Pal::onFill(), QFont::Bold);
    saveText->setObjectName(QStringLiteral("saveText"));
    saveRow->addWidget(saveText);
    // Draws both states of the button from `isSaving`. The raw pointers hold because the spinner
    // and the label are children of `save`, the widget the binding is made for.
    auto paintSave = [save, spinner, saveText, controller, edit] {
        if (!controller)
            return;
        const bool saving = controller->isSaving();
        spinner->setVisible(saving);
        saveText->setText(saving ? (edit ? QStringLiteral("更新中...") : QStringLiteral("创建中..."))
                                 : (edit ? QStringLiteral("更新词书") : QStringLiteral("创建词书")));
        if (saving)
            save->setFill(DesignTokens::secondaryText(DesignTokens::isDark()));
        else
            save->setGradient({ DesignTokens::primary(), DesignTokens::secondary() });
        save->setEnabled(!saving);
    };
    // Painted once by hand so the button has its text and fill from the start, even when the page
    // opens during a save.
    paintSave();
    fw::bindView(save, { c.isSaving.notifier() }, paintSave);
    save->setOnTap([controller, edit] {
        // Checked again at the tap itself, so a second tap during a save does not start another
        // request.
        if (!controller || controller->isSaving())
            return;
        if (edit)
            fw::fireAndForget(controller->updateWordbook(), QStringLiteral("CustomWordbookCreatePage.update"));
        else
            fw::fireAndForget(controller->createCustomWordbook(), QStringLiteral("CustomWordbookCreatePage.create"));
    });
    column->addWidget(save);
    column->addStretch(1);
    return content;
}

// Makes only the heading and an empty column. `_refreshPreview` finds that column by its object
// name "previewHost"; if the two names differ, it returns without drawing.
QWidget *CustomWordbookCreatePage::_buildPreview()
{
    const bool dark = DesignTokens::isDark();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("previewPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::visibility, 20, DesignTokens::primary()));
    header->addWidget(vocabularyLabel(QStringLiteral("预览效果"), 16, DesignTokens::mainText(dark), QFont::Bold));
    header->addStretch(1);
    column->addLayout(header);
    auto *host = new QVBoxLayout;
    host->setObjectName(QStringLiteral("previewHost"));
    column->addLayout(host);
    column->addStretch(1);
    return panel;
}

// Builds the card from scratch on every call instead of updating labels, so it holds no state
// between calls and can be called at any time.
void CustomWordbookCreatePage::_refreshPreview()
{
    if (!m_preview || !m_controller)
        return;
    auto *host = m_preview->findChild<QVBoxLayout *>(QStringLiteral("previewHost"));
    if (!host)
        return;
    // `takeAt` hands over the layout item, but an item does not own its widget, so both are
    // deleted. Without deleting the widget the old card would remain in the panel.
    while (QLayoutItem *item = host->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    CustomWordbookController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    auto *card = createFormCard();
    card->setObjectName(QStringLiteral("previewCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(createIconTile(Icons::auto_stories, 48, 26), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    // An empty title or description shows a sample text, which is never written to the controller.
    QLabel *title
        = vocabularyElidedLabel(c.titleController().isEmpty() ? QStringLiteral("词书标题预览") : c.titleController(), 2,
            17, DesignTokens::mainText(dark), QFont::Bold);
    title->setObjectName(QStringLiteral("previewTitle"));
    texts->addWidget(title);
    QLabel *description = vocabularyElidedLabel(
        c.descriptionController().isEmpty() ? QStringLiteral("词书描述预览") : c.descriptionController(), 2, 13,
        DesignTokens::secondaryText(dark));
    description->setObjectName(QStringLiteral("previewDescription"));
    texts->addWidget(description);
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    ThemeWatch::followColour(line, QPalette::Window, &DesignTokens::divider);
    column->addWidget(line);
    auto *chips = new QGridLayout;
    chips->setSpacing(8);
    // A new book has no count yet and shows 0. For an edit the number comes from the page's own
    // `book`, not from the controller.
    const int words = isEditMode() ? book->wordCount : 0;
    auto chip = [](IconName icon, const QString &text, const QColor &colour, const char *name) {
        auto *w = new VocabularyInfoChip(icon, text, colour);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    chips->addWidget(
        chip(Icons::book, QStringLiteral("%1个单词").arg(words), DesignTokens::primary(), "previewCount"), 0, 0);
    chips->addWidget(chip(Icons::trending_up, c.selectedDifficulty(), Pal::previewOrange(), "previewDifficulty"), 0, 1);
    // Both variants carry the same object name, so the chip is found whichever state it shows.
    chips->addWidget(c.isPublic()
            ? chip(Icons::language, QStringLiteral("公开"), Pal::publicGreen(), "previewVisibility")
            : chip(Icons::lock, QStringLiteral("私有"), Pal::grey(), "previewVisibility"),
        1, 0);
    chips->addWidget(chip(Icons::category, c.selectedCategory(), Pal::previewBlue(), "previewCategory"), 1, 1);
    // Gives the spare width to an empty third column, which keeps the four chips together on the
    // left.
    chips->setColumnStretch(2, 1);
    column->addLayout(chips);
    host->addWidget(card);
}

void CustomWordbookCreatePage::_togglePublic(bool on)
{
    if (!m_controller)
        return;
    // With a minimum of 30, a book of 29 words is refused and one of 30 passes. Switching off is
    // never refused, and a creation skips the check because it has no book to count. Returning
    // before `set` means observers do not hear of a refused request.
    if (on && isEditMode() && book->wordCount < CustomWordbookController::minWordsToPublish) {
        _showPublicRefused();
        return;
    }
    m_controller->isPublic.set(on);
}

// Precondition: the page is in edit mode, because `book` is dereferenced without a check.
void CustomWordbookCreatePage::_showPublicRefused()
{
    // The dialog is not waited for and its callback may run after this page is gone, so it works
    // on a copy and does not capture `this`.
    const CustomWordbook target = *book;
    // The 30 in the message is written out and has to change together with `minWordsToPublish`.
    fw::fireAndForget(
        DialogUtils::showConfirmDialog(
            QStringLiteral("去添加单词"),
            QStringLiteral("词书需要至少30个单词才能设为公开\n当前词书只有%1个单词").arg(target.wordCount),
            [target] {
                fw::PageBuilder page
                    = [target](const fw::RouteContext &) -> QWidget * { return new WordSearchPage(target); };
                fw::fireAndForget(
                    fw::Navigator::instance().to(page), QStringLiteral("CustomWordbookCreatePage.addWords"));
            },
            QStringLiteral("无法设为公开"), QStringLiteral("知道了")),
        QStringLiteral("CustomWordbookCreatePage.publicRefused"));
}
