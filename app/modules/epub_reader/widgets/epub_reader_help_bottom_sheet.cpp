/*
 * Builds a read-only sheet of three cards: the supported format, the reader's features and places
 * to find e-books. The constructor fills the frame's header and body once, and nothing changes
 * them afterwards. text() makes the labels and section() stacks them in a card, so a new entry is
 * added as data and needs no layout code. The sites on the last card come from a resource file
 * through ebookSites(), while the other texts are fixed here.
 */
#include "modules/epub_reader/widgets/epub_reader_help_bottom_sheet.h"

#include "base/json.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "widgets/glyph_icon.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The label is returned without a parent; the layout it is added to gives it one. Plain text keeps
// characters such as < in an entry from being read as markup, and the colour is written with its
// alpha so that a translucent one survives the style sheet.
QLabel *text(const QString &value, qreal px, int weight, const QColor &colour)
{
    auto *l = new QLabel(value);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

QWidget *section(
    IconName icon, const QString &title, const QList<EpubReaderHelpBottomSheet::_SectionItem> &items, bool dark)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("helpSection"));
    // The selector names the card's object, so the tint and rounded corners stay off the labels
    // inside it, which inherit this style sheet.
    card->setStyleSheet(QStringLiteral("#helpSection { background: %1; border-radius: 14px; }")
                            .arg(EpubSheetFrame::boxTint(dark).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(icon, 20, DesignTokens::primary()));
    head->addWidget(text(title, 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(head);
    for (const auto &item : items) {
        column->addWidget(text(item.title, 14, QFont::Bold, DesignTokens::mainText(dark)));
        QLabel *description = text(item.description, 13, QFont::Normal, DesignTokens::secondaryText(dark));
        column->addWidget(description);
    }
    return card;
}

} // namespace

// A resource that cannot be opened gives an empty list, the same result as one that cannot be
// parsed, so the caller has one failure case to handle.
QList<EpubReaderHelpBottomSheet::_SectionItem> EpubReaderHelpBottomSheet::ebookSites()
{
    QFile file(QStringLiteral(":/epub_reader/ebook_sites.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<_SectionItem> out;
    try {
        const Json list = Json::parse(file.readAll().toStdString());
        for (const Json &entry : list)
            out.append({ jsonread::text(entry, "title"), jsonread::text(entry, "description") });
    } catch (const std::exception &) {
        // Entries already read are dropped as well: if the third one throws, the result is no
        // sites rather than two.
        return {};
    }
    return out;
}

EpubReaderHelpBottomSheet::EpubReaderHelpBottomSheet(QWidget *parent)
    : EpubSheetFrame(0.85, QStringLiteral("我知道了"), parent)
{
    setObjectName(QStringLiteral("EpubReaderHelpBottomSheet"));
    const bool d = dark();
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(Icons::menu_book, 24, DesignTokens::primary()));
    head->addWidget(text(QStringLiteral("电子书阅读说明"), 18, QFont::Bold, DesignTokens::mainText(d)), 1);
    header()->addLayout(head);

    body()->addWidget(section(Icons::folder, QStringLiteral("支持的文件格式"),
        { { QStringLiteral("EPUB"),
            QStringLiteral(
                "目前仅支持 EPUB 格式的电子书：可从本机导入 .epub 文件，也可先从下方推荐的俄语电子书网站下载 "
                "EPUB 电子书，再导入阅读。") } },
        d));
    body()->addWidget(section(Icons::settings, QStringLiteral("支持的功能"),
        { { QStringLiteral("阅读与排版"),
              QStringLiteral("支持章节目录、字体大小与行距调节、日间/夜间主题、翻页与滚动阅读。") },
            { QStringLiteral("查词与翻译"),
                QStringLiteral("长按选中文本可查词典、翻译或朗读；支持在阅读中随时查俄语单词。") },
            { QStringLiteral("笔记与批注"),
                QStringLiteral("可为选中的文字添加笔记与高亮，并支持多种高亮颜色，方便复习。") },
            { QStringLiteral("朗读（TTS）"), QStringLiteral("支持选中段落或全文朗读，适合练听力与跟读。") },
            { QStringLiteral("阅读进度"), QStringLiteral("自动保存阅读进度与书签，下次打开从上次位置继续。") } },
        d));
    QList<_SectionItem> sources = ebookSites();
    // Appended last because its text speaks of the sites above it. With an empty site list the
    // card still holds this one entry.
    sources.append({ QStringLiteral("访问说明"),
        QStringLiteral(
            "以上多为境外网站，在中国大陆可能无法访问或不稳定。建议优先使用国内正版电子书平台，"
            "扫描版图书仅限合法渠道获取，或通过正规渠道购买、借阅；请尊重作者版权。其他格式的电子书需先自行转换为 "
            "EPUB 格式再导入。") });
    body()->addWidget(section(Icons::language, QStringLiteral("俄语电子书获取参考"), sources, d));
    // Takes the spare height, so the cards stay together at the top.
    body()->addStretch(1);
}

void EpubReaderHelpBottomSheet::show()
{
    EpubSheetFrame::present(new EpubReaderHelpBottomSheet, QStringLiteral("EpubReaderHelpBottomSheet.show"));
}
