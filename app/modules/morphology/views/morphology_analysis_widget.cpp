/*
 * Paints one word's analysis as a card of headed sections: base forms, readings, tables, root and
 * aspect, lexemes and spelling suggestions. New inputs arrive through setInputs(), which
 * recomputes the table flags when the analysis differs and then calls rebuild(). That method
 * throws the old content away and draws it again from the stored results and the expansion state.
 * The tables block is the exception: it is detached before the old content is deleted and then
 * reused. Word taps from chips, boxes and table cells meet in _tap(), while expanding a lexeme
 * changes _expandedLexemes and queues a rebuild.
 */
#include "modules/morphology/views/morphology_analysis_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "global/services/theme_service.h"
#include "modules/morphology/views/declension_section.h"
#include "modules/morphology/views/morphology_chip.h"
#include "utils/morphology_translator.h"
#include "widgets/glyph_icon.h"
#include "widgets/wrap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// The colour goes into the label's palette at creation and does not follow the theme by itself; a
// theme change reaches these labels because rebuild() makes new ones.
QLabel *morphCardLabel(const QString &text, qreal px, int weight, const QColor &colour, bool selectable = false)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, px, weight);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Plain, case-sensitive substring search, so callers lower-case the text first. Short parts match
// inside longer names: "adj" also finds "adjf", and "noun" also finds "pronoun".
bool morphCardContainsAny(const QString &text, std::initializer_list<const char16_t *> parts)
{
    for (const char16_t *part : parts) {
        if (text.contains(QString::fromUtf16(part)))
            return true;
    }
    return false;
}

/// A rounded, lightly tinted box; a tap anywhere runs `onTap` when given.
class MorphCardBox : public QFrame {
public:
    // Without a handler the box is decoration: no hand cursor, and releases do nothing. The object
    // name is what the style sheet in restyle() selects, which keeps fill and border off the child
    // widgets.
    explicit MorphCardBox(std::function<void()> onTap = {}) : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("morphologyBox"));
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
        ThemeWatch::onThemeChanged(this, [this] { restyle(); });
        restyle();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // Qt delivers the release to the widget that was pressed, even when the pointer has left
        // it. The rect() test therefore lets a user cancel a tap by dragging out of the box.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    // The theme's colours are written into the style sheet as text, so the sheet has to be
    // composed again on each theme change. Alpha is printed with three decimals: an opacity of
    // 0.05 becomes "0.050".
    void restyle()
    {
        const bool dark = DesignTokens::isDark();
        const QColor fill = withOpacity(DesignTokens::primary(), dark ? 0.12 : 0.05);
        setStyleSheet(QStringLiteral("#morphologyBox { background: rgba(%1,%2,%3,%4); border: 1px solid %5;"
                                     " border-radius: 12px; }")
                          .arg(fill.red())
                          .arg(fill.green())
                          .arg(fill.blue())
                          .arg(fill.alphaF(), 0, 'f', 3)
                          .arg(DividerLine::css(dark)));
    }

    std::function<void()> m_onTap;
};

} // namespace

MorphologyAnalysisWidget::MorphologyAnalysisWidget(Analysis analysisResult, RootAspect rootAspectResult,
    std::function<void(const QString &)> onWordTap, QWidget *parent)
    : QWidget(parent), m_analysis(std::move(analysisResult)), m_root(std::move(rootAspectResult)),
      m_onWordTap(std::move(onWordTap)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("MorphologyAnalysisWidget"));
    m_layout->setContentsMargins(16, 16, 16, 16);
    // Created once and kept for later rebuilds. The handler goes through _tap() and not straight
    // to the callback, so a callback replaced in setInputs() applies to the table cells without
    // telling them.
    m_tables = new DeclensionSection([this](const QString &word) { _tap(word); });
    // Has to come before rebuild(), which reads the flags set here to decide whether the tables
    // block is placed.
    _updateCachedData();
    rebuild();
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
}

void MorphologyAnalysisWidget::setInputs(
    Analysis analysisResult, RootAspect rootAspectResult, std::function<void(const QString &)> onWordTap)
{
    // Compared before the moves, because afterwards m_analysis already holds the new input. The
    // table flags come from the analysis, so a new root reading or callback alone needs just the
    // repaint.
    const bool sameResult = analysisResult == m_analysis;
    m_analysis = std::move(analysisResult);
    m_root = std::move(rootAspectResult);
    m_onWordTap = std::move(onWordTap);
    if (!sameResult)
        _updateCachedData();
    rebuild();
}

// With no settings controller registered the answer is false and the root section stays out.
bool MorphologyAnalysisWidget::_shouldShowRootAnalysis()
{
    StudySettingsController *settings = fw::Container::instance().tryFind<StudySettingsController>();
    return settings && settings->isRootAnalysisEnabled();
}

// Decides which tables the card may show. A flag needs both a matching part of speech and the
// table itself, so a loose name match without table data shows nothing.
void MorphologyAnalysisWidget::_updateCachedData()
{
    ++m_cacheUpdates;
    ThemeService *theme = fw::Container::instance().tryFind<ThemeService>();
    _isDarkMode = theme && theme->isDarkMode();
    _hasNounDeclension = _hasAdjectiveDeclension = _hasVerbConjugation = false;
    if (m_analysis) {
        const ComprehensiveChangesData &changes = m_analysis->analysis.comprehensiveChanges;
        // The tags of all readings count along with the primary part of speech, so a word whose
        // secondary reading is a verb can still get its conjugation table.
        QStringList parts{ m_analysis->primaryPos, changes.pos };
        for (const PosTag &tag : m_analysis->analysis.posTagging.posTags) {
            if (!tag.pos.isEmpty())
                parts.append(tag.pos);
        }
        // The comma keeps a name from matching across two neighbouring tags, as no searched part
        // contains one. Example: "ADJF" and "NOUN" become "adjf,noun", which is both
        // adjective-like and noun-like.
        const QString text = parts.join(QLatin1Char(',')).toLower();
        const bool nounLike = morphCardContainsAny(
            text, { u"noun", u"名词", u"существительное", u"subst", u"npro", u"adpro", u"pro", u"pron", u"местоим" });
        const bool adjectiveLike
            = morphCardContainsAny(text, { u"adj", u"形容词", u"прил", u"adjf", u"adjs", u"comp", u"supr" });
        const bool verbLike
            = morphCardContainsAny(text, { u"verb", u"动词", u"глаг", u"infn", u"prtf", u"grnd", u"prts" });
        // A declension table without cells counts as absent. The verb flag below asks just for the
        // table's presence.
        _hasNounDeclension = nounLike && changes.nounDeclension && !changes.nounDeclension->cells.isEmpty();
        _hasAdjectiveDeclension
            = adjectiveLike && changes.adjectiveDeclension && !changes.adjectiveDeclension->cells.isEmpty();
        _hasVerbConjugation = verbLike && changes.verbConjugation.has_value();
    }
    _styles = MorphologyAnalysisStyles(_isDarkMode);
}

void MorphologyAnalysisWidget::_tap(const QString &word) const
{
    // Calling an empty std::function throws, so a card made without a callback ignores taps.
    if (m_onWordTap)
        m_onWordTap(word);
}

// Also records the text in m_headings, which rebuild() clears first; the list thus follows the
// headings added in the current pass, from top to bottom, starting with the card title.
void MorphologyAnalysisWidget::_addHeading(QVBoxLayout *column, const QString &text)
{
    m_headings.append(text);
    QLabel *heading = morphCardLabel(text, 15, QFont::Bold, DesignTokens::mainText(DesignTokens::isDark()));
    heading->setObjectName(QStringLiteral("morphologyHeading"));
    column->addSpacing(6);
    column->addWidget(heading);
}

QWidget *MorphologyAnalysisWidget::_chips(const QStringList &words, bool selectable)
{
    auto *row = new WrapRow(8, 8);
    for (const QString &word : words)
        row->addWidget(new MorphologyChip(
            word, MorphologyChip::Look::word, [this, word] { _tap(word); }, selectable));
    return row;
}

QWidget *MorphologyAnalysisWidget::_readings()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const bool dark = DesignTokens::isDark();
    // One box per reading, with no merging: a word with two readings appears twice, each time with
    // its own grammemes.
    for (const PosTag &tag : m_analysis->analysis.posTagging.posTags) {
        const QString word = tag.word;
        auto *item = new MorphCardBox([this, word] { _tap(word); });
        auto *inner = new QVBoxLayout(item);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->setSpacing(6);
        QLabel *label = morphCardLabel(word, 15, QFont::DemiBold, DesignTokens::mainText(dark), true);
        label->setObjectName(QStringLiteral("readingWord"));
        inner->addWidget(label);
        // A reading without grammemes gets no chip row, which would otherwise leave an empty gap
        // under the word.
        if (!tag.grammemes.isEmpty()) {
            auto *chips = new WrapRow(6, 6);
            for (const QString &g : tag.grammemes)
                chips->addWidget(
                    new MorphologyChip(MorphologyTranslator::translateGrammeme(g), MorphologyChip::Look::small));
            inner->addWidget(chips);
        }
        column->addWidget(item);
    }
    return box;
}

// Builds up to two boxes: root and stem, then the aspect. A reading without an aspect ends after
// the first box, and the pair is drawn only inside the aspect box.
QWidget *MorphologyAnalysisWidget::_rootAspect(const RootAspectAnalysis &reading)
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *rootBox = new MorphCardBox;
    auto *rows = new QVBoxLayout(rootBox);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->addWidget(morphCardLabel(
        QStringLiteral(u"词根: ") + reading.root, 14, QFont::Normal, DesignTokens::mainText(dark), true));
    rows->addWidget(morphCardLabel(
        QStringLiteral(u"词干: ") + reading.stem, 14, QFont::Normal, DesignTokens::mainText(dark), true));
    column->addWidget(rootBox);
    if (!reading.aspect)
        return box;
    auto *aspectBox = new MorphCardBox;
    auto *inner = new QVBoxLayout(aspectBox);
    inner->setContentsMargins(12, 10, 12, 10);
    inner->addWidget(
        morphCardLabel(QStringLiteral(u"当前动词体"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    // An aspect that is present but has no display name is shown as unknown instead of as an empty
    // line.
    const QString name = reading.aspectName().isEmpty() ? QStringLiteral(u"未知") : reading.aspectName();
    inner->addWidget(morphCardLabel(name, 15, QFont::DemiBold, DesignTokens::primary()));
    if (reading.aspectPair) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(DividerLine::css(dark)));
        inner->addWidget(line);
        inner->addWidget(
            morphCardLabel(QStringLiteral(u"配对体"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
        const AspectPair pair = *reading.aspectPair;
        // Only "perf" is read as perfective; any other value, an empty one included, is labelled
        // imperfective.
        const QString pairName
            = pair.aspect == QLatin1String("perf") ? QStringLiteral(u"完成体") : QStringLiteral(u"未完成体");
        auto *link = new QWidget;
        auto *linkRow = new QHBoxLayout(link);
        linkRow->setContentsMargins(0, 0, 0, 0);
        auto *chip = new MorphologyChip(pairName + QStringLiteral(": ") + pair.word, MorphologyChip::Look::word,
            [this, word = pair.word] { _tap(word); });
        chip->setObjectName(QStringLiteral("aspectPairLink"));
        linkRow->addWidget(chip);
        linkRow->addWidget(new GlyphIcon(Icons::search, 16, DesignTokens::primary()));
        linkRow->addStretch(1);
        inner->addWidget(link);
    }
    column->addWidget(aspectBox);
    return box;
}

// Merges lexemes that share a word and lists each one's distinct forms. For a word with 2 forms,
// another word, then the first word again with 5 forms, the result is the first word with the 5
// forms, then the other word.
QList<QPair<QString, QStringList>> MorphologyAnalysisWidget::groupedLexemes(const QList<Lexeme> &lexemes)
{
    // QHash has no stable order, so the order of first appearance is kept separately.
    QStringList order;
    // The pointers refer into `lexemes`, which stays unchanged for the whole call; they must not
    // outlive it.
    QHash<QString, const Lexeme *> kept;
    for (const Lexeme &lexeme : lexemes) {
        auto it = kept.find(lexeme.word);
        // On a repeated word the entry with more forms wins, and a tie keeps the earlier one. The
        // sizes compared are the raw ones, before duplicate forms are dropped.
        if (it == kept.end()) {
            order.append(lexeme.word);
            kept.insert(lexeme.word, &lexeme);
        } else if (lexeme.lexemeForms.size() > (*it)->lexemeForms.size()) {
            *it = &lexeme;
        }
    }
    QList<QPair<QString, QStringList>> out;
    for (const QString &word : order) {
        QStringList forms;
        for (const LexemeForm &form : kept.value(word)->lexemeForms) {
            // Different grammatical forms are often spelled alike; each spelling is listed once,
            // at its first position.
            if (!forms.contains(form.word))
                forms.append(form.word);
        }
        out.append({ word, forms });
    }
    return out;
}

QWidget *MorphologyAnalysisWidget::_lexemes()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const auto &[word, forms] : groupedLexemes(m_analysis->analysis.stemLexeme.lexemes)) {
        // Expansion is remembered by word, so it survives the rebuild that a tap causes. A word
        // not yet tapped starts collapsed.
        const bool expanded = _expandedLexemes.value(word, false);
        // A named copy for the handlers, which run long after the loop; a C++17 lambda cannot
        // directly capture a structured binding.
        const QString lexemeWord = word;
        auto *header = new MorphCardBox([this, lexemeWord] {
            _expandedLexemes[lexemeWord] = !_expandedLexemes.value(lexemeWord, false);
            _rebuildLater();
        });
        header->setObjectName(QStringLiteral("morphologyBox"));
        header->setProperty("lexeme", word);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(morphCardLabel(word, 15, QFont::DemiBold, DesignTokens::mainText(dark), true), 1);
        // Counts all distinct forms, including those hidden while collapsed.
        auto *badge = new MorphologyChip(
            QString::number(forms.size()) + QStringLiteral(u" 个词形"), MorphologyChip::Look::small);
        badge->setObjectName(QStringLiteral("lexemeBadge"));
        row->addWidget(badge);
        row->addWidget(
            new GlyphIcon(expanded ? Icons::expand_less : Icons::expand_more, 20, DesignTokens::secondaryText(dark)));
        column->addWidget(header);
        if (forms.isEmpty())
            continue;
        // mid() stops at the end of the list, so a lexeme with at most collapsedForms forms shows
        // all of them in either state.
        const QStringList shown = expanded ? forms : forms.mid(0, collapsedForms);
        column->addWidget(_chips(shown, false));
        // Drawn only when forms are really hidden. With collapsedForms + 3 forms the line below
        // announces 3 more.
        if (!expanded && forms.size() > collapsedForms) {
            auto *more = new MorphCardBox([this, lexemeWord] {
                // Sets the state instead of toggling it, so a second tap before the rebuild cannot
                // collapse the list again.
                _expandedLexemes[lexemeWord] = true;
                _rebuildLater();
            });
            // The style sheet selects "#morphologyBox", so under this other name the box has
            // neither fill nor border and looks like a plain line of text.
            more->setObjectName(QStringLiteral("moreFormsBox"));
            auto *moreRow = new QHBoxLayout(more);
            moreRow->setContentsMargins(4, 2, 4, 2);
            moreRow->addWidget(new GlyphIcon(Icons::expand_more, 16, _styles.moreFormsIconColor()));
            QLabel *line = morphCardLabel(QStringLiteral(u"还有 ") + QString::number(forms.size() - collapsedForms)
                    + QStringLiteral(u" 个词形，点击展开查看全部"),
                12, QFont::Normal, DesignTokens::secondaryText(dark));
            QFont italic = line->font();
            italic.setItalic(true);
            AppFont::setScaledFont(line, italic, 12);
            line->setObjectName(QStringLiteral("moreFormsLine"));
            // Limits the line to two text rows plus 2 pixels: a line spacing of 15 gives 32. It
            // has to follow the font change, since the metrics come from the label's current font.
            line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
            moreRow->addWidget(line, 1);
            column->addWidget(more);
        }
    }
    return box;
}

// The timer is bound to this widget, so a pending rebuild is dropped if the card is destroyed
// first. Handlers change _expandedLexemes before calling this, and the rebuild reads the state as
// it is by then.
void MorphologyAnalysisWidget::_rebuildLater()
{
    // A tap rebuilds after its own event: the tapped box is part of what goes.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

// Draws the whole card anew and deletes the old content at once, so it must not be called from an
// event handler of one of the boxes inside; those use _rebuildLater().
void MorphologyAnalysisWidget::rebuild()
{
    m_headings.clear();
    m_showsTables = false;
    // Taken out before the delete, because a parent destroys its children. Keeping the block lets
    // it reuse its form cells at the same places in the tables.
    if (m_tables)
        m_tables->setParent(nullptr);
    delete m_content;
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const bool dark = DesignTokens::isDark();

    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::psychology, 22, DesignTokens::primary()));
    QLabel *title = morphCardLabel(QStringLiteral(u"形态学分析"), 17, QFont::Bold, DesignTokens::mainText(dark));
    m_headings.append(title->text());
    header->addWidget(title, 1);
    column->addLayout(header);

    // Without an analysis the card is just its title row; a root reading alone is not drawn.
    // Inside, each section is skipped together with its heading when it has no data.
    if (m_analysis) {
        const SmartAnalysisResult &a = *m_analysis;
        if (!a.primaryPos.isEmpty()) {
            auto *row = new QHBoxLayout;
            auto *chip
                = new MorphologyChip(MorphologyTranslator::translatePos(a.primaryPos), MorphologyChip::Look::tag);
            chip->setObjectName(QStringLiteral("primaryPosChip"));
            row->addWidget(chip);
            row->addStretch(1);
            column->addLayout(row);
        }
        if (!a.analysis.normalForms.normalForms.isEmpty()) {
            _addHeading(column, QStringLiteral(u"单词原形"));
            column->addWidget(_chips(a.analysis.normalForms.normalForms, true));
        }
        if (!a.analysis.posTagging.posTags.isEmpty()) {
            _addHeading(column, QStringLiteral(u"词性标注"));
            column->addWidget(_readings());
        }
        if (_hasNounDeclension || _hasAdjectiveDeclension || _hasVerbConjugation) {
            // The block is filled only when it is going to be placed; otherwise it keeps its
            // former tables, unseen.
            m_tables->setAnalysisResult(a);
            m_showsTables = true;
            column->addWidget(m_tables);
        }
        // The setting is read at each rebuild, so a change to it shows at the next one. Only the
        // first root reading is drawn.
        if (_shouldShowRootAnalysis() && m_root && !m_root->rootAnalysis.isEmpty()) {
            _addHeading(column, QStringLiteral(u"词根分析"));
            column->addWidget(_rootAspect(m_root->rootAnalysis.first()));
        }
        if (!a.analysis.stemLexeme.lexemes.isEmpty()) {
            _addHeading(column, QStringLiteral(u"词干词族"));
            column->addWidget(_lexemes());
        }
        if (!a.analysis.spellCheck.suggestions.isEmpty()) {
            _addHeading(column, QStringLiteral(u"拼写建议"));
            column->addWidget(_chips(a.analysis.spellCheck.suggestions, false));
        }
    }
    // An unplaced tables block still needs an owner: as a child of the content it is destroyed
    // with the card, and the next rebuild detaches it again.
    if (m_tables && !m_tables->parent())
        m_tables->setParent(m_content);
    // A child outside the layout has no managed position and would paint over the other sections,
    // hence the hide.
    if (m_tables && m_tables->parent() == m_content && column->indexOf(m_tables) < 0)
        m_tables->hide();
    // The finished content joins the card last; this call also makes the card its parent.
    m_layout->addWidget(m_content);
}
