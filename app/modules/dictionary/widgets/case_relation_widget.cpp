/*
 * Hosts the case-relation card in two widgets that differ in where their data comes from.
 * CaseRelationWidget mirrors the dictionary controller and rebuilds on its notifications;
 * CaseRelationSimpleWidget runs its own query, first settling the part of speech, and keeps the
 * answer itself. Both pass their state to CaseRelationCard::build and put the outcome in their
 * slot through caseRelSwap, which also hides the host when there is no card. In the self-loading
 * widget, a run number ties each answer to the request that asked for it.
 */
#include "modules/dictionary/widgets/case_relation_widget.h"

#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/morphology/morphology_service.h"
#include "global/services/study_settings_controller.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/services/dictionary_service.h"
#include "modules/dictionary/widgets/case_relation_card.h"
#include "utils/log_utils.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// `card` may be null or already destroyed: the QPointer then reads as null and the delete does
// nothing. Deleting the old card also takes it out of the layout, so the slot holds one card at
// most.
void caseRelSwap(QVBoxLayout *slot, QPointer<QWidget> &card, QWidget *next, QWidget *host)
{
    delete card;
    card = next;
    if (next)
        slot->addWidget(next);
    host->setVisible(next != nullptr);
}
} // namespace

CaseRelationWidget::CaseRelationWidget(QWidget *parent) : QWidget(parent), m_slot(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("CaseRelationWidget"));
    m_slot->setContentsMargins(0, 0, 0, 0);
    // Without a registered controller nothing is bound, and the rebuild below finds no data and
    // leaves the widget hidden.
    if (auto *controller = fw::Container::instance().tryFind<DictionaryController>()) {
        fw::bindView(this,
            { controller->caseRelationResult.notifier(), controller->isLoadingCaseRelation.notifier(),
                ThemeWatch::themeNotifier() },
            [this] { _rebuild(); });
    }
    _rebuild();
}

void CaseRelationWidget::_rebuild()
{
    auto *controller = fw::Container::instance().tryFind<DictionaryController>();
    // The raw pointer serves this one build; the next notification fetches it afresh.
    const CaseRelationResult *result = controller ? controller->caseRelationResult().get() : nullptr;
    const bool loading = controller && controller->isLoadingCaseRelation();
    CaseRelationCard::Options options;
    options.selectable = true;
    options.showEmpty = true;
    options.logTag = logTag;
    caseRelSwap(m_slot, m_card, CaseRelationCard::build(result, loading, options), this);
}

// No rebuild happens here: with nothing loaded it would hide the widget explicitly, and a widget
// hidden that way gets no show event when its parent appears, yet that event starts the first
// query.
CaseRelationSimpleWidget::CaseRelationSimpleWidget(QString word, std::optional<QString> partOfSpeech, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), m_partOfSpeech(std::move(partOfSpeech)), m_slot(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("CaseRelationSimpleWidget"));
    m_slot->setContentsMargins(0, 0, 0, 0);
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
    if (auto *settings = fw::Container::instance().tryFind<StudySettingsController>())
        m_settingWatch = fw::ever(settings->isCaseRelationEnabled, this, [this](bool) { _rebuild(); });
}

CaseRelationSimpleWidget::~CaseRelationSimpleWidget() = default;

// A missing settings controller counts as enabled.
bool CaseRelationSimpleWidget::_settingAllows() const
{
    auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
    return !settings || settings->isCaseRelationEnabled();
}

void CaseRelationSimpleWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set once and for good, because the load's own rebuilds hide and show this widget, and
    // reappearing leads back here; without the flag that would start another query.
    m_started = true;
    fw::fireAndForget(_loadCaseRelation(), QStringLiteral("CaseRelationSimpleWidget._loadCaseRelation"));
}

// An unchanged pair returns early, so a host may call this on every refresh without causing
// requests. Before the first show the values are only stored, and showEvent then loads the latest
// ones.
void CaseRelationSimpleWidget::setWord(const QString &word, std::optional<QString> partOfSpeech)
{
    if (word == m_word && partOfSpeech == m_partOfSpeech)
        return;
    m_word = word;
    m_partOfSpeech = std::move(partOfSpeech);
    if (!m_started)
        return;
    fw::fireAndForget(_loadCaseRelation(), QStringLiteral("CaseRelationSimpleWidget._loadCaseRelation"));
}

// Works in two awaited steps, the part of speech if none was given, then the query. After each
// wait the widget may be gone or a newer run under way, so members are touched only after checking
// both.
QCoro::Task<> CaseRelationSimpleWidget::_loadCaseRelation()
{
    const QString word = m_word;
    if (word.trimmed().isEmpty())
        co_return;
    // Example: run 1 waits for one word, setWord starts run 2, and when the first answer arrives 1
    // no longer equals `m_run`, so it is dropped.
    const quint64 run = ++m_run;
    QPointer<CaseRelationSimpleWidget> self(this);
    QString pos = m_partOfSpeech.value_or(QString());
    QString failure;
    try {
        if (pos.isEmpty()) {
            MorphologyService morphology;
            auto analysis = morphology.smartAnalysis(QStringLiteral("ru"), word.trimmed());
            const std::optional<SmartAnalysisResult> smart = co_await std::move(analysis);
            // `self` has to be tested first, since reading `m_run` goes through the widget.
            if (!self || run != m_run)
                co_return;
            if (smart && !smart->primaryPos.isEmpty()) {
                pos = CaseRelationPos::_convertMorphologyPosToPartOfSpeech(smart->primaryPos);
                LogUtils::printLog(logTag,
                    QStringLiteral(u"从形态学分析获取词性: ") + smart->primaryPos + QStringLiteral(" -> ") + pos);
            }
        }
    } catch (const std::exception &e) {
        // Not fatal: `pos` stays empty if the analysis itself failed, and the query goes ahead
        // without it.
        LogUtils::printLog(logTag, QStringLiteral(u"获取形态学分析词性失败: ") + QString::fromUtf8(e.what()));
    }
    // Repeated because an exception from the awaited analysis jumps past the check inside the try.
    if (!self || run != m_run)
        co_return;
    if (!pos.isEmpty() && !CaseRelationPos::_isVerb(pos)) {
        LogUtils::printLog(
            logTag, QStringLiteral(u"跳过接格关系查询：单词不是动词（词性: ") + pos + QStringLiteral(u"）"));
        // An overtaken run leaves without resetting `m_loading`, so this one must clear it, along
        // with the result of the earlier word.
        m_loading = false;
        m_result.reset();
        _rebuild();
        co_return;
    }
    if (pos.isEmpty())
        LogUtils::printLog(logTag, QStringLiteral(u"词性为空，尝试查询接格关系（让API判断）"));
    m_loading = true;
    // Dropped before the request, so a failed query cannot leave the previous word's relations on
    // show.
    m_result.reset();
    _rebuild();
    std::optional<CaseRelationResult> result;
    try {
        auto query = DictionaryService::instance().queryCaseRelation(word);
        result = co_await std::move(query);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // An answer for an earlier word, or for a card that has gone, changes nothing.
    if (!self || run != m_run)
        co_return;
    if (!failure.isEmpty())
        LogUtils::printLog(logTag, QStringLiteral(u"查询接格关系异常: ") + failure,
            QStringLiteral("CaseRelationSimpleWidget._loadCaseRelation"), LogLevel::error);
    m_result = std::move(result);
    m_loading = false;
    _rebuild();
}

// With the setting off the card is removed but `m_result` stays, so switching it on again shows
// the answer without a new request.
void CaseRelationSimpleWidget::_rebuild()
{
    QWidget *next = nullptr;
    if (_settingAllows()) {
        CaseRelationCard::Options options;
        options.selectable = false;
        options.showEmpty = false;
        options.logTag = logTag;
        options.onWordTap
            = [](const QString &tapped) { WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(tapped); };
        next = CaseRelationCard::build(m_result ? &*m_result : nullptr, m_loading, options);
    }
    caseRelSwap(m_slot, m_card, next, this);
}
