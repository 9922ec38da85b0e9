/*
 * Turns a word list answer of the server into records and writes records back as JSON.
 * LearningWordsResponse::fromJson finds the array, has LearningWordData::fromJson read one element
 * at a time, and either collects the words or passes each to the sink. Failures are handled at two
 * levels: a bad word is logged and dropped, while a bad list or count gives the empty response.
 * Log lines show JSON through a bounded excerpt, so the size of an answer does not decide the cost
 * of logging it.
 */
#include "base/model/learning_words_response.h"

#include "base/json_elements.h"
#include "framework/async.h"
#include "utils/log_utils.h"

#include <exception>

namespace {
const QString kLearningWordsTag = QStringLiteral("LearningWordsResponse");

// A strict text member: absent or null → none; another type throws.
std::optional<QString> learningStrictText(const Json &o, const char *key)
{
    const Json *v = jsonread::member(o, key);
    if (!v)
        return std::nullopt;
    return jsonread::as<QString>(*v, key);
}

// The presence of `first` decides, not its type: {"wordId": null, "id": "7"} gives "7", but
// {"wordId": 7, "id": "7"} throws instead of falling back.
std::optional<QString> learningFirstText(const Json &o, const char *first, const char *second)
{
    if (jsonread::member(o, first))
        return learningStrictText(o, first);
    return learningStrictText(o, second);
}

// The count under `first`, else `second`; a non-integer throws (the whole answer is then empty).
std::optional<qint64> learningCount(const Json &o, const char *first, const char *second)
{
    // A 0 under `first` is a present value and wins over `second`.
    if (const Json *v = jsonread::member(o, first))
        return jsonread::as<qint64>(*v, first);
    if (const Json *v = jsonread::member(o, second))
        return jsonread::as<qint64>(*v, second);
    return std::nullopt;
}

// The same choice of key as learningCount, for a value that may have a fraction.
std::optional<double> learningReal(const Json &o, const char *first, const char *second)
{
    if (const Json *v = jsonread::member(o, first))
        return jsonread::as<double>(*v, first);
    if (const Json *v = jsonread::member(o, second))
        return jsonread::as<double>(*v, second);
    return std::nullopt;
}

} // namespace

namespace {
// Appends `value` in JSON form until `out` holds `limit` bytes; never walks past that point, so
// a huge list costs no more than its first few items.
void learningAppendBounded(const Json &value, std::string &out, std::size_t limit, int depth)
{
    // The limit is tested before a value is written, not during: one long string still goes out
    // whole, so `out` can end above `limit`.
    if (out.size() >= limit)
        return;
    // The outermost value has depth 0, so whatever lies at depth 17, a plain number too, is shown
    // as "…". This also bounds the recursion.
    if (depth > 16 || !(value.is_array() || value.is_object())) {
        out += depth > 16 ? std::string("…") : value.dump();
        return;
    }
    const bool isArray = value.is_array();
    out += isArray ? '[' : '{';
    // The emptied array of a large answer read item by item shows the items the whole text holds.
    if (const JsonElements *items = isArray ? JsonElements::standingFor(value) : nullptr) {
        for (qsizetype i = 0; i < items->size() && out.size() < limit; ++i) {
            if (i > 0)
                out += ',';
            learningAppendBounded(items->at(i), out, limit, depth + 1);
        }
        out += ']';
        return;
    }
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (out.size() >= limit)
            break;
        if (!first)
            out += ',';
        first = false;
        // The key goes through Json so that quotes and control characters in it are escaped.
        if (!isArray)
            out += Json(it.key()).dump() + ':';
        learningAppendBounded(it.value(), out, limit, depth + 1);
    }
    out += isArray ? ']' : '}';
}
} // namespace

// Collects about twice `maxChars` bytes, then cuts by characters: with 200, ASCII JSON stops near
// 400 bytes and is shown as 200 characters and "…". `maxChars` must not be negative, since the
// conversion to size_t would turn it into a huge limit.
QString learningLogExcerpt(const Json &value, int maxChars)
{
    std::string out;
    learningAppendBounded(value, out, std::size_t(maxChars) * 2, 0);
    QString text = toQString(out);
    if (text.size() > maxChars)
        text = text.left(maxChars) + QStringLiteral("…");
    return text;
}

Json LearningOption::toJson() const
{
    Json o = Json::object();
    o["text"] = toStdString(text);
    o["isCorrect"] = isCorrect;
    o["explanation"] = jsonwrite::text(explanation);
    o["audioUrl"] = jsonwrite::text(audioUrl);
    return o;
}

// Throws when the value is no object or a strictly read member has another type; the list reader
// then drops this word alone. Absent or null members leave the defaults.
LearningWordData LearningWordData::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "LearningWordData");
    LearningWordData w;
    const auto optional = [](std::optional<QString> text) { return OptionalText(std::move(text)).value_or(QString()); };
    std::array<QString, packedTextCount> texts;
    texts[wordIdText] = learningFirstText(o, "wordId", "id").value_or(QString());
    texts[wordText] = learningStrictText(o, "word").value_or(QString());
    texts[translationText] = learningStrictText(o, "translation").value_or(QString());
    texts[pronunciationText] = optional(jsonread::asText(o, "pronunciation"));
    texts[explanationText] = optional(jsonread::asText(o, "explanation"));
    texts[descriptionText] = optional(jsonread::asText(o, "description"));
    texts[exampleSentenceText] = optional(jsonread::asText(o, "examples"));
    texts[exampleTranslationText] = optional(jsonread::asText(o, "exampleTranslation"));
    texts[audioUrlText]
        = optional(jsonread::member(o, "audioUrl") ? jsonread::asText(o, "audioUrl") : jsonread::asText(o, "imageUrl"));
    w.m_partOfSpeech = jsonread::shared(jsonread::asText(o, "partOfSpeech"));
    // Absent or null leaves no list, while [] stores an empty one, and distractors() keeps the two
    // apart. A single item that is not text fails the whole word.
    if (const Json *d = jsonread::member(o, "distractors")) {
        if (!d->is_array())
            throw JsonDecodeError(std::string("\"distractors\": expected an array, got ") + jsonTypeName(*d));
        QStringList list;
        for (const Json &item : *d)
            list.append(jsonread::as<QString>(item, "distractors"));
        w.setDistractors(std::move(list));
    }
    if (const Json *v = jsonread::member(o, "isLearned"))
        w.isLearned = jsonread::as<bool>(*v, "isLearned");
    if (const Json *v = jsonread::member(o, "reviewCount"))
        w.reviewCount = jsonread::as<qint64>(*v, "reviewCount");
    if (const Json *v = jsonread::member(o, "lastReviewTime")) {
        const QString text = jsonread::as<QString>(*v, "lastReviewTime");
        const std::optional<QDateTime> time = jsonread::parseDateTime(text);
        if (!time || !time->isValid())
            throw JsonDecodeError("\"lastReviewTime\": not a date-time: " + toStdString(text));
        w.m_lastReviewTime = *time;
    }
    // Options are not stored for a parsed word: options() derives the single correct one when
    // asked.
    w.m_correctOptionOnly = true;
    w.m_texts = Texts(texts);
    return w;
}

// Returns a reference, so the "none" case needs an object that outlives the call. Don't hold the
// reference across a setter, which replaces the extras.
const std::optional<QStringList> &LearningWordData::distractors() const
{
    static const std::optional<QStringList> none;
    return m_extras ? m_extras->distractors : none;
}

void LearningWordData::setDistractors(std::optional<QStringList> distractors)
{
    // keepExtras replaces both lists at once, so the options have to be carried over here.
    keepExtras({ std::move(distractors), m_extras ? m_extras->options : QList<LearningOption>() });
}

void LearningWordData::keepExtras(Extras extras)
{
    // Extras exist only while they hold something: a distractor list, even an empty one, or at
    // least one option.
    if (!extras.distractors && extras.options.isEmpty())
        m_extras.reset();
    else
        m_extras = std::move(extras);
}

// Until setOptions is called, the list is built anew on each call: translation "apple" with part
// of speech "n." gives one correct option "apple", explained as "词性: n.".
QList<LearningOption> LearningWordData::options() const
{
    if (!m_correctOptionOnly)
        return m_extras ? m_extras->options : QList<LearningOption>();
    LearningOption correct;
    correct.text = translation();
    correct.isCorrect = true;
    if (m_partOfSpeech)
        correct.explanation = jsonread::shared(QStringLiteral("词性: ") + *m_partOfSpeech);
    return { correct };
}

void LearningWordData::setOptions(QList<LearningOption> options)
{
    keepExtras({ m_extras ? m_extras->distractors : std::nullopt, std::move(options) });
    // Cleared for an empty list too, so that options() then returns no options instead of the
    // derived one.
    m_correctOptionOnly = false;
}

// The keys differ from those fromJson reads: the sentence comes in as "examples" and goes out as
// "exampleSentence". Derived options are written like stored ones.
Json LearningWordData::toJson() const
{
    using namespace jsonwrite;
    Json o = Json::object();
    o["id"] = text(wordId());
    o["word"] = text(word());
    o["translation"] = text(translation());
    o["pronunciation"] = text(pronunciation());
    o["partOfSpeech"] = text(m_partOfSpeech);
    o["explanation"] = text(explanation());
    o["description"] = text(description());
    o["exampleSentence"] = text(exampleSentence());
    o["exampleTranslation"] = text(exampleTranslation());
    o["audioUrl"] = text(audioUrl());
    o["options"] = records(options());
    o["isLearned"] = isLearned;
    o["reviewCount"] = reviewCount;
    o["lastReviewTime"] = dateTime(lastReviewTime());
    return o;
}

const LearningWordsResponse &LearningWordsResponse::empty()
{
    static const LearningWordsResponse none;
    return none;
}

LearningWordsResponse LearningWordsResponse::fromJson(const Json &data)
{
    // A sink without `take` makes the words collect in the response itself.
    return fromJson(data, WordSink{});
}

// With `take` set, each word is handed over as soon as it is read and `words` stays empty; the
// returned response carries just the counts. Decoding errors don't reach the caller.
LearningWordsResponse LearningWordsResponse::fromJson(const Json &data, const WordSink &sink)
{
    const bool sunk = bool(sink.take);
    // `begin` can come several times: 0 here, the item count once the array is found, and 0 again
    // on failure. The receiver must treat each call as a fresh start.
    if (sink.begin)
        sink.begin(0);
    try {
        LogUtils::printLog(kLearningWordsTag, QStringLiteral("开始解析JSON: ") + learningLogExcerpt(data));
        const Json *raw = nullptr;
        const Json *counts = nullptr;
        if (data.is_array()) {
            raw = &data;
            LogUtils::printLog(
                kLearningWordsTag, QStringLiteral("检测到数组格式，长度: %1").arg(jsonread::itemCount(data)));
        } else if (data.is_object()) {
            // Accepts {"words": […]} and {"data": {"words": […]}}; the counts are read from the
            // outer object in both. A value that is neither array nor object leaves both pointers
            // null and ends as a response with zero counts, not as an error.
            counts = &data;
            if (const Json *words = jsonread::member(data, "words")) {
                raw = words;
            } else if (const Json *inner = jsonread::member(data, "data"); inner && inner->is_object()) {
                raw = jsonread::member(*inner, "words");
            }
        }
        if (raw && !raw->is_array())
            throw JsonDecodeError(std::string("\"words\": expected an array, got ") + jsonTypeName(*raw));

        LearningWordsResponse r;
        qsizetype read = 0;
        if (raw) {
            if (sunk && sink.begin)
                sink.begin(jsonread::itemCount(*raw));
            else if (!sunk)
                r.words.reserve(jsonread::itemCount(*raw));
            // Goes through forEachItem and itemCount because a large answer's array may be
            // emptied, with its items held elsewhere.
            jsonread::forEachItem(*raw, [&r, &read, &sink, sunk](const Json &element) {
                // Elements such as null or a string are passed over without a log line.
                if (!element.is_object())
                    return;
                try {
                    LearningWordData word = LearningWordData::fromJson(element);
                    ++read;
                    if (sunk)
                        sink.take(std::move(word));
                    else
                        r.words.append(std::move(word));
                } catch (...) {
                    LogUtils::printLog(kLearningWordsTag,
                        QStringLiteral("跳过解析失败的单词: ") + learningLogExcerpt(element)
                            + QStringLiteral(", 错误: ") + fw::describeException(std::current_exception()));
                }
            });
        }
        // Counts the words read, not the elements: five elements with one string and one bad word
        // give 3. A "total" of 40 in the answer replaces that.
        r.totalCount = read;
        if (counts) {
            // A count of the wrong type throws after the words were already delivered, which is
            // why the outer catch resets the sink.
            r.totalCount = learningCount(*counts, "totalCount", "total").value_or(read);
            r.learnedCount = learningCount(*counts, "learnedCount", "learned").value_or(0);
            r.reviewCount = learningCount(*counts, "reviewCount", "review").value_or(0);
            r.progressPercentage = learningReal(*counts, "progressPercentage", "progress").value_or(0.0);
        }
        LogUtils::printLog(
            kLearningWordsTag, QStringLiteral("解析完成: words数量=%1, totalCount=%2").arg(read).arg(r.totalCount));
        return r;
    } catch (...) {
        // The empty response: the words taken so far go too.
        if (sink.begin)
            sink.begin(0);
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printLog(kLearningWordsTag, QStringLiteral("LearningWordsResponse.fromJson 解析失败: ") + error);
        LogUtils::printLog(
            kLearningWordsTag, QStringLiteral("原始数据: ") + learningLogExcerpt(data), QStringLiteral("raw"));
        return empty();
    }
}

Json LearningWordsResponse::toJson() const
{
    Json o = Json::object();
    // For a response filled through a sink this is an empty array, though totalCount still tells
    // how many there were.
    o["words"] = jsonwrite::records(words);
    o["totalCount"] = totalCount;
    o["learnedCount"] = learnedCount;
    o["reviewCount"] = reviewCount;
    o["progressPercentage"] = jsonwrite::real(progressPercentage);
    return o;
}
