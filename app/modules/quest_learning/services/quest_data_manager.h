#pragma once

#include "base/json.h"
#include "modules/quest_learning/models/quest_level_model.h"
#include "modules/quest_learning/services/providers/built_in_quest_providers.h"

#include <functional>
#include <memory>
#include <optional>

class EffectRandom;

/// The catalogue of the course: collects the providers' levels once, sorts them by `order` and hands
/// the same shared records to every caller until `clearCache`.
///
/// Tie rule for equal `order`: records keep provider order (the sort is stable over the
/// concatenation), except at the orders of `laterProviderFirstOrders`, where the later provider's
/// record comes first. The course uses this at order 32, where the closing conversation lesson
/// follows the grammar lesson of the same order.
class QuestDataManager {
public:
    using ProviderFactory = std::function<QuestDataProviders(std::shared_ptr<EffectRandom>)>;

    /// `factory` makes the providers on `initialize` (the course's own by default); `random` feeds
    /// every shuffle (null: a fresh EffectRandom).
    explicit QuestDataManager(ProviderFactory factory = builtInQuestProviders,
                              std::shared_ptr<EffectRandom> random = {});

    /// The run's one catalogue, created on first use.
    static QuestDataManager &instance();
    /// Replaces the run's catalogue (tests: fixture providers); null: the next `instance` builds
    /// the course's own again.
    static void setInstance(std::unique_ptr<QuestDataManager> manager);

    /// Makes the providers unless they are made already.
    void initialize();
    /// The sorted catalogue: the same list object and records on every call until `clearCache`.
    const QuestLevelList &getAllLevels();
    /// {"totalLevels", "totalQuestions", "totalKnowledgePoints", "providers", "providerDetails"}.
    Json getStatistics();
    /// Drops the catalogue; the next `getAllLevels` builds (and shuffles) anew.
    void clearCache();

    bool isInitialized() const { return m_providers.has_value(); }
    bool isBuilt() const { return m_cachedLevels.has_value(); }

    static const QList<int> &laterProviderFirstOrders();

private:
    QuestLevelList buildCatalogue() const;

    static std::unique_ptr<QuestDataManager> _instance;

    ProviderFactory m_factory;
    std::shared_ptr<EffectRandom> m_random;
    std::optional<QuestDataProviders> m_providers;
    std::optional<QuestLevelList> m_cachedLevels;
};
