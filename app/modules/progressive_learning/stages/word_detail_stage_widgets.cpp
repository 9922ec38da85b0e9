/*
 * Supplies the shared parts of a stage screen: the painted card frame, title rows, the play
 * button, the word header and the collapsible explanation. The public functions are factories that
 * return widgets without a parent, for the caller's layout to own, and the widget classes behind
 * them stay private to the file. The header shows how the parts combine, stacking chip, word,
 * stress row and play button inside an emphasised card. Long words are handled by two helpers that
 * work together: breakable() gives a label places to wrap, and containWidth() stops a wide child
 * from stretching its column.
 */
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_stress_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// The rounded stage card: light or dark fill with a soft shadow below.
class ProgressiveCardFrame : public QWidget {
public:
    ProgressiveCardFrame(bool dark, bool emphasis) : m_dark(dark), m_emphasis(emphasis) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card is drawn smaller than the widget to leave room for the shadow, since painting
        // is clipped to the widget. At a height of 100 the card spans 1 to 94, and the emphasised
        // shadow, moved down by 4, ends at 98. buildProgressiveCard adds the same 2, 1, 2 and 6 to
        // its margins, so the two places must change together.
        const QRectF card = QRectF(rect()).adjusted(2, 1, -2, -6);
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, m_emphasis ? 4 : 2), 24, 24);
        painter.fillPath(shadow, withOpacity(DesignTokens::getThemeShadowColor(m_dark), m_emphasis ? 0.5 : 0.3));
        QPainterPath path;
        path.addRoundedRect(card, 24, 24);
        painter.fillPath(path, m_dark ? ProgressiveStagePalette::darkCard() : ProgressiveStagePalette::lightCard());
        // The painter has no brush set, so drawPath adds just the outline over the fill.
        painter.setPen(QPen(DesignTokens::cardBorder(m_dark), 1));
        painter.drawPath(path);
    }

private:
    bool m_dark;
    bool m_emphasis;
};

/// The stage label chip: small bold primary text on a primary tint.
class StageLabelChip : public QLabel {
public:
    explicit StageLabelChip(const QString &text) : QLabel(text)
    {
        setObjectName(QStringLiteral("stageLabel"));
        AppFont::setScaledFont(this, 12, QFont::Bold);
        setContentsMargins(10, 4, 10, 4);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, DesignTokens::primary());
        setPalette(palette);
        // Maximum keeps the chip no wider than its text when a layout has space to spare.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A radius of half the height gives fully round ends whatever the font scale.
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(path, withOpacity(DesignTokens::primary(), 0.12));
        // The tint has to be finished first: QLabel::paintEvent opens its own painter on this
        // widget, and two may not be active on it at once. It then draws the text over the tint.
        painter.end();
        QLabel::paintEvent(event);
    }
};

/// The stressed word and the handwriting line; the separator only while a stress is known.
class StressCursiveRow : public QWidget {
public:
    StressCursiveRow(const QString &word, bool dark)
    {
        // A long word puts its handwriting under the stress line instead of beside it.
        const bool stacked = word.size() > 16;
        // Stored, and the separator created, before the stress widget exists, because the callback
        // given to that widget reads both. The limit counts UTF-16 units: 16 stay side by side, 17
        // are stacked.
        m_stacked = stacked;
        // The cast gives both branches of the conditional the common type QBoxLayout.
        QBoxLayout *row = stacked ? static_cast<QBoxLayout *>(new QVBoxLayout(this)) : new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_separator = new QLabel(QStringLiteral("|"), this);
        QPalette sepPalette = m_separator->palette();
        sepPalette.setColor(QPalette::WindowText,
            dark ? withOpacity(ProgressiveStagePalette::white(), 0.1) : ProgressiveStagePalette::lightGreyText());
        m_separator->setPalette(sepPalette);
        WordStressWidget::Params params;
        params.word = word;
        params.fontSize = 14;
        params.textColor = DesignTokens::primary();
        params.alignment = Qt::AlignLeft;
        // m_hasStress starts as true, so a first report of true changes nothing and a first report
        // of false hides the separator. In the stacked form the separator stays hidden whatever is
        // reported.
        params.onHasStressChanged = [this](bool has) {
            if (has != m_hasStress) {
                m_hasStress = has;
                m_separator->setVisible(has && !m_stacked);
            }
        };
        auto *stress = new WordStressWidget(params, this);
        // A word too long for the card is cut at its edge rather than widening the page.
        if (stacked)
            stress->setSizePolicy(QSizePolicy::Ignored, stress->sizePolicy().verticalPolicy());
        row->addWidget(stress);
        row->addWidget(m_separator);
        m_separator->setHidden(stacked);
        auto *cursive = new QLabel(WordDetailStageWidgets::breakable(word), this);
        cursive->setObjectName(QStringLiteral("handwriting"));
        // Wrapping is needed only when stacked. The limit above equals breakable()'s default run,
        // so a word that stays on one line has received no break points.
        cursive->setWordWrap(stacked);
        QFont font(WordDetailStageWidgets::handwritingFamily());
        AppFont::setScaledFont(cursive, font, 20);
        QPalette palette = cursive->palette();
        palette.setColor(QPalette::WindowText,
            dark ? withOpacity(ProgressiveStagePalette::white(), 0.38) : ProgressiveStagePalette::lightGreyText());
        cursive->setPalette(palette);
        row->addWidget(cursive);
    }

private:
    QLabel *m_separator = nullptr;
    bool m_hasStress = true;
    bool m_stacked = false;
};

/// The explanation body that shows its first 100 characters until expanded.
class ExpandableInfoWidget : public QWidget {
public:
    explicit ExpandableInfoWidget(const QString &text) : m_text(text)
    {
        const bool dark = DesignTokens::isDark();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto *arrow = new QPushButton(this);
        arrow->setObjectName(QStringLiteral("explanationToggle"));
        arrow->setFlat(true);
        arrow->setFixedSize(32, 32);
        arrow->setCursor(Qt::PointingHandCursor);
        column->addWidget(WordDetailStageWidgets::buildCardTitleRow(
            Icons::book, dark, QStringLiteral("单词解释"), std::nullopt, arrow));
        m_body = new QLabel(this);
        m_body->setObjectName(QStringLiteral("explanationBody"));
        m_body->setWordWrap(true);
        AppFont::setScaledFont(m_body, 15);
        QPalette palette = m_body->palette();
        palette.setColor(QPalette::WindowText, withOpacity(DesignTokens::mainText(dark), 0.8));
        m_body->setPalette(palette);
        column->addWidget(m_body);
        // Sets arrow and text from m_expanded in one place, so the two cannot disagree. The lambda
        // is copied into the click handler, which is why it captures the pointers by value. Its
        // first call has to wait until m_body exists.
        const auto refresh = [this, arrow] {
            arrow->setIcon(
                AppIcon::icon(m_expanded ? Icons::expand_less : Icons::expand_more, DesignTokens::primary()));
            m_body->setText(m_expanded ? m_text : WordDetailStageWidgets::collapsedText(m_text));
        };
        refresh();
        // Passing this as the context ends the connection with the widget.
        QObject::connect(arrow, &QPushButton::clicked, this, [this, refresh] {
            m_expanded = !m_expanded;
            refresh();
        });
    }

private:
    QString m_text;
    QLabel *m_body = nullptr;
    bool m_expanded = false;
};

QCoro::Task<> stagePlayNow(std::function<void()> fn)
{
    // Adapts a plain callback to the task that the play button expects. The callback runs to its
    // end here and the task is then finished, so the button learns nothing about how long the
    // sound lasts. An empty function is allowed and does nothing.
    if (fn)
        fn();
    co_return;
}

} // namespace

QString WordDetailStageWidgets::breakable(const QString &text, int run)
{
    QString out;
    // At most one break goes before a character, so the result is never longer than twice the
    // input.
    out.reserve(text.size() * 2);
    int length = 0;
    for (const QChar ch : text) {
        // The count runs on until the next space and does not restart after a break. With run 16,
        // a 20-letter word gets a break before letters 17, 18, 19 and 20, while two 10-letter
        // words with a space between them get none. A combining mark raises the count but never
        // has a break put before it.
        if (ch.isSpace()) {
            length = 0;
        } else if (++length > run && !ch.isMark()) {
            // Before the character, so a combining stress mark stays on its vowel.
            out.append(QChar(0x200B));
        }
        out.append(ch);
    }
    return out;
}

void WordDetailStageWidgets::containWidth(QLayout *column)
{
    // Ignored drops the child's width hint, so the column alone sets its width; the vertical
    // policy is kept. Spacers and nested layouts have no widget and are skipped. Children added
    // after the call are not covered.
    for (int i = 0; i < column->count(); ++i) {
        if (QWidget *view = column->itemAt(i)->widget())
            view->setSizePolicy(QSizePolicy::Ignored, view->sizePolicy().verticalPolicy());
    }
}

QString WordDetailStageWidgets::collapsedText(const QString &text)
{
    // 100 units come back unchanged, while 101 become the first 100 plus three dots.
    return text.size() > 100 ? text.left(100) + QStringLiteral("...") : text;
}

QString WordDetailStageWidgets::handwritingFamily()
{
    // The bundled fonts are registered before the family is asked for, so callers need no set-up
    // of their own.
    HandwritingFonts::ensureRegistered();
    return HandwritingFonts::family(QStringLiteral("MarckScript"));
}

QWidget *WordDetailStageWidgets::buildProgressiveCard(QWidget *child, bool isDark, bool emphasis, QMargins padding)
{
    auto *frame = new ProgressiveCardFrame(isDark, emphasis);
    frame->setObjectName(QStringLiteral("progressiveCard"));
    auto *layout = new QVBoxLayout(frame);
    // The extra 2, 1, 2 and 6 match the inset that ProgressiveCardFrame paints with, so the
    // padding counts from the visible card edge. The default padding of 24 becomes margins of 26,
    // 25, 26 and 30.
    layout->setContentsMargins(padding.left() + 2, padding.top() + 1, padding.right() + 2, padding.bottom() + 6);
    layout->addWidget(child);
    return frame;
}

QWidget *WordDetailStageWidgets::buildStageLabel(const QString &text)
{
    return new StageLabelChip(text);
}

QWidget *WordDetailStageWidgets::buildCardTitleRow(
    IconName icon, bool isDark, const QString &title, std::optional<QColor> iconColor, QWidget *trailing)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QColor colour = iconColor.value_or(DesignTokens::primary());
    auto *badge = new GlyphIcon(icon, 18, colour, row);
    layout->addWidget(badge);
    auto *label = new QLabel(title, row);
    AppFont::setScaledFont(label, 15, QFont::DemiBold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::mainText(isDark));
    label->setPalette(palette);
    // The title takes the spare width, which pushes a trailing control to the right edge.
    layout->addWidget(label, 1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

QWidget *WordDetailStageWidgets::buildPlayButton(int size, std::function<void()> onTap)
{
    AudioPlayButton::Params params;
    params.size = size;
    // onTap is captured by value, because the button keeps this lambda long after the call has
    // returned.
    params.onTap = [onTap] { return stagePlayNow(onTap); };
    auto *button = new AudioPlayButton(params);
    button->setObjectName(QStringLiteral("playButton"));
    return button;
}

QWidget *WordDetailStageWidgets::buildWordHeader(
    bool isDark, std::function<void()> onPlay, std::function<void(const QString &)> onWordTap, const QString &word)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(buildStageLabel(QStringLiteral("单词学习")), 0, Qt::AlignLeft);
    auto *wordLabel = new ClickableWord(word, 34, true, std::move(onWordTap), true, Qt::AlignHCenter);
    wordLabel->setObjectName(QStringLiteral("headerWord"));
    wordLabel->setWordWrap(true);
    // The label is built with the plain word and then given the text with break points. Words of
    // up to 16 units come back from breakable() unchanged.
    wordLabel->setText(breakable(word));
    column->addWidget(wordLabel);
    column->addWidget(new StressCursiveRow(word, isDark), 0, Qt::AlignHCenter);
    column->addWidget(buildPlayButton(44, std::move(onPlay)), 0, Qt::AlignHCenter);
    // No padding is added here because the column already has margins of 16.
    return buildProgressiveCard(content, isDark, true, QMargins(0, 0, 0, 0));
}

QWidget *WordDetailStageWidgets::buildExpandableInfoSection(const QString &text)
{
    return new ExpandableInfoWidget(text);
}
