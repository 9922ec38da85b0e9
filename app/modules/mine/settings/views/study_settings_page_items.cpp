/*
 * Builds the switch rows and cards of the study settings screen as new widgets without a parent,
 * which the caller has to place. A learning row pairs one of the controller's observables with the
 * member function that flips it: the tap runs the function and the observable supplies the
 * position. The home screen and notification rows read the preference store or a service instead,
 * and a zero-size widget stands in where the needed service is not registered. The reminder card
 * listens to its service but takes its values from the controller, and its time picker is a
 * detached coroutine that saves through the controller once the dialog has closed.
 */
#include "modules/mine/settings/views/study_settings_page_items.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/app_badge_service.h"
#include "global/services/study_reminder_service.h"
#include "global/services/study_settings_controller.h"
#include "global/services/user_retention_service.h"
#include "modules/mine/settings/views/study_settings_page_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

using Utils = StudySettingsPageUtils;

// The names under which the greeting and poster switches are stored. Changing one orphans the
// choice saved under it, and the row falls back to its default: on for the greeting, off for the
// poster.
const QString kGreetingKey = QStringLiteral("greetingBannerEnabled");
const QString kPosterKey = QStringLiteral("marketingPosterEnabled");

/// A switch row bound to a controller setting and run by one of its toggles.
QWidget *toggle(StudySettingsController &c, const QString &title, const QString &description, IconName glyph,
                const fw::Observable<bool> &value, void (StudySettingsController::*action)())
{
    // The row keeps the tap callback and may outlive the controller, so the callback holds a
    // QPointer and does nothing once the controller is destroyed. `action` is a pointer to member
    // and needs the raw pointer from data() to be called.
    QPointer<StudySettingsController> controller(&c);
    return new SettingsToggleRow(title, description, glyph, ToggleSource::of(value), [controller, action] {
        if (controller)
            (controller.data()->*action)();
    });
}

// Stands in for a row whose service is missing, so that the builders can return a widget in that
// case too and callers need no null check. It has no size itself, but a box layout still puts its
// spacing around it.
QWidget *empty()
{
    auto *w = new QWidget;
    w->setFixedSize(0, 0);
    return w;
}

/// A borderless button in the primary colour, with a small leading icon when `glyph` is given.
QPushButton *textButton(const QString &text, std::optional<IconName> glyph = std::nullopt)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    settingsui::setFont(button, settingsui::font(13, QFont::DemiBold));
    // The colour is read once and fixed into both the style sheet and the icon, so a button that
    // already exists keeps its colour when the primary colour changes; it has to be built again to
    // take the new one.
    const QColor primary = DesignTokens::primary();
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 6px; }")
            .arg(settingsui::css(primary)));
    // The picker's cancel and confirm buttons pass no glyph and stay text only.
    if (glyph) {
        button->setIcon(AppIcon::icon(*glyph, primary));
        button->setIconSize(QSize(16, 16));
    }
    return button;
}

// Shows the picker preset to `hour` and `minute`, waits for it to close and saves the confirmed
// time. Cancelling changes nothing, and neither does a missing window or controller. Declared
// ahead because the reminder card opens the picker before the coroutine's definition.
QCoro::Task<> pickTime(int hour, int minute);

// Returns at once while the picker coroutine runs on by itself, so a plain click handler can open
// it. The text names the task to fireAndForget.
void showTimePicker(int hour, int minute)
{
    fw::fireAndForget(pickTime(hour, minute), QStringLiteral("StudySettingsPage._showTimePicker"));
}

/// The reminder card: switch row, and while on the time with its two buttons.
class ReminderCard : public QWidget {
public:
    // `service` is used only while constructing, for the three notifiers bound at the end; the
    // card stores no reference to it. The displayed values come from the controller in refresh().
    explicit ReminderCard(StudyReminderService &service)
    {
        setObjectName(QStringLiteral("StudyReminderCard"));
        // Read once: the text colours are fixed for the life of this card, and refresh() does not
        // touch them.
        const bool dark = DesignTokens::isDark();
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new SettingsGlyphTile(Icons::alarm));
        // Title and description as every switch row of the page sets them.
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(settingsui::label(QStringLiteral("学习提醒"), settingsui::font(15, QFont::Bold),
                                           settingsui::titleColour(dark)));
        texts->addWidget(settingsui::label(QStringLiteral("每天定时提醒学习，用有趣的文案激励您坚持"),
                                           settingsui::font(12), settingsui::subtitleColour(dark), nullptr, true));
        // The stretch factor gives the texts all the spare width, which keeps the switch at the
        // right edge.
        row->addLayout(texts, 1);
        // Starts off only as a placeholder; refresh() at the end of the constructor sets the real
        // position.
        m_switch = new SettingsSwitch(false);
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
        column->addLayout(row);

        // A widget of its own rather than a nested layout, because a layout cannot be hidden:
        // refresh() shows or hides the time and both buttons with one call.
        m_timeRow = new QWidget;
        auto *time = new QHBoxLayout(m_timeRow);
        time->setContentsMargins(52, 0, 0, 0);
        time->setSpacing(8);
        // Left empty here, since refresh() writes the time and rewrites it after a change.
        m_time = settingsui::label({}, settingsui::font(13, QFont::DemiBold), settingsui::titleColour(dark));
        m_time->setObjectName(QStringLiteral("ReminderTime"));
        time->addWidget(m_time);
        time->addStretch(1);
        m_setTime = textButton(QStringLiteral("设置时间"), Icons::schedule);
        m_test = textButton(QStringLiteral("嗨，该学习了"), Icons::send);
        time->addWidget(m_setTime);
        time->addWidget(m_test);
        column->addWidget(m_timeRow);

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(SettingsCardWidget::buildCard(content));

        // The click only asks the controller to toggle. The position is set in refresh(), which
        // runs when the service's notifiers report a change, so the card follows the setting
        // rather than the tap.
        connect(m_switch, &QAbstractButton::clicked, this, [] {
            if (auto *c = fw::Container::instance().tryFind<StudySettingsController>())
                fw::fireAndForget(c->toggleStudyReminder(), QStringLiteral("StudySettingsPage.toggleStudyReminder"));
        });
        // Hour and minute are read at the moment of the tap, not when the card is built, so the
        // picker opens on the time now set even after earlier changes.
        connect(m_setTime, &QPushButton::clicked, this, [] {
            auto *c = fw::Container::instance().tryFind<StudySettingsController>();
            if (c)
                showTimePicker(c->studyReminderHour(), c->studyReminderMinute());
        });
        connect(m_test, &QPushButton::clicked, this, [] {
            if (auto *c = fw::Container::instance().tryFind<StudySettingsController>())
                fw::fireAndForget(c->sendTestReminder(), QStringLiteral("StudySettingsPage.sendTestReminder"));
        });
        // Any of the three values changing runs the same full refresh, so turning the reminder on
        // and moving its time need no separate handling.
        fw::bindView(this, {service.reminderEnabled.notifier(), service.reminderHour.notifier(),
                            service.reminderMinute.notifier()},
                     [this] { refresh(); });
        // Gives the card its first state. It has to come after the switch, the time row and the
        // time label are created, because refresh() uses them without null checks.
        refresh();
    }

    // Copies the controller's reminder state into the widgets and can be repeated at will. Without
    // a registered controller the reminder reads as off: the time row is hidden and its label
    // keeps the old text, which nobody sees. With 7 and 5 stored, the label ends in "07:05".
    void refresh()
    {
        auto *c = fw::Container::instance().tryFind<StudySettingsController>();
        // The null check has to come first; the && then skips the call when there is no
        // controller.
        const bool on = c && c->studyReminderEnabled();
        m_switch->setOn(on);
        m_timeRow->setVisible(on);
        if (c)
            m_time->setText(QStringLiteral("提醒时间：") +
                            StudySettingsPageItems::formatTime(c->studyReminderHour(), c->studyReminderMinute()));
    }

private:
    // These point to child widgets that Qt's parent ownership deletes with the card, so no
    // destructor is needed.
    SettingsSwitch *m_switch = nullptr;
    QWidget *m_timeRow = nullptr;
    QLabel *m_time = nullptr;
    QPushButton *m_setTime = nullptr;
    QPushButton *m_test = nullptr;
};

/// The time picker: hour and minute fields, always in the light scheme.
QCoro::Task<> pickTime(int hour, int minute)
{
    // The dialog needs a window's modal layer to appear on. Checking before anything is created
    // means that leaving here has no widget to clean up.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return;
    auto *dialog = new QWidget;
    // The style sheet below selects by this name, so the two have to change together. Selecting by
    // name also keeps the white rounded background off the labels, fields and buttons inside.
    dialog->setObjectName(QStringLiteral("ReminderTimePicker"));
    // Makes a plain QWidget paint the background given by its style sheet.
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setStyleSheet(
        QStringLiteral("#ReminderTimePicker { background: %1; border-radius: 16px; }").arg(Palette::css(Qt::white)));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(settingsui::label(QStringLiteral("选择时间"), settingsui::font(16, QFont::Bold),
                                        settingsui::titleColour(false)));
    auto *fields = new QHBoxLayout;
    auto *hours = new QSpinBox;
    hours->setObjectName(QStringLiteral("ReminderHour"));
    // The range comes before the value because a spin box clamps to its range: an hour of 25 would
    // show as 23. The same order for the minutes, whose default upper limit would be 99, means
    // that the picker can only hand back 0 to 23 and 0 to 59.
    hours->setRange(0, 23);
    hours->setValue(hour);
    auto *minutes = new QSpinBox;
    minutes->setObjectName(QStringLiteral("ReminderMinute"));
    minutes->setRange(0, 59);
    minutes->setValue(minute);
    for (QSpinBox *box : {hours, minutes}) {
        settingsui::setFont(box, settingsui::font(22, QFont::Bold));
        box->setAlignment(Qt::AlignCenter);
        box->setMinimumWidth(80);
    }
    fields->addWidget(hours);
    fields->addWidget(settingsui::label(QStringLiteral(":"), settingsui::font(22, QFont::Bold), Qt::black));
    fields->addWidget(minutes);
    column->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = textButton(QStringLiteral("取消"));
    auto *ok = textButton(QStringLiteral("确定"));
    cancel->setObjectName(QStringLiteral("ReminderTimeCancel"));
    ok->setObjectName(QStringLiteral("ReminderTimeOk"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    fw::ModalLayer *modal = window->modalLayer();
    // Closes without a value, which the check after the wait reads as "nothing picked". With the
    // dialog as context object, the connection ends when the dialog is destroyed.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [modal, dialog] { modal->close(dialog); });
    // Confirming passes hour and minute as one pair inside a QVariant. Both are read before
    // close() is entered, while the fields certainly still exist. The type has to match the one
    // tested and unpacked after the wait.
    QObject::connect(ok, &QPushButton::clicked, dialog, [modal, dialog, hours, minutes] {
        modal->close(dialog, QVariant::fromValue(QPair<int, int>(hours->value(), minutes->value())));
    });
    // The coroutine is suspended here until the dialog closes. Nothing below touches the dialog or
    // its fields again, so it does not matter when the modal layer disposes of them.
    const std::optional<QVariant> picked = co_await modal->present(dialog);
    // Covers both forms of "no choice": no result at all, and a QVariant that does not hold a
    // pair.
    if (!picked || !picked->canConvert<QPair<int, int>>())
        co_return;
    const auto [h, m] = picked->value<QPair<int, int>>();
    // Looked up only now, because the controller may have been unregistered while the dialog was
    // open; a pointer taken before the wait could dangle.
    if (auto *c = fw::Container::instance().tryFind<StudySettingsController>())
        co_await c->setStudyReminderTime(h, m);
}

// A card without a switch: glyph tile, title over subtitle, and `trailing` at the right when it is
// not null. The card's layout takes ownership of `trailing`. An empty `onTap` is handed on to the
// card as it is.
QWidget *plainCard(IconName glyph, const QString &title, const QString &subtitle, QWidget *trailing,
                   std::function<void()> onTap = {})
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsGlyphTile(glyph));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::label(title, settingsui::font(15, QFont::Bold), settingsui::titleColour(dark)));
    texts->addWidget(settingsui::label(subtitle, settingsui::font(12), settingsui::subtitleColour(dark), nullptr, true));
    // As in the reminder card, the stretch makes the texts fill the row and pushes `trailing` to
    // the right edge.
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    return SettingsCardWidget::buildCard(content, std::move(onTap));
}

} // namespace

// Pads both numbers with zeros to two digits, so 7 and 5 give "07:05" and 18 and 30 give "18:30".
// Two is a minimum width and nothing is range-checked: 100 would appear as three digits.
QString StudySettingsPageItems::formatTime(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// ---- learning features -------------------------------------------------------------------------

QWidget *StudySettingsPageItems::_buildRandomModeToggle(StudySettingsController &c)
{
    // The observable and the toggle have to belong to the same setting. The compiler accepts any
    // pair, and a mismatched row would show one setting while its tap changed another. The same
    // holds for the rows below.
    return toggle(c, QStringLiteral("乱序模式"), QStringLiteral("开启：乱序学习单词 \n关闭：按词书原始顺序依次学习"),
                  Icons::shuffle, c.isRandomModeEnabled, &StudySettingsController::toggleRandomMode);
}

QWidget *StudySettingsPageItems::_buildPreviewPageToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("传统、渐进：显示单词预览"),
                  QStringLiteral("开启：学习前显示单词预览列表｜关闭：直接开始学习"), Icons::preview, c.isPreviewPageEnabled,
                  &StudySettingsController::togglePreviewPage);
}

QWidget *StudySettingsPageItems::_buildTraditionalQuestionMuteToggle(StudySettingsController &c)
{
    // The flag means "muted", and the row shows it without inversion: switch on is silence during
    // the question.
    return toggle(c, QStringLiteral("传统学习：答题时静音"),
                  QStringLiteral("在传统学习中，答题阶段不自动播放发音，只在提交后查看答案时播放"), Icons::volume_off,
                  c.isTraditionalQuestionAutoplayMuted, &StudySettingsController::toggleTraditionalQuestionAutoplayMuted);
}

QWidget *StudySettingsPageItems::_buildFlashcardFrontMuteToggle(StudySettingsController &c)
{
    // The title speaks of sound after the flip while the flag is about the front being muted. They
    // agree without inversion: switch on keeps the front silent and leaves the sound to the back.
    return toggle(c, QStringLiteral("闪卡：翻面后自动发音"),
                  QStringLiteral("在闪卡学习中，正面不自动发音，翻到背面（显示答案）时自动播放发音"), Icons::flip,
                  c.isFlashcardFrontAutoplayMuted, &StudySettingsController::toggleFlashcardFrontAutoplayMuted);
}

QWidget *StudySettingsPageItems::_buildTraditionalLetterReplacementToggle(StudySettingsController &c)
{
    // The flag's name speaks of letter replacement, but the row offers it as the direction of the
    // question: true is choosing the Russian spelling for a Chinese meaning, false the reverse.
    return toggle(c, QStringLiteral("传统学习：中文选俄语模式"),
                  QStringLiteral("开启：看中文选正确俄语拼写｜关闭：看俄语选中文翻译"), Icons::spellcheck,
                  c.isTraditionalLetterReplacementEnabled, &StudySettingsController::toggleTraditionalLetterReplacement);
}

QWidget *StudySettingsPageItems::_buildWrongWordsReviewToggle(StudySettingsController &c)
{
    // Covers traditional study only; flashcards have a separate flag with its own row, so the two
    // can differ.
    return toggle(c, QStringLiteral("传统学习：错题自动再练"),
                  QStringLiteral("在传统学习「新学模式」中，答错的单词会在本轮结尾自动再次出现，强化记忆"), Icons::refresh,
                  c.isWrongWordsReviewEnabled, &StudySettingsController::toggleWrongWordsReview);
}

QWidget *StudySettingsPageItems::_buildFlashcardFrontShowChineseToggle(StudySettingsController &c)
{
    // Built on its own (not through the generic row builder) and redrawn in its own scope.
    QPointer<StudySettingsController> controller(&c);
    // Behaves like a row made by toggle(), including the guard against a destroyed controller;
    // only the member function is called directly instead of through a pointer.
    return new SettingsToggleRow(QStringLiteral("闪卡：正面显示中文"), QStringLiteral("正面显示中文意思，背面显示俄语单词"),
                                 Icons::translate, ToggleSource::of(c.isFlashcardFrontShowChinese), [controller] {
                                     if (controller)
                                         controller->toggleFlashcardFrontShowChinese();
                                 });
}

QWidget *StudySettingsPageItems::_buildFlashcardWrongWordsReviewToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("闪卡学习：错题自动再练"),
                  QStringLiteral("在闪卡学习「新学模式」中，答错的单词会在本轮结尾自动再次出现，帮助记牢易错词"),
                  Icons::refresh, c.isFlashcardWrongWordsReviewEnabled, &StudySettingsController::toggleFlashcardWrongWordsReview);
}

QWidget *StudySettingsPageItems::_buildSimultaneousAudioToggle(StudySettingsController &c)
{
    // Its text promises sound during the question, which the mute row above switches off. Neither
    // row looks at the other, so any rule between the two flags belongs in the controller's
    // toggles, not here.
    return toggle(c, QStringLiteral("传统学习：全程自动发音"),
                  QStringLiteral("在传统学习中，答题阶段和查看答案阶段都会自动播放发音"), Icons::volume_up,
                  c.isSimultaneousAudioEnabled, &StudySettingsController::toggleSimultaneousAudio);
}

QWidget *StudySettingsPageItems::_buildSpellingStageToggle(StudySettingsController &c)
{
    // On means the stage is included, the opposite sense to the progressive rows that follow,
    // where on means the stage is skipped.
    return toggle(c, QStringLiteral("传统学习：拼写组词练习"),
                  QStringLiteral("传统学习模式中是否包含拼写、组词和句子重组练习环节"), Icons::spellcheck,
                  c.isSpellingStageEnabled, &StudySettingsController::toggleSpellingStage);
}

QWidget *StudySettingsPageItems::_buildProgressiveSpellingSkipToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("渐进式：跳过拼写练习"), QStringLiteral("跳过单词拼写阶段，直接进入例句重组练习"),
                  Icons::skip_next, c.isProgressiveSpellingSkipped, &StudySettingsController::toggleProgressiveSpellingSkipped);
}

QWidget *StudySettingsPageItems::_buildProgressiveSentenceSkipToggle(StudySettingsController &c)
{
    // Independent of the spelling row above: each has its own flag, so a learner can skip either
    // stage or both.
    return toggle(c, QStringLiteral("渐进式：跳过例句重组"), QStringLiteral("跳过例句重组阶段，直接进入对对碰练习"),
                  Icons::skip_next, c.isProgressiveSentenceReconstructionSkipped,
                  &StudySettingsController::toggleProgressiveSentenceReconstructionSkipped);
}

QWidget *StudySettingsPageItems::_buildProgressiveSpellingKeyboardToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("渐进式：拼写使用键盘输入"),
                  QStringLiteral("拼写练习使用键盘输入，关闭则通过点选字母拼写"), Icons::keyboard,
                  c.isProgressiveSpellingKeyboardEnabled, &StudySettingsController::toggleProgressiveSpellingKeyboard);
}

QWidget *StudySettingsPageItems::_buildListeningSpellingModeToggle(StudySettingsController &c)
{
    // The flag is true when the prompt is the meaning and false when it is the audio, so the
    // switch chooses between two prompts rather than turning the training on or off.
    return toggle(c, QStringLiteral("听力训练：看意思拼写"), QStringLiteral("显示中文意思而非播放音频，根据意思拼写单词"),
                  Icons::translate, c.isListeningSpellingModeMeaning, &StudySettingsController::toggleListeningSpellingMode);
}

QWidget *StudySettingsPageItems::_buildProgressivePreviewTranslationToggle(StudySettingsController &c)
{
    // On means hidden, so a learner who wants the translation visible from the start leaves this
    // off.
    return toggle(c, QStringLiteral("渐进式：预览时隐藏中文"), QStringLiteral("预览阶段默认先隐藏中文翻译，点击可显示翻译"),
                  Icons::translate, c.isProgressivePreviewTranslationHidden,
                  &StudySettingsController::toggleProgressivePreviewTranslationHidden);
}

QWidget *StudySettingsPageItems::_buildMorphologyAnalysisToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("形态学分析"), QStringLiteral("学习时显示单词的变格、变位等形态学信息"), Icons::analytics,
                  c.isMorphologyAnalysisEnabled, &StudySettingsController::toggleMorphologyAnalysis);
}

QWidget *StudySettingsPageItems::_buildPronunciationSharingToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("用户发音分享"), QStringLiteral("学习时显示其他用户分享的真人发音示范"), Icons::people,
                  c.isPronunciationSharingEnabled, &StudySettingsController::togglePronunciationSharing);
}

QWidget *StudySettingsPageItems::_buildCaseRelationToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("接格关系"), QStringLiteral("学习时显示动词、形容词的接格搭配信息"), Icons::account_tree,
                  c.isCaseRelationEnabled, &StudySettingsController::toggleCaseRelation);
}

QWidget *StudySettingsPageItems::_buildWordNoteToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("笔记：用户笔记"), QStringLiteral("学习时显示您创建的个人单词笔记"), Icons::note,
                  c.isWordNoteEnabled, &StudySettingsController::toggleWordNote);
}

QWidget *StudySettingsPageItems::_buildQianyiXTabToggle(StudySettingsController &c)
{
    // This dictionary tab and the BKRS one have separate flags, and neither row affects the other.
    return toggle(c, QStringLiteral("词典：显示千亿词霸"),
                  QStringLiteral("在查词页面的释义区域中，增加千亿词霸的详细释义和例句标签页"), Icons::language,
                  c.isQianyiXTabEnabled, &StudySettingsController::toggleQianyiXTab);
}

QWidget *StudySettingsPageItems::_buildBkrsTabToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("词典：显示 BKRS 俄汉"),
                  QStringLiteral("在查词页面的释义区域中，增加 BKRS 俄汉词典的详细释义标签页"), Icons::menu_book,
                  c.isBkrsTabEnabled, &StudySettingsController::toggleBkrsTab);
}

QWidget *StudySettingsPageItems::_buildFollowReadingToggle(StudySettingsController &c)
{
    return toggle(c, QStringLiteral("发音准确测评"), QStringLiteral("AI智能评测发音准确度，帮助提升口语水平"), Icons::mic,
                  c.isFollowReadingEnabled, &StudySettingsController::toggleFollowReading);
}

// ---- notifications and home screen -------------------------------------------------------------

QWidget *StudySettingsPageItems::_buildGreetingBannerToggle()
{
    // Asks the store afresh on each call, so no copy can go stale. A missing entry and a store
    // that is not ready both read as true, which means that the greeting is on until the user
    // turns it off.
    auto read = [] {
        SpService *sp = SpService::ready();
        return sp ? sp->getBool(kGreetingKey, true) : true;
    };
    // The tap writes the negation of what `read` returns at that moment: with nothing stored yet,
    // that is true, so the first tap stores false. While the store is not ready a tap writes
    // nothing.
    return new SettingsToggleRow(QStringLiteral("显示欢迎提示"), QStringLiteral("进入应用时显示\"又来学俄语了吗\"等问候语"),
                                 Icons::chat_bubble_outline, ToggleSource{read, {}}, [read] {
                                     if (SpService *sp = SpService::ready())
                                         fw::fireAndForget(sp->setBool(kGreetingKey, !read()),
                                                           QStringLiteral("StudySettingsPage.greeting"));
                                 });
}

QWidget *StudySettingsPageItems::_buildMarketingPosterToggle()
{
    // The study page's own switch: it keeps the position it moved to for its lifetime.
    auto enabled = std::make_shared<bool>(false);
    // The store is consulted only here, when the row is built. With no entry or no ready store the
    // switch starts off.
    if (SpService *sp = SpService::ready())
        *enabled = sp->getBool(kPosterKey, false);
    // The reader and the tap callback hold copies of the same shared pointer, so a flip made by
    // one is seen by the other, and the value lives as long as either of them.
    return new SettingsToggleRow(QStringLiteral("显示营销海报"), QStringLiteral("关闭后首页不再显示营销海报"), Icons::campaign,
                                 ToggleSource{[enabled] { return *enabled; }, {}}, [enabled] {
                                     // The shared value flips before the save starts, so the row
                                     // can show the new position without waiting for the store.
                                     const bool value = !*enabled;
                                     *enabled = value;
                                     // The lambda is a coroutine that is called on the spot and
                                     // then destroyed, while its body may still be suspended in
                                     // the save. It therefore captures nothing and takes the value
                                     // as a parameter, which is copied into the coroutine's own
                                     // frame; a capture would be read from a dead object after the
                                     // co_await.
                                     fw::fireAndForget(
                                         [](bool v) -> QCoro::Task<> {
                                             if (SpService *sp = SpService::ready())
                                                 co_await sp->setBool(kPosterKey, v);
                                             ToastUtils::showSuccess(v ? QStringLiteral("已开启营销海报显示")
                                                                       : QStringLiteral("已关闭营销海报显示"));
                                         }(value),
                                         QStringLiteral("StudySettingsPage.poster"));
                                 });
}

QWidget *StudySettingsPageItems::_buildBadgeNotificationToggle()
{
    // Checked only while building: if the service is registered later, the row appears only when
    // the content is built again.
    auto *badge = fw::Container::instance().tryFind<AppBadgeService>();
    if (!badge)
        return empty();
    // The position comes from the badge service but the change goes through the controller, which
    // is looked up at the tap; with no controller registered the tap does nothing.
    return new SettingsToggleRow(QStringLiteral("角标通知"),
                                 QStringLiteral("应用图标上显示待复习单词数量的红色角标（小红点通知）"), Icons::notifications,
                                 ToggleSource::of(badge->badgeEnabled), [] {
                                     if (auto *c = fw::Container::instance().tryFind<StudySettingsController>())
                                         fw::fireAndForget(c->toggleBadgeNotification(),
                                                           QStringLiteral("StudySettingsPage.badge"));
                                 });
}

QWidget *StudySettingsPageItems::_buildStudyReminderSettings()
{
    // The card needs the service's notifiers to follow changes, so without the service there is no
    // card at all.
    auto *reminder = fw::Container::instance().tryFind<StudyReminderService>();
    if (!reminder)
        return empty();
    return new ReminderCard(*reminder);
}

// Gives code outside this source access to the same picker that the reminder card opens through
// the local function.
void StudySettingsPageItems::_showTimePicker(int hour, int minute)
{
    showTimePicker(hour, minute);
}

QWidget *StudySettingsPageItems::_buildRetentionNotificationToggle()
{
    auto *retention = fw::Container::instance().tryFind<UserRetentionService>();
    if (!retention)
        return empty();
    // This row changes its service directly rather than through the controller, so it is the
    // service that the callback must guard against having been destroyed. The new value is the
    // opposite of the service's value at the tap, not of the one at building time.
    QPointer<UserRetentionService> service(retention);
    return new SettingsToggleRow(QStringLiteral("流失召回通知"), QStringLiteral("长时间未使用时发送提醒，召回您继续学习"),
                                 Icons::restart_alt, ToggleSource::of(retention->retentionNotificationEnabled), [service] {
                                     if (service)
                                         fw::fireAndForget(service->setRetentionNotificationEnabled(
                                                               !service->retentionNotificationEnabled()),
                                                           QStringLiteral("StudySettingsPage.retention"));
                                 });
}

QWidget *StudySettingsPageItems::_buildClearCacheTile(QWidget *page)
{
    // The sheet runs as a coroutine and may be opened long after this tile was built, so the page
    // is held by a pointer that turns null if the page is destroyed.
    QPointer<QWidget> owner(page);
    auto open = [owner] {
        fw::fireAndForget(StudySettingsPageUtils::_showClearCacheBottomSheet(owner),
                          QStringLiteral("StudySettingsPage._showClearCacheBottomSheet"));
    };
    auto *button = textButton(QStringLiteral("清除"), Icons::clean_hands);
    button->setObjectName(QStringLiteral("ClearCacheButton"));
    // The button and the card share one action, so a tap on either opens the sheet. Each keeps its
    // own copy of `open`, and with it the guarded page pointer.
    QObject::connect(button, &QPushButton::clicked, button, open);
    return plainCard(Icons::cleaning_services, QStringLiteral("清除应用缓存"),
        QStringLiteral("清理语音缓存、预加载队列、统计数据等临时文件"), button, open);
}
