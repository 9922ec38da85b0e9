/*
 * Shows one word form as an underlined, clickable label and replaces the plain text with a
 * stressed one when a lookup brings it. The constructor and setWord both draw the plain form first
 * and then start _lookup, which runs detached and comes back to the cell through a guarded
 * pointer. _refresh is the common drawing step for a new word, an answer and a theme change.
 */
#include "modules/morphology/views/stress_text_cell.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "global/services/stress/stress_service.h"

#include <QMouseEvent>

StressTextCell::StressTextCell(QString word, std::function<void(const QString &)> onTap, QWidget *parent)
    : QLabel(parent), m_word(std::move(word)), m_onTap(std::move(onTap)),
      m_stressService(std::make_shared<StressService>())
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    AppFont::setScaledFont(this, f, 14);
    ThemeWatch::onThemeChanged(this, [this] { _refresh(); });
    _refresh();
    _loadStress();
}

StressTextCell::~StressTextCell() = default;

void StressTextCell::setWord(const QString &word)
{
    if (word == m_word)
        return;
    m_word = word;
    // Dropped before _refresh, which prefers m_displayText and would otherwise draw the old form's
    // stressed text.
    m_displayText.reset();
    _refresh();
    _loadStress();
}

void StressTextCell::_refresh()
{
    setText(m_displayText.value_or(m_word));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, DesignTokens::primary());
    setPalette(pal);
}

void StressTextCell::_loadStress()
{
    // An empty form or a lone "-" starts no lookup, so lookupFinished is not emitted for it.
    if (m_word.isEmpty() || m_word == QLatin1String("-"))
        return;
    fw::fireAndForget(_lookup(this, m_stressService, m_word), QStringLiteral("StressTextCell._loadStress"));
}

QCoro::Task<> StressTextCell::_lookup(
    QPointer<StressTextCell> self, std::shared_ptr<StressService> service, QString word)
{
    StressResult result;
    bool answered = false;
    try {
        // The cells of a table are built in one turn: they ask together in one batch call.
        auto request = service->getStressInBatch(word);
        result = co_await std::move(request);
        answered = true;
    } catch (...) {
        // A failed lookup leaves the plain form.
    }
    // The cell may have been deleted during the await; the QPointer is then null and nothing is
    // emitted.
    if (!self)
        co_return;
    if (answered && self->m_word == word && result.success && result.hasStress) {
        // With several stress variants all are shown, so alternatives A and B become "A | B".
        self->m_displayText = result.isMultiStress && !result.alternatives.isEmpty()
            ? result.alternatives.join(QStringLiteral(" | "))
            : result.stressedWord;
        self->_refresh();
    }
    Q_EMIT self->lookupFinished();
}

void StressTextCell::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap(m_word);
}
