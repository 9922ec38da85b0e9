/*
 * Shows the intensive listening sheet: the current paragraph with its current word marked, the
 * position, the playback modes and the transport buttons. It keeps no playback state of its own. A
 * tap is passed to the controller, and the controller's notifiers come back through _syncText(),
 * _syncModes() and _syncPlay(), which write the widgets; _build() therefore has to run before
 * them. The close button first asks through IntensiveExitDialog, while a missing or destroyed
 * controller closes the sheet without a question.
 */
#include "modules/reading/detail/widgets/intensive_listening_player.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/widgets/article_paragraph_widget.h"
#include "modules/reading/detail/widgets/intensive_exit_dialog.h"
#include "modules/reading/widgets/reading_palette.h"
#include "widgets/glyph_button.h"
#include "widgets/gradient_circle.h"
#include "widgets/outside_text.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QColor intensiveInactive(bool dark)
{
    return withOpacity(dark ? ReadingPalette::white() : DesignTokens::mainText(false), 0.7);
}

void intensiveLabelColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QString intensiveButtonStyle(const QColor &ink, bool bold)
{
    return QStringLiteral("QToolButton { color: %1; background: transparent; border: none; font-weight: %2; }")
        .arg(ink.name(QColor::HexArgb))
        .arg(bold ? 700 : 400);
}

} // namespace

// Rates are offsets from normal speed, so 0.0 is "1.0x" and -0.2 is "0.8x". The labels match what
// speedLabel() makes of the same rates. The table is built on first use and lives on, so the
// reference stays valid.
const QList<IntensiveListeningPlayer::Speed> &IntensiveListeningPlayer::speeds()
{
    static const QList<Speed> table{
        { QStringLiteral("0.5x"), -0.5 },
        { QStringLiteral("0.8x"), -0.2 },
        { QStringLiteral("1.0x"), 0.0 },
        { QStringLiteral("1.2x"), 0.2 },
        { QStringLiteral("1.5x"), 0.5 },
    };
    return table;
}

// Without a controller nothing is built, which is why the accessors further down test their
// widgets for null. The close is put off because the sheet cannot be on the modal layer while its
// constructor still runs.
IntensiveListeningPlayer::IntensiveListeningPlayer(ReadingDetailController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("IntensiveListeningPlayer"));
    if (!m_controller) {
        // Nothing to show: the sheet closes again after this frame.
        fw::microtask(this, [this] { _closeSheet(); });
        return;
    }
    _build();
    ReadingDetailController *c = m_controller;
    // The word index is in this list, so the marked word moves by writing the whole paragraph
    // again.
    fw::bindView(this,
        { c->currentParagraphIndex.notifier(), c->paragraphs.notifier(), c->currentWordIndex.notifier(),
            c->playbackStatus.notifier() },
        [this] { _syncText(); });
    fw::bindView(this,
        { c->readingRate.notifier(), c->intervalSeconds.notifier(), c->playMode.notifier(),
            c->isPrecisionMode.notifier() },
        [this] { _syncModes(); });
    fw::bindView(this, { c->isPlaying.notifier() }, [this] { _syncPlay(); });
    connect(c, &QObject::destroyed, this, [this] { _closeSheet(); });
    // Colours are baked into the markup, style sheets and icons, so a theme change has to run the
    // three syncs again; update() repaints the sheet's own background.
    ThemeWatch::onThemeChanged(this, [this] {
        _syncText();
        _syncModes();
        _syncPlay();
        update();
    });
    _syncText();
    _syncModes();
    _syncPlay();
}

// Adds the offset to 1 and keeps one decimal: 0.2 gives "1.2x", -0.5 gives "0.5x".
QString IntensiveListeningPlayer::speedLabel(double readingRate)
{
    return QString::number(1.0 + readingRate, 'f', 1) + QStringLiteral("x");
}

// Builds the paragraph as markup with a numbered link per word, counting words and skipping gaps.
// `highlighted` is such a word number: with 1, "Hi, Tom" gets a plain w0 for "Hi" and a bold,
// tinted w1 for "Tom". A value of -1 or one past the last word marks nothing.
QString IntensiveListeningPlayer::paragraphHtml(const QString &paragraph, int highlighted, bool dark)
{
    const QColor base = dark ? ReadingPalette::white() : ReadingPalette::slate();
    const QColor primary = DesignTokens::primary();
    // A faint dotted line marks every word as tappable; Qt's rich text takes the line style and
    // its own colour, so the word keeps its ink.
    const QString dotted
        = QStringLiteral("text-underline-style:dotted; text-decoration-color:%1;")
              .arg(withOpacity(dark ? ReadingPalette::white() : ReadingPalette::black(), 0.2).name(QColor::HexArgb));
    QString html = QStringLiteral("<div align=\"center\" style=\"font-family:'Roboto','%1'; font-size:%2px; "
                                  "font-weight:500; color:%3; line-height:160%;\">")
                       .arg(AppFont::families().join(QStringLiteral("','")).toHtmlEscaped())
                       .arg(AppFont::scaledPixels(18))
                       .arg(base.name());
    int wordIndex = 0;
    for (const ParagraphRun &run : ArticleParagraphWidget::splitRuns(paragraph)) {
        QString escaped = run.text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (!run.isWord) {
            html += escaped;
            continue;
        }
        const bool on = wordIndex == highlighted;
        html += on
            ? QStringLiteral("<a href=\"w%1\" style=\"color:%2; font-weight:700; background-color:%3; %4\">%5</a>")
                  .arg(wordIndex)
                  .arg(primary.name(), withOpacity(primary, 0.15).name(QColor::HexArgb), dotted, escaped)
            : QStringLiteral("<a href=\"w%1\" style=\"color:%2; font-weight:500; %3\">%4</a>")
                  .arg(wordIndex)
                  .arg(base.name(), dotted, escaped);
        ++wordIndex;
    }
    return html + QStringLiteral("</div>");
}

// Creates the widgets once and wires their taps. The idle colours passed to the glyph buttons here
// are starting values, which _syncModes() replaces at the end of the constructor.
void IntensiveListeningPlayer::_build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 10, 24, 28);
    column->setSpacing(12);

    auto *header = new QWidget;
    header->setFixedHeight(36);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addStretch(1);
    auto *close = new GlyphButton(Icons::close, 24, intensiveInactive(DesignTokens::isDark()), 36);
    m_close = close;
    close->setObjectName(QStringLiteral("intensiveClose"));
    close->setToolTip(QStringLiteral("关闭"));
    connect(close, &GlyphButton::clicked, this, [this] { tapClose(); });
    headerRow->addWidget(close);
    column->addWidget(header);

    m_paragraph = new QLabel;
    m_paragraph->setObjectName(QStringLiteral("intensiveParagraph"));
    m_paragraph->setWordWrap(true);
    m_paragraph->setAlignment(Qt::AlignCenter);
    m_paragraph->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_paragraph->setMinimumHeight(80);
    m_paragraph->setContentsMargins(4, 8, 4, 8);
    connect(m_paragraph, &QLabel::linkActivated, this, [this](const QString &link) {
        bool ok = false;
        const int index = link.mid(1).toInt(&ok);
        if (ok)
            tapWord(index);
    });
    // The stretch gives spare height to the paragraph, and a long one scrolls while the controls
    // below stay in place.
    column->addWidget(makeTransparentScrollArea(m_paragraph), 1);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("intensiveStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(m_status, 12, QFont::Bold);
    column->addWidget(m_status);
    m_position = new QLabel;
    m_position->setObjectName(QStringLiteral("intensivePosition"));
    m_position->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(m_position, 13, QFont::Medium);
    column->addWidget(m_position);

    m_modeRow = new QWidget;
    auto *modes = new QHBoxLayout(m_modeRow);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(8);
    m_playMode = new GlyphButton(Icons::repeat, 22, intensiveInactive(false), 40);
    connect(m_playMode, &GlyphButton::clicked, this, [this] { tapPlayMode(); });
    modes->addWidget(m_playMode);
    m_interval = new QToolButton;
    m_interval->setMinimumSize(40, 40);
    m_interval->setCursor(Qt::PointingHandCursor);
    m_interval->setFont(AppFont::font(14, QFont::Normal));
    connect(m_interval, &QToolButton::clicked, this, [this] { tapInterval(); });
    modes->addWidget(m_interval);
    m_speed = new QToolButton;
    m_speed->setToolTip(QStringLiteral("语速调节"));
    m_speed->setCursor(Qt::PointingHandCursor);
    m_speed->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_speed->setFont(AppFont::font(13, QFont::DemiBold));
    m_speed->setMinimumHeight(32);
    connect(m_speed, &QToolButton::clicked, this, [this] { _showSpeedMenu(); });
    modes->addWidget(m_speed);
    m_precision = new GlyphButton(Icons::my_location, 22, intensiveInactive(false), 40);
    connect(m_precision, &GlyphButton::clicked, this, [this] { tapPrecision(); });
    modes->addWidget(m_precision);
    modes->addStretch(1);
    m_follow = new GlyphButton(Icons::mic, 22, withOpacity(DesignTokens::primary(), 0.7), 40);
    m_follow->setToolTip(QStringLiteral("跟读评测"));
    connect(m_follow, &GlyphButton::clicked, this, [this] { tapFollowReading(); });
    modes->addWidget(m_follow);
    column->addWidget(m_modeRow);

    auto *transport = new QHBoxLayout;
    transport->setSpacing(32);
    transport->addStretch(1);
    auto *previous = new GlyphButton(Icons::skip_previous, 36, intensiveInactive(DesignTokens::isDark()), 48);
    previous->setObjectName(QStringLiteral("intensivePrevious"));
    m_previous = previous;
    connect(previous, &GlyphButton::clicked, this, [this] { tapPrevious(); });
    transport->addWidget(previous, 0, Qt::AlignVCenter);
    auto *play = new TapArea;
    play->setFixedSize(72, 72);
    play->setCursor(Qt::PointingHandCursor);
    play->onTap = [this] { tapPlayPause(); };
    auto *circle = new GradientCircle(72, 1, play);
    // The circle covers the tap area, so it lets mouse events through to the widget that holds
    // onTap.
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The pointer kept is the circle and not the tap area, because _syncPlay() and
    // showsPauseIcon() cast it back to GradientCircle.
    m_playPause = circle;
    transport->addWidget(play, 0, Qt::AlignVCenter);
    auto *next = new GlyphButton(Icons::skip_next, 36, intensiveInactive(DesignTokens::isDark()), 48);
    next->setObjectName(QStringLiteral("intensiveNext"));
    m_next = next;
    connect(next, &GlyphButton::clicked, this, [this] { tapNext(); });
    transport->addWidget(next, 0, Qt::AlignVCenter);
    transport->addStretch(1);
    column->addLayout(transport);
}

QSize IntensiveListeningPlayer::sizeHint() const
{
    return { 600, 520 };
}

// Picks one of three forms: a waiting text when the index is outside the list, plain text for a
// paragraph without words, and linked markup otherwise.
void IntensiveListeningPlayer::_syncText()
{
    if (!m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    const int index = m_controller->currentParagraphIndex();
    const QStringList paragraphs = m_controller->paragraphs();
    const bool inside = index >= 0 && index < paragraphs.size();
    if (!inside) {
        // The plain branches set the format back because an earlier paragraph may have left the
        // label in markup mode, where a "<" in the text would be parsed.
        m_paragraph->setTextFormat(Qt::PlainText);
        m_paragraph->setText(QStringLiteral("准备播放..."));
        AppFont::setScaledFont(m_paragraph, 16, QFont::Medium);
        intensiveLabelColour(m_paragraph, DesignTokens::secondaryText(dark));
    } else if (ReadingDetailController::wordsOf(paragraphs[index]).isEmpty()) {
        m_paragraph->setTextFormat(Qt::PlainText);
        m_paragraph->setText(paragraphs[index]);
        AppFont::setScaledFont(m_paragraph, 18, QFont::Medium);
        intensiveLabelColour(m_paragraph, dark ? ReadingPalette::white() : ReadingPalette::slate());
    } else {
        OutsideText::useAppMarkup(m_paragraph);
        m_paragraph->setText(paragraphHtml(paragraphs[index], m_controller->currentWordIndex(), dark));
    }
    const QString status = m_controller->playbackStatus();
    // The status line shows for pauses alone, recognised by their wording, so the controller's
    // text and this test have to change together.
    m_status->setVisible(!status.isEmpty() && status.contains(QStringLiteral("停顿")));
    m_status->setText(status);
    intensiveLabelColour(m_status, DesignTokens::primary());
    // After the last paragraph the index sits one past the end: the position stays at the end.
    const int shown = std::clamp(index + 1, 0, int(paragraphs.size()));
    // With five paragraphs, index 0 reads "1 / 5", indexes 4 and 5 both read "5 / 5", and -1 reads
    // "0 / 5".
    m_position->setText(QStringLiteral("%1 / %2").arg(shown).arg(paragraphs.size()));
    intensiveLabelColour(m_position, DesignTokens::secondaryText(dark));
}

void IntensiveListeningPlayer::_syncModes()
{
    if (!m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    const QColor inactive = intensiveInactive(dark);
    const bool loop = m_controller->playMode() == PlayMode::loopSingle;
    m_playMode->setGlyph(loop ? Icons::repeat_one : Icons::repeat);
    m_playMode->setColour(loop ? primary : inactive);
    OutsideText::setToolTip(m_playMode, loop ? QStringLiteral("单句循环") : QStringLiteral("顺序播放"));
    const int interval = m_controller->intervalSeconds();
    m_interval->setText(QStringLiteral("%1s").arg(interval));
    OutsideText::setToolTip(m_interval, m_interval->text());
    // An interval of 0 counts as off and is drawn in normal weight and idle ink; 3, for instance,
    // reads "3s" in bold primary.
    m_interval->setStyleSheet(intensiveButtonStyle(interval > 0 ? primary : inactive, interval > 0));
    m_speed->setText(speedLabel(m_controller->readingRate()));
    m_speed->setIcon(AppIcon::icon(Icons::speed, primary));
    m_speed->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 14px; "
                                          "padding: 4px 10px; }")
                               .arg(primary.name(), withOpacity(primary, 0.12).name(QColor::HexArgb)));
    // These three have no state to show, but their idle ink depends on the theme and needs the
    // same refresh.
    for (GlyphButton *b : { m_close, m_previous, m_next })
        b->setColour(inactive);
    const bool precise = m_controller->isPrecisionMode();
    m_precision->setColour(precise ? primary : inactive);
    OutsideText::setToolTip(m_precision, precise ? QStringLiteral("精准模式: 开启") : QStringLiteral("精准模式: 关闭"));
}

void IntensiveListeningPlayer::_syncPlay()
{
    if (!m_controller)
        return;
    auto *circle = static_cast<GradientCircle *>(m_playPause);
    circle->setColours({ DesignTokens::primary(), DesignTokens::secondary() }, ReadingPalette::white());
    circle->setGlyph(m_controller->isPlaying() ? Icons::pause : Icons::play_arrow);
}

void IntensiveListeningPlayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath sheet;
    // The box runs 24 px past the bottom edge, as far as the corner radius, so the lower corners
    // fall outside the widget and the sheet ends square.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, 24);
    sheet.addRoundedRect(box, 24, 24);
    p.fillPath(sheet, DesignTokens::cardColor(dark));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(dark ? ReadingPalette::white() : ReadingPalette::black(), 0.2));
    p.drawRoundedRect(QRectF(width() / 2.0 - 20, 10, 40, 4), 2, 2);
}

// Gives the displayed text in either form. Plain text is returned untouched, since parsing it as
// markup could drop characters such as "<"; markup is reduced to its text.
QString IntensiveListeningPlayer::paragraphText() const
{
    if (!m_paragraph)
        return QString();
    if (m_paragraph->textFormat() != Qt::RichText)
        return m_paragraph->text();
    return QTextDocumentFragment::fromHtml(m_paragraph->text()).toPlainText();
}

// isHidden() tells an explicitly hidden label apart from one whose sheet is not on screen yet, so
// the text can be read before the sheet shows. An empty result covers both no pause and no label.
QString IntensiveListeningPlayer::statusText() const
{
    return m_status && !m_status->isHidden() ? m_status->text() : QString();
}

QString IntensiveListeningPlayer::positionText() const
{
    return m_position ? m_position->text() : QString();
}

QString IntensiveListeningPlayer::intervalLabel() const
{
    return m_interval ? m_interval->text() : QString();
}

QString IntensiveListeningPlayer::speedChipLabel() const
{
    return m_speed ? m_speed->text() : QString();
}

QString IntensiveListeningPlayer::playModeTooltip() const
{
    return m_playMode ? m_playMode->toolTip() : QString();
}

QString IntensiveListeningPlayer::precisionTooltip() const
{
    return m_precision ? m_precision->toolTip() : QString();
}

QStringList IntensiveListeningPlayer::speedEntries() const
{
    QStringList out;
    const double rate = m_controller ? m_controller->readingRate() : 0.0;
    for (const Speed &s : speeds())
        out << (std::abs(s.rate - rate) < 0.01 ? s.label + QStringLiteral(" ✓") : s.label);
    return out;
}

bool IntensiveListeningPlayer::showsPauseIcon() const
{
    return m_playPause && static_cast<GradientCircle *>(m_playPause)->glyph() == Icons::pause;
}

// popup() returns at once, so the menu cannot live on the stack; it deletes itself on closing. The
// choice arrives later through the action's signal, with the rate copied into the handler.
void IntensiveListeningPlayer::_showSpeedMenu()
{
    if (!m_controller)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const double rate = m_controller->readingRate();
    for (const Speed &s : speeds()) {
        const bool ticked = std::abs(s.rate - rate) < 0.01;
        QAction *action = menu->addAction(ticked ? s.label + QStringLiteral("  ✓") : s.label);
        QFont f = AppFont::font(14, ticked ? QFont::Bold : QFont::Normal);
        action->setFont(f);
        const double value = s.rate;
        connect(action, &QAction::triggered, this, [this, value] { chooseSpeed(value); });
    }
    // The menu's top left corner is asked for 200 px above the chip, so a chip at y 700 gives y
    // 500 and the menu opens over the sheet.
    const QPoint anchor = m_speed->mapToGlobal(QPoint(0, 0));
    menu->popup(QPoint(anchor.x(), anchor.y() - 200));
}

// Closes the sheet if the user confirms. The coroutine takes the player as a parameter and
// captures nothing: parameters are copied into the coroutine's frame, whereas captures would live
// in the local lambda, which is gone when the answer comes.
void IntensiveListeningPlayer::tapClose()
{
    QPointer<IntensiveListeningPlayer> self(this);
    auto asking = [](QPointer<IntensiveListeningPlayer> player) -> QCoro::Task<> {
        fw::AppWindow *window = fw::AppWindow::current();
        QPointer<fw::ModalLayer> layer = window ? window->modalLayer() : nullptr;
        // The question never reports an error; a failed close is let go.
        try {
            auto asked = IntensiveExitDialog::ask(layer);
            const std::optional<bool> answer = co_await std::move(asked);
            // Comparing with true treats a cancel and a dismissed question alike. The player is
            // tested because it may have been destroyed while the question was up.
            if (answer == true && player)
                player->_closeSheet();
        } catch (...) {
        }
    };
    fw::fireAndForget(asking(self), QStringLiteral("IntensiveListeningPlayer.exit"));
}

// Closes at once, without the question and without a result value. With no current window it does
// nothing.
void IntensiveListeningPlayer::_closeSheet()
{
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(this);
}

// The icon is not touched here; it changes when the playMode notifier runs _syncModes(). The
// interval, speed and precision taps rely on their notifiers in the same way.
void IntensiveListeningPlayer::tapPlayMode()
{
    if (m_controller)
        m_controller->togglePlayMode();
}

void IntensiveListeningPlayer::tapInterval()
{
    if (m_controller)
        m_controller->toggleInterval();
}

// Takes the offset from normal speed and not the factor: 0.5 for "1.5x".
void IntensiveListeningPlayer::chooseSpeed(double rate)
{
    if (m_controller)
        m_controller->setReadingRate(rate);
}

void IntensiveListeningPlayer::tapPrecision()
{
    if (m_controller)
        fw::fireAndForget(m_controller->togglePrecisionMode(), QStringLiteral("IntensiveListeningPlayer.precision"));
}

// The index is checked first because it sits one past the end after the last paragraph, where
// there is no text to follow.
void IntensiveListeningPlayer::tapFollowReading()
{
    if (!m_controller)
        return;
    const int index = m_controller->currentParagraphIndex();
    if (index < 0 || index >= m_controller->paragraphs.size())
        return;
    fw::fireAndForget(m_controller->startFollowReading(index, m_controller->paragraphs()[index]),
        QStringLiteral("IntensiveListeningPlayer.follow"));
}

// Starts the controller's coroutine without waiting for it; a change of paragraph reaches the
// sheet through the notifiers.
void IntensiveListeningPlayer::tapPrevious()
{
    if (m_controller)
        fw::fireAndForget(m_controller->playPrevious(), QStringLiteral("IntensiveListeningPlayer.previous"));
}

void IntensiveListeningPlayer::tapPlayPause()
{
    if (m_controller)
        fw::fireAndForget(m_controller->togglePlayPause(), QStringLiteral("IntensiveListeningPlayer.playPause"));
}

void IntensiveListeningPlayer::tapNext()
{
    if (m_controller)
        fw::fireAndForget(m_controller->playNext(), QStringLiteral("IntensiveListeningPlayer.next"));
}

// The number comes from paragraphHtml(), which counts splitRuns() words, while the word is looked
// up in wordsOf(). Both have to cut the paragraph into the same words in the same order, or the
// lookup would open for a different word. Numbers outside the list are ignored.
void IntensiveListeningPlayer::tapWord(int wordIndex)
{
    if (!m_controller)
        return;
    const int index = m_controller->currentParagraphIndex();
    if (index < 0 || index >= m_controller->paragraphs.size())
        return;
    const QStringList words = ReadingDetailController::wordsOf(m_controller->paragraphs()[index]);
    if (wordIndex >= 0 && wordIndex < words.size())
        WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(words[wordIndex]);
}
