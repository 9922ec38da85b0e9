// Any learning-statistics answer: the envelope and record as the statistics service reads them,
// what the page works out of an accepted record, and the record written back read again.
#include "base/bean/learning_statistics_dto.h"
#include "fuzz_entry.h"
#include "global/services/enveloped_record.h"
#include "global/services/learning_statistics_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::tryDecode([&] {
        const ApiResponse<LearningStatisticsDto> envelope
            = decodeEnvelopedRecord<LearningStatisticsDto>(&body, &LearningStatisticsDto::fromJson);
        if (!envelope.data)
            return;
        const LearningStatisticsDto &statistics = *envelope.data;
        (void)LearningStatisticsService::buildAchievements(statistics);
        (void)LearningStatisticsService::getTodayProgressPercentage(statistics);
        (void)LearningStatisticsService::busiestTimeSlot(statistics);
        (void)LearningStatisticsService::formatLearningDuration(statistics.totalLearningMinutes);
        (void)LearningStatisticsDto::fromJson(statistics.toJson());
    });
    fuzzentry::tryDecode([&] { (void)LearningStatisticsDto::fromJson(body); });
    fuzzentry::logWalks(body);
    return 0;
}
