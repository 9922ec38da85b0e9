/*
 * Shows the outcome of a test: a badge with a headline, the statistics, the answers and the
 * buttons for what comes next. The constructor builds it all once from the controller's state,
 * either as one scrolling column or as two panes, and then starts the animation that scales the
 * badge in. The build functions read m_passed, m_dark and m_controller, so these have to be set
 * before they run. buildHeader also sets m_badge, so the animation can be connected only after it.
 */
#include "modules/quest_learning/views/result_view.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/views/quest_palette.h"
#include "modules/quest_learning/views/quest_view_parts.h"
#include "modules/quest_learning/views/quest_widgets.h"
#include "widgets/glyph_icon.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace QuestPalette;

/// The header's round badge with its glow; scales in when the view first shows.
class ResultBadge : public QWidget {
public:
    ResultBadge(int diameter, bool passed, QWidget *parent = nullptr)
        : QWidget(parent), m_diameter(diameter), m_passed(passed)
    {
        // Leaves 20 px on each side for the glow: a badge of 100 makes a widget of 140.
        setFixedSize(diameter + 40, diameter + 40);
        setObjectName(QStringLiteral("resultBadge"));
    }
    void setScale(double scale)
    {
        m_scale = scale;
        update();
    }
    double scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // With the origin in the middle, the scaling grows the badge from its centre, and the
        // shapes below use coordinates around zero. Scaling before moving would shift the badge as
        // it grows.
        p.translate(c);
        p.scale(m_scale, m_scale);
        const QColor from = m_passed ? green() : orange();
        const QColor to = m_passed ? greenDark() : orangeDark();
        const qreal r = m_diameter / 2.0;
        QRadialGradient glow(QPointF(0, 4), r + 20);
        // The glow holds its strength up to 0.7 of its radius, which lies just inside the disc's
        // edge, and then fades out. For a diameter of 100 the radius is 70, so the fade starts at
        // 49 and the disc covers up to 50.
        glow.setColorAt(0.7, alpha(from, 0.35));
        glow.setColorAt(1, alpha(from, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(0, 4), r + 20, r + 20);
        QLinearGradient fill(QPointF(-r, -r), QPointF(r, r));
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        p.setBrush(fill);
        p.drawEllipse(QPointF(0, 0), r, r);
        const qreal side = m_diameter * 0.5;
        AppIcon::paint(p, m_passed ? Icons::emoji_events : Icons::refresh, QRectF(-side / 2, -side / 2, side, side),
                       white());
    }

private:
    int m_diameter;
    bool m_passed;
    // Starts at zero, so the badge stays invisible until the animation delivers a value.
    double m_scale = 0;
};

// The layout is measured on `parent`, because this view is not yet on screen, and it is chosen
// here once. A null controller is accepted: the view then shows the failed state, and the answer
// lists hold just their heading.
ResultView::ResultView(QuestLearningController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_layout(QuestLayout::forWidget(parent)), m_dark(questviews::isDark())
{
    setObjectName(QStringLiteral("resultView"));
    m_passed = controller && controller->isPassed();
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (!m_layout.large) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(m_layout.spacing(), 24, m_layout.spacing(), 24);
        layout->setSpacing(20);
        layout->addWidget(buildHeader(m_layout.largerMetrics));
        layout->addWidget(buildStats(m_layout.largerMetrics));
        layout->addWidget(buildCompactAnswers());
        layout->addWidget(buildButtons());
        // Keeps the parts together at the top when the window is taller than they are.
        layout->addStretch(1);
        root->addWidget(questviews::scroller(questviews::capped(column, m_layout.maxColumnWidth())), 1);
    } else {
        // Radius 0 and an invalid border turn the box into a plain background pane, half
        // transparent in the light theme.
        auto *left = new QuestBox(m_dark ? QuestPalette::panel(true) : alpha(white(), 0.5), {}, 0, 0);
        left->setObjectName(QStringLiteral("resultSummaryPane"));
        auto *leftOuter = new QHBoxLayout(left);
        leftOuter->setContentsMargins(0, 0, 0, 0);
        leftOuter->setSpacing(0);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(24, 32, 24, 24);
        layout->setSpacing(20);
        layout->addWidget(buildHeader(true));
        layout->addWidget(buildStats(true));
        layout->addWidget(buildButtons());
        layout->addStretch(1);
        leftOuter->addWidget(questviews::scroller(column), 1);
        // The dividing line is a widget of its own, since QuestBox would draw its border on all
        // four sides. It needs the automatic fill for the palette's Window colour to show.
        auto *border = new QWidget;
        border->setFixedWidth(1);
        border->setAutoFillBackground(true);
        QPalette pal = border->palette();
        pal.setColor(QPalette::Window, DesignTokens::getThemeBorderColor(m_dark));
        border->setPalette(pal);
        leftOuter->addWidget(border);
        // The panes share the width 2 to 3: of 1000 px, the summary gets 400 and the answers 600,
        // unless a minimum width prevents it.
        root->addWidget(left, 2);
        root->addWidget(questviews::scroller(buildDetailedAnswers()), 3);
    }

    auto *animation = new QVariantAnimation(this);
    m_scale = animation;
    animation->setDuration(scaleInMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // This curve overshoots before it settles, so setScale also receives values above 1.
    animation->setEasingCurve(QEasingCurve(QEasingCurve::OutElastic));
    // The handler keeps a plain copy of the pointer, and its test catches null but not a deleted
    // badge. Anything that removes the badge earlier than the view must stop the animation first.
    ResultBadge *badge = m_badge;
    connect(animation, &QVariantAnimation::valueChanged, this, [badge](const QVariant &v) {
        if (badge)
            badge->setScale(v.toDouble());
    });
    // The animation is not deleted when it ends, so m_scale stays valid; as a child of the view it
    // goes when the view does.
    animation->start(QAbstractAnimation::KeepWhenStopped);
}

double ResultView::headerScale() const
{
    return m_badge ? m_badge->scale() : 0;
}

// Besides returning the header, this stores the badge in m_badge. Call it once per view: after a
// second call, m_badge would refer to the newer badge alone.
QWidget *ResultView::buildHeader(bool larger)
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_badge = new ResultBadge(larger ? 120 : 100, m_passed);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    auto *title = questLabel(m_passed ? QStringLiteral("恭喜通过！") : QStringLiteral("再接再厉！"), larger ? 28 : 24,
                             QFont::ExtraBold, m_passed ? green() : orange());
    title->setObjectName(QStringLiteral("resultTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *line = questLabel(m_passed ? QStringLiteral("已解锁下一关卡") : QStringLiteral("继续加油，你能行的！"),
                            larger ? 16 : 14, QFont::Normal, greyText(m_dark));
    line->setObjectName(QStringLiteral("resultLine"));
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    return header;
}

QWidget *ResultView::buildStats(bool larger)
{
    // Without a controller the cards are still built, from a default QuestStats.
    const QuestStats stats = m_controller ? m_controller->calculateStats() : QuestStats{};
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    struct Card {
        QString label;
        QString value;
        IconName icon;
        QColor colour;
        QString name;
    };
    // In the accuracy text only %1 is a placeholder and the last % is literal, so 80 gives "80%".
    // Four right out of five gives "4/5".
    const Card cards[] = {
        {QStringLiteral("得分"), QString::number(stats.score), Icons::stars, gold(), QStringLiteral("statScore")},
        {QStringLiteral("正确率"), QStringLiteral("%1%").arg(stats.accuracy), Icons::check_circle, green(),
         QStringLiteral("statAccuracy")},
        {QStringLiteral("答对题数"), QStringLiteral("%1/%2").arg(stats.correctCount).arg(stats.totalCount),
         Icons::fact_check, accent(), QStringLiteral("statCorrect")},
    };
    for (const Card &c : cards) {
        auto *box = new QuestBox(QuestPalette::card(m_dark), DesignTokens::getThemeBorderColor(m_dark), 16);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(8, 14, 8, 14);
        column->setSpacing(4);
        column->addWidget(new GlyphIcon(c.icon, larger ? 30 : 26, c.colour), 0, Qt::AlignHCenter);
        auto *value = questLabel(c.value, larger ? 24 : 20, QFont::ExtraBold, c.colour);
        value->setObjectName(c.name);
        value->setAlignment(Qt::AlignCenter);
        column->addWidget(value);
        auto *label = questLabel(c.label, larger ? 14 : 12, QFont::Normal, greyText(m_dark));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        // Equal stretch keeps the cards the same width, however long their values are.
        layout->addWidget(box, 1);
    }
    return row;
}

// Builds the short answer list of the single-column layout: a mark and the question's number, plus
// the correct answer where the given one was wrong. The question's text and the user's answer
// appear in buildDetailedAnswers.
QWidget *ResultView::buildCompactAnswers()
{
    auto *card = new QuestBox(QuestPalette::card(m_dark), DesignTokens::getThemeBorderColor(m_dark), 16);
    card->setObjectName(QStringLiteral("answerList"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(Icons::list_alt, 22, accent()));
    head->addWidget(questLabel(QStringLiteral("答题详情"), 16, QFont::Bold, text(m_dark)), 1);
    column->addLayout(head);
    if (!m_controller)
        return card;
    const auto &qs = m_controller->questions();
    const auto &answers = m_controller->userAnswers();
    for (int i = 0; i < qs.size(); ++i) {
        // The answers may be fewer than the questions, so the index is checked first. With five
        // questions and three answers, the last two read as unanswered.
        const std::optional<QString> a = i < answers.size() ? answers[i] : std::nullopt;
        // An unanswered question counts as wrong. The comparison is exact, so a difference in case
        // or spacing is wrong too; buildDetailedAnswers uses the same test, and the two should
        // stay alike.
        const bool right = a && *a == qs[i].correctAnswer;
        auto *row = new QWidget;
        // Object names count from 0 and the visible number from 1, so answerRow0 is shown as
        // question 1.
        row->setObjectName(QStringLiteral("answerRow%1").arg(i));
        // Puts the verdict on the widget as a dynamic property, so it can be read without looking
        // at the icon or colours.
        row->setProperty("correct", right);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *circle = new QuestCircle(26, alpha(right ? green() : red(), 0.15));
        circle->setIcon(right ? Icons::check : Icons::close, right ? green() : red());
        rowLayout->addWidget(circle, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(questLabel(QStringLiteral("第 %1 题").arg(i + 1), 14, QFont::Medium, text(m_dark)));
        if (!right) {
            auto *correct = questLabel(QStringLiteral("正确答案：") + qs[i].correctAnswer, 13, QFont::Normal, green());
            correct->setObjectName(QStringLiteral("correctAnswerLine"));
            texts->addWidget(correct);
        }
        rowLayout->addLayout(texts, 1);
        column->addWidget(row);
    }
    return card;
}

// Builds the right-hand pane of the large layout, with one card per question that holds the
// question, the user's answer and, if that was wrong, the correct one.
QWidget *ResultView::buildDetailedAnswers()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("answerDetails"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(Icons::list_alt, 24, accent()));
    head->addWidget(questLabel(QStringLiteral("答题详情"), 18, QFont::Bold, text(m_dark)), 1);
    column->addLayout(head);
    // Only the cards depend on the controller; the closing stretch is added either way, so the
    // heading stays at the top.
    if (m_controller) {
        const auto &qs = m_controller->questions();
        const auto &answers = m_controller->userAnswers();
        for (int i = 0; i < qs.size(); ++i) {
            const std::optional<QString> a = i < answers.size() ? answers[i] : std::nullopt;
            const bool right = a && *a == qs[i].correctAnswer;
            // One tone marks the whole card: at 30 % for the border, at 15 % for the disc, and in
            // full for the icon and the user's answer.
            const QColor tone = right ? green() : red();
            auto *card = new QuestBox(QuestPalette::card(m_dark), alpha(tone, 0.3), 14, 1);
            card->setObjectName(QStringLiteral("answerCard%1").arg(i));
            card->setProperty("correct", right);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(16, 14, 16, 14);
            row->setSpacing(12);
            auto *circle = new QuestCircle(32, alpha(tone, 0.15));
            circle->setIcon(right ? Icons::check : Icons::close, tone);
            row->addWidget(circle, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(4);
            texts->addWidget(questLabel(QStringLiteral("第 %1 题").arg(i + 1), 15, QFont::Bold, text(m_dark)));
            texts->addWidget(questLabel(qs[i].question, 14, QFont::Normal, greyText(m_dark)));
            // An unanswered question shows the caption with nothing after it.
            texts->addWidget(questLabel(QStringLiteral("你的答案：") + a.value_or(QString()), 14, QFont::Medium, tone));
            if (!right)
                texts->addWidget(
                    questLabel(QStringLiteral("正确答案：") + qs[i].correctAnswer, 14, QFont::Medium, green()));
            row->addLayout(texts, 1);
            column->addWidget(card);
        }
    }
    column->addStretch(1);
    return pane;
}

// Builds the actions for the outcome. A passed test leads with the way back to the map, a failed
// one with another try; relearning and a plain button back to the map follow in both cases.
QWidget *ResultView::buildButtons()
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The handlers capture this guarded pointer by value, so a click after the controller is gone
    // does nothing.
    QPointer<QuestLearningController> c(m_controller);
    if (m_passed) {
        auto *back = new QuestButton(QStringLiteral("返回地图"), QuestButton::Style::filled, green());
        back->setObjectName(QStringLiteral("backToMapFilled"));
        back->setLeadingIcon(Icons::arrow_forward);
        connect(back, &QAbstractButton::clicked, this, [] { questviews::leavePage(); });
        column->addWidget(back);
    } else {
        auto *retry = new QuestButton(QStringLiteral("重新测试"), QuestButton::Style::filled, accent());
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setLeadingIcon(Icons::refresh);
        // The view is the connection's context, so the handler is dropped along with it. After the
        // controller call the handler touches nothing more of the view, which matters if that call
        // leads to the view being replaced.
        connect(retry, &QAbstractButton::clicked, this, [c] {
            if (c)
                c->retryTest();
        });
        column->addWidget(retry);
    }
    auto *relearn = new QuestButton(QStringLiteral("重新学习"), QuestButton::Style::outlined, accent());
    relearn->setObjectName(QStringLiteral("relearnButton"));
    connect(relearn, &QAbstractButton::clicked, this, [c] {
        if (c)
            c->restartLearning();
    });
    column->addWidget(relearn);
    auto *back = new QuestButton(QStringLiteral("返回地图"), QuestButton::Style::text, grey());
    back->setObjectName(QStringLiteral("backToMapText"));
    connect(back, &QAbstractButton::clicked, this, [] { questviews::leavePage(); });
    column->addWidget(back);
    return holder;
}
