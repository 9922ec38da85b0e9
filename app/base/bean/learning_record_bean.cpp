/*
 * Maps a learning record to and from JSON key by key, carrying most values as optionals through
 * the jsonread and jsonwrite helpers. The nested wordbook is decoded and encoded by its own type.
 */
#include "base/bean/learning_record_bean.h"

LearningRecordBean LearningRecordBean::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "LearningRecordBean");
    LearningRecordBean r;
    r.learningId = optInt(o, "learningId");
    r.userid = asText(o, "userid");
    r.wordbookId = asText(o, "wordbookId");
    r.learningMode = asText(o, "learningMode");
    r.reviewWordIds = textList(o, "reviewWordIds");
    r.totalCount = optInt(o, "totalCount");
    r.createdAt = asText(o, "createdAt");
    r.updatedAt = asText(o, "updatedAt");
    r.wordbook = optRecord<Wordbook>(o, "wordbook");
    r.todayLearnedCount = optInt(o, "todayLearnedCount");
    r.todayReviewCount = optInt(o, "todayReviewCount");
    r.learnedWordCount = optInt(o, "learnedWordCount");
    return r;
}

Json LearningRecordBean::toJson() const
{
    using namespace jsonwrite;
    Json o = Json::object();
    o["learningId"] = integer(learningId);
    o["userid"] = text(userid);
    o["wordbookId"] = text(wordbookId);
    o["learningMode"] = text(learningMode);
    o["reviewWordIds"] = textList(reviewWordIds);
    o["totalCount"] = integer(totalCount);
    o["createdAt"] = text(createdAt);
    o["updatedAt"] = text(updatedAt);
    o["todayLearnedCount"] = integer(todayLearnedCount);
    o["todayReviewCount"] = integer(todayReviewCount);
    o["learnedWordCount"] = integer(learnedWordCount);
    // The other keys are assigned on every call, even when their optional holds nothing; this one
    // is left out altogether, because the nested record can be dereferenced only when it exists.
    if (wordbook)
        o["wordbook"] = wordbook->toJson();
    return o;
}
