/*
 * Turns the bundled JSON resource into one Catalog that lives as long as the process. The first
 * call of an accessor runs load() through catalog(), and later calls read the same object. Faulty
 * input shrinks the result instead of raising an error: a missing file or broken JSON leaves the
 * lists empty, and values of the wrong type are skipped or read as empty.
 */
#include "modules/radio/data/reroror_radio_stations.h"

#include "utils/log_utils.h"

#include <QFile>

namespace {

struct Catalog {
    QList<RadioStation> builtin;
    QList<RadioStation> whitelist;
    RadioFilterLists filter;
};

QString text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// With forceMusic the entry's own category is ignored; otherwise a missing or unknown name becomes
// other. Entries without an id or address are kept, with those fields empty.
QList<RadioStation> readStations(const Json &list, bool forceMusic)
{
    QList<RadioStation> out;
    if (!list.is_array())
        return out;
    for (const Json &item : list) {
        if (!item.is_object())
            continue;
        const RadioCategory category = forceMusic
            ? RadioCategory::music
            : RadioCategoryHelper::fromName(text(item, "category")).value_or(RadioCategory::other);
        RadioStation station(text(item, "id"), text(item, "name"), text(item, "streamUrl"), text(item, "description"),
            std::nullopt, category);
        const Json directory = item.value("directory", Json::object());
        if (directory.is_object()) {
            station.directory.name = text(directory, "name");
            station.directory.countryCode = text(directory, "countrycode");
            station.directory.language = text(directory, "language");
        }
        out << station;
    }
    return out;
}

QStringList readList(const Json &filter, const char *key)
{
    QStringList out;
    const auto it = filter.find(key);
    if (it == filter.end() || !it->is_array())
        return out;
    // Hosts are stored in lower case, so Example.COM becomes example.com and whatever is compared
    // with them must be lower case too.
    for (const Json &entry : *it)
        if (entry.is_string())
            out << QString::fromStdString(entry.get<std::string>()).toLower();
    return out;
}

Catalog load()
{
    Catalog catalog;
    QFile file(RerororRadioStations::resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtils::printLog(QStringLiteral("RerororRadioStations"), QStringLiteral("电台数据缺失"));
        return catalog;
    }
    // The last argument turns parse exceptions off; broken JSON yields a discarded value, which
    // fails the object test below.
    const Json root = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!root.is_object())
        return catalog;
    catalog.builtin = readStations(root.value("builtin", Json::array()), false);
    catalog.whitelist = readStations(root.value("whitelist", Json::array()), true);
    const Json filter = root.value("filter", Json::object());
    catalog.filter.blocked = readList(filter, "blocked");
    catalog.filter.portExempt = readList(filter, "portExempt");
    catalog.filter.accepted = readList(filter, "accepted");
    catalog.filter.rejected = readList(filter, "rejected");
    catalog.filter.token = readList(filter, "token");
    catalog.filter.ruExempt = readList(filter, "ruExempt");
    return catalog;
}

const Catalog &catalog()
{
    // A local static is initialised once, even with several threads calling. A failed load is kept
    // as well and not tried again.
    static const Catalog loaded = load();
    return loaded;
}

} // namespace

QList<RadioStation> RerororRadioStations::getAllStations()
{
    return catalog().builtin;
}

QList<RadioStation> RerororRadioStations::getWhitelistStations()
{
    return catalog().whitelist;
}

const RadioFilterLists &RerororRadioStations::filterLists()
{
    return catalog().filter;
}
