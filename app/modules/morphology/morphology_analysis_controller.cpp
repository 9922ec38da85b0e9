/*
 * Turns one Russian word into a set of observable results. analyze checks the query, takes a run
 * number and awaits _runPipeline, which fetches the smart analysis first and lets its primary part
 * of speech choose the follow-up requests. Each _perform step awaits the service, drops a stale
 * reply and stores the record in the result slots. The _format functions turn records into plain
 * text, which resultText joins for copyResult. After an await, members may be touched only if the
 * controller still lives and the run is still the newest.
 */
#include "modules/morphology/morphology_analysis_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "modules/morphology/services/dictionary_morphology_manager.h"
#include "utils/log_utils.h"
#include "utils/reroror_text.h"
#include "utils/toast_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <functional>

namespace {

const QString kMorphLb = QStringLiteral("\n");

void morphAnalysisLog(const QString &message)
{
    LogUtils::printLog(MorphologyAnalysisController::logTag, message);
}

// Only the exact text "perf" gives 完成体; any other value gives 未完成体. Callers check that the aspect
// or the pair is present before they ask.
QString morphAspectName(const QString &aspect)
{
    return aspect == QLatin1String("perf") ? QStringLiteral(u"完成体") : QStringLiteral(u"未完成体");
}

/// Lines of cells grouped by `key` in the order of each group's first cell: label + ": " + forms.
template <class Cell>
QString morphGroupLines(const QList<Cell> &cells, const std::function<QString(const Cell &)> &label,
    const std::function<std::optional<QString>(const Cell &)> &form)
{
    // QHash keeps no order, so `order` records each label as it first turns up and the hash only
    // gathers forms. Cells A/x, B/y, A/z come out as "A: x, z" and then "B: y". Equal forms are
    // not merged. Call sites name Cell outright, because it cannot be deduced from a lambda passed
    // as a std::function.
    QStringList order;
    QHash<QString, QStringList> forms;
    for (const Cell &cell : cells) {
        const std::optional<QString> text = form(cell);
        // Skipped before its label is recorded, so a group whose cells all lack a form gets no
        // line.
        if (!text)
            continue;
        const QString key = label(cell);
        if (!forms.contains(key))
            order.append(key);
        forms[key].append(*text);
    }
    QString out;
    for (const QString &key : order)
        out += key + QStringLiteral(": ") + forms.value(key).join(QStringLiteral(", ")) + kMorphLb;
    return out;
}

QString morphTableHead(const QString &normalForm, const QString &pos)
{
    return QStringLiteral(u"原形: ") + normalForm + kMorphLb + QStringLiteral(u"词性: ") + pos + kMorphLb + kMorphLb;
}

} // namespace

MorphologyAnalysisController::MorphologyAnalysisController(HttpUtils *client, QObject *parent)
    : BaseController(parent), m_service(client)
{
}

void MorphologyAnalysisController::updateQuery(const QString &text)
{
    query.set(text.trimmed());
}

// Turns true with the first filled slot, while the run may still be fetching the rest. A new
// result slot has to be added here, in _clearAllResults and in the page's list of notifiers.
bool MorphologyAnalysisController::hasAnyResult() const
{
    return smartAnalysisResult() || declensionResult() || adjectiveDeclensionResult() || verbConjugationResult()
        || comprehensiveChangesResult() || rootAspectAnalysisResult();
}

bool MorphologyAnalysisController::_isValidMorphologyInput(const QString &word)
{
    return RerororText::isWord(word);
}

// Looks for each part anywhere in the tag, case-sensitively, so the one-letter parts match any tag
// that holds that capital. An empty tag matches nothing.
bool MorphologyAnalysisController::_isNonDeclinable(const QString &tag)
{
    static const char16_t *const parts[] = { u"ADVB", u"副词", u"наречие", u"PREP", u"介词", u"предлог", u"CONJ",
        u"连词", u"союз", u"PRCL", u"语气词", u"частица", u"INTJ", u"感叹词", u"междометие", u"NUMR", u"数词",
        u"числительное", u"ADVPRO", u"副词性代词", u"PRED", u"谓语词", u"PREDK", u"谓语副词", u"PARENTH", u"插入语",
        u"LATN", u"拉丁词", u"ROMN", u"罗马数字", u"UNKN", u"未知", u"H", u"混合词", u"PNCT", u"标点", u"SYMB", u"符号",
        u"Z", u"其他" };
    for (const char16_t *part : parts) {
        if (tag.contains(QString::fromUtf16(part)))
            return true;
    }
    return false;
}

// The order matters when a tag passes more than one test. The broad substring search of
// _isNonDeclinable comes last, where it cannot take a tag from the four inflected classes. "ADVB",
// once those four reject it, ends as nonDeclinable, and no second request is sent.
MorphologyAnalysisController::Step MorphologyAnalysisController::_stepFor(const QString &primaryPos)
{
    if (DictionaryMorphologyManager::_isNoun(primaryPos))
        return Step::declension;
    if (DictionaryMorphologyManager::_isAdjective(primaryPos))
        return Step::adjectiveDeclension;
    if (DictionaryMorphologyManager::_isVerb(primaryPos))
        return Step::verbConjugation;
    if (DictionaryMorphologyManager::_isPronoun(primaryPos))
        return Step::pronounDeclension;
    if (_isNonDeclinable(primaryPos))
        return Step::nonDeclinable;
    return Step::comprehensive;
}

// Without this, a slot that the new word does not fill would keep the old word's table: a verb
// analysed after a noun would still show the noun's declension card.
void MorphologyAnalysisController::_clearAllResults()
{
    smartAnalysisResult.set(nullptr);
    declensionResult.set(nullptr);
    adjectiveDeclensionResult.set(nullptr);
    verbConjugationResult.set(nullptr);
    comprehensiveChangesResult.set(nullptr);
    rootAspectAnalysisResult.set(nullptr);
}

// Rejected input returns before the run number changes, so a run in progress and the results on
// show are left alone.
QCoro::Task<> MorphologyAnalysisController::analyze()
{
    const QString word = query().trimmed();
    if (word.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral(u"请输入俄语单词"));
        co_return;
    }
    if (!_isValidMorphologyInput(word)) {
        ToastUtils::showInfo(QStringLiteral(u"仅支持俄语单词分析，标点符号将被自动过滤"));
        co_return;
    }
    // From here on older runs are stale. If run 1 still waits when a second submit makes m_run 2,
    // its reply compares 1 with 2 and is dropped.
    const quint64 run = ++m_run;
    QPointer<MorphologyAnalysisController> self(this);
    // Set before the slots are cleared, so there is no moment without both results and a running
    // state, which the page would show as its start view.
    isAnalyzing.set(true);
    _clearAllResults();
    morphAnalysisLog(QStringLiteral(u"开始智能分析: ") + word);
    // The exception is carried out of the handler so that success and failure pass the same check
    // below. An outdated run's error is dropped without a toast.
    std::exception_ptr failure;
    try {
        auto pipeline = _runPipeline(word, run);
        co_await std::move(pipeline);
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` is tested first because _isCurrent reads m_run, which is gone once the controller is
    // destroyed.
    if (!self || !_isCurrent(run))
        co_return;
    if (failure) {
        LogUtils::printLog(
            logTag, QStringLiteral(u"形态学分析异常: ") + fw::describeException(failure), logTag, LogLevel::error);
        ToastUtils::showError(QStringLiteral(u"分析失败: ") + FailureText::forError(failure));
    }
    // Reached after success, a missing result and an exception alike, so the newest run does not
    // leave the loader up.
    isAnalyzing.set(false);
}

// `word` is taken by value, so the coroutine frame owns a copy that stays valid over each
// suspension.
QCoro::Task<> MorphologyAnalysisController::_runPipeline(QString word, quint64 run)
{
    QPointer<MorphologyAnalysisController> self(this);
    auto smart = _performSmartAnalysis(word, run);
    const bool found = co_await std::move(smart);
    if (!found || !self || !_isCurrent(run))
        co_return;
    const QString primaryPos = smartAnalysisResult() ? smartAnalysisResult()->primaryPos : QString();
    morphAnalysisLog(QStringLiteral(u"智能分析完成，主要词性: ") + primaryPos);
    switch (_stepFor(primaryPos)) {
    case Step::declension: {
        morphAnalysisLog(QStringLiteral(u"检测到名词，进行变格分析"));
        auto step = _performDeclensionAnalysis(word, run);
        co_await std::move(step);
        break;
    }
    case Step::adjectiveDeclension: {
        morphAnalysisLog(QStringLiteral(u"检测到形容词，进行变格分析"));
        auto step = _performAdjectiveDeclensionAnalysis(word, run);
        co_await std::move(step);
        break;
    }
    case Step::verbConjugation: {
        morphAnalysisLog(QStringLiteral(u"检测到动词，进行变位分析和词根体分析"));
        auto step = _performVerbConjugationAnalysis(word, run);
        co_await std::move(step);
        // The first request may have suspended long enough for a newer run to start or the
        // controller to go, so both are tested before `this` is used again. A missing conjugation
        // table returns normally and still lets the root request run; an exception skips it.
        if (!self || !_isCurrent(run))
            co_return;
        auto root = _performRootAspectAnalysis(word, run);
        co_await std::move(root);
        break;
    }
    case Step::pronounDeclension: {
        morphAnalysisLog(QStringLiteral(u"检测到代词，进行变格分析"));
        auto step = _performDeclensionAnalysis(word, run);
        co_await std::move(step);
        break;
    }
    case Step::nonDeclinable:
        morphAnalysisLog(QStringLiteral(u"检测到") + primaryPos + QStringLiteral(u"，仅显示智能分析结果"));
        break;
    // A std::exception from this step is only logged, so the smart result stands and analyze shows
    // no error toast for it. Nothing after the await uses a member, so `self` needs no further
    // test here.
    case Step::comprehensive: {
        morphAnalysisLog(QStringLiteral(u"尝试进行全面变化分析"));
        QString failure;
        try {
            auto step = _performComprehensiveChangesAnalysis(word, run);
            co_await std::move(step);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            morphAnalysisLog(QStringLiteral(u"全面变化分析失败，仅显示智能分析结果: ") + failure);
        break;
    }
    }
}

// False means the pipeline must stop: the controller is gone, the reply is stale or there is no
// result. No exception is involved, so analyze still ends the running state if the run is the
// newest.
QCoro::Task<bool> MorphologyAnalysisController::_performSmartAnalysis(QString word, quint64 run)
{
    QPointer<MorphologyAnalysisController> self(this);
    auto request = m_service.smartAnalysis(QStringLiteral("ru"), word);
    std::optional<SmartAnalysisResult> result = co_await std::move(request);
    if (!self || !_isCurrent(run))
        co_return false;
    // Without a result the service has shown its toast: one message per failure.
    if (!result)
        co_return false;
    // Logged first, because the next line moves the record's contents into the shared object.
    morphAnalysisLog(QStringLiteral(u"智能分析成功: ") + result->input + QStringLiteral(" -> ") + result->primaryPos);
    smartAnalysisResult.set(std::make_shared<const SmartAnalysisResult>(std::move(*result)));
    co_return true;
}

// Serves nouns and pronouns alike. A missing table shows a toast but leaves the smart result in
// its slot, so the page still has something to show.
QCoro::Task<> MorphologyAnalysisController::_performDeclensionAnalysis(QString word, quint64 run)
{
    QPointer<MorphologyAnalysisController> self(this);
    // The slot holds this run's smart result: the pipeline checked the run just before this call,
    // with no suspension in between.
    const QString pos = smartAnalysisResult() ? smartAnalysisResult()->primaryPos : QString();
    auto request = m_service.declension(QStringLiteral("ru"), word, pos);
    std::optional<DeclensionResult> result = co_await std::move(request);
    if (!self || !_isCurrent(run))
        co_return;
    if (!result) {
        ToastUtils::showError(QStringLiteral(u"变格分析失败"));
        co_return;
    }
    morphAnalysisLog(QStringLiteral(u"变格分析成功: ") + result->input + QStringLiteral(" -> ") + result->normalForm);
    declensionResult.set(std::make_shared<const DeclensionResult>(std::move(*result)));
}

QCoro::Task<> MorphologyAnalysisController::_performAdjectiveDeclensionAnalysis(QString word, quint64 run)
{
    QPointer<MorphologyAnalysisController> self(this);
    auto request = m_service.adjectiveDeclension(QStringLiteral("ru"), word);
    std::optional<AdjectiveDeclensionResult> result = co_await std::move(request);
    if (!self || !_isCurrent(run))
        co_return;
    if (!result) {
        ToastUtils::showError(QStringLiteral(u"形容词变格分析失败"));
        co_return;
    }
    morphAnalysisLog(
        QStringLiteral(u"形容词变格分析成功: ") + result->input + QStringLiteral(" -> ") + result->normalForm);
    adjectiveDeclensionResult.set(std::make_shared<const AdjectiveDeclensionResult>(std::move(*result)));
}

QCoro::Task<> MorphologyAnalysisController::_performVerbConjugationAnalysis(QString word, quint64 run)
{
    QPointer<MorphologyAnalysisController> self(this);
    auto request = m_service.verbConjugation(QStringLiteral("ru"), word);
    std::optional<VerbConjugationResult> result = co_await std::move(request);
    if (!self || !_isCurrent(run))
        co_return;
    if (!result) {
        ToastUtils::showError(QStringLiteral(u"动词变位分析失败"));
        co_return;
    }
    morphAnalysisLog(
        QStringLiteral(u"动词变位分析成功: ") + result->input + QStringLiteral(" -> ") + result->normalForm);
    verbConjugationResult.set(std::make_shared<const VerbConjugationResult>(std::move(*result)));
}

// Unlike the table steps, this one ends without a toast when there is no result; the slots filled
// so far stay as they are.
QCoro::Task<> MorphologyAnalysisController::_performRootAspectAnalysis(QString word, quint64 run)
{
    QPointer<MorphologyAnalysisController> self(this);
    auto request = m_service.rootAspectAnalysis(QStringLiteral("ru"), word);
    std::optional<RootAspectAnalysisResult> result = co_await std::move(request);
    if (!self || !_isCurrent(run) || !result)
        co_return;
    morphAnalysisLog(QStringLiteral(u"词根体分析成功: ") + result->input);
    // first() needs a non-empty list. An empty analysis is still stored below, so the page builds
    // a root card for it too.
    if (!result->rootAnalysis.isEmpty()) {
        const RootAspectAnalysis &first = result->rootAnalysis.first();
        morphAnalysisLog(QStringLiteral(u"词根: ") + first.root + QStringLiteral(u", 动词体: ")
            + first.aspect.value_or(QStringLiteral(u"无")));
        if (first.aspectPair)
            morphAnalysisLog(QStringLiteral(u"配对体: ") + morphAspectName(first.aspectPair->aspect)
                + QStringLiteral(" - ") + first.aspectPair->word);
    }
    rootAspectAnalysisResult.set(std::make_shared<const RootAspectAnalysisResult>(std::move(*result)));
}

QCoro::Task<> MorphologyAnalysisController::_performComprehensiveChangesAnalysis(QString word, quint64 run)
{
    QPointer<MorphologyAnalysisController> self(this);
    auto request = m_service.comprehensiveChanges(word);
    std::optional<ComprehensiveChangesResult> result = co_await std::move(request);
    if (!self || !_isCurrent(run))
        co_return;
    if (!result) {
        ToastUtils::showError(QStringLiteral(u"全面变化分析失败"));
        co_return;
    }
    morphAnalysisLog(
        QStringLiteral(u"全面变化分析成功: ") + result->input + QStringLiteral(" -> ") + result->normalForm);
    // A noun table inside the reply also fills the declension slot, so one reply can give two
    // cards. It is copied, not moved, because the whole record, this table included, is stored
    // right after.
    if (result->nounDeclension) {
        morphAnalysisLog(QStringLiteral(u"代词变格数据提取成功: ")
            + QString::number(result->nounDeclension->cells.size()) + QStringLiteral(u"个变格形式"));
        declensionResult.set(std::make_shared<const DeclensionResult>(*result->nounDeclension));
    }
    comprehensiveChangesResult.set(std::make_shared<const ComprehensiveChangesResult>(std::move(*result)));
}

// With a smart result, the text comes from the tables inside that record plus the root analysis;
// the separate table slots are not added. The pipeline fills the smart slot before the others, so
// the branches further down serve only slots set without it.
QString MorphologyAnalysisController::resultText() const
{
    if (const auto &smart = smartAnalysisResult()) {
        QString text = _formatSmartAnalysisResult(*smart);
        if (const auto &root = rootAspectAnalysisResult())
            text += kMorphLb + kMorphLb + _formatRootAspectAnalysisResult(*root);
        return text;
    }
    if (const auto &d = declensionResult())
        return _formatDeclensionResult(*d);
    if (const auto &a = adjectiveDeclensionResult())
        return _formatAdjectiveDeclensionResult(*a);
    if (const auto &v = verbConjugationResult())
        return _formatVerbConjugationResult(*v);
    if (const auto &c = comprehensiveChangesResult())
        return _formatComprehensiveChangesResult(*c);
    return {};
}

QCoro::Task<> MorphologyAnalysisController::copyResult()
{
    const QString text = resultText();
    if (text.isEmpty()) {
        ToastUtils::showError(QStringLiteral(u"没有可复制的内容"));
        co_return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    ToastUtils::showSuccess(QStringLiteral(u"已复制到剪贴板"));
}

// Cells that agree in case and number share a line: case "nomn", number "sing" and form "книга"
// give "nomn (sing): книга". A missing value counts as empty text, so cells lacking both gather
// under " ()".
QString MorphologyAnalysisController::_formatDeclensionResult(const DeclensionTableData &result)
{
    return morphTableHead(result.normalForm, result.pos)
        + morphGroupLines<DeclensionCell>(
            result.cells,
            [](const DeclensionCell &c) {
                return c.grammaticalCase.value_or(QString()) + QStringLiteral(" (") + c.number.value_or(QString())
                    + QStringLiteral(")");
            },
            [](const DeclensionCell &c) { return std::optional<QString>(c.form); });
}

// Gender joins the label; without it the masculine, feminine and neuter forms of one case would
// run together in one line. A plural cell without gender gives "nomn (plur, )".
QString MorphologyAnalysisController::_formatAdjectiveDeclensionResult(const DeclensionTableData &result)
{
    return morphTableHead(result.normalForm, result.pos)
        + morphGroupLines<DeclensionCell>(
            result.cells,
            [](const DeclensionCell &c) {
                return c.grammaticalCase.value_or(QString()) + QStringLiteral(" (") + c.number.value_or(QString())
                    + QStringLiteral(", ") + c.gender.value_or(QString()) + QStringLiteral(")");
            },
            [](const DeclensionCell &c) { return std::optional<QString>(c.form); });
}

// Only tense and person make the label, so делаю and делаем, if both carry "pres" and "1per", come
// out as "pres (1per): делаю, делаем".
QString MorphologyAnalysisController::_formatVerbConjugationResult(const VerbConjugationResult &result)
{
    // A cell without a form adds nothing to its line.
    return morphTableHead(result.normalForm, result.pos)
        + morphGroupLines<ConjugationCell>(
            result.cells,
            [](const ConjugationCell &c) {
                return c.tense.value_or(QString()) + QStringLiteral(" (") + c.person.value_or(QString())
                    + QStringLiteral(")");
            },
            [](const ConjugationCell &c) { return c.form; });
}

// Each table brings its own head, so the normal form and part of speech appear again above it.
// Group lines already end in a break, so the two added ones leave two blank lines after a noun or
// adjective table.
QString MorphologyAnalysisController::_formatComprehensiveChangesResult(const ComprehensiveChangesResult &result)
{
    QString text = morphTableHead(result.normalForm, result.pos);
    if (result.nounDeclension)
        text += _formatDeclensionResult(*result.nounDeclension) + kMorphLb + kMorphLb;
    if (result.adjectiveDeclension)
        text += _formatAdjectiveDeclensionResult(*result.adjectiveDeclension) + kMorphLb + kMorphLb;
    if (result.verbConjugation)
        text += _formatVerbConjugationResult(*result.verbConjugation) + kMorphLb;
    return text;
}

// The tables come from the nested comprehensiveChanges, not from the controller's slots. An absent
// table drops its heading too, so a word with none gives just the four opening lines and a blank
// one.
QString MorphologyAnalysisController::_formatSmartAnalysisResult(const SmartAnalysisResult &result)
{
    QString text = QStringLiteral(u"=== 形态学分析结果 ===") + kMorphLb;
    text += QStringLiteral(u"输入: ") + result.input + kMorphLb;
    text += QStringLiteral(u"主要词性: ") + result.primaryPos + kMorphLb;
    text += QStringLiteral(u"是否已知: ") + (result.isKnown ? QStringLiteral(u"是") : QStringLiteral(u"否")) + kMorphLb;
    text += kMorphLb;
    const ComprehensiveChangesData &changes = result.analysis.comprehensiveChanges;
    if (changes.nounDeclension)
        text += QStringLiteral(u"名词变格:") + kMorphLb + _formatDeclensionResult(*changes.nounDeclension) + kMorphLb;
    if (changes.adjectiveDeclension)
        text += QStringLiteral(u"形容词变格:") + kMorphLb
            + _formatAdjectiveDeclensionResult(*changes.adjectiveDeclension) + kMorphLb;
    if (changes.verbConjugation)
        text += QStringLiteral(u"动词变位:") + kMorphLb + _formatVerbConjugationResult(*changes.verbConjugation)
            + kMorphLb;
    return text;
}

// Writes one block per analysis, each closed by a blank line; an empty list leaves only the
// header.
QString MorphologyAnalysisController::_formatRootAspectAnalysisResult(const RootAspectAnalysisResult &result)
{
    QString text = QStringLiteral(u"=== 词根和动词体分析 ===") + kMorphLb;
    text += QStringLiteral(u"输入: ") + result.input + kMorphLb;
    text += QStringLiteral(u"是否已知: ") + (result.isKnown ? QStringLiteral(u"是") : QStringLiteral(u"否")) + kMorphLb;
    text += kMorphLb;
    for (const RootAspectAnalysis &r : result.rootAnalysis) {
        text += QStringLiteral(u"单词: ") + r.word + kMorphLb;
        text += QStringLiteral(u"原形: ") + r.normalForm + kMorphLb;
        text += QStringLiteral(u"词性: ") + r.pos + kMorphLb;
        text += QStringLiteral(u"词根: ") + r.root + kMorphLb;
        text += QStringLiteral(u"词干: ") + r.stem + kMorphLb;
        // The pair is nested under the aspect, so an entry without an aspect of its own prints no
        // pair.
        if (r.aspect) {
            text += QStringLiteral(u"动词体: ") + morphAspectName(*r.aspect) + kMorphLb;
            if (r.aspectPair)
                text += QStringLiteral(u"配对体: ") + morphAspectName(r.aspectPair->aspect) + QStringLiteral(" - ")
                    + r.aspectPair->word + kMorphLb;
        }
        if (!r.grammemes.isEmpty())
            text += QStringLiteral(u"语法特征: ") + r.grammemes.join(QStringLiteral(", ")) + kMorphLb;
        text += kMorphLb;
    }
    return text;
}
