/*
 * Shows one knowledge point of the current level at a time, with buttons to step through the
 * points or go straight to the test. The app bar is built once, while everything below it sits in
 * m_body and is thrown away and rebuilt when the controller's knowledge index or the theme
 * changes. Button and row handlers therefore only change the controller, and the index binding
 * brings the result back to the screen. The build methods need a current point, which rebuild
 * checks before it calls them.
 */
#include "modules/quest_learning/views/knowledge_view.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/observable.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/views/quest_palette.h"
#include "modules/quest_learning/views/quest_view_parts.h"
#include "modules/quest_learning/views/quest_widgets.h"
#include "widgets/app_bar_factory.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace QuestPalette;

// The layout rule is taken from the parent, as this widget has no size of its own yet, and stays
// the same for the life of the view.
KnowledgeView::KnowledgeView(QuestLearningController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_layout(QuestLayout::forWidget(parent)), m_dark(questviews::isDark())
{
    setObjectName(QStringLiteral("knowledgeView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Read once: the app bar lies outside m_body, so rebuild does not touch the title. Without a
    // controller or level it is empty.
    const QString title = controller && controller->currentLevel ? controller->currentLevel->levelName : QString();
    auto *skip = new QuestButton(QStringLiteral("跳过学习"), QuestButton::Style::text, accent());
    skip->setObjectName(QStringLiteral("skipLearningButton"));
    skip->setMinimumHeight(36);
    AppFont::setScaledFont(skip, 14, QFont::DemiBold);
    // The handlers test m_controller because it is a QPointer, which turns null if the controller
    // is destroyed before the view.
    connect(skip, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->startTest();
    });
    column->addWidget(AppBarFactory::standard(title, {skip}, nullptr, nullptr, [this] { _showExitConfirmDialog(); }));

    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    column->addWidget(m_body, 1);
    // The first fill needs m_body and m_bodyLayout to exist. Later ones come from the index
    // binding and the theme watch below.
    rebuild();
    if (controller)
        fw::bindView(this, { controller->currentKnowledgeIndex.notifier() }, [this] { rebuild(); });
    ThemeWatch::onThemeChanged(this, [this] {
        // The build methods read the cached flag, so it has to be refreshed before rebuild or the
        // new widgets would take the old theme's colours.
        m_dark = questviews::isDark();
        rebuild();
    });
}

void KnowledgeView::_showExitConfirmDialog()
{
    // Without a level there is no run to lose: the back control simply leaves.
    if (!m_controller || !m_controller->currentLevel) {
        questviews::leavePage();
        return;
    }
    questviews::confirmExit(QStringLiteral("确定要退出当前学习吗？进度不会保存。"));
}

void KnowledgeView::rebuild()
{
    // Clears the widgets of the previous pass, so no pointer to a card, button or row may be kept
    // from one rebuild to the next.
    questviews::clearLayout(m_bodyLayout);
    if (!m_controller || !m_controller->currentKnowledge()) {
        questviews::showEmptyRun(m_bodyLayout, QStringLiteral("暂无知识点"), QStringLiteral("emptyKnowledge"), m_dark);
        return;
    }
    // The card and bottom bar are built here, but the point list is handed over as a function, so
    // it is created only if showRun calls it.
    questviews::showRun(m_bodyLayout, m_layout,
        { m_controller->knowledgeProgress(), accent(), QStringLiteral("knowledgeProgress"), buildCard(),
            buildBottomBar(), [this] { return buildPointList(); } });
}

QWidget *KnowledgeView::buildCard()
{
    // Dereferenced without a test: rebuild has already returned early when there is no current
    // point.
    const KnowledgePointModel &point = *m_controller->currentKnowledge();
    const int pad = m_layout.spacing();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("knowledgeCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(pad, pad / 2, pad, pad);
    column->setSpacing(0);

    auto *header = new QuestBox({}, {}, 16);
    header->setGradient(accent(), accentLight());
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(pad, pad, pad, pad);
    headerRow->setSpacing(12);
    auto *iconBox = new QuestBox(alpha(white(), 0.2), {}, 10);
    // The 44 px box less a 10 px margin on each side leaves 24 px, exactly the size of the icon.
    iconBox->setFixedSize(44, 44);
    auto *iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(10, 10, 10, 10);
    iconLayout->addWidget(new GlyphIcon(Icons::lightbulb_outline, 24, white()));
    headerRow->addWidget(iconBox);
    auto *title = questLabel(point.title, m_layout.titlePx(), QFont::Bold, white());
    title->setObjectName(QStringLiteral("knowledgeTitle"));
    headerRow->addWidget(title, 1);
    column->addWidget(header);
    column->addSpacing(12);

    auto *box = new QuestBox(QuestPalette::card(m_dark), DesignTokens::getThemeBorderColor(m_dark), 16);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(pad, pad, pad, pad);
    boxLayout->setSpacing(0);
    auto *content = new QLabel;
    content->setObjectName(QStringLiteral("knowledgeContent"));
    content->setWordWrap(true);
    OutsideText::useAppMarkup(content);
    // Built-in course text, escaped: only the line height is ours.
    content->setText(QStringLiteral("<div style=\"line-height:160%\">%1</div>")
                         .arg(point.content.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    content->setFont(AppFont::font(m_layout.bodyPx()));
    QPalette pal = content->palette();
    pal.setColor(QPalette::WindowText, text(m_dark));
    content->setPalette(pal);
    boxLayout->addWidget(content);

    // A point without examples gets neither the box nor the gap above it.
    if (!point.examples.isEmpty()) {
        boxLayout->addSpacing(16);
        auto *examples = new QuestBox(alpha(accent(), 0.1), {}, 12);
        examples->setObjectName(QStringLiteral("examplesBox"));
        auto *exLayout = new QVBoxLayout(examples);
        exLayout->setContentsMargins(14, 12, 14, 12);
        exLayout->setSpacing(10);
        auto *exHeader = new QHBoxLayout;
        exHeader->setSpacing(6);
        exHeader->addWidget(new GlyphIcon(Icons::format_quote, 20, accent()));
        exHeader->addWidget(questLabel(QStringLiteral("示例"), m_layout.smallPx(), QFont::DemiBold, accent()), 1);
        exLayout->addLayout(exHeader);
        int n = 0;
        for (const ExampleModel &ex : point.examples) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            auto *dot = new QuestCircle(8, accent());
            row->addWidget(dot, 0, Qt::AlignVCenter);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *ru = questLabel(ex.reroror, m_layout.bodyPx(), QFont::DemiBold, text(m_dark));
            ru->setObjectName(QStringLiteral("exampleReroror"));
            texts->addWidget(ru);
            texts->addWidget(questLabel(ex.chinese, m_layout.smallPx(), QFont::Normal, greyText(m_dark)));
            row->addLayout(texts, 1);
            // The speaker is given the Reroror text only, not the Chinese line. Its object name
            // counts from 0 within the card: exampleSpeaker0, exampleSpeaker1 and so on.
            row->addWidget(questviews::speaker(m_controller, ex.reroror, m_layout.speakerSize(),
                                               {accent(), accentLight()}, white(),
                                               QStringLiteral("exampleSpeaker%1").arg(n++)));
            exLayout->addLayout(row);
        }
        boxLayout->addWidget(examples);
    }
    column->addWidget(box);
    // Takes up spare height, so a short card stays at the top instead of being stretched.
    column->addStretch(1);
    return card;
}

QWidget *KnowledgeView::buildBottomBar()
{
    const int i = m_controller->currentKnowledgeIndex();
    const int n = int(m_controller->currentLevel->knowledgePoints.size());
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("knowledgeBottomBar"));
    auto *row = new QHBoxLayout(bar);
    const int pad = m_layout.spacing();
    row->setContentsMargins(pad, 10, pad, pad);
    row->setSpacing(12);
    // The first point has nothing before it, so the next button gets the full width. From the
    // second point on the stretches 1 and 2 share the row: of 312 px, 12 are spacing, and the
    // buttons get about 100 and 200.
    if (i > 0) {
        auto *previous = new QuestButton(QStringLiteral("上一步"), QuestButton::Style::outlined, accent());
        previous->setObjectName(QStringLiteral("previousButton"));
        connect(previous, &QAbstractButton::clicked, this, [this] {
            if (m_controller)
                m_controller->previousKnowledge();
        });
        row->addWidget(previous, 1);
    }
    // The index counts from 0, so with three points index 2 is the last. A level with a single
    // point shows the test label at once.
    const bool last = i >= n - 1;
    auto *next = new QuestButton(last ? QStringLiteral("开始测试") : QStringLiteral("下一步"),
                                 QuestButton::Style::filled, accent());
    next->setObjectName(QStringLiteral("nextButton"));
    next->setTrailingIcon(last ? Icons::play_arrow : Icons::arrow_forward);
    // The same call serves both labels; the view does not start the test itself here but leaves
    // the step after the last point to the controller.
    connect(next, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->nextKnowledge();
    });
    row->addWidget(next, 2);
    return bar;
}

QWidget *KnowledgeView::buildPointList()
{
    auto *panel = new QuestBox(QuestPalette::panel(m_dark), {}, 0, 0);
    panel->setObjectName(QStringLiteral("knowledgeList"));
    // The 280 px include the 1 px border line added on the right, which leaves 279 for the
    // scrolling list.
    panel->setFixedWidth(280);
    auto *outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    // Used only to draw this pass. A change of index rebuilds the whole list, so the rows need no
    // updating of their own.
    const int current = m_controller->currentKnowledgeIndex();
    const auto &points = m_controller->currentLevel->knowledgePoints;
    for (int j = 0; j < points.size(); ++j) {
        auto *row = new TapArea;
        row->setObjectName(QStringLiteral("pointRow%1").arg(j));
        row->setCursor(Qt::PointingHandCursor);
        auto *rowBox = new QuestBox(j == current ? alpha(accent(), 0.1) : QColor(), {}, 10);
        if (j == current)
            rowBox->setLeftBar(accent(), 3);
        auto *rowWrap = new QHBoxLayout(row);
        rowWrap->setContentsMargins(0, 0, 0, 0);
        rowWrap->addWidget(rowBox);
        auto *rowLayout = new QHBoxLayout(rowBox);
        rowLayout->setContentsMargins(12, 10, 10, 10);
        rowLayout->setSpacing(10);
        QuestCircle *circle = nullptr;
        // With current at 2, rows 0 and 1 get a green check, row 2 an accent circle with the
        // number 3, and row 3 a grey circle with 4. Numbers shown are the index plus one.
        if (j < current) {
            circle = new QuestCircle(28, green());
            circle->setIcon(Icons::check, white());
        } else if (j == current) {
            circle = new QuestCircle(28, accent());
            circle->setNumber(j + 1, white());
        } else {
            circle = new QuestCircle(28, alpha(grey(), 0.3));
            circle->setNumber(j + 1, grey());
        }
        circle->setObjectName(QStringLiteral("pointCircle"));
        rowLayout->addWidget(circle, 0, Qt::AlignTop);
        auto *title = new ElidedText(points[j].title, AppFont::font(14, j == current ? QFont::DemiBold : QFont::Normal),
            j == current ? accent() : normalTitle(m_dark), 2);
        title->setObjectName(QStringLiteral("pointTitle"));
        rowLayout->addWidget(title, 1);
        // Reads the index at the time of the tap. The limit is the current index, not the furthest
        // point reached: after going back from 2 to 0, rows 1 and 2 no longer respond and the way
        // forward is the next button. Setting the index triggers the rebuild.
        row->onTap = [this, j] {
            if (m_controller && j <= m_controller->currentKnowledgeIndex())
                m_controller->currentKnowledgeIndex.set(j);
        };
        column->addWidget(row);
    }
    column->addStretch(1);
    outer->addWidget(questviews::scroller(list), 1);
    auto *border = new QWidget;
    border->setFixedWidth(1);
    // A plain child QWidget does not paint its palette's Window colour unless this is on, so the
    // line would be invisible without it.
    border->setAutoFillBackground(true);
    QPalette pal = border->palette();
    pal.setColor(QPalette::Window, DesignTokens::getThemeBorderColor(m_dark));
    border->setPalette(pal);
    outer->addWidget(border);
    return panel;
}
