/*
 * Turns the icon number stored with a level into an icon that can be drawn. The number is looked
 * up in a fixed table to get a name, the name is looked up in the app's icon set, and the result
 * is painted. Both lookups fall back to the help icon, so an unknown number still draws something.
 */
#include "modules/quest_learning/views/quest_icon_mapper.h"

#include "design/app_icon.h"
#include "design/icons.h"

// Built on the first call and shared afterwards. A new level icon needs an entry here, or it shows
// as the help icon.
const QHash<int, const char *> &QuestIconMapper::_iconMap()
{
    // The levels name their icons by Material code points; the font's own code points differ, so
    // the table goes through the icon names.
    static const QHash<int, const char *> map{
        {0xE649, "text_fields"},     {0xF04B6, "abc"},          {0xE0EF, "book"},
        {0xE559, "school"},          {0xE153, "chat"},          {0xE532, "restaurant"},
        {0xE318, "home"},            {0xE6F2, "work"},          {0xE59C, "shopping_cart"},
        {0xE1D1, "directions"},      {0xE25B, "favorite"},      {0xE5F9, "star"},
        {0xE149, "celebration"},     {0xE5F2, "sports_soccer"}, {0xE415, "music_note"},
        {0xE40D, "movie"},           {0xE4A2, "phone"},         {0xE185, "computer"},
        {0xE297, "flight"},          {0xE322, "hotel"},         {0xE533, "restaurant_menu"},
        {0xE38D, "local_cafe"},      {0xE1D7, "directions_car"}, {0xE675, "train"},
        {0xE491, "person"},          {0xE486, "people"},        {0xE257, "family_restroom"},
        {0xE4EF, "psychology"},      {0xE55A, "science"},       {0xE3DD, "menu_book"},
        {0xE67B, "translate"},       {0xE366, "language"},      {0xE3AE, "lock"},
        {0xE3B0, "lock_open"},       {0xE159, "check_circle"},  {0xE22C, "emoji_events"},
        {0xE4A1, "pets"},            {0xE41A, "nature"},        {0xE478, "park"},
        {0xE0D6, "beach_access"},    {0xE037, "ac_unit"},       {0xE6D9, "wb_sunny"},
        {0xE42E, "nightlight"},      {0xE16F, "cloud"},         {0xE3D8, "medical_services"},
        {0xE304, "healing"},         {0xE5E3, "sports"},        {0xE28D, "fitness_center"},
    };
    return map;
}

QString QuestIconMapper::iconName(int codePoint)
{
    // The null default marks a missing entry: 0xE559 gives "school", while a number outside the
    // table gives "help_outline".
    const char *name = _iconMap().value(codePoint, nullptr);
    return QString::fromLatin1(name ? name : "help_outline");
}

IconName QuestIconMapper::getIcon(int codePoint)
{
    // Second fallback, for a name that is in the table but that the icon set does not find.
    const IconName icon = Icons::find(iconName(codePoint));
    return icon.isNull() ? Icons::help_outline : icon;
}

void QuestIconMapper::paint(QPainter &painter, int codePoint, const QRectF &box, const QColor &colour)
{
    AppIcon::paint(painter, getIcon(codePoint), box, colour);
}
