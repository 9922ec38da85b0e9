/*
 * Resolves free-form icon names to a fixed enum and the enum to a drawable icon. fromString()
 * normalises the name and looks it up in a table of aliases; icon() goes through materialName() to
 * find the drawing. Both fall back to the person icon when nothing matches.
 */
#include "modules/mine/services/gender_icons.h"

#include "design/icons.h"

#include <QHash>

namespace {

// Built once on the first call and shared afterwards. Keys must be lower case with underscores,
// the form fromString() produces, or they can never match. A name listed twice would take the icon
// of its later entry.
const QHash<QString, GenderIcon> &table()
{
    static const QHash<QString, GenderIcon> map = [] {
        QHash<QString, GenderIcon> m;
        auto add = [&m](std::initializer_list<const char *> names, GenderIcon icon) {
            for (const char *n : names)
                m.insert(QString::fromLatin1(n), icon);
        };
        add({"female", "gender_female", "woman"}, GenderIcon::female);
        add({"male", "gender_male", "man"}, GenderIcon::male);
        add({"transgender", "gender_transgender"}, GenderIcon::transgender);
        add({"person", "account", "user"}, GenderIcon::person);
        add({"face", "face_man", "face_woman"}, GenderIcon::face);
        add({"child_care", "baby"}, GenderIcon::childCare);
        add({"elderly", "old_man", "old_woman"}, GenderIcon::elderly);
        add({"help_outline", "help", "question_mark"}, GenderIcon::helpOutline);
        add({"rocket_launch", "rocket"}, GenderIcon::rocketLaunch);
        add({"psychology", "brain", "mind"}, GenderIcon::psychology);
        add({"local_fire_department", "fire", "flame"}, GenderIcon::localFireDepartment);
        add({"pets", "dog", "cat", "paw"}, GenderIcon::pets);
        add({"music_note", "music"}, GenderIcon::musicNote);
        add({"forest", "tree", "nature"}, GenderIcon::forest);
        add({"security", "shield", "lock"}, GenderIcon::security);
        add({"favorite", "heart", "love"}, GenderIcon::favorite);
        add({"star"}, GenderIcon::star);
        add({"work", "briefcase"}, GenderIcon::work);
        add({"school", "education"}, GenderIcon::school);
        add({"palette", "art"}, GenderIcon::palette);
        add({"sports_esports", "gamepad"}, GenderIcon::sportsEsports);
        return m;
    }();
    return map;
}

} // namespace

// " MDI-Gender-Female " becomes "mdi-gender-female", then "gender-female", then "gender_female",
// which yields female. An empty name yields person.
GenderIcon GenderIcons::fromString(const QString &name)
{
    QString key = name.toLower().trimmed();
    // The prefix is removed before dashes are replaced, since afterwards it would read "mdi_" and
    // no longer match.
    if (key.startsWith(QStringLiteral("mdi-")))
        key = key.mid(4);
    key.replace(QLatin1Char('-'), QLatin1Char('_'));
    return table().value(key, GenderIcon::person);
}

QString GenderIcons::materialName(GenderIcon icon)
{
    // Indexed by the enum's numeric value, so the order and number of entries must follow
    // GenderIcon exactly: childCare is 5 and picks "child_care". A new enumerator needs its name
    // at the same position.
    static const char *names[] = {"female", "male", "transgender", "person", "face", "child_care", "elderly",
                                  "help_outline", "rocket_launch", "psychology", "local_fire_department", "pets",
                                  "music_note", "forest", "security", "favorite", "star", "work", "school",
                                  "palette", "sports_esports"};
    return QString::fromLatin1(names[static_cast<int>(icon)]);
}

IconName GenderIcons::icon(GenderIcon icon)
{
    const IconName found = Icons::find(materialName(icon));
    return found.isNull() ? Icons::person : found;
}
