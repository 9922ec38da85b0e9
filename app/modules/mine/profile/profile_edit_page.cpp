/*
 * Builds the profile form page and keeps it in step with ProfileEditController, which holds the
 * texts, flags and profile. The constructor stacks three bodies (loading, error, form), and
 * syncBody picks one whenever the loading flag or the profile changes. The form is a set of cards
 * built by the build… methods; a part that shows changing data has its own sync closure, run once
 * by hand for the first state and again through fw::bindView. User actions go back as
 * fire-and-forget coroutines on the controller, and their results return through the observables.
 * The form is rebuilt when the page crosses wideMinWidth, so lasting state belongs in the
 * controller and not in the widgets.
 */
#include "modules/mine/profile/profile_edit_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/styled_label.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/mine/profile/profile_edit_controller.h"
#include "modules/mine/profile/views/copy_dialog.h"
#include "modules/mine/profile/views/gender_selection_sheet.h"
#include "modules/mine/profile/views/profile_avatar_card.h"
#include "modules/mine/profile/views/profile_info_row.h"
#include "modules/mine/profile/views/profile_tap_box.h"
#include "modules/mine/services/gender_icons.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/account/auth_field_box.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/loading_animation.h"
#include "widgets/progress_spinner.h"
#include "widgets/settings/profile_card.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Limits what the user types to `limit` units; a longer name set by the program (the stored one)
// is shown whole and may still be shortened, never lengthened. setText is not validated.
class NameLengthValidator : public QValidator {
public:
    // The edit is passed on as the QObject parent, because QLineEdit does not take ownership of a
    // validator given to setValidator; this way the two are destroyed together. The length shown
    // is seeded from the current text, so the validator may be attached before or after the field
    // is filled.
    NameLengthValidator(QLineEdit *edit, int limit)
        : QValidator(edit), m_edit(edit), m_limit(limit), m_shown(edit->text().size())
    {
        // The field already holds the edited text while it asks: remember the length last shown.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_shown = text.size(); });
    }

    State validate(QString &input, int &) const override
    {
        // Only typing is limited: text the program sets (the stored name) leaves the field
        // unmodified and is taken whole.
        const bool typed = m_edit->isModified();
        // A selection replaced by something shorter or equally long does not count as growth, so
        // it passes even while the name is still over the limit.
        const bool grows = input.size() > m_shown;
        // With a limit of 8 and a stored name of 12 units, deleting one gives 11, which is not
        // above 12, so it is accepted and 11 becomes the length shown. Typing one back gives 12,
        // above both 11 and 8, and is refused. A name of 7 may grow to 8 but not to 9. Lengths are
        // QString units, so a character outside the basic plane counts as two.
        return typed && grows && input.size() > m_limit ? Invalid : Acceptable;
    }

private:
    QLineEdit *m_edit;
    int m_limit;
    // Length after the last accepted change. A refused edit is undone by the field and must not
    // move this value, or the next keystroke would be compared with text that was not kept.
    qsizetype m_shown;
};

QLabel *profileEditPageLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    return styledLabel(text, px, bold, colour);
}

/// "保存" in the app bar: filled and opaque only when there are changes; a small ring while saving.
class SaveButton : public QAbstractButton {
public:
    SaveButton()
    {
        setObjectName(QStringLiteral("saveProfileButton"));
        setText(QStringLiteral("保存"));
        setFixedSize(64, 36);
        setCursor(Qt::PointingHandCursor);
        m_spinner = new ProgressSpinner(18, 2, Qt::white, this);
        // Centres the 18 px ring in the 64 by 36 button, at (23, 9). The button has a fixed size,
        // so the position needs no update on resize.
        m_spinner->move((64 - 18) / 2, (36 - 18) / 2);
        // Without an explicit hide, a child widget appears together with its parent, and the ring
        // would show before any save.
        m_spinner->hide();
    }
    // The two flags act separately: the ring follows `saving`, the fill follows `changes`, and a
    // click needs changes and no save in progress. Disabling during a save keeps a second click
    // from starting another one.
    void setState(bool saving, bool changes)
    {
        m_changes = changes;
        m_spinner->setVisible(saving);
        setEnabled(!saving && changes);
        update();
    }
    bool showsChanges() const { return m_changes; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_changes ? 1.0 : 0.5);
        QPainterPath shape;
        // The 1 px inset leaves room for the outline inside the widget. It makes the shape 34 px
        // high, so the radius of 18 is capped at 17 and the ends become full half circles.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
        const QColor primary = DesignTokens::primary();
        if (m_changes)
            p.fillPath(shape, primary);
        else {
            p.setPen(QPen(primary, 1));
            p.drawPath(shape);
        }
        // The ring takes the place of the caption, so the text is left out while it is showing.
        if (m_spinner->isVisible())
            return;
        QFont f = font();
        f.setPixelSize(AppFont::scaledPixels(14));
        f.setBold(true);
        p.setFont(f);
        p.setPen(m_changes ? QColor(Qt::white) : primary);
        TextPaint::draw(p, rect(), Qt::AlignCenter, text());
    }

private:
    ProgressSpinner *m_spinner = nullptr;
    bool m_changes = false;
};

/// A tappable account-security entry: tinted icon square, bold title, small subtitle, arrow.
QWidget *securityItem(IconName glyph, const QColor &colour, const QString &title, const QString &subtitle,
                      std::function<void()> onTap, const QString &name)
{
    // `onTap` is called without a check on each click, so callers must pass a function that is not
    // empty.
    const bool dark = DesignTokens::isDark();
    auto *box = new ProfileTapBox(64);
    box->setObjectName(name);
    box->setText(title);
    auto *square = new QWidget;
    square->setFixedSize(40, 40);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    // HexArgb writes the colour as #AARRGGBB, which style sheets accept. The default form of
    // name() drops the alpha and would give a solid square that hides the icon of the same colour.
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(tint.name(QColor::HexArgb)));
    auto *icon = new GlyphIcon(glyph, 22, colour, square);
    // Centres the 22 px icon in the 40 px square: (40 - 22) / 2 = 9. The square has no layout, so
    // a new size for either needs a new offset.
    icon->move(9, 9);
    box->addToRow(square);
    auto *texts = new QWidget;
    auto *col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(profileEditPageLabel(title, 15, true, DesignTokens::mainText(dark)));
    col->addWidget(profileEditPageLabel(subtitle, 12, false, DesignTokens::secondaryText(dark)));
    box->addToRow(texts, 1);
    box->addToRow(new GlyphIcon(Icons::chevron_right, 18, DesignTokens::secondaryText(dark)));
    QObject::connect(box, &QAbstractButton::clicked, box, [fn = std::move(onTap)] { fn(); });
    return box;
}

// The result of the opened page is ignored here. An entry whose result matters has to wait for it,
// as navigateToChangeEmail does.
void openRoute(const QString &route)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(route), QStringLiteral("ProfileEditPage.open"));
}

} // namespace

ProfileEditPage::ProfileEditPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfileEditPage"));
    // The controller may be missing. The page then makes no bindings and syncBody settles on the
    // error body, so code using m_controller must allow for null.
    m_controller = fw::Container::instance().tryFind<ProfileEditController>();
    auto *save = new SaveButton;
    m_save = save;
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppBarFactory::standard(QStringLiteral("编辑个人资料"), {save}));
    m_body = new QStackedWidget;
    m_loading = new QWidget;
    auto *loading = new QVBoxLayout(m_loading);
    loading->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
    m_error = buildErrorState();
    m_formHost = new QWidget;
    auto *formLayout = new QVBoxLayout(m_formHost);
    formLayout->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_formHost);
    column->addWidget(m_body, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    if (m_controller) {
        // The closures below hold a guarded pointer, which turns null if the controller is
        // destroyed before the page, and test it before use.
        QPointer<ProfileEditController> c(m_controller);
        connect(save, &QAbstractButton::clicked, this, [c] {
            if (c)
                fw::fireAndForget(c->saveProfile(), QStringLiteral("ProfileEditPage.saveProfile"));
        });
        // hasChanges() is a plain function that announces nothing, so what can alter the button is
        // listed here: the save flag, the edit counter for the three texts, the chosen gender and
        // the stored profile. If hasChanges() comes to depend on anything else, its notifier must
        // be added to this list.
        fw::bindView(save, {m_controller->isSaving.notifier(), m_controller->formChangeCounter.notifier(),
                            m_controller->selectedGender.notifier(), m_controller->originalProfile.notifier()},
                     [save, c] {
                         if (c)
                             save->setState(c->isSaving.value(), c->hasChanges());
                     });
        // A new button is enabled by default. This first call gives it the real state without
        // waiting for one of the observables to change.
        save->setState(m_controller->isSaving.value(), m_controller->hasChanges());
        // A built form follows a changed profile in place (its parts watch what they show), so
        // an avatar or inviter change never pulls the form from under the learner's cursor.
        fw::bindView(this, { m_controller->isLoadingProfile.notifier(), m_controller->originalProfile.notifier() },
            [this] { syncBody(); });
    }
    syncBody();
}

// Reports what is on screen. For the form it returns the built form inside the host, since the
// host itself stays the same across rebuilds.
QWidget *ProfileEditPage::currentBody() const
{
    QWidget *current = m_body->currentWidget();
    return current == m_formHost ? m_form.data() : current;
}

// A missing or invalid creation time counts as too old. The hours are cut to a whole number
// towards zero, so an age of 23 h 59 min gives 23 and is accepted, while exactly 24 h gives 24 and
// is refused. A creation time slightly ahead of the local clock gives zero or a negative number
// and is accepted.
bool ProfileEditPage::canShowBindInviteSource(const std::optional<QDateTime> &createdAt)
{
    if (!createdAt || !createdAt->isValid())
        return false;
    const qint64 hours = createdAt->msecsTo(fw::Clock::instance().now()) / (3600LL * 1000);
    return hours < 24;
}

// The controller answers "未知" when no option has the code, for instance before the options have
// arrived. In that case the built-in label and icon are taken together, so that the two match; if
// there is no built-in label either, the controller's answers stand.
QPair<QString, QString> ProfileEditPage::genderDisplay(const ProfileEditController &controller, int code)
{
    QString name = controller.getGenderDisplayName(code);
    QString icon = controller.getGenderIcon(code);
    if (name == QStringLiteral("未知")) {
        if (const auto builtIn = builtInGenderLabel(userGenderFromIndex(code))) {
            name = builtIn->label;
            icon = builtIn->icon;
        }
    }
    return {name, icon};
}

// Picks the body from the loading flag and the profile. Neither loading nor a profile gives the
// error body; loading without a form gives the loading body, even if a profile is already present;
// otherwise the form is shown. It may be called at any time, since a form that is built and has
// the right layout is left untouched.
void ProfileEditPage::syncBody()
{
    if (!m_controller || (!m_controller->isLoadingProfile.value() && !m_controller->originalProfile.value())) {
        m_body->setCurrentWidget(m_controller && m_controller->isLoadingProfile.value() ? m_loading : m_error);
        return;
    }
    // A reload over a form already shown (after an inviter binding) keeps the form on screen.
    if (m_controller->isLoadingProfile.value() && !(m_formBuilt && m_controller->originalProfile.value())) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // The width is compared here as well as in resizeEvent, because the page may have been resized
    // while another body was showing, and the form kept in the background would still have the old
    // layout.
    if (!m_formBuilt || m_wide != (width() >= wideMinWidth))
        rebuildForm();
    m_body->setCurrentWidget(m_formHost);
}

// Replaces the whole form, so focus and cursor position are lost; callers should first make sure
// that a rebuild is needed. Deleting the old form also takes it out of the host's layout, and on
// the first call the pointer is null, which delete accepts.
void ProfileEditPage::rebuildForm()
{
    m_wide = width() >= wideMinWidth;
    m_formBuilt = true;
    // Deleted at once: nothing inside the old form is running (updates come on a later turn).
    delete m_form.data();
    m_form = buildCards(m_wide);
    // buildCards returns a widget without a parent; adding it to the layout gives it to the host,
    // which then owns it.
    m_formHost->layout()->addWidget(m_form);
}

void ProfileEditPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a crossing of the wide limit matters. Rebuilding on every resize step would take the
    // focus away from the field being edited.
    if (m_formBuilt && m_wide != (width() >= wideMinWidth))
        syncBody();
}

QWidget *ProfileEditPage::buildCards(bool wide)
{
    auto column = [](std::initializer_list<QWidget *> cards, QMargins margins) {
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(margins);
        col->setSpacing(16);
        for (QWidget *card : cards)
            col->addWidget(card);
        // Takes up the spare height, so that short columns keep their cards at the top at natural
        // height instead of stretching them.
        col->addStretch(1);
        return content;
    };
    if (!wide) {
        auto *scroll = new AccountScrollArea(column({buildAvatarCard(), buildBasicCard(), buildContactCard(), buildAccountCard(),
                                                     buildSecurityCard()},
                                                    QMargins(20, 8, 20, 20)));
        scroll->setObjectName(QStringLiteral("narrowProfileLayout"));
        return scroll;
    }
    auto *wrap = new QWidget;
    wrap->setObjectName(QStringLiteral("wideProfileLayout"));
    auto *outer = new QHBoxLayout(wrap);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *centre = new QWidget;
    centre->setMaximumWidth(wideMaxWidth);
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(32, 8, 32, 0);
    row->setSpacing(20);
    // The two columns share the width 4 to 3 and scroll separately. With a centre of 784 px,
    // margins of 64 and a gap of 20 leave 700, so the left gets 400 and the right 300, as far as
    // the cards' minimum widths allow.
    row->addWidget(new AccountScrollArea(column({buildAvatarCard(), buildBasicCard(), buildContactCard()}, QMargins(0, 0, 0, 24))), 4);
    row->addWidget(new AccountScrollArea(column({buildAccountCard(), buildSecurityCard()}, QMargins(0, 0, 0, 24))), 3);
    // Stretch on both sides centres the capped column and lets it take the rest.
    outer->addStretch(1);
    // Below the cap the weight of 100 against 1 and 1 gives the centre nearly everything: of 1020
    // px it takes 1000 and each side 10. Once the cap is reached, the extra width goes to the two
    // sides equally.
    outer->addWidget(centre, 100);
    outer->addStretch(1);
    return wrap;
}

QWidget *ProfileEditPage::buildAvatarCard()
{
    auto *card = new ProfileCard;
    card->body()->addWidget(new ProfileAvatarCard(m_controller));
    return card;
}

QWidget *ProfileEditPage::buildBasicCard()
{
    const bool dark = DesignTokens::isDark();
    auto *card = new ProfileCard(QStringLiteral("基本资料"));
    auto *name = AuthFieldBox::makeInput(QStringLiteral("请输入用户名"));
    name->setObjectName(QStringLiteral("usernameInput"));
    // The limit comes from the controller's constant, so the form and the controller share one
    // number.
    name->setValidator(new NameLengthValidator(name, ProfileEditController::maxUsernameLength));
    auto *nameBox = new AuthFieldBox(
        QStringLiteral("用户名<span style=\"color:%1\"> *</span>").arg(DesignTokens::error().name()), name, 52);
    OutsideText::useAppMarkup(nameBox->label());
    nameBox->setLeading(new GlyphIcon(Icons::person, 20, DesignTokens::secondaryText(dark)));
    if (m_controller)
        m_controller->usernameController.bind(name);
    card->body()->addWidget(nameBox);
    card->body()->addWidget(buildGenderSelector());
    return card;
}

QWidget *ProfileEditPage::buildGenderSelector()
{
    const bool dark = DesignTokens::isDark();
    auto *section = new QWidget;
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(profileEditPageLabel(QStringLiteral("性别"), 14, true, DesignTokens::mainText(dark)));
    auto *box = new ProfileTapBox(52);
    box->setObjectName(QStringLiteral("genderSelector"));
    auto *icon = new GlyphIcon(Icons::person, 20, DesignTokens::primary());
    auto *name = profileEditPageLabel(QString(), 15, false, DesignTokens::mainText(dark));
    name->setObjectName(QStringLiteral("genderName"));
    name->setWordWrap(false);
    box->addToRow(icon);
    box->addToRow(name, 1);
    box->addToRow(new GlyphIcon(Icons::chevron_right, 18, DesignTokens::secondaryText(dark)));
    col->addWidget(box);
    QPointer<ProfileEditController> c(m_controller);
    // Shared by the first fill and the later updates. The text is set on the box as well as on the
    // label, so both must be changed together.
    auto sync = [c, icon, name, box] {
        if (!c)
            return;
        const auto [text, iconText] = genderDisplay(*c, c->selectedGenderCode());
        name->setText(text);
        box->setText(text);
        icon->setGlyph(GenderIcons::icon(GenderIcons::fromString(iconText)));
    };
    if (m_controller) {
        // The options are watched along with the selection, because the name and icon of an
        // unchanged code can change once the list has loaded.
        fw::bindView(section, {m_controller->selectedGender.notifier(), m_controller->genderOptions.notifier()}, sync);
        // The section is the context object, so the connection ends when a rebuild deletes the
        // form.
        connect(box, &QAbstractButton::clicked, section, [c] {
            if (c)
                GenderSelectionSheet::present(c);
        });
    }
    sync();
    return section;
}

QWidget *ProfileEditPage::buildContactCard()
{
    const bool dark = DesignTokens::isDark();
    auto *card = new ProfileCard(QStringLiteral("联系方式"));
    auto *phone = AuthFieldBox::makeInput(QStringLiteral("请输入手机号码"));
    phone->setObjectName(QStringLiteral("phoneInput"));
    // This is a hint to on-screen keyboards and filters nothing: letters from a hardware keyboard
    // or the clipboard still reach the field.
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto *phoneBox = new AuthFieldBox(QStringLiteral("手机号"), phone, 52);
    phoneBox->setLeading(new GlyphIcon(Icons::phone, 20, DesignTokens::secondaryText(dark)));
    if (m_controller)
        m_controller->phoneController.bind(phone);
    card->body()->addWidget(phoneBox);
    card->body()->addWidget(buildEmailField());
    return card;
}

// The address is shown but not edited here: a tap opens the change page. The row mirrors the text
// held in emailController, so a reload that changes that text updates the row without a rebuild.
QWidget *ProfileEditPage::buildEmailField()
{
    const bool dark = DesignTokens::isDark();
    auto *section = new QWidget;
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(profileEditPageLabel(QStringLiteral("邮箱"), 14, true, DesignTokens::mainText(dark)));
    auto *box = new ProfileTapBox(52);
    box->setObjectName(QStringLiteral("emailField"));
    box->addToRow(new GlyphIcon(Icons::mail, 20, DesignTokens::secondaryText(dark)));
    auto *text = profileEditPageLabel(QString(), 15, false, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("emailText"));
    text->setWordWrap(false);
    box->addToRow(text, 1);
    auto *badge = profileEditPageLabel(QString(), 12, true, DesignTokens::primary());
    badge->setObjectName(QStringLiteral("emailBadge"));
    auto show = [box, text, badge](const QString &email) {
        box->setText(email.isEmpty() ? QStringLiteral("未绑定邮箱") : email);
        text->setText(email.isEmpty() ? QStringLiteral("未绑定邮箱") : email);
        // The colour token depends on whether an address is present, so it is chosen again with
        // each new text. A function is handed over instead of a finished colour, which lets the
        // label ask again when the theme changes.
        ThemeWatch::followColour(text, QPalette::WindowText,
            email.isEmpty() ? ThemeWatch::TokenColour(&DesignTokens::secondaryText)
                            : ThemeWatch::TokenColour(&DesignTokens::mainText));
        badge->setText(email.isEmpty() ? QStringLiteral("绑定") : QStringLiteral("修改"));
    };
    // textChanged reports later changes only, so the present text has to be shown by hand once.
    show(m_controller ? m_controller->emailController.text() : QString());
    if (m_controller)
        connect(&m_controller->emailController, &TextInputController::textChanged, section, show);
    QColor tint = DesignTokens::primary();
    tint.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 3px 8px; }").arg(tint.name(QColor::HexArgb)));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->addToRow(badge);
    box->row()->setAlignment(badge, Qt::AlignVCenter);
    connect(box, &QAbstractButton::clicked, this, [this] { navigateToChangeEmail(); });
    col->addWidget(box);
    return section;
}

// The coroutine is a lambda without captures, and the controller is a parameter. Captures would
// live in the closure, which is gone when this method returns, while parameters are kept in the
// coroutine's own frame across the wait.
void ProfileEditPage::navigateToChangeEmail()
{
    auto run = [](QPointer<ProfileEditController> controller) -> QCoro::Task<> {
        const QVariant result = co_await fw::Navigator::instance().toNamed(Routes::changeEmail);
        // Leaving the other page without a result gives an invalid QVariant, which reads as false
        // and causes no reload. The controller is tested after the wait because it may have been
        // destroyed or disposed in the meantime.
        if (result.toBool() && controller && !controller->isDisposed)
            co_await controller->reloadUserProfile();
    };
    fw::fireAndForget(run(m_controller), QStringLiteral("ProfileEditPage._navigateToChangeEmail"));
}

QWidget *ProfileEditPage::buildAccountCard()
{
    auto *card = new ProfileCard(QStringLiteral("账号信息"));
    card->body()->addWidget(buildUserDetailsSection());
    return card;
}

// Three parts with separate refresh rules: the id and invite code rows follow the profile, the
// inviter section comes and goes with the account's age, and the streak row follows the learning
// days. Keeping them in separate hosts lets one be remade without touching the others.
QWidget *ProfileEditPage::buildUserDetailsSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("userDetailsSection"));
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    // The rows that come from the profile follow it; each is remade only when what it shows
    // changed, so the inviter field keeps its focus and text across a profile refresh.
    auto *idRows = new QWidget;
    auto *idLayout = new QVBoxLayout(idRows);
    idLayout->setContentsMargins(0, 0, 0, 0);
    idLayout->setSpacing(16);
    col->addWidget(idRows);
    auto *bindHost = new QWidget;
    auto *bindLayout = new QVBoxLayout(bindHost);
    bindLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(bindHost);
    QPointer<ProfileEditController> c(m_controller);
    // Shared, because the closure is copied into the binding and both copies must see the same
    // memory of what was built. The optional separates "nothing built yet" from a pair of empty
    // strings: without a profile the first run must still build the "未知" row, and a plain pair
    // would compare equal and skip it.
    auto shown = std::make_shared<std::optional<std::pair<QString, QString>>>();
    auto syncProfileRows = [this, c, idRows, idLayout, bindHost, bindLayout, shown] {
        const auto profile = c ? c->originalProfile.value() : std::nullopt;
        const QString id = profile ? profile->id : QString();
        const QString code = profile ? profile->inviteCode.value_or(QString()) : QString();
        if (*shown != std::pair(id, code)) {
            *shown = std::pair(id, code);
            // takeAt hands over the layout item, which does not own its widget. Deleting the item
            // alone would leave the old row on screen as a child of the host.
            while (QLayoutItem *item = idLayout->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            idLayout->addWidget(new ProfileInfoRow(Icons::fingerprint, QStringLiteral("用户ID"),
                id.isEmpty() ? QStringLiteral("未知") : id,
                [id] { CopyDialog::present(QStringLiteral("用户ID"), id); }));
            if (!code.isEmpty()) {
                auto *row = new ProfileInfoRow(Icons::qr_code, QStringLiteral("邀请码"), code,
                    [code] { CopyDialog::present(QStringLiteral("邀请码"), code); });
                row->setObjectName(QStringLiteral("inviteCodeRow"));
                idLayout->addWidget(row);
            }
        }
        // Decided outside the comparison above, because the answer also depends on the clock and
        // can change while id and code stay the same.
        const bool offered = profile && canShowBindInviteSource(profile->createdAt);
        // The section is found by the object name that buildBindInviteSourceSection gives it, so
        // the two strings must match; otherwise another section would be added on each run. One
        // that already exists is left alone, which preserves a half-typed code.
        QWidget *section = bindHost->findChild<QWidget *>(QStringLiteral("bindInviteSourceSection"));
        if (offered && !section)
            bindLayout->addWidget(buildBindInviteSourceSection());
        else if (!offered && section)
            delete section;
        // A hidden host is skipped by the column's layout along with its 16 px of spacing, so no
        // double gap remains where the section would be.
        bindHost->setVisible(offered);
        idRows->updateGeometry();
    };
    if (m_controller)
        fw::bindView(section, { m_controller->originalProfile.notifier() }, syncProfileRows);
    syncProfileRows();

    auto *streak = new QWidget;
    streak->setObjectName(QStringLiteral("streakRow"));
    auto *streakLayout = new QVBoxLayout(streak);
    streakLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(streak);
    auto syncStreak = [c, streak, streakLayout] {
        while (QLayoutItem *item = streakLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const int days = c ? c->continuousLearningDays.value() : 0;
        // The day count starts at 0 until the statistics arrive, so the row stays hidden both
        // before that and when there is no streak.
        streak->setVisible(days >= 1);
        if (days >= 1)
            streakLayout->addWidget(new ProfileInfoRow(Icons::local_fire_department, QStringLiteral("连续学习"),
                QString::number(days) + QStringLiteral(" 天"), {}, QColor(Palette::orange500)));
    };
    if (m_controller)
        fw::bindView(streak, {m_controller->continuousLearningDays.notifier()}, syncStreak);
    syncStreak();
    return section;
}

// Shows one of two contents: the code already bound, as a plain row, or a hint with the input
// field and its button. A successful binding swaps the second for the first.
QWidget *ProfileEditPage::buildBindInviteSourceSection()
{
    const bool dark = DesignTokens::isDark();
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("bindInviteSourceSection"));
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(profileEditPageLabel(QStringLiteral("绑定来源"), 14, true, DesignTokens::mainText(dark)));
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(8);
    col->addWidget(content);
    QPointer<ProfileEditController> c(m_controller);
    // Remade only when the binding is made; while it runs, the button alone changes, so the
    // field keeps the learner's focus and text.
    auto bound = std::make_shared<std::optional<QString>>();
    // The remembered code starts as an empty optional, not an empty string. The first run with no
    // bound code therefore differs from it and builds the input field.
    auto sync = [c, content, contentLayout, dark, bound] {
        if (!c)
            return;
        const QString code = c->boundInviteCode.value();
        if (*bound != code) {
            *bound = code;
            while (QLayoutItem *item = contentLayout->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            if (!code.isEmpty()) {
                contentLayout->addWidget(new ProfileInfoRow(Icons::person_add, QStringLiteral("已绑定邀请码"), code));
                return;
            }
            // The 24 hours in this hint repeat the limit in canShowBindInviteSource; the two have
            // to be changed together.
            contentLayout->addWidget(profileEditPageLabel(
                QStringLiteral("注册后24小时内可填写邀请人的邀请码"), 12, false, DesignTokens::secondaryText(dark)));
            auto *field = AuthFieldBox::makeInput(QStringLiteral("输入邀请人的邀请码"));
            field->setObjectName(QStringLiteral("inviteCodeInput"));
            field->setMaxLength(6);
            field->setInputMethodHints(Qt::ImhUppercaseOnly);
            c->inviteCodeController.bind(field);
            auto *box = new AuthFieldBox(QString(), field, 52);
            box->label()->hide();
            box->setLeading(new GlyphIcon(Icons::person_add, 20, DesignTokens::secondaryText(dark)));
            auto *bind = new QPushButton;
            bind->setObjectName(QStringLiteral("bindInviteButton"));
            bind->setFixedSize(64, 36);
            bind->setCursor(Qt::PointingHandCursor);
            bind->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                               " font-weight: bold; font-size: 14px; }")
                    .arg(DesignTokens::primary().name(), Palette::css(Qt::white)));
            auto *ring = new ProgressSpinner(18, 2, Qt::white, bind);
            ring->setObjectName(QStringLiteral("bindInviteSpinner"));
            // The offsets centre the 18 px ring in the 64 by 36 button: (64 - 18) / 2 = 23 and (36
            // - 18) / 2 = 9.
            ring->move(23, 9);
            // Used by both the button and the Return key. bindInviteCode takes its text by value,
            // so the running coroutine does not depend on the field, which is deleted when the
            // bound code appears.
            auto go = [c, field] {
                if (c)
                    fw::fireAndForget(
                        c->bindInviteCode(field->text()), QStringLiteral("ProfileEditPage.bindInviteCode"));
            };
            QObject::connect(bind, &QPushButton::clicked, bind, go);
            QObject::connect(field, &QLineEdit::returnPressed, field, go);
            box->addTrailing(bind);
            contentLayout->addWidget(box);
        }
        // The button may come from an earlier run, so it is looked up by name rather than kept in
        // the closure, where the pointer would dangle after a remake.
        if (auto *bind = content->findChild<QPushButton *>(QStringLiteral("bindInviteButton"))) {
            const bool binding = c->isBindingInviteCode.value();
            // The caption is emptied because the ring is drawn over the middle of the button,
            // where the text would be.
            bind->setText(binding ? QString() : QStringLiteral("绑定"));
            bind->setEnabled(!binding);
            if (auto *ring = bind->findChild<QWidget *>(QStringLiteral("bindInviteSpinner")))
                ring->setVisible(binding);
        }
    };
    if (m_controller)
        fw::bindView(
            content, { m_controller->boundInviteCode.notifier(), m_controller->isBindingInviteCode.notifier() }, sync);
    sync();
    return section;
}

QWidget *ProfileEditPage::buildSecurityCard()
{
    auto *card = new ProfileCard(QStringLiteral("账号安全"));
    card->body()->setSpacing(16);
    card->body()->addWidget(securityItem(Icons::lock_reset, DesignTokens::primary(), QStringLiteral("重置密码"),
                                         QStringLiteral("修改登录密码"), [] { openRoute(Routes::retrievePw); },
                                         QStringLiteral("resetPasswordEntry")));
    // This entry opens the deletion flow and does nothing to the account itself, so no
    // confirmation is asked here.
    card->body()->addWidget(securityItem(Icons::delete_forever, DesignTokens::error(), QStringLiteral("注销账户"),
                                         QStringLiteral("永久删除账户"), [] { openRoute(Routes::deleteAccountFlow); },
                                         QStringLiteral("deleteAccountEntry")));
    return card;
}

// Built once in the constructor and used both for a failed load and for a page without a
// controller. In the latter case the button does nothing.
QWidget *ProfileEditPage::buildErrorState()
{
    const bool dark = DesignTokens::isDark();
    auto *state = new QWidget;
    state->setObjectName(QStringLiteral("profileErrorState"));
    auto *col = new QVBoxLayout(state);
    col->addStretch(1);
    col->addWidget(new GlyphIcon(Icons::error, 56, DesignTokens::error()), 0, Qt::AlignHCenter);
    auto *title = profileEditPageLabel(QStringLiteral("加载失败"), 18, true, DesignTokens::mainText(dark));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto *text = profileEditPageLabel(
        QStringLiteral("无法获取个人资料，请检查网络连接"), 14, false, DesignTokens::secondaryText(dark));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    auto *retry = new QPushButton(QStringLiteral("重试"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setFixedSize(120, 40);
    retry->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px; font-size: 15px; }")
            .arg(DesignTokens::primary().name(), Palette::css(Qt::white)));
    // The outcome of the reload is not awaited. The page changes through syncBody when the loading
    // flag or the profile does.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_controller)
            fw::fireAndForget(m_controller->reloadUserProfile(), QStringLiteral("ProfileEditPage.retry"));
    });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    // With 1 part above and 2 below, the block sits higher than the middle: of 300 px to spare,
    // 100 go above and 200 below.
    col->addStretch(2);
    return state;
}
