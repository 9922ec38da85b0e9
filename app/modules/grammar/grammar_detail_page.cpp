/*
 * Shows one grammar topic at a time as a scrollable page and lets the reader turn to the
 * neighbouring topic by drag, sideways wheel or keys. The page keeps just an index into the
 * controller's topic list. Each of those inputs ends in setCurrentIndex, which clamps the index
 * and rebuilds the widgets from the topic found there. Example sentences are first cut into spans,
 * then turned into a rich-text label whose links carry span numbers, so a tapped word can be
 * looked up. Reading aloud goes through one speech player shared by all pages and created on first
 * use. Without a controller or topics the page shows a plain empty state.
 */
#include "modules/grammar/grammar_detail_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "global/services/speech_playback.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_palette.h"
#include "modules/grammar/grammar_test_page.h"
#include "utils/toast_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/wrap_label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

namespace GK = PhoneticsKit;
namespace GP = GrammarPalette;

/// The topic's title with the difficulty pill beside it, or under it where the column is too
/// narrow for the pill beside the title's longest word: a word is never broken to make room.
class TitleWithPill : public QWidget {
public:
    // Space in pixels between title and pill, used sideways when they share a row and downwards
    // when the pill sits below.
    static constexpr int gap = 8;

    // Takes both widgets as children but gives them no layout: resizeEvent places them by hand.
    // The size policy must announce height-for-width, or a surrounding layout would not ask
    // heightForWidth and a wrapped title could be cut off.
    TitleWithPill(QLabel *title, QWidget *pill) : m_title(title), m_pill(pill)
    {
        title->setParent(this);
        pill->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Decides between the two arrangements for a given width. With a longest word of 120, a pill
    // of 100 and the gap of 8, the pill stays beside the title from 228 pixels up; at 227 it moves
    // below.
    bool pillBeside(int width) const { return longestWord() + gap + m_pill->sizeHint().width() <= width; }

    bool hasHeightForWidth() const override { return true; }
    // Must use the same arithmetic as resizeEvent. Beside the pill the row is as tall as the
    // taller of the two; stacked, the heights and the gap add up. If the two methods disagreed,
    // the children would overlap or leave a hole.
    int heightForWidth(int width) const override
    {
        const QSize pill = m_pill->sizeHint();
        if (pillBeside(width))
            return std::max(m_title->heightForWidth(width - gap - pill.width()), pill.height());
        return m_title->heightForWidth(width) + gap + pill.height();
    }
    // The preferred size is the one-row form; narrower widths are handled by heightForWidth.
    QSize sizeHint() const override
    {
        const QSize title = m_title->sizeHint();
        const QSize pill = m_pill->sizeHint();
        return { title.width() + gap + pill.width(), std::max(title.height(), pill.height()) };
    }
    // The narrowest width at which neither the longest word nor the pill is cut, which is the
    // stacked form. The height is left at 0 because the real one depends on the width.
    QSize minimumSizeHint() const override { return { std::max(longestWord(), m_pill->sizeHint().width()), 0 }; }

protected:
    // Places the children for the actual width. Beside, the pill is flush right and the title
    // wraps in what is left; stacked, the title gets the full width and the pill starts at the
    // left edge beneath it.
    void resizeEvent(QResizeEvent *) override
    {
        const QSize pill = m_pill->sizeHint();
        if (pillBeside(width())) {
            const int titleWidth = width() - gap - pill.width();
            m_title->setGeometry(0, 0, titleWidth, m_title->heightForWidth(titleWidth));
            m_pill->setGeometry(width() - pill.width(), 0, pill.width(), pill.height());
        } else {
            const int titleHeight = m_title->heightForWidth(width());
            m_title->setGeometry(0, 0, width(), titleHeight);
            m_pill->setGeometry(0, titleHeight + gap, pill.width(), pill.height());
        }
    }
    // With no layout installed, Qt posts a LayoutRequest here when a visible child's size hint
    // changes. Passing it on with updateGeometry is what makes the outer layout ask for the new
    // height.
    bool event(QEvent *event) override
    {
        // The title's size follows the font step: the row is measured again.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

private:
    // Width the label needs to show its widest space-separated word unbroken. The label's margin
    // counts on both sides along with its contents margins, and the extra pixel gives slack
    // against rounding. An empty title yields just the margins plus one.
    int longestWord() const
    {
        const QFontMetrics metrics(m_title->font());
        int longest = 0;
        for (const QString &word : m_title->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longest = std::max(longest, metrics.horizontalAdvance(word));
        const QMargins margins = m_title->contentsMargins();
        return longest + margins.left() + margins.right() + 2 * m_title->margin() + 1;
    }

    QLabel *m_title;
    QWidget *m_pill;
};

// Fingers and trackpads: a drag this far sideways, or this much sideways wheel, turns the page.
constexpr int kDetailSwipePx = 80;
// Qt reports wheel angles in eighths of a degree, so 120 is 15 degrees, one notch of a common
// mouse wheel. Trackpads send smaller steps, which are added up until they reach this.
constexpr int kDetailWheelStep = 120;
// After a wheel turn, further sideways wheel events are swallowed for this long, so the run-out of
// one swipe does not turn several pages.
constexpr qint64 kDetailWheelPauseMs = 350;

// Holds the player shared by all detail pages. It is returned by reference so that callers can
// fill or replace it, and it is null until the first playback or until a test sets one.
std::shared_ptr<SpeechPlayback> &detailSpeech()
{
    static std::shared_ptr<SpeechPlayback> speech;
    return speech;
}

// Matches one unbroken run of Russian letters. The letter ё is listed by itself because its code
// point lies outside the range а-я. The static keeps the pattern from being compiled for each
// sentence.
const QRegularExpression &detailRerorRun()
{
    static const QRegularExpression re(QStringLiteral("[а-яё]+"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Wraps playback as a task, the form the button's tap handler returns. The text is taken by value
// so the coroutine owns its copy. The task ends once speech has been started, not when it has been
// spoken.
QCoro::Task<> detailSpeak(QString text)
{
    GrammarDetailPage::_playExampleAudio(text);
    co_return;
}

// Builds an empty card and hands its layout back through v, so the caller's pointer is
// overwritten. The layout belongs to the card, and the card has no parent until the caller adds it
// to one.
QWidget *detailCard(bool dark, QVBoxLayout *&v, int margin = 18)
{
    auto *card = new GK::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    v = new QVBoxLayout(card);
    v->setContentsMargins(margin, margin, margin, margin);
    v->setSpacing(10);
    return card;
}

} // namespace

GrammarDetailPage::GrammarDetailPage(QString id, QWidget *parent) : GrammarView(parent)
{
    setObjectName(QStringLiteral("GrammarDetailPage"));
    // Lets the page take keyboard focus by click or Tab; keyPressEvent depends on it.
    setFocusPolicy(Qt::StrongFocus);
    if (m_controller) {
        const QList<GrammarTopic> &all = m_controller->topics.value();
        // The first topic with the id wins. An id that is not found leaves _currentIndex at its
        // initial value, and build() later clamps that into the list.
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].id == id) {
                _currentIndex = i;
                break;
            }
        }
        fw::bindView(this, { m_controller->topics.notifier() }, [this] { scheduleRebuild(); });
        watchController();
    }
    // Presses and wheel events go to whichever child lies under the pointer, so a filter on the
    // page alone would miss them. The application-wide filter sees them all, and eventFilter sorts
    // out those that belong to this page.
    qApp->installEventFilter(this);
    // Comes after the id lookup because build() reads _currentIndex.
    rebuild();
}

GrammarDetailPage::~GrammarDetailPage()
{
    // Taken off while the page is still whole, before the base destructors bring down the child
    // widgets.
    qApp->removeEventFilter(this);
}

// Replaces the player for all detail pages, not just one. Setting null makes the next playback
// create the regular one again.
void GrammarDetailPage::setSpeechForTests(std::shared_ptr<SpeechPlayback> speech)
{
    detailSpeech() = std::move(speech);
}

// A single Russian letter anywhere is enough for "ru", so a sentence mixing Russian and Chinese is
// read as Russian. Text with none, including digits or punctuation alone, gives "zh".
QString GrammarDetailPage::exampleLanguage(const QString &text)
{
    return text.contains(detailRerorRun()) ? QStringLiteral("ru") : QStringLiteral("zh");
}

void GrammarDetailPage::_playExampleAudio(const QString &text)
{
    std::shared_ptr<SpeechPlayback> &speech = detailSpeech();
    // The player is created on the first request, so opening a page without playing anything costs
    // nothing. A player set by a test is kept.
    if (!speech)
        speech = makeHybridSpeechPlayback();
    fw::fireAndForget(speech->speak(text, exampleLanguage(text), std::nullopt),
        QStringLiteral("GrammarDetailPage _playExampleAudio"));
}

// The callers pass the current index plus or minus one without checking the ends and rely on the
// clamp here. With 69 topics, a step forward from index 68 asks for 69, is clamped back to 68, and
// returns before any rebuild.
void GrammarDetailPage::setCurrentIndex(int index)
{
    if (!m_controller)
        return;
    const int count = int(m_controller->topics.size());
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == _currentIndex)
        return;
    _currentIndex = index;
    rebuild();
}

// --- spans ----------------------------------------------------------------------------------------

QList<GrammarDetailPage::Span> GrammarDetailPage::_buildHighlightedSpans(
    const QString &text, const QStringList &highlights)
{
    // With nothing to mark, the text comes back as one plain span, even when it is empty.
    if (highlights.isEmpty() || text.isEmpty())
        return { Span{ text } };
    QList<Span> out;
    QString remaining = text;
    // Highlights are looked up in list order, each one only in the text after the previous match,
    // and each is marked once at most. For "a b c" with the list "c", "a", the result is plain "a
    // b " and marked "c"; "a" is then searched in an empty rest and skipped.
    for (const QString &h : highlights) {
        if (h.isEmpty())
            continue;
        const qsizetype at = remaining.indexOf(h);
        if (at < 0)
            continue;
        if (at > 0)
            out << Span{ remaining.left(at) };
        out << Span{ h, true };
        // Dropping the matched part keeps spans from overlapping, so joining them in order gives
        // the text back unchanged.
        remaining = remaining.mid(at + h.size());
    }
    if (!remaining.isEmpty())
        out << Span{ remaining };
    return out;
}

QList<GrammarDetailPage::Span> GrammarDetailPage::_buildClickableHighlightedText(
    const QString &sentence, const QStringList &highlights)
{
    // Cuts the sentence into Russian words, which become links, and the stretches between them,
    // which do not. "Я читаю книгу." with the highlight "читаю" gives six spans: "Я", a space,
    // "читаю" marked, a space, "книгу" and the full stop.
    QRegularExpressionMatchIterator it = detailRerorRun().globalMatch(sentence);
    if (!it.hasNext())
        return _buildHighlightedSpans(sentence, highlights);
    QList<Span> out;
    qsizetype previousEnd = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The stretch before this word can still hold highlights in other scripts, so it goes
        // through the plain splitter. Each stretch is searched with the whole highlight list
        // afresh.
        if (m.capturedStart() > previousEnd)
            out += _buildHighlightedSpans(sentence.mid(previousEnd, m.capturedStart() - previousEnd), highlights);
        const QString run = m.captured();
        // A word is marked only if a highlight equals it exactly, letter case included; a
        // highlight that is merely part of the word does not count.
        out << Span{ run, highlights.contains(run), true };
        previousEnd = m.capturedEnd();
    }
    // Whatever follows the last word, often just punctuation, would otherwise be lost from the
    // sentence.
    if (previousEnd < sentence.size())
        out += _buildHighlightedSpans(sentence.mid(previousEnd), highlights);
    return out;
}

// Turns spans into one wrapping rich-text label. A clickable word's link holds the span's position
// in the list, so in the six-span example "читаю" has the link "2", and a tap leads back to
// spans[2].
QLabel *GrammarDetailPage::_buildHighlightedLabel(const QList<Span> &spans, qreal px)
{
    const bool dark = DesignTokens::isDark();
    const QString base = GK::css(DesignTokens::mainText(dark));
    const QString primary = GK::css(DesignTokens::primary());
    const QString mark = GK::css(GK::tint(DesignTokens::primary(), 0.3));
    QString html;
    for (int i = 0; i < spans.size(); ++i) {
        const Span &s = spans[i];
        // The text is put into HTML, so characters such as < and & must be escaped to appear as
        // written.
        const QString text = s.text.toHtmlEscaped();
        QString style = s.highlighted
            ? QStringLiteral("font-weight:700; background-color:%1; color:%2;").arg(mark, base)
            : QStringLiteral("color:%1;").arg(base);
        if (s.word) {
            // A marked word keeps its highlight colours even as a link; other words take the
            // primary colour to show that they can be tapped.
            if (!s.highlighted)
                style = QStringLiteral("color:%1; font-weight:600;").arg(primary);
            // Style and text are filled in by one arg call, which replaces both in a single pass.
            // With separate calls, a percent sign and digit in an earlier value could be taken for
            // a placeholder.
            html += QStringLiteral("<a href=\"%1\" style=\"%2 text-decoration:underline;\">%3</a>")
                        .arg(i)
                        .arg(style, text);
        } else {
            html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
        }
    }
    auto *label = new WrapLabel;
    label->setObjectName(QStringLiteral("grammarExampleSentence"));
    OutsideText::useAppMarkup(label);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QFont font = AppFont::font(px, QFont::Bold);
    QStringList families = font.families();
    // Roboto goes in front and the app's own families stay behind it as fallback for glyphs it
    // lacks.
    families.prepend(QStringLiteral("Roboto"));
    font.setFamilies(families);
    AppFont::setScaledFont(label, font, px);
    label->setText(html);
    label->setAccessibleName(QString());
    // The description is the sentence joined from its spans, so assistive tools have it without
    // the markup.
    QString plain;
    for (const Span &s : spans)
        plain += s.text;
    label->setAccessibleDescription(plain);
    // The spans are captured by value because the list passed in may be gone by the time of a
    // click. The label is the context object, so the connection ends with it. A link that is not a
    // valid position is ignored.
    QObject::connect(label, &QLabel::linkActivated, label, [spans](const QString &link) {
        bool ok = false;
        const int at = link.toInt(&ok);
        if (ok && at >= 0 && at < spans.size())
            WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(spans[at].text);
    });
    return label;
}

// --- frame ----------------------------------------------------------------------------------------

QWidget *GrammarDetailPage::build()
{
    // Builds the whole page anew from the controller's current topics. The empty state comes first
    // because everything after it indexes into the list.
    const bool dark = DesignTokens::isDark();
    if (!m_controller || m_controller->topics.value().isEmpty()) {
        auto *host = new QWidget;
        auto *v = new QVBoxLayout(host);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(AppBarFactory::standard(QStringLiteral("语法详情")));
        QLabel *none
            = GrammarKit::label(QStringLiteral("暂无语法知识点"), 16, QFont::Normal, DesignTokens::secondaryText(dark));
        none->setObjectName(QStringLiteral("grammarDetailEmpty"));
        none->setAlignment(Qt::AlignCenter);
        v->addWidget(none, 1);
        return new AppBackground(host);
    }
    const QList<GrammarTopic> &all = m_controller->topics.value();
    // The list may have become shorter since the last build, so the index is brought back into
    // range before it is used.
    _currentIndex = std::clamp(_currentIndex, 0, int(all.size()) - 1);
    const GrammarTopic &topic = all[_currentIndex];
    // The handler below can run long after this method returns, when the reference to the topic
    // may no longer hold, so it captures a copy of the id.
    const QString id = topic.id;
    auto *quiz = new UnifiedAppBarButton(
        Icons::quiz, [this, id] { openTest(id); }, QStringLiteral("开始测试"));
    quiz->setObjectName(QStringLiteral("grammarDetailTestButton"));
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Shows a one-based position, such as "1/69" for index 0. The title is filled in last so that
    // a percent sign in it is not taken for a placeholder.
    v->addWidget(AppBarFactory::standard(
        QStringLiteral("%1/%2 %3").arg(_currentIndex + 1).arg(all.size()).arg(topic.title), { quiz }));
    QWidget *pager = _buildContent(topic);
    pager->setObjectName(QStringLiteral("grammarDetailPager"));
    v->addWidget(pager, 1);
    return new AppBackground(host);
}

// The route builder captures the id by value because it may run after the caller's string is gone.
// The page does not wait for the test to finish.
void GrammarDetailPage::openTest(const QString &topicId)
{
    auto pushed = fw::Navigator::instance().to(
        [topicId](const fw::RouteContext &) -> QWidget * { return new GrammarTestPage(topicId); });
    fw::fireAndForget(std::move(pushed), QStringLiteral("GrammarDetailPage openTest"));
}

bool GrammarDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    // Events from the whole application arrive here. Those for objects that are not widgets, for
    // hidden pages, and for widgets outside this page or in another window pass through untouched.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !isVisible() || (w != this && !isAncestorOf(w)) || w->window() != window())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Just notes where a possible drag begins. The press still reaches the widget below, so
        // ordinary clicks keep working.
        if (e->button() == Qt::LeftButton) {
            m_dragStart = e->globalPosition().toPoint();
            m_dragging = true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_dragging || e->button() != Qt::LeftButton)
            break;
        // Cleared before the distance is checked. A release that Qt passes on from a child to its
        // parents comes through this filter again, and must not turn the page twice.
        m_dragging = false;
        const QPoint d = e->globalPosition().toPoint() - m_dragStart;
        // The drag must be long enough and more than twice as wide as it is high. A move of (-100,
        // 30) turns to the next topic; (-100, 50) does not, since 100 is not greater than 100.
        if (std::abs(d.x()) >= kDetailSwipePx && std::abs(d.x()) > 2 * std::abs(d.y())) {
            const int next = _currentIndex + (d.x() < 0 ? 1 : -1);
            // Turning rebuilds the page and may delete the very widget this event is meant for, so
            // it waits for the next event-loop turn. With the page as context, the call is dropped
            // if the page is gone by then.
            QMetaObject::invokeMethod(
                this, [this, next] { setCurrentIndex(next); }, Qt::QueuedConnection);
            // Swallowing the release keeps a drag that ends on a link or button from counting as a
            // click.
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        const QPoint delta = e->angleDelta();
        // Mostly vertical movement is left to the scroll areas, and so is an exact diagonal.
        if (std::abs(delta.x()) <= std::abs(delta.y()))
            break;
        // These two are static, so the pause and the running sum are shared by all detail pages.
        // The timer is invalid until the first turn, which is why that is tested before the
        // elapsed time.
        static QElapsedTimer lastTurn;
        static int accumulated = 0;
        if (lastTurn.isValid() && lastTurn.elapsed() < kDetailWheelPauseMs)
            return true;
        // Small steps add up: -50, -50 and -30 make -130, which passes the threshold and turns to
        // the next topic, while a positive sum turns back. The sum then restarts at 0, so the
        // surplus of 10 is not carried over.
        accumulated += delta.x();
        if (std::abs(accumulated) >= kDetailWheelStep) {
            const int next = _currentIndex + (accumulated < 0 ? 1 : -1);
            accumulated = 0;
            lastTurn.start();
            QMetaObject::invokeMethod(
                this, [this, next] { setCurrentIndex(next); }, Qt::QueuedConnection);
        }
        // Sideways movement is consumed even below the threshold, so it does not scroll the
        // content underneath as well.
        return true;
    }
    default:
        break;
    }
    return false;
}

void GrammarDetailPage::keyPressEvent(QKeyEvent *event)
{
    // Right and Page Down go forward, Left and Page Up go back. The keys count as handled even at
    // the first or last topic, where setCurrentIndex changes nothing.
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown) {
        setCurrentIndex(_currentIndex + 1);
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp) {
        setCurrentIndex(_currentIndex - 1);
        return;
    }
    GrammarView::keyPressEvent(event);
}

// --- one topic ------------------------------------------------------------------------------------

QWidget *GrammarDetailPage::_buildContent(const GrammarTopic &topic)
{
    // Wide pages get two panes that scroll independently, sharing the width 2 to 3, so 1000 pixels
    // become about 400 and 600. Narrow pages stack the same sections in one scrolling column, with
    // the action buttons at the end.
    if (isWide()) {
        const bool dark = DesignTokens::isDark();
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(makeTransparentScrollArea(_buildTopicInfo(topic)), 2);
        auto *pane = new GK::Box(GP::paneTint(dark), 0);
        auto *line = new QFrame;
        line->setFixedWidth(1);
        // A plain widget paints its palette's window colour only with this switched on; without it
        // the dividing line would not show its colour.
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, DesignTokens::divider(dark));
        line->setPalette(pal);
        auto *ph = new QHBoxLayout(pane);
        ph->setContentsMargins(0, 0, 0, 0);
        ph->setSpacing(0);
        ph->addWidget(line);
        ph->addWidget(makeTransparentScrollArea(_buildExamplesAndRules(topic)), 1);
        h->addWidget(pane, 3);
        return row;
    }
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(20);
    v->addWidget(_buildTopicHeader(topic));
    v->addWidget(_buildKeyPoints(topic));
    v->addWidget(_buildRulesSection(topic));
    v->addWidget(_buildExamplesSection(topic));
    v->addWidget(_buildActionButtons(topic));
    // The stretch takes up spare height, so short content stays at the top instead of being spread
    // out.
    v->addStretch(1);
    return makeTransparentScrollArea(column);
}

// Left pane of the wide form. The action buttons sit here, so scrolling through rules and examples
// on the right does not move them.
QWidget *GrammarDetailPage::_buildTopicInfo(const GrammarTopic &topic)
{
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    const int margin = int(spacing(32, 24, 16));
    v->setContentsMargins(margin, margin, margin, margin);
    v->setSpacing(int(spacing(24, 20, 20)));
    v->addWidget(_buildTopicHeader(topic));
    v->addWidget(_buildKeyPoints(topic));
    v->addWidget(_buildActionButtons(topic));
    v->addStretch(1);
    return column;
}

// Right pane of the wide form, with the rules ahead of the examples as in the narrow column.
QWidget *GrammarDetailPage::_buildExamplesAndRules(const GrammarTopic &topic)
{
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    const int margin = int(spacing(32, 24, 16));
    v->setContentsMargins(margin, margin, margin, margin);
    v->setSpacing(int(spacing(32, 24, 20)));
    v->addWidget(_buildRulesSection(topic));
    v->addWidget(_buildExamplesSection(topic));
    v->addStretch(1);
    return column;
}

QWidget *GrammarDetailPage::_buildDifficultyIndicator(int difficulty)
{
    auto *pill = new GK::Box(GK::tint(GP::white(), 0.2), 12);
    auto *h = new QHBoxLayout(pill);
    h->setContentsMargins(8, 4, 8, 4);
    h->addWidget(GrammarKit::stars(difficulty, spacing(20, 18, 16), GP::white(), GK::tint(GP::white(), 0.3)));
    return pill;
}

QWidget *GrammarDetailPage::_buildTopicHeader(const GrammarTopic &topic)
{
    const QColor primary = DesignTokens::primary();
    auto *card = new GK::Box(primary, 20, Qt::transparent, 1, GK::tint(primary, 0.8));
    card->setObjectName(QStringLiteral("grammarTopicHeader"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(22, 20, 22, 20);
    v->setSpacing(10);
    QLabel *title = GrammarKit::label(topic.title, spacing(32, 28, 24), QFont::ExtraBold, GP::white());
    // The wider letter spacing has to be set on the label's own font, because TitleWithPill
    // measures the longest word with that font.
    QFont f = title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(f);
    title->setObjectName(QStringLiteral("grammarTopicTitle"));
    auto *titleRow = new TitleWithPill(title, _buildDifficultyIndicator(topic.difficulty));
    titleRow->setObjectName(QStringLiteral("grammarTopicTitleRow"));
    v->addWidget(titleRow);
    v->addWidget(GrammarKit::label(topic.subtitle, spacing(20, 18, 16), QFont::Medium, GK::tint(GP::white(), 0.95)));
    v->addWidget(GrammarKit::label(topic.description, spacing(16, 15, 14), QFont::Normal, GK::tint(GP::white(), 0.9)));
    auto *meta = new QHBoxLayout;
    auto *chip = new GK::Box(GP::white(), 12);
    auto *ch = new QHBoxLayout(chip);
    ch->setContentsMargins(10, 3, 10, 3);
    ch->addWidget(GrammarKit::label(topic.category, 13, QFont::DemiBold, primary, false));
    meta->addWidget(chip);
    meta->addStretch(1);
    // Status and bar are left out at zero progress, and the completed flag makes no difference to
    // that.
    if (topic.progress > 0) {
        // The cast cuts off the fraction instead of rounding, so 0.999 shows as 99%. A completed
        // topic shows the word for completed whatever its figure is.
        QLabel *status = GrammarKit::label(topic.isCompleted
                ? QStringLiteral("已完成")
                : QString::number(static_cast<qint64>(topic.progress * 100)) + QStringLiteral("%"),
            14, QFont::DemiBold, GP::white(), false);
        status->setObjectName(QStringLiteral("grammarTopicStatus"));
        meta->addWidget(status);
        meta->addWidget(
            GrammarKit::bar(topic.progress, 6, GP::white(), GK::tint(GP::white(), 0.3), int(spacing(120, 100, 80))), 0,
            Qt::AlignVCenter);
    }
    v->addLayout(meta);
    return card;
}

QWidget *GrammarDetailPage::_buildKeyPoints(const GrammarTopic &topic)
{
    const bool dark = DesignTokens::isDark();
    QVBoxLayout *v = nullptr;
    QWidget *card = detailCard(dark, v);
    card->setObjectName(QStringLiteral("grammarKeyPoints"));
    v->addWidget(
        GrammarKit::label(QStringLiteral("核心要点"), spacing(20, 18, 16), QFont::Bold, DesignTokens::mainText(dark)));
    for (const QString &point : topic.keyPoints) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *dot = new GK::Box(DesignTokens::primary(), 4);
        dot->setFixedSize(8, 8);
        row->addWidget(dot, 0, Qt::AlignTop);
        row->itemAt(0)->setAlignment(Qt::AlignTop);
        row->setContentsMargins(0, 0, 0, 0);
        auto *wrap = new QVBoxLayout;
        wrap->setContentsMargins(0, 0, 0, 0);
        QLabel *text = GrammarKit::label(point, spacing(16, 15, 14), QFont::Normal, DesignTokens::mainText(dark));
        text->setObjectName(QStringLiteral("grammarKeyPoint"));
        wrap->addWidget(text);
        // The stretch gives the text all the width beside the dot, so long points wrap within
        // their own column.
        row->addLayout(wrap, 1);
        v->addLayout(row);
    }
    return card;
}

QWidget *GrammarDetailPage::_buildRulesSection(const GrammarTopic &topic)
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("grammarRules"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(
        GrammarKit::label(QStringLiteral("语法规则"), spacing(24, 20, 18), QFont::Bold, DesignTokens::mainText(dark)));
    // The heading is added before the loop, so it stays in place even for a topic without rules.
    for (const GrammarRule &rule : topic.rules)
        v->addWidget(_buildRuleCard(rule));
    return box;
}

QWidget *GrammarDetailPage::_buildRuleCard(const GrammarRule &rule)
{
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    QVBoxLayout *v = nullptr;
    QWidget *card = detailCard(dark, v, 16);
    card->setObjectName(QStringLiteral("grammarRuleCard"));
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *badge = new GK::Box(GK::tint(primary, 0.1), 16);
    badge->setFixedSize(32, 32);
    auto *bl = new QVBoxLayout(badge);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new GlyphIcon(Icons::book, 18, primary), 0, Qt::AlignCenter);
    head->addWidget(badge);
    QLabel *title = GrammarKit::label(rule.title, spacing(18, 16, 15), QFont::Bold, DesignTokens::mainText(dark));
    title->setObjectName(QStringLiteral("grammarRuleTitle"));
    head->addWidget(title, 1);
    v->addLayout(head);
    auto *body = new QVBoxLayout;
    // The left margin of 44 is the badge's 32 plus the row spacing of 12, which lines the
    // explanation up under the rule's title. Change the three together.
    body->setContentsMargins(44, 0, 0, 0);
    body->setSpacing(10);
    body->addWidget(
        GrammarKit::label(rule.explanation, spacing(16, 15, 14), QFont::Normal, DesignTokens::secondaryText(dark)));
    // A rule without examples gets no tinted box, which would otherwise show as an empty strip.
    if (!rule.examples.isEmpty()) {
        auto *tinted = new GK::Box(GK::tint(primary, dark ? 0.12 : 0.06), 10);
        auto *tv = new QVBoxLayout(tinted);
        tv->setContentsMargins(12, 8, 8, 8);
        tv->setSpacing(4);
        for (const QString &example : rule.examples)
            tv->addWidget(_buildRuleExampleItem(example));
        body->addWidget(tinted);
    }
    v->addLayout(body);
    return card;
}

QWidget *GrammarDetailPage::_buildRuleExampleItem(const QString &example)
{
    const QColor primary = DesignTokens::primary();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("grammarRuleExample"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(
        GrammarKit::label(QStringLiteral("• "), spacing(15, 14, 13), QFont::Bold, primary, false), 0, Qt::AlignTop);
    // Tapping a word opens the same lookup sheet as the links in the example cards, while the
    // button at the end of the row reads the whole example aloud.
    auto *text = new ClickableText(example, spacing(15, 14, 13), true,
        [](const QString &word) { WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word); });
    QFont f = text->font();
    f.setItalic(true);
    text->setFont(f);
    text->setWordWrap(true);
    h->addWidget(text, 1);
    h->addWidget(_buildAudioPlayButton(example, spacing(32, 28, 26)), 0, Qt::AlignVCenter);
    return row;
}

QWidget *GrammarDetailPage::_buildExamplesSection(const GrammarTopic &topic)
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("grammarExamples"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(
        GrammarKit::label(QStringLiteral("例句解析"), spacing(24, 20, 18), QFont::Bold, DesignTokens::mainText(dark)));
    for (const GrammarExample &example : topic.examples)
        v->addWidget(_buildExampleCard(example));
    return box;
}

QWidget *GrammarDetailPage::_buildExampleCard(const GrammarExample &example)
{
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    auto *card = new GK::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    card->setObjectName(QStringLiteral("grammarExampleCard"));
    auto *outer = new QVBoxLayout(card);
    // The card has no margins of its own, so the note's tinted strip can reach its edges; the
    // upper part and the strip each bring their own.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(16, 14, 14, 14);
    top->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The sentence is split into spans first and drawn second; the read-aloud button gets the raw
    // sentence, free of markup.
    row->addWidget(_buildHighlightedLabel(
                       _buildClickableHighlightedText(example.reroror, example.highlights), spacing(20, 18, 16)),
        1);
    row->addWidget(_buildAudioPlayButton(example.reroror, spacing(40, 36, 32)), 0, Qt::AlignTop);
    top->addLayout(row);
    QLabel *chinese
        = GrammarKit::label(example.chinese, spacing(16, 15, 14), QFont::Normal, DesignTokens::secondaryText(dark));
    chinese->setObjectName(QStringLiteral("grammarExampleChinese"));
    top->addWidget(chinese);
    outer->addLayout(top);
    // The explanation strip appears only when the example has a note.
    if (!example.note.isEmpty()) {
        auto *foot = new GK::Box(GK::tint(primary, dark ? 0.14 : 0.07), 0);
        foot->setObjectName(QStringLiteral("grammarExampleNote"));
        auto *fv = new QVBoxLayout(foot);
        fv->setContentsMargins(16, 10, 16, 12);
        fv->setSpacing(4);
        auto *fh = new QHBoxLayout;
        fh->setSpacing(6);
        fh->addWidget(new GlyphIcon(Icons::lightbulb, 16, primary));
        fh->addWidget(GrammarKit::label(QStringLiteral("解析"), 13, QFont::DemiBold, primary, false));
        fh->addStretch(1);
        fv->addLayout(fh);
        fv->addWidget(
            GrammarKit::label(example.note, spacing(15, 14, 13), QFont::Normal, DesignTokens::mainText(dark)));
        outer->addWidget(foot);
    }
    return card;
}

QWidget *GrammarDetailPage::_buildAudioPlayButton(const QString &text, qreal size)
{
    AudioPlayButton::Params params;
    params.size = size;
    params.gradientColors = { DesignTokens::primary(), GK::tint(DesignTokens::primary(), 0.8) };
    params.shadowColor = DesignTokens::primary();
    params.icon = Icons::volume_up;
    params.iconColor = GP::white();
    // The handler owns a copy of the text, so it does not depend on the topic the card was built
    // from.
    params.onTap = [text] { return detailSpeak(text); };
    auto *button = new AudioPlayButton(params);
    button->setObjectName(QStringLiteral("grammarReadAloud"));
    // Using the sentence as the accessible name lets a screen reader tell the many identical
    // speaker buttons apart.
    button->setAccessibleName(text);
    return button;
}

QWidget *GrammarDetailPage::_buildActionButtons(const GrammarTopic &topic)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    const qreal px = spacing(16, 15, 14);
    const QString id = topic.id;
    v->addWidget(GrammarKit::button(
        Icons::quiz, QStringLiteral("开始测试"), DesignTokens::primary(), false, px, [this, id] { openTest(id); },
        QStringLiteral("grammarStartTest")));
    // A completed topic is offered only the test.
    if (!topic.isCompleted) {
        // The handler holds a guarded pointer and a copy of the id, not the page. If the
        // controller has been destroyed by the time of the click, the pointer is null and neither
        // the marking nor the success message happens.
        QPointer<GrammarController> c = m_controller;
        v->addWidget(GrammarKit::button(
            Icons::check, QStringLiteral("标记为完成"), DesignTokens::primary(), true, px,
            [c, id] {
                if (!c)
                    return;
                c->markTopicCompleted(id);
                ToastUtils::showSuccess(QStringLiteral("已标记为完成！"));
            },
            QStringLiteral("grammarMarkDone")));
    }
    return box;
}
