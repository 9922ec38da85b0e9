/*
 * Shows one article paragraph as a card whose words can be tapped, with an optional translation
 * box and a row of four action tiles. The text is cut into word and gap runs, and the words become
 * links numbered "w0", "w1" and so on; a click brings the number back, and the same cutting finds
 * the word again for the lookup sheet. The controller owns the changing state. Its notifiers drive
 * two refresh paths, one for text, translation and background, the other for the tiles, while
 * painting reads the highlight straight from the controller.
 */
#include "modules/reading/detail/widgets/article_paragraph_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/widgets/reading_palette.h"
#include "widgets/outside_text.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/wrap_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace {

/// A tile of the paragraph's button row.
class ParagraphButton : public QAbstractButton {
public:
    // The tile's look is fixed at construction, so a change of state needs a new tile, which
    // rebuildButtons() makes. The zero minimum width lets the four tiles shrink on a narrow card;
    // a label that no longer fits is shortened while painting.
    ParagraphButton(IconName icon, const QString &label, bool active, bool isTranslation, bool tablet)
        : m_icon(icon), m_active(active), m_translation(isTranslation), m_tablet(tablet)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(tablet ? 44 : 38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QColor fill, ink, label;
        QColor border = Qt::transparent;
        if (m_active) {
            const QColor accent = m_translation ? DesignTokens::primary() : ReadingPalette::activeRed();
            fill = withOpacity(accent, 0.15);
            ink = label = accent;
            border = withOpacity(accent, 0.4);
        } else if (dark) {
            fill = withOpacity(ReadingPalette::white(), 0.08);
            ink = label = ReadingPalette::grey(400);
        } else {
            fill = ReadingPalette::grey(100);
            ink = ReadingPalette::grey(600);
            label = ReadingPalette::grey(800);
        }
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(tile, fill);
        if (border.alpha() > 0) {
            p.setPen(QPen(border, 1));
            p.drawPath(tile);
        }
        const qreal iconSide = m_tablet ? 20 : 18;
        QFont font = AppFont::font(m_tablet ? 14 : 12, m_active ? QFont::Bold : QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        const QFontMetricsF metrics(font);
        // Room for the label is what the icon, the 4 px gap and 12 px of margin leave: an 80 px
        // phone tile gives 80 - 18 - 4 - 12 = 46. A very narrow tile would make this negative,
        // hence the floor of 0 in the next step.
        const qreal room = width() - iconSide - 4 - 12;
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, qMax<qreal>(0, room));
        const qreal total = iconSide + 4 + metrics.horizontalAdvance(shown);
        const qreal x = (width() - total) / 2;
        AppIcon::paint(p, m_icon, QRectF(x, (height() - iconSide) / 2, iconSide, iconSide), ink);
        p.setFont(font);
        p.setPen(label);
        TextPaint::draw(p, QRectF(x + iconSide + 4, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    IconName m_icon;
    bool m_active;
    bool m_translation;
    bool m_tablet;
};

} // namespace

ArticleParagraphWidget::ArticleParagraphWidget(QString paragraph, int index, Article article, bool isTablet,
    ReadingDetailController *controller, ChineseParagraph getChineseParagraph, QWidget *parent)
    : QWidget(parent), m_paragraph(std::move(paragraph)), m_index(index), m_article(std::move(article)),
      m_tablet(isTablet), m_controller(controller), m_getChinese(std::move(getChineseParagraph))
{
    if (m_controller)
        setObjectName(m_controller->getParagraphKey(index));
    auto *column = new QVBoxLayout(this);
    const int inset = isTablet ? 24 : 20;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    m_text = new WrapLabel;
    m_text->setWordWrap(true);
    OutsideText::useAppMarkup(m_text);
    m_text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_text->setStyleSheet(QStringLiteral("background: transparent;"));
    connect(m_text, &QLabel::linkActivated, this, [this](const QString &link) {
        bool ok = false;
        // Links look like "w12": dropping the first character leaves 12. A link without a number
        // after it is ignored.
        const int wordIndex = link.mid(1).toInt(&ok);
        if (ok)
            tapWord(wordIndex);
    });
    column->addWidget(m_text);
    m_translation = new WrapLabel;
    m_translation->setWordWrap(true);
    m_translation->setObjectName(QStringLiteral("paragraphTranslation"));
    // These gaps belong to the column, so they stay when the translation is hidden: a phone card
    // then has 12 + 16 = 28 px between text and buttons.
    column->addSpacing(isTablet ? 16 : 12);
    column->addWidget(m_translation);
    column->addSpacing(isTablet ? 20 : 16);
    m_buttons = new QWidget;
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(isTablet ? 12 : 10);
    column->addWidget(m_buttons);

    if (m_controller) {
        // paragraphTranslationVisible is in both lists because it changes the translation box as
        // well as the label of the translation tile.
        fw::bindView(this,
            { m_controller->highlightedParagraphIndex.notifier(), m_controller->fontSettings.notifier(),
                m_controller->showChineseTranslation.notifier(), m_controller->paragraphTranslationVisible.notifier() },
            [this] { rebuild(); });
        fw::bindView(this,
            { m_controller->isPlaying.notifier(), m_controller->playbackStatus.notifier(),
                m_controller->isIntensivePlayerOpen.notifier(), m_controller->currentParagraphIndex.notifier(),
                m_controller->paragraphTranslationVisible.notifier() },
            [this] { rebuildButtons(); });
    }
    rebuild();
    rebuildButtons();
}

// Anything outside these ranges ends a word, apostrophes and hyphens included: "don't" gives
// "don", "'" and "t". Surrogate halves count as gap characters too, so a pair stays together in
// one run.
bool ArticleParagraphWidget::isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'
        || (u >= 0x0400 && u <= 0x04FF);
}

// Grows a run while the character class stays the same, so words and gaps alternate and joining
// the runs gives back the text: "Hi, Tom" becomes "Hi", ", " and "Tom". Empty text gives an empty
// list. Word numbers in links are counted over these runs, here and in IntensiveListeningPlayer,
// so a change to the cutting moves the numbers in both.
QList<ParagraphRun> ArticleParagraphWidget::splitRuns(const QString &text)
{
    QList<ParagraphRun> runs;
    qsizetype start = 0;
    while (start < text.size()) {
        const bool word = isWordChar(text.at(start));
        qsizetype end = start + 1;
        while (end < text.size() && isWordChar(text.at(end)) == word)
            ++end;
        runs.append(ParagraphRun{ text.mid(start, end - start), word });
        start = end;
    }
    return runs;
}

bool ArticleParagraphWidget::isHighlighted() const
{
    return m_controller && m_controller->highlightedParagraphIndex() == m_index;
}

bool ArticleParagraphWidget::translationShown() const
{
    if (!m_controller || !m_article.contentTranslation)
        return false;
    return m_controller->showChineseTranslation() || m_controller->isParagraphTranslationVisible(m_index);
}

QString ArticleParagraphWidget::translationText() const
{
    return m_getChinese ? m_getChinese(m_article.content, m_article.contentTranslation.value_or(QString()), m_index)
                        : QString();
}

QString ArticleParagraphWidget::richText() const
{
    const FontSettings fs = m_controller ? m_controller->fontSettings() : FontSettings();
    const QColor colour = DesignTokens::isDark() ? ReadingPalette::white() : fs.fontColor;
    const QString family = fs.fontFamily == FontSettings::defaultFamily
        ? AppFont::families().join(QStringLiteral("','"))
        : fs.fontFamily;
    QString html = QStringLiteral("<div style=\"font-family:'%1'; font-size:%2px; color:%3; line-height:160%;\">")
                       .arg(family.toHtmlEscaped())
                       .arg(AppFont::scaledPixels(fs.fontSize))
                       .arg(colour.name());
    int wordIndex = 0;
    for (const ParagraphRun &run : splitRuns(m_paragraph)) {
        // Escaping comes before the line breaks are put in; the other way round the break tags
        // would be escaped and shown as text.
        QString escaped = run.text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (!run.isWord) {
            html += escaped;
            continue;
        }
        // Gaps do not use up a number, so in "Hi, Tom" the links are w0 and w1. tapWord() counts
        // the same way and has to stay in step.
        html += QStringLiteral("<a href=\"w%1\" style=\"color:%2; font-weight:600; text-decoration:underline;\">%3</a>")
                    .arg(wordIndex++)
                    .arg(colour.name(), escaped);
    }
    return html + QStringLiteral("</div>");
}

// Cuts the paragraph again and counts words up to the index, so no word list has to be kept. A
// negative index or one past the last word opens nothing.
void ArticleParagraphWidget::tapWord(int wordIndex)
{
    int i = 0;
    for (const ParagraphRun &run : splitRuns(m_paragraph)) {
        if (!run.isWord)
            continue;
        if (i++ == wordIndex) {
            WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(run.text);
            return;
        }
    }
}

// Refreshes the text and the translation box from the current settings. The closing update() is
// needed because the highlight and the background colour are read in paintEvent(), which might not
// run when the label contents stay the same.
void ArticleParagraphWidget::rebuild()
{
    m_text->setText(richText());
    const FontSettings fs = m_controller ? m_controller->fontSettings() : FontSettings();
    const bool dark = DesignTokens::isDark();
    const bool shown = translationShown();
    m_translation->setVisible(shown);
    if (shown) {
        m_translation->setText(translationText());
        // Two below the body size with a floor of 8: body 18 gives 16, body 9 gives 8 instead of
        // 7.
        QFont font = AppFont::font(qMax<qreal>(8, fs.fontSize - 2), QFont::Medium);
        font.setItalic(true);
        AppFont::setScaledFont(m_translation, font, qMax<qreal>(8, fs.fontSize - 2));
        const QColor tint
            = dark ? withOpacity(ReadingPalette::white(), 0.05) : withOpacity(DesignTokens::primary(), 0.05);
        // The colours are written with their alpha, since the plain name() form is #RRGGBB and
        // would turn the faint tint solid.
        m_translation->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                           "border-radius: 12px; padding: %4px; }")
                .arg(withOpacity(fs.fontColor, 0.8).name(QColor::HexArgb), tint.name(QColor::HexArgb),
                    withOpacity(DesignTokens::primary(), 0.12).name(QColor::HexArgb))
                .arg(m_tablet ? 16 : 12));
    }
    update();
}

// Replaces the four tiles, as a tile cannot change its look. Deleting a tile also takes it out of
// the row's layout, so the new ones fill an empty row; clearing the list drops the dangling
// pointers.
void ArticleParagraphWidget::rebuildButtons()
{
    qDeleteAll(m_buttonWidgets);
    m_buttonWidgets.clear();
    auto *row = static_cast<QHBoxLayout *>(m_buttons->layout());
    QPointer<ReadingDetailController> c = m_controller;
    // The kind of playback is recognised by the status wording, so the controller's status text
    // and this test have to change together.
    const bool reading = c && c->isPlaying() && c->playbackStatus().contains(QStringLiteral("段落"));
    const bool intensive = c && c->isIntensivePlayerOpen() && c->currentParagraphIndex() == m_index;
    // Follows this paragraph's own flag and not the article-wide switch, because the flag is what
    // a tap on the tile toggles.
    const bool ownFlag = c && c->isParagraphTranslationVisible(m_index);
    const int index = m_index;
    const QString text = m_paragraph;
    struct ParagraphAction {
        IconName icon;
        QString label;
        bool active;
        bool translation;
        std::function<void()> tap;
    };
    // The order here is the order on screen and in buttonLabels(). The taps capture copies of the
    // index and text and a QPointer, which turns null if the controller is destroyed first.
    const ParagraphAction actions[] = {
        { reading ? Icons::stop_circle : Icons::play_circle_outline,
            reading ? QStringLiteral("停止") : QStringLiteral("朗读"), reading, false,
            [c, text] {
                if (c)
                    fw::fireAndForget(c->readParagraph(text), QStringLiteral("ArticleParagraphWidget.read"));
            } },
        { Icons::mic, QStringLiteral("跟读"), false, false,
            [c, index, text] {
                if (c)
                    fw::fireAndForget(
                        c->startFollowReading(index, text), QStringLiteral("ArticleParagraphWidget.follow"));
            } },
        { Icons::headphones, QStringLiteral("精听"), intensive, false,
            [c, index] {
                if (c)
                    fw::fireAndForget(
                        c->startIntensiveListening(index), QStringLiteral("ArticleParagraphWidget.intensive"));
            } },
        { ownFlag ? Icons::visibility_off : Icons::translate, ownFlag ? QStringLiteral("隐藏") : QStringLiteral("翻译"),
            ownFlag, true,
            [c, index] {
                if (c)
                    c->toggleParagraphTranslation(index);
            } },
    };
    for (const ParagraphAction &action : actions) {
        auto *button = new ParagraphButton(action.icon, action.label, action.active, action.translation, m_tablet);
        connect(button, &QAbstractButton::clicked, this, action.tap);
        row->addWidget(button, 1);
        m_buttonWidgets << button;
    }
}

QStringList ArticleParagraphWidget::buttonLabels() const
{
    QStringList out;
    for (QWidget *w : m_buttonWidgets)
        out << static_cast<QAbstractButton *>(w)->text();
    return out;
}

void ArticleParagraphWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath card;
    card.addRoundedRect(box, 24, 24);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    if (isHighlighted()) {
        QPainterPath glow;
        glow.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 0), 26, 26);
        p.fillPath(glow, withOpacity(DesignTokens::primary(), 0.2));
        fill.setColorAt(0, withOpacity(DesignTokens::primary(), 0.10));
        fill.setColorAt(1, withOpacity(DesignTokens::primary(), 0.05));
        // The card colour goes under the 5 to 10% tint; without it the glow would shine through
        // the whole card.
        p.fillPath(card, DesignTokens::cardColor(dark));
        p.fillPath(card, fill);
        p.setPen(QPen(withOpacity(DesignTokens::primary(), 0.5), 2));
    } else {
        const QColor bg = m_controller ? m_controller->fontSettings().backgroundColor : DesignTokens::cardColor(dark);
        fill.setColorAt(0, withOpacity(bg, 0.95));
        fill.setColorAt(1, withOpacity(bg, 0.90));
        p.fillPath(card, fill);
        p.setPen(QPen(withOpacity(ReadingPalette::white(), dark ? 0.10 : 0.60), 1.5));
    }
    p.drawPath(card);
}
