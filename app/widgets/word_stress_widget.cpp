/*
 * Shows a word with its stress mark, found by an asynchronous lookup that the widget starts
 * itself. A new word raises a generation number and starts a coroutine; its answer goes through
 * finish(), which stores it, redraws, reports a change of the stress state and then signals the
 * end of the lookup. What is on screen is worked out afresh from the fields by refresh(), so code
 * that changes them has to call it. All of this relies on the answer resuming on the widget's own
 * thread.
 */
#include "widgets/word_stress_widget.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "utils/toast_utils.h"
#include "widgets/progress_spinner.h"

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

WordStressWidget::WordStressWidget(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)), m_service(std::make_shared<StressService>())
{
    setObjectName(QStringLiteral("WordStressWidget"));
    m_outer = new QHBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("WordStressBox"));
    auto *row = new QHBoxLayout(m_box);
    if (m_params.displayStyle == WordStressDisplayStyle::standard)
        row->setContentsMargins(8, 4, 8, 4);
    else
        row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_label = new QLabel(m_box);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(false);
    const bool centred = m_params.alignment & Qt::AlignHCenter;
    m_label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    row->addWidget(m_label, centred ? 1 : 0);

    // The copy icon and the spinner scale with the text: a font size of 16 gives 12.8, rounded to
    // 13 pixels.
    const qreal iconSide = m_params.fontSize * 0.8;
    m_copy = new QToolButton(m_box);
    m_copy->setAutoRaise(true);
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setToolTip(QStringLiteral("复制"));
    m_copy->setIconSize(QSize(qRound(iconSide), qRound(iconSide)));
    m_copy->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    connect(m_copy, &QToolButton::clicked, this, [this] {
        // An exception must not leave a slot and pass through Qt's event handling, so it ends here
        // as a reported error.
        try {
            copyStressedText();
        } catch (...) {
            fw::reportError(QStringLiteral("WordStressWidget.copy"), fw::describeException(std::current_exception()));
        }
    });
    row->addWidget(m_copy);

    m_spinner = new ProgressSpinner(qRound(iconSide), 2, DesignTokens::primary(), m_box);
    row->addWidget(m_spinner);

    // Start: the row hugs the start edge; otherwise it is centred.
    if (!centred)
        m_outer->addWidget(m_box, 0, Qt::AlignLeft | Qt::AlignVCenter);
    else
        m_outer->addWidget(m_box, 1);
    if (m_params.alignment & Qt::AlignRight) {
        m_outer->insertStretch(0, 1);
        m_outer->addStretch(1);
    } else if (!centred) {
        m_outer->addStretch(1);
    }

    ThemeWatch::onThemeChanged(this, [this] { refresh(); });
    // Needed besides the refresh in startLookup(), which returns before it for a blank word; this
    // call then hides the empty box.
    refresh();
    startLookup();
}

WordStressWidget::~WordStressWidget() = default;

void WordStressWidget::setWord(const QString &word)
{
    if (word == m_params.word)
        return;
    m_params.word = word;
    startLookup();
}

void WordStressWidget::startLookup()
{
    const QString word = m_params.word;
    if (word.trimmed().isEmpty())
        return;
    // Set before the coroutine is started, since that runs at once up to its first suspension and
    // finish() may already clear the flag. The old error goes too, because it would take
    // precedence over the new result.
    m_loading = true;
    m_error.reset();
    refresh();
    fw::fireAndForget(
        lookup(QPointer<WordStressWidget>(this), word, ++m_generation), QStringLiteral("WordStressWidget.lookup"));
}

// Static, with the widget passed as a QPointer: the widget may be destroyed during the wait, and
// the pointer then turns null instead of dangling. After the wait nothing of the widget may be
// touched before that check.
QCoro::Task<> WordStressWidget::lookup(QPointer<WordStressWidget> self, QString word, quint64 generation)
{
    std::optional<StressResult> result;
    std::optional<QString> error;
    try {
        // This local copy keeps the service alive until getStress() has ended, even if the widget
        // and its own reference are gone by then.
        const std::shared_ptr<StressService> service = self->m_service;
        auto asking = service->getStress(word);
        result = co_await std::move(asking);
    } catch (...) {
        error = fw::describeException(std::current_exception());
    }
    // Gone, or overtaken by another word: this answer belongs to nobody on screen.
    if (!self || self->m_generation != generation)
        co_return;
    // Reached only by the newest lookup. If word A starts as generation 1 and word B as 2, A's
    // late answer finds m_generation at 2 and is dropped, whichever of them ends first.
    self->finish(std::move(result), std::move(error));
}

void WordStressWidget::finish(std::optional<StressResult> result, std::optional<QString> error)
{
    m_loading = false;
    // An error leaves the earlier m_result in place, so whoever asks about stress has to test
    // m_error first, as the report below and refresh() do.
    if (error) {
        m_error = error;
    } else {
        m_result = std::move(result);
    }
    refresh();
    report(!m_error && resultHasStress());
    Q_EMIT lookupFinished();
}

void WordStressWidget::report(bool hasStress)
{
    // An empty m_reported equals neither true nor false, so the first answer is announced even
    // when it is false. After that only changes go out: false, false, true gives two
    // announcements.
    if (m_reported == hasStress)
        return;
    m_reported = hasStress;
    if (m_params.onHasStressChanged) {
        // A throwing callback is reported and swallowed here, so that hasStressChanged and the
        // lookupFinished signal in finish() still go out.
        try {
            m_params.onHasStressChanged(hasStress);
        } catch (...) {
            fw::reportError(
                QStringLiteral("WordStressWidget.onHasStressChanged"), fw::describeException(std::current_exception()));
        }
    }
    Q_EMIT hasStressChanged(hasStress);
}

bool WordStressWidget::resultHasStress() const
{
    return m_result && m_result->success && m_result->hasStress;
}

QString WordStressWidget::stressedText() const
{
    if (!m_result)
        return {};
    if (m_result->isMultiStress && !m_result->alternatives.isEmpty())
        return m_result->alternatives.join(alternativesSeparator);
    return m_result->stressedWord;
}

bool WordStressWidget::isShown() const
{
    // Loading counts even without showLoading, so the row already takes its space during a lookup
    // and may vanish when the answer has no stress.
    return m_loading || m_error || resultHasStress();
}

QString WordStressWidget::displayedText() const
{
    if (!isShown())
        return {};
    return m_label->text();
}

QColor WordStressWidget::plainColor() const
{
    if (m_params.textColor)
        return *m_params.textColor;
    return DesignTokens::isDark() ? QColor(Qt::white) : QColor(Palette::textDark);
}

void WordStressWidget::copyStressedText()
{
    if (!m_result)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(stressedText());
    ToastUtils::showSuccess(copiedMessage);
}

// Safe to call at any time and repeatedly, as it reads the state and changes none of it. While
// nothing is shown it stops after hiding the box, so the label keeps its old text; displayedText()
// therefore checks isShown() first.
void WordStressWidget::refresh()
{
    const bool shown = isShown();
    m_box->setVisible(shown);
    if (!shown)
        return;

    QFont font = m_label->font();
    // The stress mark is a combining acute. The CJK face puts it beside the vowel, and shaped
    // DejaVu lifts it a line too high; unshaped DejaVu sets it on the vowel (Cyrillic and
    // Chinese need no shaping). Glyphs DejaVu lacks still fall back to the CJK face.
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setStyleStrategy(QFont::PreferNoShaping);
    // QFont accepts only pixel sizes above zero, hence the lower bound of 1.
    font.setPixelSize(qMax(1, qRound(m_params.fontSize)));
    QColor colour = plainColor();
    QString text = m_params.word;
    int weight = QFont::Normal;
    if (m_loading && m_params.showLoading) {
        // Scales the colour's own alpha instead of replacing it: an alpha of 0.5 becomes 0.3.
        colour.setAlphaF(colour.alphaF() * 0.6);
    } else if (!m_error && resultHasStress()) {
        text = stressedText();
        const bool standard = m_params.displayStyle == WordStressDisplayStyle::standard;
        colour = standard ? DesignTokens::primary() : plainColor();
        weight = standard ? QFont::DemiBold : QFont::Medium;
    }
    font.setWeight(QFont::Weight(weight));
    // Asked for a weight it lacks (500), the font matcher swaps in another face: keep the face
    // that draws the stress mark and take its regular weight instead.
    if (QFontInfo(font).family() != font.family())
        font.setWeight(QFont::Normal);
    m_label->setFont(font);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    m_label->setPalette(pal);
    m_label->setText(text);

    // Read again on each refresh, so a theme change also recolours the icon and the spinner.
    const QColor primary = DesignTokens::primary();
    m_copy->setIcon(AppIcon::icon(Icons::content_copy, primary));
    m_copy->setVisible(m_params.showCopyButton && m_result && m_result->success);
    m_spinner->setArcColor(primary);
    m_spinner->setVisible(m_params.showLoading && m_loading);
    updateGeometry();
}
