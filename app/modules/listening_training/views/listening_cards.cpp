/*
 * Builds the dictation page's progress strip, question card, answer field and action buttons, all
 * driven by the state of one shared controller. Taps and typing call into the controller; its
 * notifiers then trigger the bound view functions, which read the new state back. Three of the
 * views throw their content away and build it again on a change, while the answer card is built
 * once and adjusted in place so that its text field survives typing. Controllers are held through
 * QPointer, so a view that outlives its controller finds null instead of a dangling pointer.
 */
#include "modules/listening_training/views/listening_cards.h"

#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/views/listening_palette.h"
#include "modules/listening_training/views/view_rebuild.h"
#include "widgets/animated_size_box.h"
#include "widgets/audio_play_button.h"
#include "widgets/fade_rise.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/tap_area.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

namespace P = ListeningPalette;

using ViewRebuild::clearLayout;
using ViewRebuild::later;

// The name is both the object name and the stylesheet selector, which confines the background and
// border to the card itself; without the `#name` selector, child widgets would take the border
// too. Colours are written as HexArgb so that translucent ones keep their alpha.
void styleCard(QWidget *w, const QString &name, bool dark)
{
    w->setObjectName(name);
    // A QWidget subclass does not paint a stylesheet background unless this attribute is set.
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 20px; }")
            .arg(name, DesignTokens::cardColor(dark).name(QColor::HexArgb), P::border(dark).name(QColor::HexArgb)));
}

// The pointer is taken by value so that it lives in the coroutine's own frame and not in the
// caller's. It is checked once, before playback starts, and the controller is not touched after
// the await.
QCoro::Task<> speakQuestion(QPointer<ListeningTrainingController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> play = controller->playAudio();
    co_await std::move(play);
}

// The tap handler keeps a guarded pointer, not the raw one, because the button may be tapped after
// the controller has gone; the task then finishes without playing.
AudioPlayButton *bigPlay(ListeningTrainingController *controller, qreal size)
{
    AudioPlayButton::Params params;
    QPointer<ListeningTrainingController> guard(controller);
    params.onTap = [guard] { return speakQuestion(guard); };
    params.size = size;
    params.gradientColors = { DesignTokens::primary(), DesignTokens::secondary() };
    params.icon = Icons::volume_up;
    return new AudioPlayButton(params);
}

QLabel *badge(const QString &text)
{
    QLabel *b = FavoritesUi::label(text, 12, QFont::Bold, DesignTokens::primary());
    b->setObjectName(QStringLiteral("questionBadge"));
    b->setContentsMargins(10, 3, 10, 3);
    b->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                         .arg(P::tint(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    return b;
}

/// A thin rounded bar filled to a fraction.
class ThinBar : public QWidget {
public:
    // The value is fixed for the bar's lifetime: CompactProgressBar shows progress by making a new
    // bar at each rebuild. The height of 3 goes with the corner radius of 1.5 in paintEvent, half
    // the height, which gives fully round ends.
    explicit ThinBar(double value) : m_value(value) { setFixedHeight(3); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(P::tint(DesignTokens::primary(), 0.15));
        p.drawRoundedRect(rect(), 1.5, 1.5);
        QRectF done = rect();
        // The clamp keeps the fill inside the track. On a bar 200 wide, 0.25 fills 50 pixels and
        // 1.2 fills all 200.
        done.setWidth(done.width() * std::clamp(m_value, 0.0, 1.0));
        p.setBrush(DesignTokens::primary());
        // At zero progress the fill is skipped, leaving just the pale track.
        if (done.width() > 0)
            p.drawRoundedRect(done, 1.5, 1.5);
    }

private:
    double m_value;
};

/// The question's details: its text (a tap looks it up), a play button and the translation.
QWidget *wordDetailsContent(ListeningTrainingController *c, bool dark)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("wordDetails"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // Without a question the caller still gets a valid, empty widget that can be put into a
    // layout, not null.
    if (!c->currentQuestion())
        return box;
    // Works on a copy, so the widgets below are all filled from one and the same question.
    const ListeningQuestion q = *c->currentQuestion();
    auto *lookup = new TapArea;
    lookup->setCursor(Qt::PointingHandCursor);
    auto *ll = new QVBoxLayout(lookup);
    ll->setContentsMargins(0, 0, 0, 0);
    QLabel *text = FavoritesUi::label(q.text, 26, QFont::Bold, DesignTokens::primary());
    text->setObjectName(QStringLiteral("detailText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    ll->addWidget(text);
    auto *hint = new QHBoxLayout;
    hint->addStretch(1);
    hint->addWidget(new GlyphIcon(Icons::search, 12, DesignTokens::secondaryText(dark)));
    hint->addWidget(
        FavoritesUi::label(QStringLiteral("点击可快速查词"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    hint->addStretch(1);
    ll->addLayout(hint);
    // The lookup runs long after this function has returned, so the lambda keeps its own copy of
    // the word rather than a reference to the local question.
    const QString word = q.text;
    lookup->onTap = [word] { wordQueryBottomSheetManager().openWordQueryBottomSheet(word); };
    col->addWidget(lookup);
    col->addWidget(bigPlay(c, 48), 0, Qt::AlignHCenter);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("detailsPanel"));
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(6);
    pl->addWidget(FavoritesUi::label(QStringLiteral("中文释义"), 11, QFont::Bold, DesignTokens::primary()));
    pl->addWidget(FavoritesUi::label(
        q.translation.value_or(QStringLiteral("暂无翻译")), 17, QFont::Bold, DesignTokens::mainText(dark)));
    pl->addWidget(FavoritesUi::label(QStringLiteral("提示"), 11, QFont::Bold, DesignTokens::primary()));
    pl->addWidget(FavoritesUi::label(
        QStringLiteral("尝试模仿发音，注意重音位置。"), 13, QFont::Normal, DesignTokens::secondaryText(dark)));
    // The panel sits in a holder that takes no height once it is hidden; the box moves between.
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(panel);
    auto *sizeBox = new AnimatedSizeBox(holder, QuestionCard::detailsPanelMs);
    sizeBox->setObjectName(QStringLiteral("detailsPanelBox"));
    col->addWidget(sizeBox);
    auto *toggle = new TapArea;
    toggle->setObjectName(QStringLiteral("detailsToggle"));
    toggle->setCursor(Qt::PointingHandCursor);
    auto *tl = new QHBoxLayout(toggle);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addStretch(1);
    auto *chevron = new GlyphIcon(Icons::expand_less, 16, DesignTokens::secondaryText(dark));
    QLabel *toggleText
        = FavoritesUi::label(QStringLiteral("收起详情"), 12, QFont::Normal, DesignTokens::secondaryText(dark));
    tl->addWidget(chevron);
    tl->addWidget(toggleText);
    tl->addStretch(1);
    // The panel starts open, so the first tap closes it. isHidden() tells whether the panel itself
    // was hidden, whatever the state of its ancestors, which makes it a reliable toggle. The
    // height has to be read before setVisible changes the layout, because animateFrom needs the
    // old height as its starting point.
    toggle->onTap = [panel, sizeBox, chevron, toggleText] {
        const bool expand = panel->isHidden();
        const int from = sizeBox->height();
        panel->setVisible(expand);
        sizeBox->animateFrom(from);
        chevron->setGlyph(expand ? Icons::expand_less : Icons::expand_more);
        toggleText->setText(expand ? QStringLiteral("收起详情") : QStringLiteral("展开详情"));
    };
    col->addWidget(toggle);
    return box;
}

} // namespace

// The returned widget has no parent; the caller takes it over by adding it to a layout. An
// 18-pixel icon centred in the fixed 32-pixel tile leaves 7 pixels on each side.
QWidget *ListeningCards::cardHeader(IconName icon, const QString &title, bool dark)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QWidget *tile = FavoritesUi::panel(8, P::tint(DesignTokens::primary(), 0.12), Qt::transparent, 0);
    tile->setFixedSize(32, 32);
    auto *tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary()), 0, Qt::AlignCenter);
    row->addWidget(tile);
    row->addWidget(FavoritesUi::label(title, 16, QFont::DemiBold, DesignTokens::mainText(dark)));
    row->addStretch(1);
    return header;
}

// The column must exist before the first _rebuild, which clears and refills it. A null controller
// is allowed: nothing is bound and the strip shows its fallback values.
CompactProgressBar::CompactProgressBar(ListeningTrainingController *controller, bool isDark, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dark(isDark)
{
    setObjectName(QStringLiteral("compactProgressBar"));
    setFixedHeight(preferredHeight);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 4, 24, 4);
    m_column->setSpacing(6);
    // Just the session and the question index trigger a rebuild. Accuracy and totals are read
    // during it, so a change to them alone shows at the next rebuild.
    if (m_controller)
        fw::bindView(this, { m_controller->currentSession.notifier(), m_controller->currentQuestionIndex.notifier() },
            [this] { _rebuild(); });
    _rebuild();
}

// This and the two getters below return the strings stored by the last _rebuild, the same ones its
// labels were made from.
QString CompactProgressBar::titleText() const
{
    return m_title;
}
QString CompactProgressBar::accuracyText() const
{
    return m_accuracy;
}
QString CompactProgressBar::counterText() const
{
    return m_counter;
}

// Reads the controller afresh and replaces the whole row and the bar. The stored title, accuracy,
// counter and value are updated here together, so the getters agree with what is shown.
void CompactProgressBar::_rebuild()
{
    clearLayout(m_column);
    const ListeningTrainingController *c = m_controller;
    const std::optional<ListeningTrainingSession> session = c ? c->currentSession() : std::nullopt;
    // A missing session and a session with an empty book title both fall back to the generic
    // title.
    m_title = session && !session->wordbookTitle.isEmpty() ? session->wordbookTitle : QStringLiteral("正在训练");
    // Accuracy is a fraction here: 0.666 becomes 66.6 and is rounded to "67%".
    m_accuracy = QStringLiteral("%1%").arg(qRound((c ? c->currentAccuracy() : 0.0) * 100));
    const int total = c ? c->totalQuestions() : 0;
    // The index counts from zero, so index 4 of 20 questions reads "5/20".
    m_counter = QStringLiteral("%1/%2").arg((c ? c->currentQuestionIndex() : 0) + 1).arg(total);
    // A total above zero also implies a non-null controller, since the total is set to 0 without
    // one; the test thus covers both the division and the dereference. The cast avoids integer
    // division: question number 3 of 20 gives 0.15, not 0.
    m_value = total > 0 ? double(c->currentQuestionNumber()) / total : 0.0;
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(new GlyphIcon(Icons::book, 14, DesignTokens::secondaryText(m_dark)));
    row->addWidget(FavoritesUi::label(m_title, 12, QFont::Medium, DesignTokens::secondaryText(m_dark)));
    row->addSpacing(6);
    row->addWidget(new GlyphIcon(Icons::auto_awesome, 13, P::accuracyOrange()));
    row->addWidget(FavoritesUi::label(m_accuracy, 12, QFont::DemiBold, P::accuracyOrange()));
    row->addStretch(1);
    row->addWidget(FavoritesUi::label(m_counter, 13, QFont::Bold, DesignTokens::primary()));
    m_column->addLayout(row);
    m_column->addWidget(new ThinBar(m_value));
}

// The minimum height keeps the card from collapsing while there is no question and its column is
// empty.
QuestionCard::QuestionCard(ListeningTrainingController *controller, bool isDark, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dark(isDark)
{
    styleCard(this, QStringLiteral("questionCard"), m_dark);
    setMinimumHeight(180);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(12);
    // putOrFind creates the settings controller when none is registered yet, so that there is a
    // notifier to bind to below. The spelling mode decides which content is built, so a change of
    // mode must rebuild the card.
    StudySettingsController &settings = fw::Container::instance().putOrFind<StudySettingsController>(
        [] { return std::make_unique<StudySettingsController>(); });
    if (m_controller)
        fw::bindView(this,
            { settings.isListeningSpellingModeMeaning.notifier(), m_controller->showWordDetails.notifier(),
                m_controller->isAnswered.notifier(), m_controller->currentQuestion.notifier() },
            [this] { _rebuild(); });
    _rebuild();
}

// Clears the old content, then lets _fillContent build the new one and name its kind in m_key.
// Comparing that key with the previous one decides whether the change is animated.
void QuestionCard::_rebuild()
{
    clearLayout(m_column);
    // The old content was in the layout just cleared, so the pointer is reset at once; content()
    // must not hand out a widget that is on its way out.
    m_content = nullptr;
    // Must be saved before _fillContent overwrites m_key. Going from "audio" to "details" then
    // fades, while "audio" to "audio" does not. The key is empty on the first build and after a
    // spell without a question, so content appears without a fade in those cases too.
    const QString previousKey = m_key;
    if (!m_controller || !m_controller->currentQuestion()) {
        m_key.clear();
        return;
    }
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("questionContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_column->addWidget(m_content);
    _fillContent(column);
    // Another kind of content fades in as it grows into place; a new question of the same kind
    // simply shows.
    if (!previousKey.isEmpty() && previousKey != m_key)
        FadeRise::enter(m_content, contentFadeMs, 0, QEasingCurve::InOutCubic, contentFromScale);
}

// Needs a live controller with a current question, which _rebuild has checked; both are
// dereferenced here without a further test. Details win over the spelling mode, and meaning wins
// over audio. Every path has to set m_key, or _rebuild would compare against a stale kind.
void QuestionCard::_fillContent(QVBoxLayout *column)
{
    ListeningTrainingController &c = *m_controller;
    // A missing settings controller is tolerated here and leads to the audio form.
    auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
    const bool meaning = settings && settings->isListeningSpellingModeMeaning();
    QPointer<ListeningTrainingController> guard = m_controller;
    // A factory, so the button is created only when called, at the end of the meaning and audio
    // forms.
    const auto detailsButton = [this, guard] {
        auto *b = new TapArea;
        b->setObjectName(QStringLiteral("viewDetails"));
        b->setCursor(Qt::PointingHandCursor);
        b->setAttribute(Qt::WA_StyledBackground);
        b->setStyleSheet(QStringLiteral("#viewDetails { background: %1; border-radius: 14px; }")
                             .arg(P::tint(DesignTokens::primary(), 0.08).name(QColor::HexArgb)));
        auto *l = new QHBoxLayout(b);
        l->setContentsMargins(12, 6, 12, 6);
        l->addWidget(new GlyphIcon(Icons::visibility, 16, DesignTokens::primary()));
        l->addWidget(FavoritesUi::label(QStringLiteral("查看详情"), 13, QFont::Medium, DesignTokens::primary()));
        // The tap goes through `later` because the toggle can lead to _rebuild, which clears the
        // layout holding this very button.
        b->onTap = later(this, [guard] {
            if (guard)
                guard->toggleWordDetails();
        });
        return b;
    };
    if (c.showWordDetails()) {
        m_key = QStringLiteral("details");
        column->addWidget(wordDetailsContent(&c, m_dark));
        // Returning here leaves out the "查看详情" button, as the details are already open.
        return;
    }
    if (meaning) {
        m_key = QStringLiteral("meaning");
        column->addWidget(badge(QStringLiteral("意思拼写")), 0, Qt::AlignHCenter);
        QLabel *t = FavoritesUi::label(c.currentQuestion()->translation.value_or(QStringLiteral("暂无翻译")), 24,
            QFont::Bold, DesignTokens::mainText(m_dark));
        t->setObjectName(QStringLiteral("meaningText"));
        t->setAlignment(Qt::AlignCenter);
        t->setWordWrap(true);
        column->addWidget(t);
        QLabel *hint = FavoritesUi::label(
            QStringLiteral("根据意思拼写俄语单词"), 12, QFont::Normal, DesignTokens::secondaryText(m_dark));
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
    } else {
        m_key = QStringLiteral("audio");
        column->addWidget(badge(QStringLiteral("听音拼写")), 0, Qt::AlignHCenter);
        column->addWidget(bigPlay(&c, 72), 0, Qt::AlignHCenter);
    }
    column->addWidget(detailsButton(), 0, Qt::AlignHCenter);
}

// The widgets are made once and kept; _sync then changes only their text, enabled state and
// visibility. Rebuilding here would destroy the field during typing and lose its focus and cursor.
// All widgets must exist before the binding and the closing _sync call, which use them.
AnswerInputCard::AnswerInputCard(ListeningTrainingController *controller, bool isDark, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dark(isDark)
{
    styleCard(this, QStringLiteral("answerArea"), m_dark);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(12);
    col->addWidget(ListeningCards::cardHeader(Icons::keyboard, QStringLiteral("拼写输入"), m_dark));
    auto *fieldRow = new QHBoxLayout;
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("answerField"));
    m_field->setPlaceholderText(QStringLiteral("输入听到的单词..."));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setMaxLength(ListeningTrainingController::maxAnswerLength);
    QFont f = m_field->font();
    f.setPixelSize(20);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_field->setFont(f);
    m_field->setMinimumHeight(52);
    // The unfocused field has a transparent border of the same 2 pixels as the focused one, so
    // gaining focus changes a colour and does not shift the text.
    m_field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: %1; color: %2; border: 2px solid transparent; border-radius: 14px; padding: 0 36px; }"
        "QLineEdit:focus { border: 2px solid %3; }")
                               .arg(P::faint(m_dark).name(QColor::HexArgb),
                                   DesignTokens::mainText(m_dark).name(QColor::HexArgb),
                                   DesignTokens::primary().name(QColor::HexArgb)));
    fieldRow->addWidget(m_field, 1);
    auto *clear = new TapArea;
    clear->setObjectName(QStringLiteral("clearAnswer"));
    clear->setCursor(Qt::PointingHandCursor);
    auto *cl = new QVBoxLayout(clear);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new GlyphIcon(Icons::cancel, 20, DesignTokens::secondaryText(m_dark)));
    m_clear = clear;
    fieldRow->addWidget(clear);
    col->addLayout(fieldRow);
    m_success = FavoritesUi::panel(12, P::tint(P::success(), 0.1), P::tint(P::success(), 0.4));
    m_success->setProperty("role", QStringLiteral("answerSuccess"));
    auto *sl = new QHBoxLayout(m_success);
    sl->setContentsMargins(12, 10, 12, 10);
    sl->addWidget(new GlyphIcon(Icons::check_circle, 18, P::success()));
    sl->addWidget(FavoritesUi::label(QStringLiteral("回答正确，太棒了！"), 15, QFont::DemiBold, P::success()), 1);
    col->addWidget(m_success);
    if (m_controller) {
        QPointer<ListeningTrainingController> guard = m_controller;
        // textEdited fires for the user's edits but not for setText, so text that _sync writes
        // into the field is not sent back to the controller.
        connect(m_field, &QLineEdit::textEdited, this, [guard](const QString &text) {
            if (guard)
                guard->setAnswerText(text);
        });
        // The filter lets the card see key presses before the field handles them, which
        // eventFilter relies on to catch Enter.
        m_field->installEventFilter(this);
        connect(
            m_controller, &ListeningTrainingController::answerFocusRequested, m_field, [this] { m_field->setFocus(); });
        // Unlike the buttons of the rebuilt views, this one is called directly: _sync merely hides
        // it, so it is not destroyed under its own tap.
        clear->onTap = [guard] {
            if (guard)
                guard->clearAnswer();
        };
        fw::bindView(this,
            { m_controller->isAnswered.notifier(), m_controller->userAnswer.notifier(),
                m_controller->answerStatus.notifier() },
            [this] { _sync(); });
    }
    _sync();
}

bool AnswerInputCard::eventFilter(QObject *watched, QEvent *event)
{
    // The type must be checked before the cast to QKeyEvent below, since other kinds of event pass
    // through the same filter.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_controller && m_controller->canSubmitAnswer())
                m_controller->submitAnswer();
            // Enter is consumed even when the answer cannot be submitted, so a press on an empty
            // or already checked answer does not travel on to the parent widgets.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool AnswerInputCard::showsSuccess() const
{
    // isVisibleTo asks whether the row would show if the card did, so the result is right even
    // while the card itself is not on screen.
    return m_success->isVisibleTo(this);
}

// Carries the controller's state over to the widgets. It runs after the user's own keystrokes as
// well, because typing changes the bound answer.
void AnswerInputCard::_sync()
{
    if (!m_controller)
        return;
    ListeningTrainingController &c = *m_controller;
    // setText moves the cursor to the end, so it is called only on a real difference. When the
    // user types in the middle of a word, the controller already holds the same text and the
    // cursor stays put; after a clear or a new question the texts differ and the field is updated.
    if (m_field->text() != c.userAnswer())
        m_field->setText(c.userAnswer());
    // An answered question locks the field unless a retry is allowed. The clear button follows a
    // stricter rule: it needs some text and an unanswered question.
    m_field->setEnabled(!c.isAnswered() || c.canRetry());
    m_clear->setVisible(!c.userAnswer().isEmpty() && !c.isAnswered());
    m_success->setVisible(c.isAnswered() && c.answerStatus() == ListeningAnswerStatus::correct);
}

ActionButtons::ActionButtons(ListeningTrainingController *controller, bool isDark, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dark(isDark)
{
    setObjectName(QStringLiteral("actionButtons"));
    m_column = new QVBoxLayout(this);
    // Room below for the main button's glow, which paints only inside this box.
    m_column->setContentsMargins(0, 0, 0, 16);
    m_column->setSpacing(20);
    // The answer text is bound as well, so that canSubmitAnswer is asked again on each edit and
    // the main button can switch between inert and active while the user types.
    if (m_controller)
        fw::bindView(this,
            { m_controller->isAnswered.notifier(), m_controller->userAnswer.notifier(),
                m_controller->currentQuestion.notifier() },
            [this] { _rebuild(); });
    _rebuild();
}

// Finds the button by its shared object name and its "buttonLabel" property, skipping hidden ones.
// Labels follow the state: once the question is answered, "检查答案" gives null and "继续训练" gives the
// main button.
QWidget *ActionButtons::button(const QString &label) const
{
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("actionButton")))
        if (w->property("buttonLabel") == label && !w->isHidden())
            return w;
    return nullptr;
}

// Replaces all three buttons. Their handlers are wrapped in `later`, since the controller calls
// they make can bring control back here, where the tapped button is cleared away.
void ActionButtons::_rebuild()
{
    clearLayout(m_column);
    if (!m_controller)
        return;
    ListeningTrainingController &c = *m_controller;
    QPointer<ListeningTrainingController> guard = m_controller;
    // Replay and skip act only until the question is answered. After that they stay in place but
    // are dimmed, with text at 0.4 and border at 0.5 opacity, and get neither a pointing cursor
    // nor a handler.
    const bool open = !c.isAnswered();
    const auto secondary = [this, open](IconName icon, const QString &label, std::function<void()> action) {
        auto *b = new TapArea;
        b->setObjectName(QStringLiteral("actionButton"));
        b->setProperty("buttonLabel", label);
        b->setProperty("enabledAction", open);
        b->setFixedHeight(46);
        b->setAttribute(Qt::WA_StyledBackground);
        b->setStyleSheet(QStringLiteral("#actionButton { background: %1; border: 1px solid %2; border-radius: 14px; }")
                             .arg(DesignTokens::cardColor(m_dark).name(QColor::HexArgb),
                                 P::tint(P::border(m_dark), open ? 1.0 : 0.5).name(QColor::HexArgb)));
        const QColor colour = P::tint(DesignTokens::mainText(m_dark), open ? 1.0 : 0.4);
        auto *l = new QHBoxLayout(b);
        l->addStretch(1);
        l->addWidget(new GlyphIcon(icon, 18, colour));
        l->addWidget(FavoritesUi::label(label, 14, QFont::Medium, colour));
        l->addStretch(1);
        if (open) {
            b->setCursor(Qt::PointingHandCursor);
            b->onTap = later(this, std::move(action));
        }
        return b;
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(secondary(Icons::refresh, QStringLiteral("再次重播"), [guard] {
        // A tap handler cannot await the replay task, so the task is started detached, with a name
        // to identify it.
        if (guard)
            fw::fireAndForget(guard->replayAudio(), QStringLiteral("ActionButtons.replay"));
    }));
    row->addWidget(secondary(Icons::skip_next, QStringLiteral("跳过此题"), [guard] {
        if (guard)
            guard->skipCurrentQuestion();
    }));
    m_column->addLayout(row);

    const bool answered = c.isAnswered();
    // There are three states: answered gives a green "继续训练", an answer ready to submit gives a
    // primary "检查答案", and anything else gives the same label on grey with no handler.
    const bool enabled = answered || c.canSubmitAnswer();
    const QColor fill = answered ? P::success()
        : enabled                ? DesignTokens::primary()
                                 : P::tint(DesignTokens::secondaryText(m_dark), 0.35);
    auto *main = new TapArea;
    main->setObjectName(QStringLiteral("actionButton"));
    const QString label = answered ? QStringLiteral("继续训练") : QStringLiteral("检查答案");
    main->setProperty("buttonLabel", label);
    main->setProperty("enabledAction", enabled);
    main->setFixedHeight(54);
    main->setAttribute(Qt::WA_StyledBackground);
    main->setStyleSheet(
        QStringLiteral("#actionButton { background: %1; border-radius: 16px; }").arg(fill.name(QColor::HexArgb)));
    auto *ml = new QHBoxLayout(main);
    ml->addStretch(1);
    ml->addWidget(new GlyphIcon(answered ? Icons::arrow_forward : Icons::check_circle, 20, P::onFill()));
    ml->addWidget(FavoritesUi::label(label, 16, QFont::Bold, P::onFill()));
    ml->addStretch(1);
    // The glow follows the button's colour and fades from the one it had before: primary while
    // the answer can be checked, green once answered, none while the button is inert.
    QColor glow = enabled ? P::tint(fill, 0.35) : QColor(Qt::transparent);
    auto *shadow = new QGraphicsDropShadowEffect(main);
    shadow->setObjectName(QStringLiteral("mainGlow"));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    shadow->setColor(glow);
    // The widget takes ownership of the effect, so the shadow goes when the button is replaced.
    main->setGraphicsEffect(shadow);
    // m_glow starts as an invalid colour, so the first build sets the glow without a fade.
    // Transparent is a valid colour, so going from inert to active does fade in. The animation
    // belongs to the button and ends with it if a rebuild comes first; the next fade then starts
    // from the colour last aimed at.
    if (m_glow.isValid() && m_glow != glow) {
        auto *fade = new QPropertyAnimation(shadow, "color", main);
        fade->setObjectName(QStringLiteral("glowChange"));
        fade->setDuration(glowChangeMs);
        fade->setStartValue(m_glow);
        fade->setEndValue(glow);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Stored after the comparison above, as the starting colour for the next rebuild.
    m_glow = glow;
    if (enabled) {
        main->setCursor(Qt::PointingHandCursor);
        // `answered` is captured by value, so the tap does what the label said when the button was
        // built. The guard is tested when the handler runs, because the controller may have gone
        // since the button was made.
        main->onTap = later(this, [guard, answered] {
            if (!guard)
                return;
            if (answered)
                guard->nextQuestion();
            else
                guard->submitAnswer();
        });
    }
    m_column->addWidget(main);
}
