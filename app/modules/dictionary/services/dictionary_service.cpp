/*
 * Looks words up on the dictionary server and keeps the raw items of a list search, so that
 * opening one of them can do without a second request. `searchDictionaryList` posts the input, has
 * `_readList` turn the answer into list rows and cached items, and then swaps the cache;
 * `queryDictionaryByWord` tries that cache first and otherwise posts the same kind of search and
 * picks the best item. On both ways `_adaptApiDataToModel` builds the entry from a raw item. The
 * reading functions own the answer they are given and hand back plain results, so the cache
 * changes in the coroutine and not beside the UI. A `RawEntries` is filled, then finished, then
 * searched, in that order. Case relations come from a request of their own and leave the cache
 * alone.
 */
#include "modules/dictionary/services/dictionary_service.h"

#include "base/http_utils.h"
#include "base/log_mask.h"
#include "base/outside_json.h"
#include "framework/platform/malloc_arenas.h"
#include "framework/worker.h"
#include "utils/log_utils.h"
#include "utils/network_exceptions.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <algorithm>

namespace {

void dictServiceLog(const QString &message)
{
    LogUtils::printLog(DictionaryService::logTag, message);
}

void dictServiceError(const QString &message, const QString &secTag = DictionaryService::logTag)
{
    LogUtils::printLog(DictionaryService::logTag, message, secTag, LogLevel::error);
    LogUtils::printErrorStack(message, QString(), secTag);
}

PostArgs<Json> dictJsonArgs()
{
    // No decoder: the client moves the parsed body into the answer instead of copying it.
    return {};
}

// Asks for the raw bytes and the parsed value both, and a body that is the JSON word null counts
// as none. `_readList` empties the bytes later on, so this test has to come before that.
bool dictHasBody(const HttpResponse<Json> &response)
{
    return !response.body.isEmpty() && response.data && !response.data->is_null();
}

/// The content's key `key` when content is there and the value is not null.
const Json *dictContentValue(const Json *content, const char *key)
{
    // Content may be absent for an item that has its flat fields alone. Passing the null on here
    // lets the builders below run without a check of their own and give their empty results.
    if (!content)
        return nullptr;
    return jsonread::member(*content, key);
}

// An item that is no object still adds an empty `Example`, so the list keeps the length and order
// of the array. A value that is absent or no array gives an empty list.
QList<Example> dictBuildExamples(const Json *value)
{
    QList<Example> out;
    if (!value || !value->is_array())
        return out;
    for (const Json &item : *value) {
        if (item.is_object())
            out.append({ jsonread::text(item, "reroror"), jsonread::text(item, "chinese") });
        else
            out.append(Example{});
    }
    return out;
}

// The three lists are filled in the field order of `Usage`: examples, expressions, contexts. No
// "usage" in the content gives three empty lists rather than a failure.
Usage dictBuildUsage(const Json *content)
{
    const Json *usage = dictContentValue(content, "usage");
    if (!usage)
        return {};
    const Json &obj = jsonread::object(*usage, "usage");
    return { dictBuildExamples(jsonread::member(obj, "examples")),
        dictBuildExamples(jsonread::member(obj, "expressions")), dictBuildExamples(jsonread::member(obj, "contexts")) };
}

RelatedWords dictBuildRelated(const Json *content)
{
    const Json *related = dictContentValue(content, "related_words");
    if (!related)
        return {};
    const Json &obj = jsonread::object(*related, "related_words");
    return { jsonread::textList(obj, "synonyms"), jsonread::textList(obj, "antonyms"),
        jsonread::textList(obj, "word_family") };
}

// Absent content or an absent block gives no value at all, unlike usage and related words, which
// come back empty. The entry can thus tell "no explanation" from one whose texts are empty.
std::optional<AIExplanation> dictBuildExplanation(const Json *content)
{
    const Json *value = dictContentValue(content, "ai_explanation");
    if (!value)
        return std::nullopt;
    const Json &obj = jsonread::object(*value, "ai_explanation");
    return AIExplanation{ jsonread::text(obj, "detailed_meaning"), jsonread::text(obj, "usage_guide"),
        jsonread::text(obj, "learning_tips"), jsonread::text(obj, "common_mistakes") };
}

std::optional<SentenceAnalysis> dictBuildSentence(const Json *content)
{
    const Json *value = dictContentValue(content, "sentence_analysis");
    if (!value)
        return std::nullopt;
    const Json &obj = jsonread::object(*value, "sentence_analysis");
    return SentenceAnalysis{ jsonread::text(obj, "direct_translation"), jsonread::text(obj, "grammar_analysis"),
        jsonread::text(obj, "structure"), jsonread::textList(obj, "idioms_explained") };
}

std::optional<QString> dictContentText(const Json *content, const char *key)
{
    const Json *v = dictContentValue(content, key);
    if (!v)
        return std::nullopt;
    return jsonread::as<QString>(*v, key);
}

// Lenient on purpose of its use in `_pickEntry`: a word that is absent or no string becomes an
// empty text for matching and logging, and does not stop the item from being looked at.
QString dictQueryWordOf(const Json &item)
{
    if (!item.is_object())
        return {};
    const Json *q = jsonread::member(item, "queryWord");
    return q && q->is_string() ? toQString(q->get<std::string>()) : QString();
}

/// Whether the texts (keys and values) of `value` hold at least three quarters of `textBytes`: as a
/// tree it then costs about its text. Walked without recursion.
bool dictMostlyTexts(const Json &value, std::size_t textBytes)
{
    // Counts the bytes of decoded keys and strings; numbers, booleans, brackets and quotes add
    // nothing. The explicit stack of pointers keeps deeply nested input off the call stack, and
    // the pointers stay valid because `value` is not changed during the walk.
    std::size_t texts = 0;
    std::vector<const Json *> pending{ &value };
    while (!pending.empty()) {
        const Json *v = pending.back();
        pending.pop_back();
        if (v->is_string()) {
            texts += v->get_ref<const std::string &>().size();
        } else if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it) {
                texts += it.key().size();
                pending.push_back(&it.value());
            }
        } else if (v->is_array()) {
            for (const Json &item : *v)
                pending.push_back(&item);
        }
    }
    // Three quarters without a multiplication that could overflow: for 100000 bytes of text the
    // limit is 100000 - 25000 = 75000 bytes. The division rounds down, so 10 bytes ask for 10 - 2
    // = 8.
    return texts >= textBytes - textBytes / 4;
}

/// A long content text of `item` parsed where the answer is read, so that the cache holds the
/// content once, as the value the entry is read from: kept as text, picking the word held the
/// text, its value and the entry's texts at once. The text stays when it is no object with
/// members (the entry then reads it, and logs it, as before) or when as a tree it would hold
/// much more than its text (many short values). Whether it was parsed.
bool dictParseLongContent(Json &item)
{
    // Works on the item in place: `content` points at the member inside `item`, and the parsed
    // object is later moved over the string there.
    const auto content = item.find("contentJson");
    if (content == item.end() || !content->is_string())
        return false;
    // A reference into the very string that the assignment to `*content` replaces. Every use of
    // `text` therefore has to stay before that assignment.
    const std::string &text = content->get_ref<const std::string &>();
    // Content of exactly the limit or less stays a string here and is parsed when an entry is made
    // from it, in `_parseContentJson`.
    if (text.size() <= std::size_t(HttpUtils::parseOnWorkerBytes))
        return false;
    std::string why;
    Json parsed = parseOutsideJson(text, why);
    // An object without members is not put in place of its text because `_hasDetailedContent`
    // judges the two differently: a text that is not empty counts as detailed, an empty object
    // does not.
    if (!parsed.is_object() || parsed.empty() || !dictMostlyTexts(parsed, text.size()))
        return false;
    *content = std::move(parsed);
    return true;
}

} // namespace

// One service for the process, made at the first call. Its cache is thus shared by whoever
// searches: a later list search replaces the items an earlier one left.
DictionaryService &DictionaryService::instance()
{
    static DictionaryService service;
    return service;
}

QStringList DictionaryService::getPopularQueries()
{
    return { QStringLiteral(u"привет"), QStringLiteral(u"спасибо"), QStringLiteral(u"здравствуйте"),
        QStringLiteral(u"до свидания"), QStringLiteral(u"извините"), QStringLiteral(u"пожалуйста"),
        QStringLiteral(u"хорошо"), QStringLiteral(u"медведь"), QStringLiteral(u"любовь"), QStringLiteral(u"друзьями") };
}

// One character from U+4E00 to U+9FFF is enough, so "привет 好" (U+597D) counts as Chinese. The
// test goes by UTF-16 units: an ideograph beyond U+FFFF is a surrogate pair, lies outside the
// range and does not count by itself.
bool DictionaryService::_isChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

// The text is trimmed and the language flag is taken from the untrimmed input. Both agree, since
// blanks are outside the range `_isChinese` tests.
Json DictionaryService::requestBody(const QString &input)
{
    return DictionarySearchRequest{ input.trimmed(), _isChinese(input) }.toJson();
}

// Ends in one of three ways: rows (perhaps none), a thrown error when the server gave no status or
// reported a failure, or an empty list when the request itself threw. `input` is taken by value
// because the coroutine goes on after its caller's statement has ended.
QCoro::Task<QList<SearchResultItem>> DictionaryService::searchDictionaryList(QString input)
{
    const bool chinese = _isChinese(input);
    const QString flag = chinese ? QStringLiteral("true") : QStringLiteral("false");
    dictServiceLog(QStringLiteral(u"开始搜索词典列表: ") + input + QStringLiteral(u", 是否为中文: ") + flag);
    const Json body = requestBody(input);
    HttpResponse<Json> response;
    try {
        // A large answer's items are read one at a time: the answer is never one tree.
        PostArgs<Json> args = dictJsonArgs();
        // Lets the client leave the array's items as places in the text instead of one tree.
        // `_readList` and `_pickEntry` accept either form, so they go through
        // `jsonread::itemCount` and `JsonElements` or `forEachItem`.
        args.elementwise = true;
        response = co_await HttpUtils::instance().post<Json>(searchPath, body, std::move(args));
    } catch (const std::exception &e) {
        // A request that threw leaves the function here, before the cache is touched, so the items
        // of the previous search can still be opened.
        dictServiceError(QStringLiteral(u"搜索词典列表失败: ") + QString::fromUtf8(e.what()));
        co_return QList<SearchResultItem>{};
    }
    // No answer at all is a network failure, not an empty dictionary.
    if (!response.statusCode)
        throw std::runtime_error(toStdString(QStringLiteral(u"网络连接失败: ") + response.statusMessage));
    // Measured now because the response is moved away in the next statement. The same flag later
    // decides where cached entries are read and where they are freed.
    const bool large = response.body.size() > HttpUtils::parseOnWorkerBytes;
    // A large answer is read, and its value freed, beside the UI; the cache changes here.
    auto reading = HttpUtils::readBesideUi<ListReading>(
        std::move(response), [chinese](HttpResponse<Json> answer) { return _readList(std::move(answer), chinese); });
    // The coroutine is suspended until the reading is done; what follows works on the finished
    // result.
    ListReading read = co_await std::move(reading);
    // Done before the failure below is thrown, which costs nothing: a reported failure, a bad
    // status or an answer without "data" comes back with null `entries`, and `_replaceCache` then
    // keeps the previous cache.
    _replaceCache(std::move(read.entries), large);
    if (read.serverFailure)
        throw DictionarySearchFailure(toStdString(*read.serverFailure));
    co_return std::move(read.items);
}

// Takes the response by value and touches no member of the service, so it can run on a worker
// while the UI goes on. Everything it finds, a server failure included, travels back in
// `ListReading` for the caller to act on.
DictionaryService::ListReading DictionaryService::_readList(HttpResponse<Json> response, bool chinese)
{
    ListReading read;
    // Relies on the caller having ruled out an absent status, since the optional is dereferenced
    // unchecked. Any status but 200, or no body, gives an empty reading without entries.
    if (*response.statusCode != 200 || !dictHasBody(response))
        return read;
    const QString flag = chinese ? QStringLiteral("true") : QStringLiteral("false");
    try {
        Json &answer = *response.data;
        jsonread::object(answer, "search answer");
        const Json *success = jsonread::member(answer, "success");
        // Only an explicit boolean false is a failure. When "success" is absent or of another
        // kind, the "data" key decides.
        if (success && success->is_boolean() && !success->get<bool>()) {
            const QString message = jsonread::optText(answer, "message").value_or(QString());
            dictServiceLog(QStringLiteral(u"后端返回搜索失败: ") + message);
            // An empty message is replaced by a fixed text, so the error thrown by the caller has
            // something to tell.
            read.serverFailure = message.isEmpty() ? QStringLiteral(u"搜索失败") : message;
        } else if (const Json *found = jsonread::member(answer, "data"); !found) {
            dictServiceLog(QStringLiteral(u"搜索结果为空"));
        } else {
            if (!found->is_array())
                throw JsonDecodeError("\"data\": expected an array");
            // `found` points to a constant value; looking the key up again on `answer` gives one
            // that can be changed, which the loop below needs to move items out of the array.
            Json &data = *answer.find("data");
            const qsizetype count = jsonread::itemCount(data);
            dictServiceLog(QStringLiteral(u"搜索成功: 找到 %1 个结果").arg(count));
            // At their size at once: grown item by item, the list and the cache each held up to
            // twice their room while they grew.
            read.items.reserve(count);
            // Decides the form of the cache. With places, the entries share ownership of the
            // answer's text and note where each item is; without, they take over the parsed items
            // themselves.
            const JsonElements *places = JsonElements::standingFor(data);
            read.entries
                = places ? std::make_shared<RawEntries>(places->shared_from_this()) : std::make_shared<RawEntries>();
            read.entries->reserve(count);
            // `keep` keeps the item in the cache; it runs after the item's last read.
            const auto readItem = [&read, chinese](const Json &element, const auto &keep) {
                if (!element.is_object())
                    return;
                try {
                    // The item reads these keys only: copying them spares a copy of the content.
                    static const char *const itemKeys[] = { "id", "queryWord", "translation", "partOfSpeech",
                        "pronunciation", "originalForm", "reroror", "isSpellSuggestion" };
                    // Rebuilt from the listed keys, so the row no longer depends on `element`,
                    // which `keep` may move into the cache before the row is made.
                    Json fields = Json::object();
                    for (const char *key : itemKeys) {
                        if (const auto it = element.find(key); it != element.end())
                            fields[key] = *it;
                    }
                    // Tells which way the search went. It comes from the input that was sent, not
                    // from anything in the item.
                    fields["isChinese"] = chinese;
                    // Copied out before `keep` runs: afterwards `element` may have been moved
                    // from.
                    const std::optional<QString> queryWord = jsonread::optText(element, "queryWord");
                    // An item without a word cannot be found again and is not cached, but it is
                    // still offered to the list below. The other way round, an item kept here
                    // stays in the cache even if its row cannot be made.
                    if (queryWord && !queryWord->isEmpty())
                        keep(*queryWord);
                    read.items.append(SearchResultItem::fromJson(fields));
                } catch (const std::exception &e) {
                    // The failure of one item ends here, so the other items of the answer are
                    // still read.
                    dictServiceLog(QStringLiteral(u"解析搜索结果失败: ") + QString::fromUtf8(e.what()));
                }
            };
            if (places) {
                // The item's position in the answer, which is what `JsonElements::at` is asked for
                // later.
                qsizetype index = 0;
                jsonread::forEachItem(data, [&readItem, &read, &index](const Json &element) {
                    readItem(element, [&read, index](const QString &word) { read.entries->addPlace(word, index); });
                    // Counted outside `readItem`, so items it passes over count too. In an answer
                    // of object, number, object the last item has to get place 2; counting just
                    // the accepted ones would make it 1 and point the cache at the number.
                    ++index;
                });
            } else {
                // Read as a whole: the text goes before any content is parsed.
                response.body = QByteArray();
                // Remembers whether any long text was replaced, since giving pages back is of use
                // only then.
                bool parsedContent = false;
                // Taken by non-constant reference because each cached element is first changed in
                // place and then moved out, leaving an emptied value in the array.
                for (Json &element : data)
                    readItem(element, [&read, &element, &parsedContent](const QString &word) {
                        // The call stands left of `||` so that it runs for each element. With the
                        // flag first, the short circuit would leave every content after the first
                        // parsed one as text.
                        parsedContent = dictParseLongContent(element) || parsedContent;
                        read.entries->addItem(word, std::move(element));
                    });
                // The text and the content's text are gone: their pages go back before the entry
                // is made from the content (else they stay resident beside it).
                if (parsedContent)
                    fw::releaseFreedHeap();
            }
            // Puts the places in the order the look-ups need. It belongs after the last item was
            // added and before the entries are handed over.
            read.entries->finish();
            dictServiceLog(QStringLiteral(u"成功解析 %1 个有效搜索结果，isChinese=").arg(read.items.size()) + flag);
        }
    } catch (const std::exception &e) {
        dictServiceError(QStringLiteral(u"搜索词典列表失败: ") + QString::fromUtf8(e.what()));
        // After a failure of the answer as a whole the caller gets no rows, not the part read so
        // far.
        read.items.clear();
    }
    return read;
}

// Given elements, the object stores positions and shares their ownership, so the text lives as
// long as the cache. Given none, it owns parsed items in `m_items`. The form is fixed here:
// `addPlace` belongs to the first, `addItem` to the second.
DictionaryService::RawEntries::RawEntries(std::shared_ptr<const JsonElements> elements)
    : m_elements(std::move(elements))
{
}

// Cut to 32 bits, so two different words may well share a value; equal hashes are therefore only a
// hint, and `find` compares the words. Stored and searched words must go through this same
// function, with the same seed, to meet.
std::uint32_t DictionaryService::RawEntries::hashOf(const QString &word)
{
    // Seeded: a server cannot line up many words on one hash to slow the look-ups.
    return std::uint32_t(qHash(word, QHashSeed::globalSeed()));
}

void DictionaryService::RawEntries::reserve(qsizetype items)
{
    m_places.reserve(std::size_t(items));
    // Positions need no room for items, so the second list is grown only when the items are owned.
    if (!m_elements)
        m_items.reserve(std::size_t(items));
}

// Stores the hash and the position but not the word, which is read from the item again when
// needed. That keeps the index small at the price of parsing an item for each comparison.
void DictionaryService::RawEntries::addPlace(const QString &word, qsizetype index)
{
    m_places.push_back({ hashOf(word), std::uint32_t(index) });
}

void DictionaryService::RawEntries::addItem(const QString &word, Json item)
{
    // The size before the append is the index the new item is about to get, 0 for the first. The
    // two appends cannot change places.
    m_places.push_back({ hashOf(word), std::uint32_t(m_items.size()) });
    m_items.push_back(std::move(item));
}

// The result refers either to an owned item or to `parsed`, which each call overwrites when
// elements are used. A caller must keep `parsed` alive, and must be done with one item before it
// asks for the next with the same buffer.
const Json &DictionaryService::RawEntries::itemAt(std::uint32_t index, Json &parsed) const
{
    if (!m_elements)
        return m_items.at(index);
    parsed = m_elements->at(qsizetype(index));
    return parsed;
}

QString DictionaryService::RawEntries::wordAt(std::uint32_t index) const
{
    Json parsed;
    return jsonread::optText(itemAt(index, parsed), "queryWord").value_or(QString());
}

// Sorts the places by hash and leaves one per word, the last in the answer. Dropped owned items
// stay in `m_items`, since removing them would shift the indexes of the others; merely their
// places go.
void DictionaryService::RawEntries::finish()
{
    // Index decides between equal hashes, so each run is in answer order and a walk from its end
    // meets the latest item first.
    const auto before = [](Place a, Place b) { return a.hash != b.hash ? a.hash < b.hash : a.index < b.index; };
    std::sort(m_places.begin(), m_places.end(), before);
    // Items of one hash: their words tell one word's items (the last is kept) from another's.
    auto out = m_places.begin();
    for (auto run = m_places.begin(); run != m_places.end();) {
        // A run is a stretch of places with one hash. Most often it would be a single word; a
        // longer one is repeated words, a hash collision, or both.
        const auto end = std::find_if(run, m_places.end(), [hash = run->hash](Place p) { return p.hash != hash; });
        if (end - run == 1) {
            *out++ = *run;
        } else {
            // Suppose word A is at 0 and 2 and word B at 1, all with one hash. Going backwards, 2
            // is kept for A, 1 is kept for B, and 0 is dropped because A is already listed.
            // Reversed again, the run becomes 1, 2.
            std::vector<Place> kept;
            QStringList words;
            for (auto it = end; it != run;) {
                --it;
                // Words are read again only within runs of two or more, so an item alone with its
                // hash is not parsed a second time here.
                const QString word = wordAt(it->index);
                if (!words.contains(word)) {
                    words.append(word);
                    kept.push_back(*it);
                }
            }
            // Copied in reverse to restore ascending indexes. No more places are written than the
            // run had, so `out` does not pass `end` and unread places stay intact.
            out = std::copy(kept.rbegin(), kept.rend(), out);
        }
        run = end;
    }
    // What lies behind `out` is left over from the compaction and has to go, or the binary
    // searches would run over places that are out of order.
    m_places.erase(out, m_places.end());
}

// The range of places with the word's hash, found by two binary searches; it is empty when there
// is none. This holds only on sorted places, that is after `finish`. The two comparisons take
// their arguments in opposite order because `lower_bound` passes the element first and
// `upper_bound` the searched value.
std::pair<std::vector<DictionaryService::RawEntries::Place>::const_iterator,
    std::vector<DictionaryService::RawEntries::Place>::const_iterator>
DictionaryService::RawEntries::candidates(const QString &word) const
{
    const std::uint32_t hash = hashOf(word);
    const auto lower
        = std::lower_bound(m_places.begin(), m_places.end(), hash, [](Place p, std::uint32_t h) { return p.hash < h; });
    const auto upper
        = std::upper_bound(lower, m_places.end(), hash, [](std::uint32_t h, Place p) { return h < p.hash; });
    return { lower, upper };
}

// "No" is certain, "yes" is not, as another word may have the same hash. No item is parsed, which
// makes it cheap enough to ask before deciding whether a worker is needed.
bool DictionaryService::RawEntries::mayFind(const QString &word) const
{
    const auto [lower, upper] = candidates(word);
    return lower != upper;
}

// Null when no candidate has exactly this word. Otherwise the pointer leads into this object or
// into `parsed`, so both must outlive its use; `contains` can use a local buffer because it keeps
// nothing but the yes or no.
const Json *DictionaryService::RawEntries::find(const QString &word, Json &parsed) const
{
    const auto [lower, upper] = candidates(word);
    for (auto it = lower; it != upper; ++it) {
        const Json &item = itemAt(it->index, parsed);
        if (jsonread::optText(item, "queryWord").value_or(QString()) == word)
            return &item;
    }
    return nullptr;
}

bool DictionaryService::RawEntries::contains(const QString &word) const
{
    Json parsed;
    return find(word, parsed) != nullptr;
}

// Counts the room reserved, not just the part in use, and of each owned item only the `Json` value
// itself. Texts and members an item holds on the heap, and the text behind `m_elements`, are not
// in the sum.
std::size_t DictionaryService::RawEntries::indexBytes() const
{
    return m_places.capacity() * sizeof(Place) + m_items.capacity() * sizeof(Json);
}

void DictionaryService::_replaceCache(std::shared_ptr<RawEntries> entries, bool large)
{
    // Null stands for "no new items were read" and keeps the cache. Entries that are there but
    // empty do replace it.
    if (!entries)
        return;
    // Comes before the new flag is set: `clearCache` goes by the old `m_largeEntries` to choose
    // where the old entries are freed.
    clearCache();
    m_rawEntryCache = std::move(entries);
    m_largeEntries = large;
}

void DictionaryService::clearCache()
{
    // The cache is set to this shared empty object rather than to null, because
    // `queryDictionaryByWord` uses the pointer without a check.
    static const std::shared_ptr<const RawEntries> none = std::make_shared<const RawEntries>();
    // Freeing a large tree takes time, so this share is let go on a worker. A query still reading
    // the old entries holds its own share, and they live until that one is gone too.
    if (m_largeEntries)
        fw::releaseOnWorker(std::move(m_rawEntryCache));
    m_rawEntryCache = none;
    m_largeEntries = false;
}

// Decides whether a cached item can answer a query without a request. An absent or null content,
// an empty text and an empty object say no; a text is not parsed here, so one that later proves
// unreadable still says yes.
bool DictionaryService::_hasDetailedContent(const Json &item)
{
    if (!item.is_object())
        return false;
    const Json *content = jsonread::member(item, "contentJson");
    if (!content)
        return false;
    if (content->is_string())
        return !content->get_ref<const std::string &>().empty();
    if (content->is_object())
        return !content->empty();
    return true;
}

// Goes from cache to server: the cache serves the query only if the word is there, has content and
// could be turned into an entry. An empty result means no entry could be had; a `NetworkException`
// is passed on so the two can be told apart.
QCoro::Task<std::optional<DictionaryData>> DictionaryService::queryDictionaryByWord(QString word)
{
    dictServiceLog(QStringLiteral(u"查询单词详情: ") + word);
    try {
        // Shared: a search that replaces the cache meanwhile leaves it whole. A large one is read
        // beside the UI.
        const std::shared_ptr<const RawEntries> cache = m_rawEntryCache;
        if (cache->mayFind(word)) {
            // Two flags beside the entry, because each way to the server is logged differently: no
            // such word, a word without content, or content that could not be converted.
            struct Cached {
                bool found = false;
                bool detailed = false;
                std::optional<DictionaryData> entry;
            };
            // Holds its own share of the cache and a copy of the word, so it can run on another
            // thread. The item pointer and its buffer do not leave the call; what is returned is
            // the finished entry.
            const auto readCached = [cache, word] {
                Cached read;
                Json parsed;
                const Json *item = cache->find(word, parsed);
                read.found = item != nullptr;
                read.detailed = item && _hasDetailedContent(*item);
                if (read.detailed)
                    read.entry = _adaptApiDataToModel(*item);
                return read;
            };
            Cached read;
            // There is no suspension between taking `cache` and this test, so the flag still
            // speaks of the same entries.
            if (m_largeEntries) {
                // `read` is captured by reference and lives in the coroutine's frame. The wait in
                // the next statement must stay in this block, as it keeps the worker's writing and
                // the reading below apart.
                auto reading = fw::runOnWorker([&read, readCached] { read = readCached(); });
                co_await std::move(reading);
            } else {
                read = readCached();
            }
            // Not found: the hash was another word's.
            if (read.found && read.detailed) {
                dictServiceLog(
                    QStringLiteral(u"从搜索缓存获取详情: ") + word + QStringLiteral(u"（含详细数据，跳过网络请求）"));
                if (read.entry)
                    co_return std::move(read.entry);
                dictServiceLog(QStringLiteral(u"缓存数据转换失败，回退到 API 请求"));
            } else if (read.found) {
                dictServiceLog(QStringLiteral(u"缓存数据缺少 contentJson，跳过缓存直接请求 API: ") + word);
            }
        }
        auto request = _queryFromAPI(word);
        co_return co_await std::move(request);
    } catch (const NetworkException &) {
        // No answer is not "no entry": the caller tells the learner the network failed.
        throw;
    } catch (const std::exception &e) {
        dictServiceError(QStringLiteral(u"查询单词详情失败: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// Sends one search and leaves the cache as it is. An exception from the client ends as an empty
// result here, while an answer without a status becomes a `NetworkException` in `_readEntry` and
// passes through.
QCoro::Task<std::optional<DictionaryData>> DictionaryService::_queryFromAPI(QString word)
{
    HttpResponse<Json> response;
    try {
        const Json request = requestBody(word);
        // The search's answer: its items are read one at a time, as the list search reads them.
        PostArgs<Json> args = dictJsonArgs();
        args.elementwise = true;
        response = co_await HttpUtils::instance().post<Json>(searchPath, request, std::move(args));
    } catch (const std::exception &e) {
        dictServiceError(QStringLiteral(u"API请求异常: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // A large answer is read, and its value freed, beside the UI.
    auto reading = HttpUtils::readBesideUi<std::optional<DictionaryData>>(
        std::move(response), [word](HttpResponse<Json> answer) { return _readEntry(std::move(answer), word); });
    co_return co_await std::move(reading);
}

// Three outcomes: it throws when there was no status, gives an entry when an item fits, and is
// empty otherwise. Like `_readList` it owns the answer and uses no member of the service, so it
// may run on a worker.
std::optional<DictionaryData> DictionaryService::_readEntry(HttpResponse<Json> response, const QString &word)
{
    if (!response.statusCode) {
        dictServiceLog(QStringLiteral(u"API请求失败: statusCode=null"));
        // The transport's own kind ("SocketException: ...") decides the learner's text.
        const QString reason = response.statusMessage.section(QStringLiteral("Reason: "), 1);
        const QString text = reason.isEmpty() ? response.statusMessage : reason;
        // The text is split at its first ": ". From "Reason: SocketException: refused: 111" the
        // reason is "SocketException: refused: 111", which gives the kind "SocketException" and
        // the message "refused: 111". Without a ": " the whole text is the kind and the message is
        // empty.
        throw NetworkException(text.section(QStringLiteral(": "), 0, 0), text.section(QStringLiteral(": "), 1));
    }
    if (response.statusCode != 200 || !dictHasBody(response)) {
        dictServiceLog(QStringLiteral(u"API请求失败: statusCode=") + QString::number(*response.statusCode));
        return std::nullopt;
    }
    const Json &body = *response.data;
    try {
        const Json &answer = jsonread::object(body, "search answer");
        const Json *data = jsonread::member(answer, "data");
        // Thrown to reach the handler below and with it `_fallbackParse`, which reads the answer
        // in another shape.
        if (!data || !data->is_array())
            throw JsonDecodeError("\"data\": expected an array");
        const qsizetype count = jsonread::itemCount(*data);
        dictServiceLog(QStringLiteral(u"API响应数据: 找到 %1 个结果").arg(count));
        // An empty array is a proper answer, so it ends the query here and the other reading is
        // not tried.
        if (count == 0) {
            dictServiceLog(QStringLiteral(u"API查询成功但无结果数据"));
            return std::nullopt;
        }
        return _pickEntry(word, *data);
    } catch (const std::exception &e) {
        dictServiceError(QStringLiteral(u"API响应数据解析失败: ") + QString::fromUtf8(e.what()));
    }
    return _fallbackParse(body);
}

// Prefers an item whose word equals `word`, then one whose word contains it, then any that can be
// converted. For "дом" with the items "сад", "домик", "дом" the first becomes the fallback, the
// second the partial match, and the third wins.
std::optional<DictionaryData> DictionaryService::_pickEntry(const QString &word, const Json &data)
{
    dictServiceLog(QStringLiteral(u"开始数据匹配，查询词: %1, 结果数量: %2").arg(word).arg(jsonread::itemCount(data)));
    std::optional<DictionaryData> exact;
    std::optional<DictionaryData> partial;
    std::optional<DictionaryData> fallback;
    QString firstWord;
    QString exactWord;
    int number = 0;
    // Walked item by item (the answer may hold its items as places); after an exact match the
    // rest is passed over.
    jsonread::forEachItem(data, [&](const Json &element) {
        if (exact)
            return;
        ++number;
        try {
            const QString queryWord = dictQueryWordOf(element);
            const bool hasContent = element.is_object() && jsonread::member(element, "contentJson");
            const Json *translation = element.is_object() ? jsonread::member(element, "translation") : nullptr;
            dictServiceLog(QStringLiteral(u"处理第%1个结果: queryWord=%2, translation=%3, hasContentJson=%4")
                               .arg(number)
                               .arg(cutForLog(queryWord),
                                   translation ? cutForLog(jsonread::textForm(*translation)) : QStringLiteral("null"),
                                   hasContent ? QStringLiteral("true") : QStringLiteral("false")));
            // Converted before it is compared, so an item that cannot become an entry does not
            // take the place of a usable one, even when its word matches.
            std::optional<DictionaryData> adapted = _adaptApiDataToModel(element);
            if (!adapted)
                return;
            if (queryWord == word) {
                dictServiceLog(QStringLiteral(u"找到完全匹配: ") + cutForLog(queryWord));
                exact = std::move(adapted);
                exactWord = queryWord;
                return;
            }
            if (firstWord.isEmpty())
                firstWord = queryWord;
            if (queryWord.contains(word)) {
                dictServiceLog(QStringLiteral(u"找到部分匹配: ") + cutForLog(queryWord));
                partial = std::move(adapted);
            } else if (!fallback) {
                // Just the first unrelated item is kept, so the server's order decides between
                // them.
                dictServiceLog(QStringLiteral(u"找到备用结果: ") + cutForLog(queryWord));
                fallback = std::move(adapted);
            }
        } catch (const std::exception &e) {
            // Caught inside the walk, so one unreadable item does not end the search for a match.
            dictServiceLog(QStringLiteral(u"数据适配失败: ") + QString::fromUtf8(e.what()));
        }
    });
    std::optional<DictionaryData> result = exact ? exact : partial ? partial : fallback;
    if (!result) {
        dictServiceLog(QStringLiteral(u"所有结果适配失败"));
        return std::nullopt;
    }
    const QString shownWord = exact ? exactWord : firstWord.isEmpty() ? QStringLiteral("unknown") : firstWord;
    // The server's texts are cut: a translation of megabytes would otherwise be one log line.
    dictServiceLog(QStringLiteral(u"API查询成功，返回结果: ") + cutForLog(shownWord) + QStringLiteral(" -> ")
        + cutForLog(result->translation));
    return result;
}

// Reads the answer as an envelope whose "data" holds a list of results, for answers `_readEntry`
// could not read as an array. It takes the first result without comparing words, and its own
// failure is logged and gives an empty result.
std::optional<DictionaryData> DictionaryService::_fallbackParse(const Json &body)
{
    try {
        const auto envelope = dictionary::ApiResponse<DictionarySearchResult>::fromJson(
            body, [](const Json &data) { return DictionarySearchResult::fromJson(data); });
        if (envelope.success && envelope.code == 2000 && envelope.data && !envelope.data->results.isEmpty()) {
            dictServiceLog(QStringLiteral(u"备用解析成功，找到 %1 个结果").arg(envelope.data->results.size()));
            return envelope.data->results.first();
        }
    } catch (const std::exception &e) {
        dictServiceLog(QStringLiteral(u"备用解析也失败: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

// The content comes as an object or as text holding one. An object is returned as it stands,
// without a copy; a text is parsed into `parsed`, which must then outlive the returned pointer.
// Null tells the caller to use the flat fields.
const Json *DictionaryService::_parseContentJson(const Json *value, Json &parsed)
{
    if (!value)
        return nullptr;
    if (value->is_object())
        return value;
    if (!value->is_string() || value->get_ref<const std::string &>().empty())
        return nullptr;
    // Outside JSON inside outside JSON: the same bounded parser as the answer itself.
    std::string why;
    parsed = parseOutsideJson(value->get_ref<const std::string &>(), why);
    if (parsed.is_object())
        return &parsed;
    dictServiceLog(QStringLiteral(u"contentJson解析失败: ")
        + (parsed.is_discarded() ? QString::fromUtf8(why.c_str()) : QStringLiteral("not an object")));
    parsed = Json();
    return nullptr;
}

// Empty optional for a value that is absent or no array, an empty list for an array with nothing
// usable in it.
std::optional<QStringList> DictionaryService::_parseInflections(const Json *value)
{
    if (!value || !value->is_array())
        return std::nullopt;
    QStringList out;
    for (const Json &item : *value) {
        QString text;
        if (item.is_string()) {
            text = toQString(item.get<std::string>());
        } else if (item.is_object()) {
            const QString grammaticalCase = jsonread::asText(item, "case").value_or(QString());
            const QString form = jsonread::asText(item, "form").value_or(QString());
            // Joined with a full-width colon (U+FF1A): case "именительный" and form "друг" give
            // "именительный：друг". Without a case the form stands alone.
            text = grammaticalCase.isEmpty() ? form : grammaticalCase + QChar(0xFF1A) + form;
        } else if (!item.is_null()) {
            text = jsonread::textForm(item);
        }
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

// Turns "[[drʊk]] 第1个音节" into "[drʊk]": double brackets become single, the syllable note goes, and
// the trim comes last to take the blank the note leaves behind.
QString DictionaryService::_cleanTranscription(QString text)
{
    static const QRegularExpression syllable(QStringLiteral(u"第\\d+个音节"));
    text.replace(QStringLiteral("[["), QStringLiteral("["));
    text.replace(QStringLiteral("]]"), QStringLiteral("]"));
    text.remove(syllable);
    return text.trimmed();
}

// Content wins over the item's flat fields, which fill the gaps. Anything thrown while reading,
// even from a single nested block, is logged and drops the item as a whole, so a caller gets a
// complete entry or none.
std::optional<DictionaryData> DictionaryService::_adaptApiDataToModel(const Json &item)
{
    if (!item.is_object())
        return std::nullopt;
    try {
        const std::optional<qint64> id = jsonread::optInt(item, "id");
        const std::optional<QString> queryWord = jsonread::optText(item, "queryWord");
        const std::optional<QString> translation = jsonread::optText(item, "translation");
        const std::optional<QString> partOfSpeech = jsonread::optText(item, "partOfSpeech");
        const std::optional<QString> flatPronunciation = jsonread::optText(item, "pronunciation");
        const std::optional<QString> originalForm = jsonread::optText(item, "originalForm");
        const std::optional<QString> reroror = jsonread::optText(item, "reroror");
        // Both flat fields are required, even where the content has a translation of its own.
        if (!queryWord || !translation)
            return std::nullopt;
        // Declared before `content`, which may point into it, and kept until the entry is built.
        Json parsedContent;
        const Json *content = _parseContentJson(jsonread::member(item, "contentJson"), parsedContent);

        DictionaryData d;
        d.id = id;
        d.type = dictContentText(content, "type").value_or(QStringLiteral("word"));
        d.query = *queryWord;
        // Content first, then the flat field, then the word itself. "друзьями" with the flat form
        // "друг" gives "друг"; with neither form given it stays "друзьями".
        d.originalForm = dictContentText(content, "original_form").value_or(originalForm.value_or(*queryWord));
        d.reroror = dictContentText(content, "reroror");
        if (!d.reroror)
            d.reroror = reroror;
        d.translation = dictContentText(content, "translation").value_or(*translation);
        const Json *pronunciation = dictContentValue(content, "pronunciation");
        const Json *transcription = pronunciation
            ? jsonread::member(jsonread::object(*pronunciation, "pronunciation"), "transcription")
            : nullptr;
        // A transcription from the content is taken unchanged. Only the flat pronunciation goes
        // through the cleaning, and when that is empty too the field stays unset.
        if (transcription)
            d.pronunciation.transcription = jsonread::as<QString>(*transcription, "transcription");
        else if (flatPronunciation && !flatPronunciation->isEmpty())
            d.pronunciation.transcription = _cleanTranscription(*flatPronunciation);
        if (const Json *grammar = dictContentValue(content, "grammar")) {
            const Json &g = jsonread::object(*grammar, "grammar");
            d.grammar.partOfSpeech = jsonread::optText(g, "part_of_speech");
            d.grammar.gender = jsonread::optText(g, "gender");
            d.grammar.grammaticalCase = jsonread::optText(g, "case");
            d.grammar.tense = jsonread::optText(g, "tense");
            d.grammar.inflections = _parseInflections(jsonread::member(g, "inflections"));
        }
        // Has to follow the grammar block, so the flat part of speech fills in only where the
        // content named none.
        if (!d.grammar.partOfSpeech)
            d.grammar.partOfSpeech = partOfSpeech;
        d.usage = dictBuildUsage(content);
        d.relatedWords = dictBuildRelated(content);
        d.etymology = dictContentText(content, "etymology");
        d.culturalNotes = dictContentText(content, "cultural_notes");
        d.aiExplanation = dictBuildExplanation(content);
        d.sentenceAnalysis = dictBuildSentence(content);
        return d;
    } catch (const std::exception &e) {
        dictServiceLog(QStringLiteral(u"数据适配异常: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

// An empty optional means the query failed or the word was blank; a result with no relations means
// the server answered and had none. A blank word is turned away before any request.
QCoro::Task<std::optional<CaseRelationResult>> DictionaryService::queryCaseRelation(QString rerororWord)
{
    const QString word = rerororWord.trimmed();
    if (word.isEmpty()) {
        dictServiceLog(QStringLiteral(u"接格关系查询：俄语单词为空"));
        co_return std::nullopt;
    }
    dictServiceLog(QStringLiteral(u"开始查询接格关系: ") + word);
    Json request = Json::object();
    request["rerororWord"] = toStdString(word);
    HttpResponse<Json> response;
    try {
        response = co_await HttpUtils::instance().post<Json>(caseRelationPath, request, dictJsonArgs());
    } catch (const std::exception &e) {
        LogUtils::printLog(logTag, QStringLiteral(u"查询接格关系异常: ") + QString::fromUtf8(e.what()),
            QStringLiteral("DictionaryService.queryCaseRelation"), LogLevel::error);
        co_return std::nullopt;
    }
    // A large answer is read, and its value freed, beside the UI.
    auto reading = HttpUtils::readBesideUi<std::optional<CaseRelationResult>>(std::move(response), &_readCaseRelation);
    co_return co_await std::move(reading);
}

std::optional<CaseRelationResult> DictionaryService::_readCaseRelation(HttpResponse<Json> response)
{
    std::optional<Json> data;
    try {
        // Comparing the optional itself covers an absent status as well: an empty optional is
        // unequal to 200. The log line therefore has to check it before reading the number.
        if (response.statusCode != 200 || !dictHasBody(response)) {
            dictServiceLog(QStringLiteral(u"接格关系查询失败: statusCode=")
                + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")));
            return std::nullopt;
        }
        Json &answer = *response.data;
        jsonread::object(answer, "case relation answer");
        const bool success = jsonread::boolean(answer, "success");
        const qint64 code = jsonread::integer(answer, "code");
        const QString message = jsonread::text(answer, "message");
        // The HTTP status was already 200 here; the envelope has its own verdict, and both its
        // flag and its code 2000 must agree.
        if (!success || code != 2000) {
            dictServiceLog(QStringLiteral(u"接格关系查询失败: %1 (code: %2)").arg(message).arg(code));
            return std::nullopt;
        }
        if (!jsonread::member(answer, "data")) {
            dictServiceLog(QStringLiteral(u"接格关系查询成功但无数据（可能是非动词）"));
            return CaseRelationResult{};
        }
        // The key was checked just above, so the iterator is valid. Moving the value out avoids a
        // copy of the relations.
        data = std::move(*answer.find("data"));
    } catch (const std::exception &e) {
        LogUtils::printLog(logTag, QStringLiteral(u"查询接格关系异常: ") + QString::fromUtf8(e.what()),
            QStringLiteral("DictionaryService.queryCaseRelation"), LogLevel::error);
        return std::nullopt;
    }
    // Written before the decoding, so the log shows what arrived even if the reader then refuses
    // it. The cut at 2000 characters limits the line.
    dictServiceLog(QStringLiteral(u"接格关系原始数据: ") + boundedDump(*data).left(2000));
    // Separate from the first block so that a refusal by `CaseRelationResult::fromJson` is logged
    // as a decoding failure and not as a failed query.
    try {
        CaseRelationResult result = CaseRelationResult::fromJson(*data);
        dictServiceLog(QStringLiteral(u"接格关系查询成功: 找到 %1 个接格关系").arg(result.caseRelations.size()));
        for (qsizetype i = 0; i < result.caseRelations.size(); ++i) {
            const CaseRelation &r = result.caseRelations[i];
            dictServiceLog(
                QStringLiteral(u"接格关系[%1]: %2, 例句数: %3").arg(i).arg(r.caseDescription).arg(r.examples.size()));
            for (qsizetype j = 0; j < r.examples.size(); ++j)
                dictServiceLog(QStringLiteral(u"  例句[%1]: %2 -> %3")
                                   .arg(j)
                                   .arg(r.examples[j].rerororExample, r.examples[j].chineseTranslation));
        }
        return result;
    } catch (const std::exception &e) {
        LogUtils::printLog(logTag, QStringLiteral(u"接格关系数据解析失败: ") + QString::fromUtf8(e.what()),
            QStringLiteral("DictionaryService.queryCaseRelation"), LogLevel::error);
    }
    return std::nullopt;
}
