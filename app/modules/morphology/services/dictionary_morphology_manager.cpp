/*
 * Takes one word through a smart analysis, at most one inflection table and an optional root step,
 * publishing what it finds through observables. analyzeMorphology checks the entry and takes a run
 * number; _runPipeline then stores the analysis before it asks for a table, because a table can
 * only be added to a stored analysis. Each pipeline step may resume after a newer run, a clear or
 * the manager's destruction, so it tests its QPointer and run number before touching members.
 * checkSpelling stands apart from the runs and leaves their state alone.
 */
#include "modules/morphology/services/dictionary_morphology_manager.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "utils/log_utils.h"
#include "utils/reroror_text.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <initializer_list>

namespace {

// A case-sensitive substring test, so a tag may carry more text around the part: "NOUN,anim"
// matches u"NOUN", "noun" does not. An empty tag matches nothing, which leads _tableStepFor to
// TableStep::none.
bool morphManagerContainsAny(const QString &tag, std::initializer_list<const char16_t *> parts)
{
    for (const char16_t *part : parts) {
        if (tag.contains(QString::fromUtf16(part)))
            return true;
    }
    return false;
}

void morphManagerLog(const QString &message)
{
    LogUtils::printLog(DictionaryMorphologyManager::logTag, message);
}

} // namespace

DictionaryMorphologyManager::DictionaryMorphologyManager(HttpUtils *client, QObject *parent)
    : QObject(parent), m_service(client)
{
}

bool DictionaryMorphologyManager::_isNoun(const QString &tag)
{
    return morphManagerContainsAny(tag, { u"NOUN", u"名词", u"существительное" });
}

bool DictionaryMorphologyManager::_isPronoun(const QString &tag)
{
    return morphManagerContainsAny(tag, { u"NPRO", u"代词", u"местоимение", u"ADPRO", u"PRO", u"PRON" });
}

bool DictionaryMorphologyManager::_isAdjective(const QString &tag)
{
    return morphManagerContainsAny(tag, { u"ADJF", u"形容词", u"прилагательное", u"ADJS", u"COMP", u"SUPR" });
}

bool DictionaryMorphologyManager::_isVerb(const QString &tag)
{
    return morphManagerContainsAny(tag, { u"VERB", u"动词", u"глагол", u"INFN", u"PRTF", u"GRND", u"PRTS" });
}

// The first matching test wins, so the order matters for tags that fit several. "PRONOUN", for
// instance, passes _isNoun because it contains "NOUN"; the outcome is the same, as nouns and
// pronouns share the declension table.
DictionaryMorphologyManager::TableStep DictionaryMorphologyManager::_tableStepFor(const QString &primaryPos)
{
    if (_isNoun(primaryPos) || _isPronoun(primaryPos))
        return TableStep::declension;
    if (_isAdjective(primaryPos))
        return TableStep::adjectiveDeclension;
    if (_isVerb(primaryPos))
        return TableStep::verbConjugation;
    return TableStep::none;
}

// Counts as switched off when the container yields no settings controller.
bool DictionaryMorphologyManager::_shouldPerformRootAnalysis()
{
    StudySettingsController *settings = fw::Container::instance().tryFind<StudySettingsController>();
    return settings && settings->isRootAnalysisEnabled();
}

void DictionaryMorphologyManager::clearMorphologyAnalysis()
{
    // The cleared state belongs to no run: whatever is still on its way is dropped.
    ++m_run;
    // Must be lowered here: the run that raised the flag is no longer current, so
    // analyzeMorphology will not lower it on return.
    isAnalyzing.set(false);
    morphologyAnalysis.set(nullptr);
    rootAspectAnalysis.set(nullptr);
    morphManagerLog(QStringLiteral(u"清空形态学分析结果"));
}

QCoro::Task<> DictionaryMorphologyManager::analyzeMorphology(std::optional<DictionaryData> entry)
{
    // Both early exits come before the run number is taken, so a rejected entry leaves an earlier
    // run and the stored results undisturbed.
    if (!entry || entry->rerororWord().isEmpty()) {
        morphManagerLog(QStringLiteral(u"形态学分析跳过：无当前词或无俄语词"));
        ToastUtils::showInfo(QStringLiteral(u"暂无可分析的俄语单词"));
        co_return;
    }
    const QString word = entry->rerororWord().trimmed();
    if (!RerororText::isWord(word)) {
        morphManagerLog(QStringLiteral(u"形态学分析跳过：非俄语词 word=\"") + word + QStringLiteral("\""));
        ToastUtils::showInfo(QStringLiteral(u"仅支持对俄语单词进行形态学分析"));
        co_return;
    }

    // Taking a number outdates whatever is in flight. If run 1 is still waiting when a second call
    // takes 2, _isCurrent(1) turns false and run 1 stores nothing more.
    const quint64 run = ++m_run;
    QPointer<DictionaryMorphologyManager> self(this);
    isAnalyzing.set(true);
    morphManagerLog(QStringLiteral(u"开始形态学分析: word=\"") + word + QStringLiteral("\""));
    bool failed = false;
    QString failure;
    try {
        auto pipeline = _runPipeline(word, run);
        co_await std::move(pipeline);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        failure = QStringLiteral("unknown error");
    }
    // Has to precede _isCurrent, which reads m_run from an object that may have been destroyed
    // during the await.
    if (!self)
        co_return;
    // A failure of an outdated run stays silent; the user has already moved on to another word or
    // cleared the result.
    if (failed && _isCurrent(run)) {
        LogUtils::printLog(logTag, QStringLiteral(u"形态学分析异常: ") + failure,
            QStringLiteral("DictionaryMorphologyManager.analyzeMorphology"), LogLevel::error);
        ToastUtils::showError(QStringLiteral(u"形态学分析失败，请稍后重试"));
    }
    // An outdated run must leave the flag alone, since it now belongs to the newer run or was
    // lowered by clearMorphologyAnalysis.
    if (_isCurrent(run))
        isAnalyzing.set(false);
}

// The word is passed by value so that the coroutine keeps its own copy across suspensions; the
// same holds for the steps below.
QCoro::Task<> DictionaryMorphologyManager::_runPipeline(QString word, quint64 run)
{
    QPointer<DictionaryMorphologyManager> self(this);
    const QString language = analysisLanguage();
    auto request = m_service.smartAnalysis(language, word);
    std::optional<SmartAnalysisResult> result = co_await std::move(request);
    if (!self || !_isCurrent(run))
        co_return;
    // An absent result is not an exception: analyzeMorphology shows no error toast and merely
    // lowers the flag.
    if (!result) {
        morphManagerLog(QStringLiteral(u"形态学分析失败"));
        co_return;
    }
    // Copied out because the record is moved into the shared pointer below, while the switch still
    // needs the part of speech.
    const QString primaryPos = result->primaryPos;
    morphManagerLog(QStringLiteral(u"形态学分析成功: ") + result->input + QStringLiteral(" -> ") + primaryPos);
    // Published before the table request, so observers get the basic analysis early and _splice
    // finds a record to extend.
    morphologyAnalysis.set(std::make_shared<const SmartAnalysisResult>(std::move(*result)));

    switch (_tableStepFor(primaryPos)) {
    case TableStep::declension: {
        auto step = _performDeclensionAnalysis(word, run);
        co_await std::move(step);
        break;
    }
    case TableStep::adjectiveDeclension: {
        auto step = _performAdjectiveDeclensionAnalysis(word, run);
        co_await std::move(step);
        break;
    }
    case TableStep::verbConjugation: {
        auto step = _performVerbConjugationAnalysis(word, run);
        co_await std::move(step);
        break;
    }
    case TableStep::none:
        break;
    }
    // The table step may have waited on its request, so the run is tested again before another one
    // is sent.
    if (!self || !_isCurrent(run))
        co_return;
    if (_shouldPerformRootAnalysis()) {
        auto step = _performRootAspectAnalysis(word, run);
        co_await std::move(step);
    }
}

// Handles std::exception itself, so that a failed table costs only the table: the analysis stays
// stored and _runPipeline goes on to the root step. Other exception types reach the catch-all in
// analyzeMorphology.
QCoro::Task<> DictionaryMorphologyManager::_performDeclensionAnalysis(QString word, quint64 run)
{
    QPointer<DictionaryMorphologyManager> self(this);
    try {
        // No part of speech: the pronoun table answers for any word it holds when the server fails.
        auto request = m_service.declension(analysisLanguage(), word);
        const std::optional<DeclensionResult> table = co_await std::move(request);
        // The run test also protects the splice: without it, a late table would be written into
        // the analysis of a different word.
        if (self && _isCurrent(run) && table)
            _updateAnalysisWithDeclension(*table);
    } catch (const std::exception &e) {
        morphManagerLog(QStringLiteral(u"变格分析失败: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> DictionaryMorphologyManager::_performAdjectiveDeclensionAnalysis(QString word, quint64 run)
{
    QPointer<DictionaryMorphologyManager> self(this);
    try {
        auto request = m_service.adjectiveDeclension(analysisLanguage(), word);
        const std::optional<AdjectiveDeclensionResult> table = co_await std::move(request);
        if (self && _isCurrent(run) && table)
            _updateAnalysisWithAdjectiveDeclension(*table);
    } catch (const std::exception &e) {
        morphManagerLog(QStringLiteral(u"形容词变格分析失败: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> DictionaryMorphologyManager::_performVerbConjugationAnalysis(QString word, quint64 run)
{
    QPointer<DictionaryMorphologyManager> self(this);
    try {
        auto request = m_service.verbConjugation(analysisLanguage(), word);
        const std::optional<VerbConjugationResult> table = co_await std::move(request);
        if (self && _isCurrent(run) && table)
            _updateAnalysisWithVerbConjugation(*table);
    } catch (const std::exception &e) {
        morphManagerLog(QStringLiteral(u"动词变位分析失败: ") + QString::fromUtf8(e.what()));
    }
}

// Stores its result in an observable of its own instead of splicing it, so it depends on no table.
// A failure is logged and ends here, leaving the analysis in place.
QCoro::Task<> DictionaryMorphologyManager::_performRootAspectAnalysis(QString word, quint64 run)
{
    QPointer<DictionaryMorphologyManager> self(this);
    try {
        auto request = m_service.rootAspectAnalysis(analysisLanguage(), word);
        std::optional<RootAspectAnalysisResult> result = co_await std::move(request);
        if (self && _isCurrent(run) && result) {
            morphManagerLog(QStringLiteral(u"词根体分析成功: ") + result->input);
            rootAspectAnalysis.set(std::make_shared<const RootAspectAnalysisResult>(std::move(*result)));
        }
    } catch (const std::exception &e) {
        morphManagerLog(QStringLiteral(u"词根体分析失败: ") + QString::fromUtf8(e.what()));
    }
}

// Copy, change, replace: readers that hold the old pointer keep a consistent record. The template
// body can live in this file because the three _updateAnalysisWith functions below are its
// callers.
template <class F> void DictionaryMorphologyManager::_splice(F &&splice)
{
    const std::shared_ptr<const SmartAnalysisResult> stored = morphologyAnalysis();
    if (!stored)
        return;
    auto next = std::make_shared<SmartAnalysisResult>(*stored);
    splice(next->analysis.comprehensiveChanges);
    morphologyAnalysis.set(std::move(next));
}

void DictionaryMorphologyManager::_updateAnalysisWithDeclension(const DeclensionResult &table)
{
    _splice([&](ComprehensiveChangesData &changes) { changes.nounDeclension = table; });
}

void DictionaryMorphologyManager::_updateAnalysisWithAdjectiveDeclension(const AdjectiveDeclensionResult &table)
{
    _splice([&](ComprehensiveChangesData &changes) { changes.adjectiveDeclension = table; });
}

void DictionaryMorphologyManager::_updateAnalysisWithVerbConjugation(const VerbConjugationResult &table)
{
    _splice([&](ComprehensiveChangesData &changes) { changes.verbConjugation = table; });
}

// Absent both for a blank word and after a std::exception, so callers can't tell the two apart by
// the result. It takes no run number, hence overlapping checks each return their own answer. After
// the await it uses just locals and the static logTag, which is why it needs no QPointer.
QCoro::Task<std::optional<SpellCheckResult>> DictionaryMorphologyManager::checkSpelling(QString word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    std::optional<SpellCheckResult> result;
    try {
        auto request = m_service.spellCheck(analysisLanguage(), trimmed);
        result = co_await std::move(request);
    } catch (const std::exception &e) {
        LogUtils::printLog(logTag, QStringLiteral(u"拼写检查异常: ") + QString::fromUtf8(e.what()),
            QStringLiteral("DictionaryMorphologyManager.checkSpelling"), LogLevel::error);
    }
    co_return result;
}
