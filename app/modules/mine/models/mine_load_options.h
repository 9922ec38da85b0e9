#pragma once

/// Which parts of the personal centre one load fetches, and how it reports. Every field is always
/// given; the named sets are the ones the tab's triggers use.
struct MineLoadOptions {
    bool loadProfile;
    bool loadStatistics;
    bool loadFeatureServices;
    bool checkAnnouncements;
    bool loadRanking;
    /// No error toast, and the app badge updated silently.
    bool silent;
    /// The announcement refresh and the ranking run after the first group, not awaited.
    bool background;

    static constexpr MineLoadOptions pullToRefresh() { return { true, true, true, true, true, false, true }; }
    static constexpr MineLoadOptions initial() { return { true, true, true, false, true, true, false }; }
    static constexpr MineLoadOptions userInfoChange() { return { true, true, true, true, true, false, false }; }
    static constexpr MineLoadOptions learningCompleted() { return { true, true, true, true, true, false, false }; }
    static constexpr MineLoadOptions loginWithId() { return { true, true, true, true, true, false, false }; }
    static constexpr MineLoadOptions loginWithoutId() { return { true, false, true, false, false, false, true }; }
    static constexpr MineLoadOptions logout() { return { false, true, true, false, false, false, false }; }
    /// A switch to the tab: announcements unless it comes right after start, the ranking only
    /// while none is shown.
    static constexpr MineLoadOptions tabSwitch(bool recent, bool hasRanking)
    {
        return { false, true, false, !recent, !hasRanking, false, true };
    }

    bool operator==(const MineLoadOptions &) const = default;
};
