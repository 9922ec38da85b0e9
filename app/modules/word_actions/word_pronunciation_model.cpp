/*
 * Turns server JSON into recording models and back. A list answer is first unwrapped to its array,
 * whichever of the accepted shapes it came in, and each element then goes through the record
 * decoder, which tries several spellings of a key and finally fills gaps from a nested user
 * object. An exception from one record leaves the list decoder too, so a single bad record costs
 * the whole answer rather than being skipped. Writing uses one camelCase spelling for each field,
 * and the readers accept it.
 */
#include "modules/word_actions/word_pronunciation_model.h"

#include <initializer_list>

namespace {

// The first non-null of `keys`, strictly as text.
std::optional<QString> pronunciationText(const Json &obj, std::initializer_list<const char *> keys)
{
    // The order of `keys` is their priority. The loop tests whether a value is present, not
    // whether it has any characters, so an empty text under an early key still wins over a filled
    // later one.
    for (const char *key : keys) {
        if (std::optional<QString> v = jsonread::optText(obj, key))
            return v;
    }
    return std::nullopt;
}

// No key found gives nullopt rather than false, so "the server did not say" stays distinct from
// "no", and toJson leaves such a flag out.
std::optional<bool> pronunciationFlag(const Json &obj, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const Json *v = jsonread::member(obj, key))
            return jsonread::as<bool>(*v, key);
    }
    return std::nullopt;
}

// Absent and empty count alike here, both for filling from the user object and for the display
// name. Nothing is trimmed, so a name of spaces is not blank.
bool pronunciationBlank(const std::optional<QString> &v)
{
    return !v || v->isEmpty();
}

// A nested "user" object fills only what the record's own keys left empty.
void pronunciationFillFromUser(WordPronunciationModel &m, const Json &user)
{
    // A bare "id" is accepted only inside the user object, where it is the user's; at record level
    // "id" is the recording's own. A record with userId "" and a user {"id": "7"} ends up with
    // userId "7". When the user object has none of the keys, the old value stays.
    if (pronunciationBlank(m.userId)) {
        if (auto v = pronunciationText(user, { "userId", "user_id", "id" }))
            m.userId = v;
    }
    if (pronunciationBlank(m.username)) {
        if (auto v = pronunciationText(user, { "username", "userName", "user_name" }))
            m.username = v;
    }
    if (pronunciationBlank(m.nickname)) {
        if (auto v = pronunciationText(user, { "nickname", "userNickname", "user_nickname" }))
            m.nickname = v;
    }
    if (pronunciationBlank(m.avatar)) {
        if (auto v = pronunciationText(user, { "avatar", "userAvatar", "user_avatar" }))
            m.avatar = v;
    }
}

const Json &pronunciationAsObject(const Json &item)
{
    // Checked for each array element, so a null or a number between good records fails the whole
    // list, and the message names the type that was met.
    if (!item.is_object())
        throw JsonDecodeError(std::string("pronunciation record: expected an object, got ") + jsonTypeName(item));
    return item;
}

QList<WordPronunciationModel> pronunciationRecords(const Json &array)
{
    QList<WordPronunciationModel> out;
    out.reserve(qsizetype(array.size()));
    for (const Json &item : array)
        out.append(WordPronunciationModel::fromJson(pronunciationAsObject(item)));
    return out;
}

// "pronunciations", else "list", of an object; none when neither is an array.
QList<WordPronunciationModel> pronunciationNamedList(const Json &obj)
{
    // The first key found settles the result. With {"pronunciations": {}, "list": [...]} the
    // answer is empty, because "list" is read only when "pronunciations" is not found.
    for (const char *key : { "pronunciations", "list" }) {
        if (const Json *v = jsonread::member(obj, key))
            return v->is_array() ? pronunciationRecords(*v) : QList<WordPronunciationModel>{};
    }
    return {};
}

} // namespace

WordPronunciationModel WordPronunciationModel::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "pronunciation record");
    WordPronunciationModel m;
    m.id = jsonread::optInt(obj, "id");
    // wordId and audioUrl are plain strings, so a missing one becomes an empty string and the
    // record still decodes.
    m.wordId = pronunciationText(obj, { "wordId", "word_id" }).value_or(QString());
    m.userId = pronunciationText(obj, { "userId", "user_id" });
    // "userNickname" is the last resort for the user name and the first choice for the nickname. A
    // record with just {"userNickname": "Ann"} therefore gets "Ann" in both fields, and a nested
    // user's name no longer replaces it.
    m.username = pronunciationText(obj, { "username", "userName", "user_name", "userNickname" });
    m.nickname = pronunciationText(obj, { "userNickname", "nickname", "user_nickname" });
    m.avatar = pronunciationText(obj, { "userAvatar", "avatar", "user_avatar" });
    m.audioUrl = pronunciationText(obj, { "audioUrl", "audio_url" }).value_or(QString());
    m.duration = jsonread::optInt(obj, "duration");
    // The key is chosen before its value is parsed: "upload_time" is read only when "uploadTime"
    // is not found, not when its value fails to parse.
    m.uploadTime = jsonread::member(obj, "uploadTime") ? jsonread::dateTime(obj, "uploadTime")
                                                       : jsonread::dateTime(obj, "upload_time");
    m.isApproved = pronunciationFlag(obj, { "isApproved", "is_approved" });
    m.isMine = pronunciationFlag(obj, { "isMine", "is_mine" });
    m.wordText = pronunciationText(obj, { "wordText", "word_text", "word" });
    // Must follow the reads above, since the fill looks at which fields they left blank. A "user"
    // that is not an object is ignored instead of failing the record.
    if (const Json *user = jsonread::member(obj, "user"); user && user->is_object())
        pronunciationFillFromUser(m, *user);
    return m;
}

// Optional fields without a value are left out rather than written as null; wordId and audioUrl
// are always written. Values taken from a nested user object come out as flat fields.
Json WordPronunciationModel::toJson() const
{
    Json out = Json::object();
    if (id)
        out["id"] = *id;
    out["wordId"] = jsonwrite::text(wordId);
    if (userId)
        out["userId"] = jsonwrite::text(*userId);
    if (username)
        out["username"] = jsonwrite::text(*username);
    if (nickname)
        out["nickname"] = jsonwrite::text(*nickname);
    if (avatar)
        out["avatar"] = jsonwrite::text(*avatar);
    out["audioUrl"] = jsonwrite::text(audioUrl);
    if (duration)
        out["duration"] = *duration;
    if (uploadTime)
        out["uploadTime"] = jsonwrite::dateTime(uploadTime);
    if (isApproved)
        out["isApproved"] = *isApproved;
    if (isMine)
        out["isMine"] = *isMine;
    if (wordText)
        out["wordText"] = jsonwrite::text(*wordText);
    return out;
}

WordPronunciationModel WordPronunciationModel::copyWith(std::optional<QString> avatar_,
    std::optional<QString> nickname_, std::optional<QString> username_, std::optional<bool> isMine_) const
{
    // An argument of nullopt means "keep", so a field cannot be reset to absent this way. An empty
    // string does replace it: copyWith with an empty nickname makes displayName fall back to the
    // username.
    WordPronunciationModel copy = *this;
    if (avatar_)
        copy.avatar = std::move(avatar_);
    if (nickname_)
        copy.nickname = std::move(nickname_);
    if (username_)
        copy.username = std::move(username_);
    if (isMine_)
        copy.isMine = isMine_;
    return copy;
}

QString WordPronunciationModel::displayName() const
{
    if (!pronunciationBlank(nickname))
        return *nickname;
    if (!pronunciationBlank(username))
        return *username;
    return QStringLiteral("匿名用户");
}

WordPronunciationListResponse WordPronunciationListResponse::fromJson(const Json &json)
{
    WordPronunciationListResponse out;
    if (json.is_array()) {
        out.pronunciations = pronunciationRecords(json);
        return out;
    }
    // A scalar or null answer is an empty list, not an error; only the records themselves can
    // throw.
    if (!json.is_object())
        return out;
    // Once "data" is found, the outer object's own lists are not consulted, even if "data" holds
    // neither an array nor an object.
    const Json *d = jsonread::member(json, "data");
    if (!d)
        out.pronunciations = pronunciationNamedList(json);
    else if (d->is_array())
        out.pronunciations = pronunciationRecords(*d);
    else if (d->is_object())
        out.pronunciations = pronunciationNamedList(*d);
    return out;
}

Json WordPronunciationListResponse::toJson() const
{
    // Written without a "data" wrapper, a shape that fromJson reads through its branch for objects
    // lacking one.
    return Json{ { "pronunciations", jsonwrite::records(pronunciations) } };
}
