/*
 * Draws one question of a test run with its answer rows, its main button and a side list of the
 * run's questions. The constructor lays down an app bar and a body, then binds rebuild() to four
 * observables of the controller. The view keeps no answer state of its own: taps go to the
 * controller's selectAnswer() or nextQuestion(), and changes of the observables lead back to
 * rebuild(), which empties the body and fills it anew. The build methods dereference the
 * controller and the current question untested, so they rely on the check in rebuild() having
 * passed.
 */
#include "modules/quest_learning/views/test_view.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/observable.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/views/quest_palette.h"
#include "modules/quest_learning/views/quest_view_parts.h"
#include "modules/quest_learning/views/quest_widgets.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace QuestPalette;

bool TestView::_containsReroror(const QString &text)
{
    // Ё and ё lie outside the ranges А-Я and а-я in Unicode, so they are listed by themselves;
    // without them a text whose sole Cyrillic letter is ё would not match.
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    return cyrillic.match(text).hasMatch();
}

QString TestView::_extractRerororText(const QString &text)
{
    // Only the first pair of quotes on one line is looked at.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"\\n]*)\""));
    const QRegularExpressionMatch q = quoted.match(text);
    // Quotes count only when Cyrillic stands inside them: Что значит "дом"? gives дом, while a
    // pair around Latin text is passed over and the search below takes its turn.
    if (q.hasMatch() && _containsReroror(q.captured(1)))
        return q.captured(1);
    static const QRegularExpression run(QStringLiteral("[А-Яа-яЁё\\s]+"));
    const QRegularExpressionMatch r = run.match(text);
    if (!r.hasMatch())
        return text;
    return r.captured(0).trimmed();
}

// The size rule and the dark flag are read once, here, and rebuild() reuses them. The size rule is
// taken from the parent, since this widget has no size of its own to go by yet.
TestView::TestView(QuestLearningController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_layout(QuestLayout::forWidget(parent)), m_dark(questviews::isDark())
{
    setObjectName(QStringLiteral("testView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Read once for the app bar, which rebuild() does not touch. A missing controller or level
    // gives an empty title.
    const QString title = controller && controller->currentLevel ? controller->currentLevel->levelName : QString();
    column->addWidget(AppBarFactory::standard(title, {}, nullptr, nullptr, [this] { _showExitConfirmDialog(); }));
    // The body is a widget apart from the app bar, so that rebuild() can clear its layout without
    // removing the bar.
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    column->addWidget(body, 1);
    rebuild();
    // Without a controller there is nothing to observe, and the empty state drawn by the call
    // above stays. A build method that starts to read a further observable needs it in this list,
    // or a change of that value alone will not redraw the body.
    if (controller)
        fw::bindView(this,
            { controller->currentQuestionIndex.notifier(), controller->isAnswered.notifier(),
                controller->userAnswers.notifier(), controller->questions.notifier() },
            [this] { rebuild(); });
}

void TestView::_showExitConfirmDialog()
{
    questviews::confirmExit(QStringLiteral("确定要退出当前测试吗？进度不会保存。"));
}

// Clears before it builds, so widgets from an earlier pass must not be kept in members: the next
// change replaces them.
void TestView::rebuild()
{
    questviews::clearLayout(m_bodyLayout);
    if (!m_controller || !m_controller->currentQuestion()) {
        questviews::showEmptyRun(m_bodyLayout, QStringLiteral("暂无题目"), QStringLiteral("emptyQuestions"), m_dark);
        return;
    }
    // The question area and the button are built right here, but the question list is handed over
    // as a function, so it costs nothing when showRun() does not call it.
    questviews::showRun(m_bodyLayout, m_layout,
        { m_controller->testProgress(), green(), QStringLiteral("testProgress"), buildQuestionArea(),
            buildBottomButton(), [this] { return buildQuestionList(); } });
}

QWidget *TestView::buildQuestionArea()
{
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    const int pad = m_layout.spacing();
    column->setContentsMargins(pad, pad / 2, pad, pad);
    column->setSpacing(12);
    column->addWidget(buildQuestionCard());
    column->addSpacing(4);
    const QuestionModel &q = *m_controller->currentQuestion();
    for (int i = 0; i < q.options.size(); ++i)
        column->addWidget(buildOption(i, q.options[i]));
    // The stretch takes the spare height, so a question with few options keeps them together under
    // the card.
    column->addStretch(1);
    return area;
}

QWidget *TestView::buildQuestionCard()
{
    const QuestionModel &q = *m_controller->currentQuestion();
    auto *card = new QuestBox({}, {}, 18);
    card->setObjectName(QStringLiteral("questionCard"));
    card->setGradient(green(), greenDark());
    auto *column = new QVBoxLayout(card);
    const int pad = m_layout.spacing();
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(12);
    auto *chip = new QuestBox(alpha(white(), 0.25), {}, 10);
    auto *chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(10, 4, 10, 4);
    // The index counts from zero and the label from one: index 0 reads 第 1 题.
    auto *chipText = questLabel(QStringLiteral("第 %1 题").arg(m_controller->currentQuestionIndex() + 1),
        m_layout.smallPx() - 1, QFont::DemiBold, white());
    chipText->setObjectName(QStringLiteral("questionChip"));
    chipText->setWordWrap(false);
    chipLayout->addWidget(chipText);
    // The stretch beside the chip keeps it as narrow as its text instead of spreading over the
    // card.
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    auto *textRow = new QHBoxLayout;
    textRow->setSpacing(12);
    auto *question = new QLabel;
    question->setObjectName(QStringLiteral("questionText"));
    question->setWordWrap(true);
    OutsideText::useAppMarkup(question);
    // The line height is set through HTML because QLabel has no property for it. The question is
    // escaped first, so that a text such as a < b shows as written and is not parsed as a tag.
    question->setText(QStringLiteral("<div style=\"line-height:140%\">%1</div>").arg(q.question.toHtmlEscaped()));
    question->setFont(AppFont::font(m_layout.titlePx(), QFont::Bold));
    QPalette pal = question->palette();
    pal.setColor(QPalette::WindowText, white());
    question->setPalette(pal);
    textRow->addWidget(question, 1);
    if (_containsReroror(q.question))
        textRow->addWidget(questviews::speaker(m_controller, _extractRerororText(q.question), m_layout.speakerSize(),
                               { white(), speakerLight() }, accent(), QStringLiteral("questionSpeaker")),
            0, Qt::AlignVCenter);
    column->addLayout(textRow);
    return card;
}

// Derives one state from the answer, the option's text and the correct text, then lets that state
// pick the colours, the icon and the speaker's tint. Options are compared by text and not by
// index, so two options with equal text would be marked alike.
QWidget *TestView::buildOption(int index, const QString &option)
{
    const QuestionModel &q = *m_controller->currentQuestion();
    const bool answered = m_controller->isAnswered();
    const int qi = m_controller->currentQuestionIndex();
    // The answers list may be shorter than the run; an index past its end counts as not answered.
    const std::optional<QString> chosen
        = qi < m_controller->userAnswers.size() ? m_controller->userAnswers()[qi] : std::nullopt;
    const bool isChosen = answered && chosen && *chosen == option;
    const bool isRight = option == q.correctAnswer;
    const QColor faint = m_dark ? alpha(white(), 0.1) : alpha(grey(), 0.2);
    QColor border = faint;
    QColor fill = QuestPalette::card(m_dark);
    QColor badgeFill = alpha(grey(), 0.1);
    QColor badgeText = text(m_dark);
    IconName stateIcon;
    QColor stateColour;
    QString state = QStringLiteral("plain");
    // The order matters: chosen and right must be tested before chosen alone. With дом correct and
    // кот tapped, кот becomes chosenWrong, дом becomes missedCorrect and the other rows stay
    // plain. Until an answer is given, no branch applies and nothing hints at the correct row.
    if (answered && isChosen && isRight) {
        border = green(), fill = alpha(green(), 0.1), badgeFill = alpha(green(), 0.2), badgeText = green();
        stateIcon = Icons::check_circle, stateColour = green(), state = QStringLiteral("chosenCorrect");
    } else if (answered && isChosen) {
        border = red(), fill = alpha(red(), 0.1), badgeFill = alpha(red(), 0.2), badgeText = red();
        stateIcon = Icons::cancel, stateColour = red(), state = QStringLiteral("chosenWrong");
    } else if (answered && isRight) {
        // A missed correct row gets a fainter fill than a chosen one, 0.05 against 0.1, and no
        // icon, so it differs from a right choice.
        border = green(), fill = alpha(green(), 0.05), badgeFill = alpha(green(), 0.2), badgeText = green();
        state = QStringLiteral("missedCorrect");
    }
    auto *row = new TapArea;
    row->setObjectName(QStringLiteral("option%1").arg(index));
    row->setProperty("optionState", state);
    row->setProperty("optionText", option);
    if (!answered)
        row->setCursor(Qt::PointingHandCursor);
    auto *wrap = new QHBoxLayout(row);
    wrap->setContentsMargins(0, 0, 0, 0);
    auto *box = new QuestBox(fill, border, 14, 2);
    wrap->addWidget(box);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    auto *badge = new QuestBox(badgeFill, {}, 8);
    badge->setFixedSize(32, 32);
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    // The letter follows the position: index 0 gives A, index 2 gives C. It stays a letter up to
    // index 25, which gives Z.
    auto *letter = questLabel(QString(QChar(u'A' + index)), 15, QFont::Bold, badgeText);
    letter->setAlignment(Qt::AlignCenter);
    badgeLayout->addWidget(letter);
    layout->addWidget(badge);
    auto *label = questLabel(option, m_layout.bodyPx(), isChosen ? QFont::DemiBold : QFont::Normal, text(m_dark));
    label->setObjectName(QStringLiteral("optionLabel"));
    layout->addWidget(label, 1);
    if (_containsReroror(option)) {
        // On a marked row the speaker takes the row's green or red; on a plain row badgeText is
        // the ordinary text colour, so the accent is used instead.
        const QColor tint = state == QStringLiteral("plain") ? accent() : badgeText;
        layout->addWidget(questviews::speaker(m_controller, option, 32, { alpha(tint, 0.15), alpha(tint, 0.15) }, tint,
            QStringLiteral("optionSpeaker%1").arg(index)));
    }
    if (!stateIcon.isNull()) {
        auto *icon = new GlyphIcon(stateIcon, 24, stateColour);
        icon->setObjectName(QStringLiteral("optionStateIcon"));
        layout->addWidget(icon);
    }
    // An answered row keeps its handler and loses just the hand cursor, so the check here is what
    // stops a second tap from changing the answer. The option is captured by value because the
    // parameter is gone by the time of the tap.
    row->onTap = [this, option] {
        if (m_controller && !m_controller->isAnswered())
            m_controller->selectAnswer(option);
    };
    return row;
}

QWidget *TestView::buildBottomButton()
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    const int pad = m_layout.spacing();
    layout->setContentsMargins(pad, 10, pad, pad);
    const bool answered = m_controller->isAnswered();
    // With 5 questions, index 4 is the last, as 4 >= 5 - 1.
    const bool last = m_controller->currentQuestionIndex() >= m_controller->questions.size() - 1;
    QuestButton *button = nullptr;
    // The tap on an option already is the answer, so this button has no click handler and stays
    // disabled; it holds the place until the answered state swaps in the one below.
    if (!answered) {
        button = new QuestButton(QStringLiteral("确认"), QuestButton::Style::filled, accent());
        button->setEnabled(false);
    } else {
        button = new QuestButton(
            last ? QStringLiteral("查看结果") : QStringLiteral("继续"), QuestButton::Style::filled, accent());
        button->setTrailingIcon(last ? Icons::check : Icons::arrow_forward);
        // The same call serves both captions; what follows the last question is the controller's
        // decision.
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_controller)
                m_controller->nextQuestion();
        });
    }
    button->setObjectName(QStringLiteral("testButton"));
    layout->addWidget(button);
    return holder;
}

// Rows carry no tap handler, so the list shows the run without steering it.
QWidget *TestView::buildQuestionList()
{
    auto *panel = new QuestBox(QuestPalette::panel(m_dark), {}, 0, 0);
    panel->setObjectName(QStringLiteral("questionList"));
    panel->setFixedWidth(260);
    auto *outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    const int current = m_controller->currentQuestionIndex();
    const auto &qs = m_controller->questions();
    const auto &answers = m_controller->userAnswers();
    for (int j = 0; j < qs.size(); ++j) {
        const bool isCurrent = j == current;
        const std::optional<QString> answer = j < answers.size() ? answers[j] : std::nullopt;
        auto *rowBox = new QuestBox(isCurrent ? alpha(accent(), 0.1) : QColor(), {}, 10);
        rowBox->setObjectName(QStringLiteral("questionRow%1").arg(j));
        if (isCurrent)
            rowBox->setLeftBar(accent(), 3);
        auto *rowLayout = new QHBoxLayout(rowBox);
        rowLayout->setContentsMargins(12, 8, 10, 8);
        rowLayout->setSpacing(10);
        QuestCircle *circle = nullptr;
        const bool right = answer && *answer == qs[j].correctAnswer;
        // Green or red appears just for the current question once it is answered. With 5
        // questions, index 2 answered wrongly and the first two answered, the circles read tick,
        // tick, red cross, 4, 5. This test must come before the plain isCurrent one, which would
        // otherwise take the row.
        if (isCurrent && m_controller->isAnswered()) {
            circle = new QuestCircle(28, right ? green() : red());
            circle->setIcon(right ? Icons::check : Icons::close, white());
        } else if (isCurrent) {
            circle = new QuestCircle(28, accent());
            circle->setNumber(j + 1, white());
        } else if (answer) {
            // The list shows progress, not verdicts: every past answer is a tick.
            circle = new QuestCircle(28, alpha(green(), 0.7));
            circle->setIcon(Icons::check, white());
        } else {
            circle = new QuestCircle(28, alpha(grey(), 0.3));
            circle->setNumber(j + 1, grey());
        }
        circle->setObjectName(QStringLiteral("questionCircle"));
        rowLayout->addWidget(circle);
        rowLayout->addWidget(
            questLabel(QStringLiteral("第 %1 题").arg(j + 1), 14, isCurrent ? QFont::DemiBold : QFont::Normal,
                isCurrent ? accent() : normalTitle(m_dark)),
            1);
        column->addWidget(rowBox);
    }
    column->addStretch(1);
    outer->addWidget(questviews::scroller(list), 1);
    // A one-pixel widget serves as the dividing line. A plain QWidget does not paint its palette's
    // Window colour by itself, hence the auto-fill.
    auto *border = new QWidget;
    border->setFixedWidth(1);
    border->setAutoFillBackground(true);
    QPalette pal = border->palette();
    pal.setColor(QPalette::Window, DesignTokens::getThemeBorderColor(m_dark));
    border->setPalette(pal);
    outer->addWidget(border);
    return panel;
}
