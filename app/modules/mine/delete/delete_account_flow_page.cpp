/*
 * Walks the user through the account deletion questionnaire one card at a time and hands the
 * answers to the controller at the end. Inputs write straight into m_answers and, where a step has
 * a condition, call refreshControls, which asks canProceed whether the next button may be used.
 * showStep destroys the old card and builds the new one from m_answers, so going back shows
 * earlier input again. The step numbers are shared by stepText, canProceed, buildStep and the jump
 * in submit, and must change together.
 */
#include "modules/mine/delete/delete_account_flow_page.h"

#include "widgets/styled_label.h"

#include "base/api/feedback_api_service.h"
#include "config/routes.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/mine/delete/delete_account_flow_controller.h"
#include "widgets/account/account_page_frame.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/settings/profile_card.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QLabel *deleteAccountFlowPageLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    return styledLabel(text, px, bold, colour);
}

QString choiceStyle(bool dark)
{
    return QStringLiteral("QCheckBox, QRadioButton { font-size: 14px; color: %1; spacing: 10px; padding: 6px 0; }")
        .arg(DesignTokens::mainText(dark).name());
}

QString fieldStyle(bool dark)
{
    return QStringLiteral(
        "QPlainTextEdit, QLineEdit { font-size: 14px; color: %1; background: %2; border: 1px solid %3;"
        " border-radius: 12px; padding: 8px 10px; }")
        .arg(DesignTokens::mainText(dark).name(), DesignTokens::cardColor(dark).name(), DividerLine::css(dark));
}

// The title points at a string literal, so it needs no owner; it is UTF-8 and is decoded when
// buildStep makes the label.
struct StepText {
    const char *title;
    QStringList hints;
};

// Gives the heading and hints for a step. The default branch serves the final step, number 13, and
// an empty hint list simply adds no hint labels.
StepText stepText(int step)
{
    auto l = [](std::initializer_list<const char *> items) {
        QStringList out;
        for (const char *i : items)
            out << QString::fromUtf8(i);
        return out;
    };
    switch (step) {
    case 0:
        return { "确认信息", l({ "以下确认关系到你的账号与数据安全，请逐项勾选后继续" }) };
    case 1:
        return { "注销主要原因", l({ "请选择您注销账号的主要原因" }) };
    case 2:
        return { "详细原因（可多选）", l({ "请选择所有符合您情况的选项，帮助我们更好地改进" }) };
    case 3:
        return { "使用时长", l({ "您使用本应用多长时间了？" }) };
    case 4:
        return { "最不满意的功能（可多选）", l({ "请选择您最不满意的功能模块" }) };
    case 5:
        return { "具体问题描述", l({ "请详细描述您遇到的问题或不满意的方面（必填）" }) };
    case 6:
        return { "是否联系过客服", l({ "在决定注销前，您是否尝试过联系客服解决问题？" }) };
    case 7:
        return { "改进邀请", l({ "如果我们根据您的反馈改进了产品，您是否愿意重新尝试使用？" }) };
    case 8:
        return { "身份确认", l({ "为确认操作为本人，请输入：确认注销" }) };
    case 9:
        return { "风险知晓", {} };
    case 10:
        return { "可选反馈", l({ "帮助我们改进体验（可跳过）" }) };
    case 11:
        return {
            "最终确认",
            l({ "请再次确认：提交后我们将在7个工作日内完成账号注销", "如在此期间重新登录账号，将默认取消本次注销申请" })
        };
    case 12:
        return { "冷静期说明",
            l({ "提交申请后，我们将在7个工作日内完成注销。在此期间如果你重新登录账号，将默认取消注销申请。" }) };
    default:
        return { "提交前最后确认", {} };
    }
}

} // namespace

DeleteAccountFlowPage::DeleteAccountFlowPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeleteAccountFlowPage"));
    // The route's binding registers the controller; a page built outside a route keeps its own.
    m_controller = fw::Container::instance().tryFind<DeleteAccountFlowController>();
    // The fallback has the page as its parent and is destroyed with it, unlike a controller found
    // in the container.
    if (!m_controller)
        m_controller = new DeleteAccountFlowController(this);
    const bool dark = DesignTokens::isDark();
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppBarFactory::standard(QStringLiteral("注销账号")));

    auto *progress = new QWidget;
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->setContentsMargins(20, 8, 20, 8);
    progressColumn->setSpacing(6);
    m_progressText = deleteAccountFlowPageLabel(QString(), 13, true, DesignTokens::secondaryText(dark));
    m_progress = new QProgressBar;
    // showStep sets the step index plus one, so the first card already shows some progress and the
    // last one fills the bar.
    m_progress->setRange(0, stepCount);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    ThemeWatch::followStyleSheet(m_progress, [](bool dark) {
        return QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                              " QProgressBar::chunk { background: %2; border-radius: 3px; }")
            .arg(DividerLine::css(dark), DesignTokens::primary().name());
    });
    progressColumn->addWidget(m_progressText);
    progressColumn->addWidget(m_progress);
    column->addWidget(progress);

    auto *scrollContent = new QWidget;
    m_cardHost = new QVBoxLayout(scrollContent);
    m_cardHost->setContentsMargins(20, 8, 20, 20);
    // This stretch stays behind the card, which showStep inserts at position 0, so a short card
    // sits at the top rather than in the middle.
    m_cardHost->addStretch(1);
    column->addWidget(new AccountScrollArea(scrollContent), 1);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    ThemeWatch::followColour(divider, QPalette::Window, &DesignTokens::divider);
    column->addWidget(divider);

    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 16);
    auto *back = new QPushButton(QStringLiteral("上一步"));
    back->setObjectName(QStringLiteral("previousStepButton"));
    auto *next = new QPushButton(QStringLiteral("继续"));
    next->setObjectName(QStringLiteral("nextStepButton"));
    const QString buttonStyle = QStringLiteral(
        "QPushButton { min-height: 44px; padding: 0 22px; border-radius: 22px; font-size: 15px; font-weight: bold; }"
        " QPushButton#nextStepButton { background: %1; color: %5; border: none; }"
        " QPushButton#nextStepButton:disabled { background: %2; }"
        " QPushButton#previousStepButton { background: transparent; color: %3; border: 1px solid %4; }"
        " QPushButton#previousStepButton:disabled { color: %4; }");
    // The template is captured by value because the function is kept beyond the constructor. The
    // faded colour is written with its alpha first: 0.4 gives a leading 66 in the hex name, so a
    // disabled button looks pale.
    ThemeWatch::followStyleSheet(bar, [buttonStyle](bool dark) {
        QColor faded = DesignTokens::primary();
        faded.setAlphaF(0.4);
        return buttonStyle.arg(DesignTokens::primary().name(), faded.name(QColor::HexArgb),
            DesignTokens::mainText(dark).name(), DividerLine::css(dark), QColor(Qt::white).name());
    });
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    // One button serves both purposes. The step is read at the time of the click, so the handler
    // need not be reconnected when the last card appears.
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_step == stepCount - 1)
            fw::fireAndForget(submit(), QStringLiteral("DeleteAccountFlowPage.submit"));
        else
            goForward();
    });
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(next);
    m_back = back;
    m_next = next;
    column->addWidget(bar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));
    // Must come after the progress widgets, the card layout and both buttons exist, since showStep
    // and refreshControls use them all.
    showStep(0);
    // Disables the next button as soon as a request starts and enables it again after a refusal,
    // without the page having to track the request itself.
    m_controller->isSubmitting.subscribe(this, [this](bool) { refreshControls(); });
}

bool DeleteAccountFlowPage::isSubmitting() const
{
    return m_controller && m_controller->isSubmitting.value();
}

// Tells whether the current step is answered well enough to leave it. Steps 2, 4, 10 and 11 have
// no case and fall to the default, so they can be passed without input.
bool DeleteAccountFlowPage::canProceed() const
{
    const DeleteAccountAnswers &a = m_answers;
    switch (m_step) {
    case 0:
        return a.acknowledgements[0] && a.acknowledgements[1] && a.acknowledgements[2];
    case 1:
        // Both parts are needed: picking a reason without ticking the confirmation keeps the
        // button disabled, and so does the reverse.
        return a.mainReason >= 0 && a.reasonConfirmed;
    case 3:
        return a.usageDuration >= 0;
    case 5:
        return !a.problemDescription.trimmed().isEmpty();
    case 6:
        return a.contactedSupport >= 0;
    case 7:
        return a.improvementInvitation >= 0;
    case 8:
        // Spaces around the phrase are forgiven, but the rest must match exactly.
        return a.identityConfirmation.trimmed() == identityPhrase;
    case 9:
        return a.riskAcknowledgements[0] && a.riskAcknowledgements[1];
    case 12:
        return a.coolingOffAccepted;
    case 13:
        return a.lastConfirmations[0] && a.lastConfirmations[1];
    default:
        return true;
    }
}

void DeleteAccountFlowPage::goForward()
{
    // The condition is tested here as well as on the button, so a direct call cannot skip an
    // unanswered step or run past the last one.
    if (m_step < stepCount - 1 && canProceed())
        showStep(m_step + 1);
}

void DeleteAccountFlowPage::goBack()
{
    // Going back asks for no complete answer, and what was entered stays in m_answers.
    if (m_step > 0)
        showStep(m_step - 1);
}

void DeleteAccountFlowPage::showStep(int step)
{
    m_step = std::clamp(step, 0, stepCount - 1);
    // The label belongs to the card about to be deleted. Clearing the pointer first keeps
    // refreshControls away from it, and buildStep sets it again for step 5.
    m_problemError = nullptr;
    // The buttons that change steps live outside the card, so it can go at once.
    delete m_card.data();
    m_card = buildStep(m_step);
    // Position 0 puts the card ahead of the stretch that the constructor added.
    m_cardHost->insertWidget(0, m_card);
    m_progressText->setText(QStringLiteral("步骤 %1 / %2").arg(m_step + 1).arg(stepCount));
    m_progress->setValue(m_step + 1);
    // Comes last because it depends on the new step number and, at step 5, on the error label that
    // buildStep has just made.
    refreshControls();
}

void DeleteAccountFlowPage::refreshControls()
{
    m_back->setEnabled(m_step > 0);
    const bool last = m_step == stepCount - 1;
    m_next->setText(last ? QStringLiteral("提交注销申请") : QStringLiteral("继续"));
    m_next->setIcon(last ? AppIcon::icon(Icons::check_circle, Qt::white) : QIcon());
    // Two conditions apply: the step must be answered, and no request may be running. The second
    // one prevents a repeated submission from the last card.
    m_next->setEnabled(canProceed() && !isSubmitting());
    // The pointer is set only while step 5 is shown, so canProceed speaks about the description
    // here. The message is therefore visible from the moment an empty step opens, not just after a
    // click.
    if (m_problemError)
        m_problemError->setVisible(!canProceed());
}

// Makes one check box per flag, bound to it by pointer. The flags must outlive the box, which
// holds for members of m_answers, and `texts` needs at least as many entries as there are flags.
QWidget *DeleteAccountFlowPage::buildTicks(const QStringList &texts, std::initializer_list<bool *> flags)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    int i = 0;
    for (bool *flag : flags) {
        auto *tick = new QCheckBox(texts.at(i++));
        // The stored state is restored before the signal is connected, so rebuilding a card does
        // not run the handler.
        tick->setChecked(*flag);
        connect(tick, &QCheckBox::toggled, this, [this, flag](bool on) {
            *flag = on;
            refreshControls();
        });
        col->addWidget(tick);
    }
    return box;
}

// Makes one exclusive choice out of the options and writes the index of the clicked one to
// `choice`. A value of -1 matches no button, so a fresh step starts with none selected.
QWidget *DeleteAccountFlowPage::buildRadio(const QStringList &options, int *choice)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < options.size(); ++i) {
        auto *radio = new QRadioButton(options.at(i));
        radio->setChecked(*choice == i);
        // The button's id is its position in the list, and that is the number the answers store
        // and the report looks up.
        group->addButton(radio, i);
        col->addWidget(radio);
    }
    // idClicked follows a user's click and not setChecked, so restoring the earlier choice does
    // not count as a new one.
    connect(group, &QButtonGroup::idClicked, this, [this, choice](int id) {
        *choice = id;
        refreshControls();
    });
    return box;
}

// Like buildTicks, but the state is a list of ticked positions rather than separate flags.
QWidget *DeleteAccountFlowPage::buildMultiTicks(const QStringList &options, QList<int> *ticked)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    for (int i = 0; i < options.size(); ++i) {
        auto *tick = new QCheckBox(options.at(i));
        // Restoring the tick before connecting matters here: a call to toggle would move the index
        // to the end and lose the order in which the user ticked.
        tick->setChecked(ticked->contains(i));
        connect(tick, &QCheckBox::toggled, this, [this, ticked, i](bool on) {
            DeleteAccountAnswers::toggle(*ticked, i, on);
            refreshControls();
        });
        col->addWidget(tick);
    }
    return box;
}

// Builds the card for a step: title, hints, then the inputs filled from m_answers. Apart from
// setting m_problemError at step 5 it leaves the page's state alone; showStep places the card and
// refreshes the buttons.
QWidget *DeleteAccountFlowPage::buildStep(int step)
{
    const bool dark = DesignTokens::isDark();
    auto *card = new ProfileCard;
    card->setObjectName(QStringLiteral("deleteStepCard"));
    QVBoxLayout *col = card->body();
    col->setSpacing(10);
    // Set on the card, the style reaches the check boxes, radio buttons and text fields inside it,
    // so the builders below need no styling of their own.
    ThemeWatch::followStyleSheet(card, [](bool dark) { return choiceStyle(dark) + fieldStyle(dark); });
    const StepText text = stepText(step);
    col->addWidget(deleteAccountFlowPageLabel(QString::fromUtf8(text.title), 18, true, DesignTokens::mainText(dark)));
    for (const QString &hint : text.hints)
        col->addWidget(deleteAccountFlowPageLabel(hint, 13, false, DesignTokens::secondaryText(dark)));
    DeleteAccountAnswers &a = m_answers;
    auto texts = [](std::initializer_list<const char *> items) {
        QStringList out;
        for (const char *i : items)
            out << QString::fromUtf8(i);
        return out;
    };
    switch (step) {
    case 0:
        col->addWidget(
            buildTicks(texts({ "我已知悉：注销后账户及其数据将被清除且不可恢复",
                           "我已备份重要资料（学习记录、已购内容等）", "我理解本次操作不可逆且可能影响后续权益" }),
                { &a.acknowledgements[0], &a.acknowledgements[1], &a.acknowledgements[2] }));
        break;
    case 1:
        col->addWidget(buildRadio(DeleteAccountAnswers::mainReasons(), &a.mainReason));
        // A single flag uses the same builder as a group; canProceed requires it together with the
        // reason above.
        col->addWidget(buildTicks(texts({ "我确认上述原因属实且为本人意愿" }), { &a.reasonConfirmed }));
        break;
    case 2:
        col->addWidget(buildMultiTicks(DeleteAccountAnswers::detailedReasonOptions(), &a.detailedReasons));
        break;
    case 3:
        col->addWidget(buildRadio(DeleteAccountAnswers::usageDurations(), &a.usageDuration));
        break;
    case 4:
        col->addWidget(buildMultiTicks(DeleteAccountAnswers::featureOptions(), &a.leastSatisfyingFeatures));
        break;
    case 5: {
        auto *edit = new QPlainTextEdit(a.problemDescription);
        edit->setObjectName(QStringLiteral("problemDescription"));
        edit->setPlaceholderText(QStringLiteral("例如：某个功能无法正常使用、界面操作不便、内容有错误等..."));
        // Room for six lines plus 24 pixels for padding and border: with a line spacing of 17 that
        // makes 126 pixels. Longer text scrolls.
        edit->setFixedHeight(6 * edit->fontMetrics().lineSpacing() + 24);
        // textChanged carries no text, so the handler reads it from the editor. Each edit
        // refreshes the controls, which also shows or hides the error label.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
            m_answers.problemDescription = edit->toPlainText();
            refreshControls();
        });
        col->addWidget(edit);
        // Its visibility is not decided here but in refreshControls, which showStep calls once the
        // card is in the page.
        m_problemError
            = deleteAccountFlowPageLabel(QStringLiteral("请填写具体问题描述"), 12, false, DesignTokens::error());
        m_problemError->setObjectName(QStringLiteral("problemError"));
        col->addWidget(m_problemError);
        break;
    }
    case 6:
        col->addWidget(buildRadio(DeleteAccountAnswers::contactedSupportOptions(), &a.contactedSupport));
        break;
    case 7:
        col->addWidget(buildRadio(DeleteAccountAnswers::improvementOptions(), &a.improvementInvitation));
        break;
    case 8: {
        auto *edit = new QLineEdit(a.identityConfirmation);
        edit->setObjectName(QStringLiteral("identityConfirmation"));
        edit->setPlaceholderText(QStringLiteral("在此输入：确认注销"));
        // The raw text is stored, so a space typed at the end survives a rebuild of the card;
        // canProceed does the trimming.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &value) {
            m_answers.identityConfirmation = value;
            refreshControls();
        });
        col->addWidget(edit);
        break;
    }
    case 9:
        col->addWidget(buildTicks(
            texts({ "我知晓：注销完成后不可找回，数据无法恢复", "我知晓：在7个工作日处理期间重新登录将取消注销申请" }),
            { &a.riskAcknowledgements[0], &a.riskAcknowledgements[1] }));
        break;
    case 10: {
        auto *row = new QHBoxLayout;
        auto *value
            = deleteAccountFlowPageLabel(QString::number(qRound(a.satisfaction)), 14, true, DesignTokens::primary());
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("satisfactionSlider"));
        // The range matches the "/ 5.0" scale of the report. The slider works in whole numbers, so
        // the stored double is rounded for display, and the default of 3 starts in the middle.
        slider->setRange(1, 5);
        slider->setPageStep(1);
        slider->setValue(qRound(a.satisfaction));
        // Updates the number beside the slider. No refresh of the controls is needed, because this
        // step can be passed with any value.
        connect(slider, &QSlider::valueChanged, this, [this, value](int v) {
            m_answers.satisfaction = v;
            value->setText(QString::number(v));
        });
        row->addWidget(deleteAccountFlowPageLabel(QStringLiteral("满意度："), 14, false, DesignTokens::mainText(dark)));
        row->addWidget(slider, 1);
        row->addWidget(value);
        col->addLayout(row);
        auto *edit = new QPlainTextEdit(a.otherFeedback);
        edit->setObjectName(QStringLiteral("otherFeedback"));
        edit->setPlaceholderText(QStringLiteral("可填写你的建议/问题（可留空）"));
        edit->setFixedHeight(4 * edit->fontMetrics().lineSpacing() + 24);
        // Stored without a refresh as well, since the feedback may stay empty.
        connect(
            edit, &QPlainTextEdit::textChanged, this, [this, edit] { m_answers.otherFeedback = edit->toPlainText(); });
        col->addWidget(edit);
        break;
    }
    case 11: {
        // A plain notice with nothing to answer, which is why canProceed lets this step pass.
        auto *note = deleteAccountFlowPageLabel(
            QStringLiteral("准备提交申请..."), 14, false, DesignTokens::secondaryText(dark));
        note->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; padding: 12px; }")
                                .arg(DividerLine::css(dark)));
        col->addWidget(note);
        break;
    }
    case 12:
        col->addWidget(buildTicks(texts({ "我已阅读并同意上述冷静期安排" }), { &a.coolingOffAccepted }));
        break;
    // Serves step 13, the last one; its two flags are what canProceed checks before the submit
    // button is enabled.
    default:
        col->addWidget(buildTicks(texts({ "我确认已知悉所有风险与后果", "我确认本次操作为本人自愿且最终决定" }),
            { &a.lastConfirmations[0], &a.lastConfirmations[1] }));
        break;
    }
    return card;
}

// Sends the answers through the controller and returns true only if the request was accepted. The
// user messages, the sign-out and the navigation happen in the controller; the page just reacts to
// the result.
QCoro::Task<bool> DeleteAccountFlowPage::submit()
{
    if (!m_controller)
        co_return false;
    // An accepted request replaces the routes with the sign-in screen, so the page may be gone by
    // the time the wait ends.
    QPointer<DeleteAccountFlowPage> self(this);
    // The controller takes the answers by value, so edits made while the request runs do not
    // change what is sent.
    QCoro::Task<DeleteAccountFlowController::SubmitResult> sending = m_controller->submit(m_answers);
    const DeleteAccountFlowController::SubmitResult result = co_await sending;
    // The result is a local of the coroutine, so it can still be returned when the page no longer
    // exists.
    if (!self)
        co_return result == DeleteAccountFlowController::SubmitResult::accepted;
    // Step 5 holds the description field, so the user lands where the missing text has to be
    // entered.
    if (result == DeleteAccountFlowController::SubmitResult::missingDescription)
        showStep(5);
    refreshControls();
    co_return result == DeleteAccountFlowController::SubmitResult::accepted;
}
