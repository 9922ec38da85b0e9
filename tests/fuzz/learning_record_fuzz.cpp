// Any learning-record answer: the learned-word page and record, the envelope's record factories
// and the texts the screens make of the dates that came in.
#include "base/api/model_factories.h"
#include "fuzz_entry.h"
#include "modules/learning_record/models/learned_word_dto.h"
#include "modules/learning_record/models/learning_record_dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::decodeEach<SingleLearningRecordModelFactory, LearningRecordsModelFactory, LearningWordsModelFactory>(
        &body);
    fuzzentry::tryDecode([&] {
        const LearnedWordsResponseDto page = LearnedWordsResponseDto::fromJson(body);
        for (const LearnedWordDto &word : page.learnedWords) {
            (void)LearningRecordDates::cardText(word.lastLearnedAt);
            if (word.nextReviewDate)
                (void)LearningRecordDates::paneText(*word.nextReviewDate, true);
            if (word.firstLearnedAt)
                (void)LearningRecordDates::pagerText(*word.firstLearnedAt);
        }
        (void)LearnedWordsResponseDto::fromJson(page.toJson());
    });
    fuzzentry::decodeEach<LearnedWordDto>(body);
    fuzzentry::logWalks(body);
    return 0;
}
