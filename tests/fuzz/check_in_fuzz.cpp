// Any check-in answer: the calendar, challenge, activity and history factories, each record on its
// own, and what an accepted record writes back read again.
#include "fuzz_entry.h"
#include "modules/check_in/models/check_in_model_factories.h"
#include "modules/check_in/models/check_in_models.h"

namespace {

/// A decoded record writes out what its decoder takes again.
template <class Record> void roundTrip(const Json &body)
{
    fuzzentry::tryDecode([&] {
        const Record record = Record::fromJson(body);
        (void)Record::fromJson(record.toJson());
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::decodeEach<CalendarDayListModelFactory, ChallengeDetailModelFactory, ActivityInfoModelFactory,
        ActivityStatusModelFactory, PastActivityStatusListModelFactory>(&body);
    roundTrip<CalendarDay>(body);
    roundTrip<CheckInRecordModel>(body);
    roundTrip<ActivityInfo>(body);
    roundTrip<ActivityStatus>(body);
    fuzzentry::tryDecode([&] { (void)ChallengeDetail::fromJson(body).calculatedProgress(); });
    fuzzentry::decodeEach<PastActivityStatus>(body);
    fuzzentry::logWalks(body);
    return 0;
}
