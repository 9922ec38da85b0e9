/*
 * Builds the morphology screens whose content is fixed: a welcome page, an empty pane, a note card
 * and a guide dialog. None of them takes a result; labels, glyphs and tiles are composed once from
 * literal texts. Small helpers make the repeated rows, and the long contents sit in scroll areas
 * that let the background show through. The dialog is built by a free function instead of a class,
 * presented on the current window's modal layer and closed through that same layer by its button.
 */
#include "modules/morphology/views/morphology_fixed_views.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/morphology/views/morphology_analysis_styles.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/glyph_icon.h"
#include "widgets/gradient_action_button.h"
#include "widgets/optimized_frosted_glass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Parts = MorphologyCardParts;

/// The round logo of the welcome view: the primary gradient with a white head icon.
class MorphologyLogo : public QWidget {
public:
    MorphologyLogo() { setFixedSize(88, 88); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::primaryGradient());
        p.drawEllipse(QRectF(rect()));
        // Insets of 22 on a side of 88 leave the white icon a centred square of 44.
        AppIcon::paint(p, Icons::psychology, QRectF(rect()).adjusted(22, 22, -22, -22), QColor(Qt::white));
    }
};

/// The banner of the guide dialog in the primary gradient.
class MorphologyHelpBanner : public QWidget {
public:
    // The icon and texts are ordinary children, so Qt paints them after this widget's own
    // paintEvent has laid down the gradient.
    MorphologyHelpBanner()
    {
        setFixedHeight(120);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 16);
        column->addWidget(new GlyphIcon(Icons::psychology, 32, QColor(Qt::white)), 0, Qt::AlignHCenter);
        QLabel *title = Parts::label(QStringLiteral(u"形态学分析指南"), 18, QFont::Bold, QColor(Qt::white));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel *subtitle
            = Parts::label(QStringLiteral(u"深度解析俄语语法的奥秘"), 12, QFont::Normal, QColor(Qt::white));
        subtitle->setAlignment(Qt::AlignCenter);
        column->addWidget(subtitle);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::primaryGradient());
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

// Puts a 40-pixel tile beside a title and its description. The text column has the only stretch in
// the row, so a long description wraps in the remaining width while the tile stays at the top.
QWidget *morphologyFeatureItem(IconName icon, const QString &title, const QString &description)
{
    const bool dark = DesignTokens::isDark();
    auto *item = new QWidget;
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(14);
    row->addWidget(Parts::iconTile(icon, DesignTokens::primary(), 40), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Parts::label(title, 15, QFont::Bold, DesignTokens::mainText(dark)));
    texts->addWidget(Parts::label(description, 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    row->addLayout(texts, 1);
    return item;
}

/// A hairline under the item texts, indented past the icons.
QWidget *morphologyItemDivider()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    // The indent of 54 is the 40-pixel tile plus the 14 of row spacing in morphologyFeatureItem; a
    // change to either must be repeated here.
    row->setContentsMargins(54, 0, 0, 0);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, DesignTokens::divider(DesignTokens::isDark()));
    line->setPalette(pal);
    row->addWidget(line);
    return holder;
}

// Builds a heading with an icon, then one bulleted row per entry of `lines`; an empty list leaves
// just the heading.
QWidget *morphologyHelpSection(IconName icon, const QString &title, const QStringList &lines)
{
    const bool dark = DesignTokens::isDark();
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(icon, 20, DesignTokens::primary()));
    head->addWidget(Parts::label(title, 15, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(head);
    for (const QString &text : lines) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(6, 0, 0, 0);
        auto *dot = new QLabel(QStringLiteral(u"•"));
        QPalette pal = dot->palette();
        pal.setColor(QPalette::WindowText, DesignTokens::primary());
        dot->setPalette(pal);
        row->addWidget(dot, 0, Qt::AlignTop);
        row->addWidget(Parts::label(text, 13, QFont::Normal, DesignTokens::secondaryText(dark)), 1);
        column->addLayout(row);
    }
    return section;
}

} // namespace

MorphologyInitialView::MorphologyInitialView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MorphologyInitialView"));
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the equal one below the card centre the block when there is height to
    // spare, with the footer left at the bottom. On a short screen both shrink to nothing and the
    // page scrolls.
    column->addStretch(1);
    column->addWidget(new MorphologyLogo, 0, Qt::AlignHCenter);
    QLabel *title = Parts::label(QStringLiteral(u"形态解构大师"), 26, QFont::Black, DesignTokens::mainText(dark));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *subtitle
        = Parts::label(QStringLiteral(u"原子级拆解俄语语法内核"), 14, QFont::Normal, DesignTokens::secondaryText(dark));
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    column->addSpacing(8);
    auto *items = new QWidget;
    auto *itemColumn = new QVBoxLayout(items);
    itemColumn->setContentsMargins(0, 0, 0, 0);
    itemColumn->addWidget(morphologyFeatureItem(
        Icons::auto_awesome, QStringLiteral(u"多维变格变位"), QStringLiteral(u"一键洞察格数时态的所有形态矩阵。")));
    itemColumn->addWidget(morphologyItemDivider());
    itemColumn->addWidget(morphologyFeatureItem(
        Icons::hub, QStringLiteral(u"词根语义链"), QStringLiteral(u"深度挖掘词族关联，建立系统记忆。")));
    itemColumn->addWidget(morphologyItemDivider());
    itemColumn->addWidget(morphologyFeatureItem(
        Icons::polyline, QStringLiteral(u"交互式解构"), QStringLiteral(u"支持点击深度钻取，层层剖析语法。")));
    column->addWidget(Parts::frostedCard(items));
    column->addStretch(1);
    QLabel *footer = Parts::label(QStringLiteral("DESIGNED FOR REROROR LINGUISTICS"), 10, QFont::DemiBold,
        withOpacity(DesignTokens::secondaryText(dark), 0.6));
    // Letter spacing is added to a copy of the label's font, which then goes back through
    // setScaledFont with the same size of 10.
    QFont spaced = footer->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    AppFont::setScaledFont(footer, spaced, 10);
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);

    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the width of the viewport, so the labels wrap to it instead of
    // keeping a width of their own.
    scroller->setWidgetResizable(true);
    scroller->setWidget(content);
    scroller->viewport()->setAutoFillBackground(false);
    // setWidget turns background filling on for the widget it receives, so this has to come after
    // that call; placed before it, the setting would be undone and the page background covered.
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
}

EmptyResultView::EmptyResultView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EmptyResultView"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(
        new GlyphIcon(Icons::analytics, 72, withOpacity(DesignTokens::secondaryText(dark), 0.3)), 0, Qt::AlignHCenter);
    QLabel *text = Parts::label(
        QStringLiteral(u"引擎待命"), 15, QFont::DemiBold, withOpacity(DesignTokens::secondaryText(dark), 0.7));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
}

OnlySmartAnalysisNoteCard::OnlySmartAnalysisNoteCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OnlySmartAnalysisNoteCard"));
    const QColor orange = QColor::fromRgba(MorphologyPalette::noteAccent);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new GlyphIcon(Icons::info, 22, orange), 0, Qt::AlignTop);
    row->addWidget(Parts::label(noteText, 13, QFont::Normal, DesignTokens::mainText(DesignTokens::isDark())), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The orange is a valid colour, so frostedCard returns the painted, tinted frame here and not
    // the glass.
    layout->addWidget(Parts::frostedCard(inner, orange));
}

// Assembles the guide from the inside out: the body with banner and scrolling sections, the panel
// around the body, the button that closes the panel, and last the call that shows it.
void showMorphologyHelpDialog()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a current window there is nowhere to show the guide. Leaving before the first widget
    // is created means nothing has to be freed.
    if (!window)
        return;
    // The button's callback runs later, when the layer may be gone; the guarded pointer is null by
    // then and the tap does nothing.
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("MorphologyHelpDialog"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(14);
    column->addWidget(new MorphologyHelpBanner);
    auto *sections = new QWidget;
    auto *sectionColumn = new QVBoxLayout(sections);
    sectionColumn->setContentsMargins(20, 0, 20, 0);
    sectionColumn->setSpacing(16);
    sectionColumn->addWidget(morphologyHelpSection(Icons::auto_awesome, QStringLiteral(u"核心功能"),
        { QStringLiteral(u"智能识别：自动判断词性，全量展示形态变化"),
            QStringLiteral(u"全变格位：涵盖名词、代词、形容词的所有格数变化"),
            QStringLiteral(u"精准变位：动词的人称、时态、语态全息展示"),
            QStringLiteral(u"词根探源：深度剖析词根关联及词族关系") }));
    sectionColumn->addWidget(morphologyHelpSection(Icons::lightbulb, QStringLiteral(u"使用技巧"),
        { QStringLiteral(u"直接输入：支持输入任意形态的单词，自动寻根"),
            QStringLiteral(u"智能过滤：标点符号、空格将自动被解构引擎过滤"),
            QStringLiteral(u"深度链接：点击分析结果中的单词，可开启二次解构"),
            QStringLiteral(u"一键复制：顶部工具栏支持快速拷贝全部分析文本") }));
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(sections);
    scroller->viewport()->setAutoFillBackground(false);
    sections->setAutoFillBackground(false);
    // Measured after the sections are filled, since the hint depends on them. A hint of 300 gives
    // a minimum of 300; a hint of 600 gives 420, and whatever does not fit scrolls.
    scroller->setMinimumHeight(std::min(420, sections->sizeHint().height()));
    column->addWidget(scroller, 1);
    auto *panel = new OptimizedFrostedGlass(body, std::nullopt, 24, DesignTokens::cardColor(DesignTokens::isDark()));
    panel->setMaximumWidth(500);
    // Leaves 32 pixels of a narrow window free: a width of 400 gives a minimum of 368. From a
    // width of 532 upwards both limits are 500, which fixes the panel's width.
    panel->setMinimumWidth(std::min(500, window->width() - 32));
    // The callback needs the panel's pointer, so the button is made after the panel, although it
    // goes into the body that was already handed to it.
    auto *button = new GradientActionButton(QStringLiteral(u"开启探索"), 48, [layer, panel] {
        if (layer)
            layer->close(panel);
    });
    button->setObjectName(QStringLiteral("helpStartButton"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(20, 0, 20, 0);
    buttonRow->addWidget(button);
    // The row joins the body's column below the scroller and outside it, so the button stays in
    // view while the sections scroll.
    column->addLayout(buttonRow);
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::Dialog;
    fw::fireAndForget(layer->present(panel, options), QStringLiteral("showMorphologyHelpDialog"));
}
