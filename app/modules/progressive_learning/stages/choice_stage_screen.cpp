/*
 * Builds the shared choice screen and keeps it current. A subclass supplies the question, the
 * selected index, the card and the hint; buildContent turns them into widgets and remembers the
 * buttons, the hint host and the identity of the question shown. A tap goes to choose(), and the
 * resulting change of selection comes back through _onSelectionChanged, which restyles the
 * existing buttons. That path falls back to a full rebuild when the widgets no longer belong to
 * the current question.
 */
#include "modules/progressive_learning/stages/choice_stage_screen.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/observable.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/stage_option_button.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ChoiceStageScreen::ChoiceStageScreen(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
}

void ChoiceStageScreen::watchChoice(const fw::ObservableNotifier *question, const fw::ObservableNotifier *selected)
{
    watch({ question });
    // The selection is bound apart from the question because going through watch() would rebuild
    // the screen and lose the blend of the tapped button.
    fw::bindView(this, { selected }, [this] { _onSelectionChanged(); });
}

void ChoiceStageScreen::_onSelectionChanged()
{
    const std::optional<Question> q = question();
    // The selection may change before the screen has caught up with a new question. The identity
    // check catches that, and the size check catches a waiting screen, which has no buttons, so
    // the loop below can index both lists with the same i.
    if (!q || q->identity != m_shownQuestion || m_buttons.size() != q->options.size()) {
        rebuild();
        return;
    }
    const int selected = selectedIndex();
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setState(StageOptionButton::stateFor(i, selected, q->correctIndex));
    _setHint(selected != -1, DesignTokens::isDark());
}

void ChoiceStageScreen::_setHint(bool answered, bool isDark)
{
    if (!m_hintHost)
        return;
    QWidget *next = buildHint(answered, isDark);
    // deleteLater only takes effect back in the event loop, so the old hint is hidden first;
    // otherwise both hints could show for a moment.
    if (m_hint) {
        m_hint->hide();
        m_hint->deleteLater();
    }
    m_hint = next;
    if (next)
        m_hintHost->layout()->addWidget(next);
}

QWidget *ChoiceStageScreen::buildContent(bool wide)
{
    // These pointers refer to the previous content. Clearing them before the early return leaves
    // m_hintHost null on the waiting screen, which makes _setHint do nothing there.
    m_buttons.clear();
    m_hintHost = nullptr;
    m_hint = nullptr;
    const std::optional<Question> q = question();
    m_shownQuestion = q ? q->identity : nullptr;
    if (!q || !q->word) {
        auto *waiting = new QLabel(QStringLiteral("正在准备题目..."));
        waiting->setObjectName(QStringLiteral("questionWaiting"));
        waiting->setAlignment(Qt::AlignCenter);
        AppFont::setScaledFont(waiting, 15);
        return waiting;
    }
    const bool dark = DesignTokens::isDark();
    const int selected = selectedIndex();
    auto *options = new QWidget;
    auto *column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QPointer<ChoiceStageScreen> self = this;
    for (int i = 0; i < q->options.size(); ++i) {
        auto *button = new StageOptionButton(
            i, q->options.at(i), StageOptionButton::stateFor(i, selected, q->correctIndex), dark);
        // The button takes no tap once answered; the controller guards against a race too.
        connect(button, &QAbstractButton::clicked, button, [self, i] {
            if (self && self->selectedIndex() == -1)
                self->choose(i);
        });
        column->addWidget(button);
        m_buttons.append(button);
    }
    m_hintHost = new QWidget;
    auto *hintLayout = new QVBoxLayout(m_hintHost);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    // The host must already have its layout, because _setHint adds the new hint through it.
    _setHint(selected != -1, dark);
    return _buildLayout(wide, dark, buildQuestionCard(*q, dark), options, m_hintHost);
}

QWidget *ChoiceStageScreen::_buildLayout(bool wide, bool isDark, QWidget *card, QWidget *options, QWidget *hint)
{
    if (!wide) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(24, 16, 24, 16);
        column->setSpacing(20);
        column->addWidget(card);
        column->addWidget(options);
        column->addWidget(hint);
        column->addStretch(1);
        return makeTransparentScrollArea(body);
    }
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *questionBody = new QWidget;
    auto *question = new QVBoxLayout(questionBody);
    question->setContentsMargins(48, 48, 48, 48);
    question->setSpacing(20);
    // The stretch above and the one below keep the card and hint vertically centred while there is
    // spare height.
    question->addStretch(1);
    question->addWidget(card);
    question->addWidget(hint);
    question->addStretch(1);
    layout->addWidget(makeTransparentScrollArea(questionBody), 1);
    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window,
        isDark ? withOpacity(ProgressiveStagePalette::white(), 0.1)
               : withOpacity(ProgressiveStagePalette::grey(), 0.2));
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);
    auto *panelBody = new QWidget;
    auto *panel = new QVBoxLayout(panelBody);
    panel->setContentsMargins(24, 24, 24, 24);
    panel->addWidget(options);
    panel->addStretch(1);
    QWidget *panelScroll = makeTransparentScrollArea(panelBody);
    // The width is taken when the layout is built: at 1201 the options panel gets 360, at 1200 it
    // gets 320. The question side has the only stretch factor and takes the rest.
    panelScroll->setFixedWidth(width() > 1200 ? 360 : 320);
    layout->addWidget(panelScroll);
    return row;
}
