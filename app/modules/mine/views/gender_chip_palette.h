#pragma once

#include <QtGlobal>

/// The gender chip of the user card: label, Material icon name and colour per gender index.
namespace GenderChipPalette {

struct Row {
    const char *label;
    const char *icon;
    QRgb colour;
};

// clang-format off
inline constexpr Row rows[] = {
    {"女", "female", 0xFFE91E63},
    {"男", "male", 0xFF2196F3},
    {"其他", "person", 0xFF9C27B0},
    {"未设置", "help_outline", 0xFF9E9E9E},
    {"武装直升机", "airplanemode_active", 0xFF795548},
    {"沃尔玛塑料袋", "shopping_bag", 0xFF607D8B},
    {"量子计算机", "computer", 0xFF00BCD4},
    {"时间旅行者", "access_time", 0xFF9C27B0},
    {"外星人", "face", 0xFF4CAF50},
    {"机器人", "smart_toy", 0xFF607D8B},
    {"魔法师", "auto_fix_high", 0xFF673AB7},
    {"忍者", "sports_martial_arts", 0xFF212121},
    {"海盗", "sailing", 0xFF795548},
    {"宇航员", "rocket_launch", 0xFF2196F3},
    {"超级英雄", "flash_on", 0xFFFF9800},
    {"巫师", "psychology", 0xFF9C27B0},
    {"龙", "local_fire_department", 0xFFF44336},
    {"独角兽", "pets", 0xFFE91E63},
    {"凤凰", "local_fire_department", 0xFFFF5722},
    {"海妖", "music_note", 0xFF00BCD4},
    {"森林精灵", "forest", 0xFF4CAF50},
    {"星际战士", "security", 0xFF3F51B5},
    {"时空守护者", "timer", 0xFF607D8B},
    {"混沌使者", "whatshot", 0xFF9C27B0},
    {"跨性别", "transgender", 0xFF00BCD4},
    {"非二元性别", "person_add_alt_1", 0xFF9C27B0},
    {"性别流动", "swap_horiz", 0xFF673AB7},
    {"无性别", "sentiment_neutral", 0xFF2196F3},
    {"双性别", "person_add", 0xFFE91E63},
    // The font calls this globe "public", a name C++ keeps for itself; "language" is a globe too.
    {"泛性别", "language", 0xFFFF9800},
    {"性别酷儿", "group", 0xFF9C27B0},
    {"性别探索者", "explore", 0xFF00BCD4},
    {"性别中立", "language", 0xFF673AB7},
    {"性别包容", "group", 0xFF9C27B0},
    {"性别自由", "lightbulb_outline", 0xFFFF5722},
    {"性别和谐", "favorite", 0xFF9C27B0},
};
// clang-format on

/// The icon and label on the chip's fill.
inline constexpr QRgb ink = 0xFFFFFFFF;

} // namespace GenderChipPalette
