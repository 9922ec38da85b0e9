/*
 * Builds the screen for the controller's current word, either as a card beside a side panel or as
 * a scrolling column above a compact choice bar. The constructor hands the controller's notifiers
 * to the base class and makes the first build; buildContent then reads the current word afresh and
 * creates new widgets each time. Clicks go back to the controller, with ratings carrying the word
 * that was current when the buttons were built. Resizing adjusts the wide columns in place through
 * the guarded pointers m_wideRow and m_sidePanel.
 */
#include "modules/progressive_learning/stages/word_detail_stage.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/observable.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/word_detail_stage_buttons.h"
#include "modules/progressive_learning/stages/word_detail_stage_content.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

/// A big choice of the side panel: icon in a tinted circle, title over subtitle, an arrow.
class SideChoiceButton : public QPushButton {
public:
    // paintEvent draws m_title and m_subtitle itself; the button's own text still serves its size
    // hint and its accessible name.
    SideChoiceButton(const QString &title, const QString &subtitle, QColor colour, IconName icon)
        : m_title(title), m_subtitle(subtitle), m_colour(colour), m_icon(icon)
    {
        setMinimumHeight(68);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setText(title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
        QLinearGradient fill(card.topLeft(), card.bottomRight());
        // The pressed state shows as a stronger tint in the top left corner, as no style draws
        // this button.
        fill.setColorAt(0, withOpacity(m_colour, isDown() ? 0.2 : 0.12));
        fill.setColorAt(1, withOpacity(m_colour, 0.06));
        QPainterPath path;
        path.addRoundedRect(card, 16, 16);
        painter.fillPath(path, fill);
        painter.setPen(QPen(withOpacity(m_colour, 0.25), 1.5));
        painter.drawPath(path);
        const QRectF circle(card.left() + 14, card.center().y() - 18, 36, 36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_colour, 0.15));
        painter.drawEllipse(circle);
        AppIcon::paint(painter, m_icon, circle.adjusted(8, 8, -8, -8), m_colour);
        QFont titleFont = font();
        AppFont::setScaledFont(this, 15, QFont::Bold);
        titleFont = font();
        painter.setFont(titleFont);
        painter.setPen(m_colour);
        // The text starts 62 pixels from the card's left edge and is card width - 106 wide, so it
        // ends 44 pixels before the right edge, clear of the arrow that begins at 30.
        const QRectF text(circle.right() + 12, card.top() + 12, card.width() - circle.width() - 70, 22);
        TextPaint::draw(painter, text, Qt::AlignLeft | Qt::AlignVCenter, m_title);
        QFont sub = titleFont;
        // pixelSize() is -1 for a font sized in points, and setPixelSize() refuses values of 0 or
        // less, so the result is held at 1 or more.
        sub.setPixelSize(std::max(1, titleFont.pixelSize() - 3));
        sub.setBold(false);
        painter.setFont(sub);
        painter.setPen(DesignTokens::secondaryText(DesignTokens::isDark()));
        TextPaint::draw(painter, text.translated(0, 22), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
        AppIcon::paint(painter, Icons::chevron_right, QRectF(card.right() - 30, card.center().y() - 10, 20, 20),
            withOpacity(m_colour, 0.4));
    }
    // Qt delivers the second press of a double click here, and the default handler would treat it
    // as another press. Accepting it keeps a double click to one choice.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    QString m_title;
    QString m_subtitle;
    QColor m_colour;
    IconName m_icon;
};

/// The raised side panel.
class SidePanelFrame : public QWidget {
protected:
    // Serves as the side panel and as the bottom bar of the narrow layout. The shadow reaches 4
    // pixels further down than the card, so the layouts inside use a bottom margin 4 larger than
    // the top one: 18 and 22 leave 17 inside the card at both ends.
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = DesignTokens::isDark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -1), 24, 24);
        painter.fillPath(shadow, withOpacity(DesignTokens::getThemeShadowColor(dark), 0.4));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -5), 24, 24);
        painter.fillPath(path, dark ? ProgressiveStagePalette::darkCard() : ProgressiveStagePalette::lightCard());
    }
};

} // namespace

// The first build waits for this constructor's body, because virtual calls made while the base
// constructor runs would not reach the buildContent of this class.
WordDetailStage::WordDetailStage(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("WordDetailStage"));
    watch({ controller.currentWordIndex.notifier(), controller.currentGroupIndex.notifier(),
        controller.groups.notifier(), controller.isCompleted.notifier() });
    connect(&controller, &ProgressiveLearningController::refreshed, this, [this] { requestRebuild(); });
    rebuild();
}

void WordDetailStage::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so the columns are fitted on whichever row and panel exist once
    // it is done.
    ProgressiveStageScreen::resizeEvent(event);
    _fitWideColumns();
}

// From the stage's width of the moment, not of the build: a stage built for the next word is
// built before it has its size, and its columns then jumped between the two widths.
void WordDetailStage::_fitWideColumns()
{
    // A width of 1200 still gives the 1200 row and 340 panel; 1201 gives 1400 and 380. Both
    // pointers turn null when their widgets are deleted, so a call in the narrow layout or without
    // a word does nothing to them.
    const bool roomy = width() > 1200;
    if (m_wideRow)
        m_wideRow->setMaximumWidth(roomy ? 1400 : 1200);
    if (m_sidePanel)
        m_sidePanel->setFixedWidth(roomy ? 380 : 340);
}

// Returns a new widget without a parent, which the caller has to place. Without a current word it
// is just a centred label, so the code below may dereference word.
QWidget *WordDetailStage::buildContent(bool wide)
{
    ProgressiveLearningController &c = controller();
    const ProgressiveWordPtr word = c.currentWord();
    if (!word) {
        auto *none = new QLabel(QStringLiteral("暂无单词数据"));
        none->setObjectName(QStringLiteral("noWord"));
        none->setAlignment(Qt::AlignCenter);
        AppFont::setScaledFont(none, 15);
        return none;
    }
    if (wide) {
        auto *body = new QWidget;
        auto *outer = new QHBoxLayout(body);
        outer->setContentsMargins(32, 32, 32, 32);
        auto *row = new QWidget;
        m_wideRow = row;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(24);
        // The word card takes the width the side panel leaves; both keep to the top.
        auto *cardColumn = new QVBoxLayout;
        cardColumn->addWidget(WordDetailStageContent::buildWordCard(*this, *word));
        cardColumn->addStretch(1);
        rowLayout->addLayout(cardColumn, 1);
        QWidget *panel = _buildSidePanel();
        m_sidePanel = panel;
        rowLayout->addWidget(panel, 0, Qt::AlignTop);
        outer->addWidget(row, 1, Qt::AlignTop);
        // Needs both pointers set above. A rebuild need not be followed by a resize, so the new
        // widgets get their widths here.
        _fitWideColumns();
        return makeTransparentScrollArea(body);
    }
    auto *screen = new QWidget;
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scrollBody = new QWidget;
    auto *scrollColumn = new QVBoxLayout(scrollBody);
    scrollColumn->setContentsMargins(16, 20, 16, 20);
    scrollColumn->addWidget(WordDetailStageContent::withFavoriteButton(
        WordDetailStageContent::buildWordContent(*this, *word), *word->wordData, 8));
    scrollColumn->addStretch(1);
    // The scroll area takes the spare height, which keeps the choice bar at the bottom in view
    // however long the word's content is.
    column->addWidget(makeTransparentScrollArea(scrollBody), 1);
    auto *bar = new SidePanelFrame;
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(10, 10, 10, 14);
    barLayout->addWidget(WordDetailStageButtons::buildInlineChoiceButtons(c));
    column->addWidget(bar);
    return screen;
}

QWidget *WordDetailStage::_buildOperationTitle()
{
    auto *title = new QWidget;
    auto *column = new QVBoxLayout(title);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new GlyphIcon(Icons::touch_app, 26, DesignTokens::primary(), title), 0, Qt::AlignHCenter);
    auto *text = new QLabel(QStringLiteral("选择熟悉程度"), title);
    text->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(text, 16, QFont::Bold);
    // Label colours come from the palette, and the theme is read once here, so the title keeps
    // this colour until it is built again.
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
    text->setPalette(p);
    column->addWidget(text);
    return title;
}

// Whether slashing is possible is decided at build time: when it is not, the button is grey,
// disabled and has no click handler. The values slashEnabled reads, groups and isCompleted, are
// both among the notifiers the constructor watches.
QWidget *WordDetailStage::_buildSlashButton()
{
    const bool enabled = WordDetailStageButtons::slashEnabled(controller());
    auto *button = new SideChoiceButton(QStringLiteral("斩词"), QStringLiteral("标记为已掌握"),
        enabled ? ProgressiveStagePalette::orange() : ProgressiveStagePalette::grey(), Icons::flash_on);
    button->setObjectName(QStringLiteral("sideSlash"));
    button->setEnabled(enabled);
    // Guards against a click that arrives after the controller is gone. Using the button as the
    // connection's context drops the handler along with the button.
    QPointer<ProgressiveLearningController> c = &controller();
    if (enabled)
        connect(button, &QPushButton::clicked, button, [c] {
            if (c)
                fw::fireAndForget(c->slashCurrentWord(), QStringLiteral("WordDetailStage.slash"));
        });
    return button;
}

QWidget *WordDetailStage::_buildSidePanel()
{
    namespace P = ProgressiveStagePalette;
    auto *panel = new SidePanelFrame;
    panel->setObjectName(QStringLiteral("sidePanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 18, 18, 22);
    column->setSpacing(10);
    column->addWidget(_buildOperationTitle());
    column->addSpacing(6);
    struct Choice {
        const char *title;
        const char *subtitle;
        QColor colour;
        IconName icon;
        UserChoice choice;
        const char *name;
    };
    // The texts are plain char literals with Chinese characters, so they must go through fromUtf8;
    // the object names are ASCII.
    const Choice choices[] = {
        { "认识", "完全掌握这个单词", P::green(), Icons::check_circle, UserChoice::know, "sideKnow" },
        { "模糊", "有点印象但不确定", P::amber(), Icons::help, UserChoice::vague, "sideVague" },
        { "不认识", "完全不认识这个单词", P::red(), Icons::close, UserChoice::unknown, "sideUnknown" },
    };
    QPointer<ProgressiveLearningController> c = &controller();
    // Captured now so that a click rates the word this panel was built for, even if the controller
    // has moved on to another one by then.
    const ProgressiveWordPtr shown = controller().currentWord();
    for (const Choice &choice : choices) {
        auto *button = new SideChoiceButton(
            QString::fromUtf8(choice.title), QString::fromUtf8(choice.subtitle), choice.colour, choice.icon);
        button->setObjectName(QString::fromLatin1(choice.name));
        // Copied by value because choice refers to an element of a local array that no longer
        // exists when the click comes.
        const UserChoice rating = choice.choice;
        connect(button, &QPushButton::clicked, button, [c, rating, shown] {
            if (c)
                WordDetailStageButtons::rate(*c, int(rating), shown);
        });
        column->addWidget(button);
    }
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    // A plain QWidget paints no background of its own; without this the line would be invisible.
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, DesignTokens::divider(DesignTokens::isDark()));
    divider->setPalette(dp);
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);
    column->addWidget(_buildSlashButton());
    return panel;
}
