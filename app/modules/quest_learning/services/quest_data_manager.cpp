/*
 * Builds the sorted course catalogue out of the providers' levels and keeps it until the cache is
 * cleared. Control runs from getAllLevels through initialize, which makes the providers once, to
 * buildCatalogue, which wraps their levels in shared records and sorts them. getStatistics goes
 * the same way and then counts. Providers and catalogue are separate optionals, so clearing the
 * catalogue keeps the providers.
 */
#include "modules/quest_learning/services/quest_data_manager.h"

#include "global/services/feature_cache_clearer.h"
#include "widgets/effects/effect_random.h"

#include <algorithm>

std::unique_ptr<QuestDataManager> QuestDataManager::_instance;

QuestDataManager::QuestDataManager(ProviderFactory factory, std::shared_ptr<EffectRandom> random)
    : m_factory(std::move(factory)), m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

QuestDataManager &QuestDataManager::instance()
{
    if (!_instance)
        _instance = std::make_unique<QuestDataManager>();
    // The app's cache clearing drops the catalogue through this (checked on each use: a reset
    // container forgets it).
    FeatureCacheClearer::offer(FeatureCacheClearer::questDataTag, []() -> QCoro::Task<> {
        // The lambda captures nothing and looks at _instance when it runs, so it follows a
        // replaced catalogue and does nothing after setInstance(null).
        if (_instance)
            _instance->clearCache();
        co_return;
    });
    return *_instance;
}

void QuestDataManager::setInstance(std::unique_ptr<QuestDataManager> manager)
{
    _instance = std::move(manager);
}

const QList<int> &QuestDataManager::laterProviderFirstOrders()
{
    static const QList<int> orders{32};
    return orders;
}

void QuestDataManager::initialize()
{
    if (m_providers)
        return;
    // With an empty factory the optional still gets a value, an empty provider list, so the
    // catalogue is built empty and no second attempt is made.
    m_providers = m_factory ? m_factory(m_random) : QuestDataProviders{};
}

const QuestLevelList &QuestDataManager::getAllLevels()
{
    initialize();
    if (!m_cachedLevels)
        m_cachedLevels = buildCatalogue();
    return *m_cachedLevels;
}

QuestLevelList QuestDataManager::buildCatalogue() const
{
    struct Entry {
        QuestLevelPtr level;
        int provider;
    };
    std::vector<Entry> entries;
    for (int p = 0; p < int(m_providers->size()); ++p) {
        const QuestDataProvider *provider = (*m_providers)[size_t(p)].get();
        if (!provider)
            continue;
        for (QuestLevelModel &level : provider->getLevels())
            entries.push_back({std::make_shared<QuestLevelModel>(std::move(level)), p});
    }
    const QList<int> &reversed = laterProviderFirstOrders();
    std::stable_sort(entries.begin(), entries.end(), [&reversed](const Entry &a, const Entry &b) {
        if (a.level->order != b.level->order)
            return a.level->order < b.level->order;
        // Two records at order 32 from providers 4 and 5 come out with 5 first; two from one
        // provider fall through to false and keep their order through the stable sort.
        if (a.provider != b.provider && reversed.contains(a.level->order))
            return a.provider > b.provider;
        return false;
    });
    QuestLevelList out;
    out.reserve(qsizetype(entries.size()));
    for (Entry &e : entries)
        out.append(std::move(e.level));
    return out;
}

Json QuestDataManager::getStatistics()
{
    initialize();
    const QuestLevelList &levels = getAllLevels();
    qint64 questions = 0;
    qint64 points = 0;
    for (const QuestLevelPtr &level : levels) {
        questions += level->questions.size();
        points += level->knowledgePoints.size();
    }
    Json details = Json::array();
    for (const auto &provider : *m_providers) {
        if (!provider)
            continue;
        Json detail = Json::object();
        detail["description"] = jsonwrite::text(provider->getDescription());
        detail["levelCount"] = provider->getLevels().size();
        details.push_back(std::move(detail));
    }
    Json out = Json::object();
    out["totalLevels"] = levels.size();
    out["totalQuestions"] = questions;
    out["totalKnowledgePoints"] = points;
    // Null providers were skipped above, so they are not counted here.
    out["providers"] = details.size();
    out["providerDetails"] = std::move(details);
    return out;
}

void QuestDataManager::clearCache()
{
    // Records live on while a caller holds their shared pointers, but the list reference from
    // getAllLevels ends here.
    m_cachedLevels.reset();
}
