/*
 * Builds a scrolling page of fixed questions and answers in collapsible tiles. The texts are
 * loaded once, in the constructor's initialiser list, and the constructor turns each section into
 * a header and a body that starts hidden. A tap on a header passes the section's index to
 * toggleSection, which flips that body's hidden flag. The flag is the sole record of what is open:
 * expanded() reads it back from the same list of bodies.
 */
#include "modules/dictionary/dictionary_help_page.h"

#include "config/contact_settings.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_frame.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Row that turns a left click into a call of the given function. The labels and icons are laid out
// inside it by the page, so the whole strip between them reacts as well, not just the arrow.
class HelpTileHeader : public QWidget {
public:
    explicit HelpTileHeader(std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // An empty std::function would throw when called, so it is tested first. Releases of other
        // buttons go straight on to the base class.
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// Lays out one question over its answer, each line led by a small icon, and puts the pair in a
// faintly tinted box. The returned widget has no place on the page until the caller adds it to a
// layout.
QWidget *helpItemCard(const DictionaryHelpPage::HelpItem &item)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Takes the palette function itself, not a colour worked out now, because nothing on this page
    // rebuilds the labels when the theme changes. The lambda captures the column by reference, so
    // it must not outlive this function.
    auto line = [&](IconName icon, const QString &text, int weight, ThemeWatch::TokenColour colour) {
        auto *row = new QHBoxLayout;
        row->addWidget(new GlyphIcon(icon, 16, DesignTokens::primary()), 0, Qt::AlignTop);
        QLabel *label = MorphologyCardParts::label(text, 14, weight, colour, true);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    line(Icons::help_outline, item.question, QFont::DemiBold, &DictionaryPalette::primaryText);
    line(Icons::lightbulb_outline, item.answer, QFont::Normal, &DictionaryPalette::secondaryText);
    return MorphologyCardParts::tintedBox(inner, DictionaryPalette::withAlpha(DesignTokens::primary(), 0.06));
}

} // namespace

// Makes a new list on each call. Section order matters: the position in this list is the index
// that toggleSection takes and the position in the list that expanded() returns.
QList<DictionaryHelpPage::HelpSection> DictionaryHelpPage::_loadHelpData()
{
    // Read once per call and joined into the answer text, so a page already built keeps the
    // address it was made with.
    const QString email = ContactSettings::supportEmail();
    return {
        { QStringLiteral(u"如何使用词典"), Icons::help_outline,
            { { QStringLiteral(u"如何查询俄语单词？"),
                  QStringLiteral(u"在搜索框中输入俄语单词、短语或句子，点击搜索按钮即可获得翻译结果。") },
                { QStringLiteral(u"支持哪些查询方式？"),
                    QStringLiteral(u"支持俄语单词、短语、句子查询，也支持中文反向查询俄语。") },
                { QStringLiteral(u"如何查看发音？"),
                    QStringLiteral(u"在查询结果中点击发音按钮，即可听到标准的俄语发音。") } } },
        { QStringLiteral(u"功能介绍"), Icons::featured_play_list,
            { { QStringLiteral(u"什么是高精度翻译？"),
                  QStringLiteral(u"高精度翻译采用先进的翻译技术，提供更准确、更自然的翻译结果。") },
                { QStringLiteral(u"如何收藏单词？"),
                    QStringLiteral(u"在查询结果中点击心形图标，即可将单词添加到收藏夹。") },
                { QStringLiteral(u"如何查看查询历史？"),
                    QStringLiteral(u"点击AppBar右侧的历史记录按钮，可以查看所有查询历史。") } } },
        { QStringLiteral(u"常见问题"), Icons::question_answer,
            { { QStringLiteral(u"为什么有些单词查不到？"),
                  QStringLiteral(u"可能是单词拼写错误或该单词不在词典数据库中，请检查拼写或尝试其他表达方式。") },
                { QStringLiteral(u"如何提高查询准确率？"),
                    QStringLiteral(u"建议使用标准俄语拼写，避免使用缩写或非标准表达。") },
                { QStringLiteral(u"支持离线查询吗？"),
                    QStringLiteral(u"目前需要网络连接才能进行查询，离线功能正在开发中。") } } },
        { QStringLiteral(u"联系支持"), Icons::contact_support,
            { { QStringLiteral(u"如何反馈问题？"),
                  QStringLiteral(u"您可以通过应用内的反馈功能、人工客服或发送邮件到 ") + email
                      + QStringLiteral(u" 联系我们。") },
                { QStringLiteral(u"如何提出建议？"),
                    QStringLiteral(u"欢迎通过反馈功能提出您的建议，我们会认真考虑每一条建议。") } } },
    };
}

// m_helpSections is complete before the body runs, as the loop below builds one tile for each
// entry in it.
DictionaryHelpPage::DictionaryHelpPage(QWidget *parent) : QWidget(parent), m_helpSections(_loadHelpData())
{
    setObjectName(QStringLiteral("DictionaryHelpPage"));
    QVBoxLayout *body = framePage(this, AppBarFactory::standard(QStringLiteral(u"帮助中心")));
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 12, 16, 24);
    list->setSpacing(12);

    auto *welcome = new QWidget;
    auto *welcomeRow = new QHBoxLayout(welcome);
    welcomeRow->setContentsMargins(0, 0, 0, 0);
    welcomeRow->addWidget(MorphologyCardParts::iconTile(Icons::help, DesignTokens::primary()));
    auto *welcomeText = new QVBoxLayout;
    welcomeText->addWidget(
        MorphologyCardParts::label(QStringLiteral(u"词典使用帮助"), 17, QFont::Bold, &DictionaryPalette::primaryText));
    QLabel *intro = MorphologyCardParts::label(QStringLiteral(u"了解如何使用俄语词典功能，解答常见问题"), 13,
        QFont::Normal, &DictionaryPalette::secondaryText);
    intro->setWordWrap(true);
    welcomeText->addWidget(intro);
    welcomeRow->addLayout(welcomeText, 1);
    list->addWidget(MorphologyCardParts::solidCard(welcome));

    for (int s = 0; s < m_helpSections.size(); ++s) {
        const HelpSection &section = m_helpSections[s];
        auto *tile = new QWidget;
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(0, 0, 0, 0);
        // s is captured by value: each header keeps its own index after the loop has moved on. It
        // must equal the body's position in m_bodies, which holds because one body is appended per
        // pass, in the same order.
        auto *header = new HelpTileHeader([this, s] { toggleSection(s); });
        header->setObjectName(QStringLiteral("helpSectionHeader"));
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(0, 0, 0, 0);
        headerRow->addWidget(MorphologyCardParts::iconTile(section.icon, DesignTokens::primary(), 36));
        headerRow->addWidget(
            MorphologyCardParts::label(section.title, 15, QFont::DemiBold, &DictionaryPalette::primaryText), 1);
        headerRow->addWidget(new GlyphIcon(Icons::expand_more, 20, &DictionaryPalette::secondaryText));
        tileColumn->addWidget(header);
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 8, 0, 0);
        bodyColumn->setSpacing(8);
        for (const HelpItem &item : section.items)
            bodyColumn->addWidget(helpItemCard(item));
        // An explicit hide before the page is shown, so the tile opens collapsed. Without it the
        // body would appear together with its parent.
        body->hide();
        m_bodies.append(body);
        tileColumn->addWidget(body);
        list->addWidget(MorphologyCardParts::solidCard(tile));
    }
    // Takes up the spare height, so collapsed tiles stay together at the top instead of spreading
    // over the page.
    list->addStretch(1);
    body->addWidget(makeTransparentScrollArea(content), 1);
}

// Asks isHidden() and not isVisible(): a body that was opened still counts as open while the page
// itself is not on screen, when isVisible() would be false for all of them.
QList<bool> DictionaryHelpPage::expanded() const
{
    QList<bool> out;
    for (QWidget *body : m_bodies)
        out.append(!body->isHidden());
    return out;
}

// Opens a closed section and closes an open one, leaving the others as they are. With four
// sections, 0 to 3 are valid; -1 or 4 does nothing.
void DictionaryHelpPage::toggleSection(int index)
{
    if (index >= 0 && index < m_bodies.size())
        m_bodies[index]->setVisible(m_bodies[index]->isHidden());
}
