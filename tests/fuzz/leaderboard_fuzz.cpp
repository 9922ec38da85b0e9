// Any leaderboard or invitation-ranking answer: the envelopes and records as their services read
// them, a page merged with itself, the stored rank history, and accepted records read back.
#include "base/bean/leaderboard_response_dto.h"
#include "base/bean/rank_history.h"
#include "fuzz_entry.h"
#include "global/services/enveloped_record.h"
#include "global/services/invite_ranking_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::tryDecode([&] {
        const ApiResponse<LeaderboardResponseDto> envelope
            = decodeEnvelopedRecord<LeaderboardResponseDto>(&body, &LeaderboardResponseDto::fromJson);
        if (!envelope.data)
            return;
        const LeaderboardResponseDto merged = envelope.data->mergeWith(*envelope.data);
        (void)LeaderboardResponseDto::fromJson(merged.toJson());
    });
    fuzzentry::tryDecode([&] { (void)InviteRankingService::decodeBody(&body); });
    fuzzentry::tryDecode([&] {
        const RankHistory history = RankHistory::fromJson(body);
        (void)RankHistory::fromJson(history.toJson());
    });
    fuzzentry::logWalks(body);
    return 0;
}
