/*
 * Turns a table of icon names and code points into compile-time constants that screens use as
 * Icons::name. Each table is a macro that applies the X it is given to every row, so the header
 * first defines what a row becomes, then expands the tables, then drops those helpers. The tables
 * themselves stay defined and can be expanded again with another X. Each Material row but the last
 * ends in a backslash, so a row added at the end needs one put on the row before it. A // comment
 * inside the table would swallow the rows after it, because lines are joined before comments are
 * removed.
 */
#pragma once

#include "design/icon_name.h"

#include <QStringView>

#include <span>

// The one name table of the app's icons: every icon a screen shows is listed here once, by the
// name its font gives it, with its code point in that font. Add a row to use another icon.
// clang-format off
#define ZORVIK_MATERIAL_ICONS(X) \
    X(abc, 0xeb94) \
    X(access_time, 0xe192) \
    X(account_tree, 0xe97a) \
    X(add, 0xe145) \
    X(add_circle_outline, 0xe148) \
    X(admin_panel_settings, 0xef3d) \
    X(airplanemode_active, 0xe195) \
    X(alarm, 0xe855) \
    X(album, 0xe019) \
    X(all_inclusive, 0xeb3d) \
    X(analytics, 0xef3e) \
    X(arrow_back, 0xe5c4) \
    X(arrow_back_ios, 0xe5e0) \
    X(arrow_downward, 0xe5db) \
    X(arrow_forward, 0xe5c8) \
    X(arrow_upward, 0xe5d8) \
    X(article, 0xef42) \
    X(assessment, 0xe85c) \
    X(auto_awesome, 0xe65f) \
    X(auto_awesome_motion, 0xe661) \
    X(auto_fix_high, 0xe663) \
    X(auto_stories, 0xe666) \
    X(bar_chart, 0xe26b) \
    X(bolt, 0xea0b) \
    X(book, 0xe865) \
    X(bookmark, 0xe866) \
    X(bookmark_border, 0xe867) \
    X(brightness_6, 0xe3ab) \
    X(broken_image, 0xe3ad) \
    X(brush, 0xe3ae) \
    X(build, 0xe869) \
    X(business, 0xe0af) \
    X(business_center, 0xeb3f) \
    X(calendar_today, 0xe935) \
    X(campaign, 0xef49) \
    X(cancel, 0xe5c9) \
    X(card_giftcard, 0xe8f6) \
    X(cast_for_education, 0xefec) \
    X(category, 0xe574) \
    X(celebration, 0xea65) \
    X(chat, 0xe0b7) \
    X(chat_bubble_outline, 0xe0cb) \
    X(check, 0xe5ca) \
    X(check_circle, 0xe86c) \
    X(check_circle_outline, 0xe92d) \
    X(chevron_left, 0xe5cb) \
    X(chevron_right, 0xe5cc) \
    X(child_care, 0xeb41) \
    X(clear, 0xe14c) \
    X(close, 0xe5cd) \
    X(cloud, 0xe2bd) \
    X(collections_bookmark, 0xe431) \
    X(colorize, 0xe3b8) \
    X(computer, 0xe30a) \
    X(contact_support, 0xe94c) \
    X(contacts, 0xe0ba) \
    X(content_copy, 0xe14d) \
    X(copy_all, 0xe2ec) \
    X(create_new_folder, 0xe2cc) \
    X(crop_portrait, 0xe3c5) \
    X(dark_mode, 0xe51c) \
    X(dashboard, 0xe871) \
    X(delete_forever, 0xe92b) \
    X(delete_outline, 0xe92e) \
    X(delete_sweep, 0xe16c) \
    X(description, 0xe873) \
    X(directions_run, 0xe566) \
    X(download, 0xf090) \
    X(draw, 0xe746) \
    X(eco, 0xea35) \
    X(edit, 0xe3c9) \
    X(edit_note, 0xe745) \
    X(elderly, 0xf21a) \
    X(emoji_events, 0xea23) \
    X(equalizer, 0xe01d) \
    X(error, 0xe000) \
    X(error_outline, 0xe001) \
    X(exit_to_app, 0xe879) \
    X(expand_less, 0xe5ce) \
    X(expand_more, 0xe5cf) \
    X(explore, 0xe87a) \
    X(face, 0xe87c) \
    X(favorite, 0xe87d) \
    X(favorite_border, 0xe87e) \
    X(featured_play_list, 0xe06d) \
    X(female, 0xe590) \
    X(fingerprint, 0xe90d) \
    X(flag, 0xe153) \
    X(flash_on, 0xe3e7) \
    X(flip, 0xe3e8) \
    X(folder, 0xe2c7) \
    X(folder_open, 0xe2c8) \
    X(folder_special, 0xe617) \
    X(font_download, 0xe167) \
    X(forest, 0xea99) \
    X(format_align_justify, 0xe235) \
    X(format_quote, 0xe244) \
    X(format_size, 0xe245) \
    X(gesture, 0xe155) \
    X(graphic_eq, 0xe1b8) \
    X(grid_off, 0xe3eb) \
    X(grid_on, 0xe3ec) \
    X(grid_view, 0xe9b0) \
    X(group, 0xe7ef) \
    X(groups, 0xf233) \
    X(headphones, 0xf01f) \
    X(help, 0xe887) \
    X(help_center, 0xf1c0) \
    X(help_outline, 0xe8fd) \
    X(history, 0xe889) \
    X(history_edu, 0xea3e) \
    X(home, 0xe88a) \
    X(hourglass_empty, 0xe88b) \
    X(hub, 0xe9f4) \
    X(image, 0xe3f4) \
    X(inbox, 0xe156) \
    X(info, 0xe88e) \
    X(info_outline, 0xe88f) \
    X(key, 0xe73c) \
    X(keyboard, 0xe312) \
    X(keyboard_arrow_down, 0xe313) \
    X(language, 0xe894) \
    X(library_books, 0xe02f) \
    X(light_mode, 0xe518) \
    X(label, 0xe892) \
    X(lightbulb, 0xe0f0) \
    X(lightbulb_outline, 0xe90f) \
    X(line_weight, 0xe91a) \
    X(link, 0xe157) \
    X(local_fire_department, 0xef55) \
    X(lock, 0xe897) \
    X(lock_reset, 0xeade) \
    X(logout, 0xe9ba) \
    X(login, 0xea77) \
    X(mail, 0xe158) \
    X(male, 0xe58e) \
    X(map, 0xe55b) \
    X(menu, 0xe5d2) \
    X(menu_book, 0xea19) \
    X(mic, 0xe029) \
    X(mic_none, 0xe02a) \
    X(more_horiz, 0xe5d3) \
    X(more_vert, 0xe5d4) \
    X(movie, 0xe02c) \
    X(music_note, 0xe405) \
    X(my_location, 0xe55c) \
    X(note, 0xe06f) \
    X(notifications, 0xe7f4) \
    X(notifications_off, 0xe7f6) \
    X(opacity, 0xe91c) \
    X(open_in_browser, 0xe89d) \
    X(open_in_new, 0xe89e) \
    X(palette, 0xe40a) \
    X(park, 0xea63) \
    X(pause, 0xe034) \
    X(people, 0xe7fb) \
    X(people_outline, 0xe7fc) \
    X(person, 0xe7fd) \
    X(person_add, 0xe7fe) \
    X(person_add_alt_1, 0xef65) \
    X(person_outline, 0xe7ff) \
    X(pets, 0xe91d) \
    X(phone, 0xe0cd) \
    X(photo, 0xe410) \
    X(photo_camera, 0xe412) \
    X(photo_library, 0xe413) \
    X(pie_chart, 0xe6c4) \
    X(play_arrow, 0xe037) \
    X(play_circle_outline, 0xe039) \
    X(playlist_add_check, 0xe065) \
    X(polyline, 0xebbb) \
    X(preview, 0xf1c5) \
    X(psychology, 0xea4a) \
    X(push_pin, 0xf10d) \
    X(qr_code, 0xef6b) \
    X(qr_code_scanner, 0xf206) \
    X(question_answer, 0xe8af) \
    X(quiz, 0xf04c) \
    X(radio, 0xe03e) \
    X(radio_button_checked, 0xe837) \
    X(radio_button_unchecked, 0xe836) \
    X(rate_review, 0xe560) \
    X(record_voice_over, 0xe91f) \
    X(redo, 0xe15a) \
    X(refresh, 0xe5d5) \
    X(reorder, 0xe8fe) \
    X(repeat, 0xe040) \
    X(repeat_one, 0xe041) \
    X(replay, 0xe042) \
    X(report_problem, 0xe8b2) \
    X(restart_alt, 0xf053) \
    X(restore, 0xe8b3) \
    X(rocket_launch, 0xeb9b) \
    X(rule, 0xf1c2) \
    X(sailing, 0xe502) \
    X(schedule, 0xe8b5) \
    X(school, 0xe80c) \
    X(search, 0xe8b6) \
    X(search_off, 0xea76) \
    X(security, 0xe32a) \
    X(send, 0xe163) \
    X(sentiment_dissatisfied, 0xe811) \
    X(sentiment_neutral, 0xe812) \
    X(settings, 0xe8b8) \
    X(share, 0xe80d) \
    X(shield, 0xe9e0) \
    X(shopping_bag, 0xf1cc) \
    X(shuffle, 0xe043) \
    X(skip_next, 0xe044) \
    X(skip_previous, 0xe045) \
    X(smart_toy, 0xf06c) \
    X(sort, 0xe164) \
    X(speaker, 0xe32d) \
    X(speed, 0xe9e4) \
    X(spellcheck, 0xe8ce) \
    X(sports_esports, 0xea28) \
    X(sports_martial_arts, 0xeae9) \
    X(star, 0xe838) \
    X(star_border, 0xe83a) \
    X(stop, 0xe047) \
    X(stop_circle, 0xef71) \
    X(storage, 0xe1db) \
    X(store, 0xe8d1) \
    X(style, 0xe41d) \
    X(support_agent, 0xf0e2) \
    X(swap_horiz, 0xe8d4) \
    X(swipe, 0xe9ec) \
    X(sync_alt, 0xea18) \
    X(table_chart, 0xe265) \
    X(text_fields, 0xe262) \
    X(text_format, 0xe165) \
    X(thumb_up, 0xe8dc) \
    X(timer, 0xe425) \
    X(touch_app, 0xe913) \
    X(transgender, 0xe58d) \
    X(translate, 0xe8e2) \
    X(trending_down, 0xe8e3) \
    X(trending_up, 0xe8e5) \
    X(tune, 0xe429) \
    X(undo, 0xe166) \
    X(unfold_more, 0xe5d7) \
    X(upload_file, 0xe9fc) \
    X(vibration, 0xe62d) \
    X(visibility, 0xe8f4) \
    X(visibility_off, 0xe8f5) \
    X(volume_off, 0xe04f) \
    X(volume_up, 0xe050) \
    X(warning, 0xe002) \
    X(waves, 0xe176) \
    X(wb_sunny, 0xe430) \
    X(whatshot, 0xe80e) \
    X(wifi, 0xe63e) \
    X(wifi_off, 0xe648) \
    X(work, 0xe8f9)

// Community-set icons ("mdi-" names); none is needed by today's screens.
#define ZORVIK_MDI_ICONS(X)
// clang-format on

namespace Icons {

// Builds one constant from a Material row. #id turns the identifier into text, so the constant and
// the font's name for the icon cannot drift apart: X(add, 0xe145) becomes an IconName called add
// that holds "add", 0xe145 and materialRound. The name is a string literal, which lives as long as
// the program, so copies of an IconName can keep the bare pointer. A code point must not be 0,
// since isNull() takes that as no icon. Being inline, the constant is one object shared by the
// sources that include this header.
#define ZORVIK_ICON_MATERIAL(id, cp) inline constexpr IconName id{ #id, cp, IconFont::materialRound };
// Community rows take three arguments because their font names contain a hyphen, as in
// "mdi-rocket", and a hyphen cannot appear in a C++ identifier. The row therefore gives the
// identifier and the quoted name separately, and the text is stored just as written. The mdi tag
// matters beyond choosing the font: IconName equality compares code point and font but not the
// name, so the tag keeps an icon here distinct from a Material one that has the same code point.
// While the table has no rows, its expansion yields no constants.
#define ZORVIK_ICON_MDI(id, name, cp) inline constexpr IconName id{ name, cp, IconFont::mdi };
// Each row's definition carries its own semicolon, so the expansions need none between or after
// them. Both tables expand into this one namespace, so an identifier may appear once across the
// two; a repeat is a redefinition and stops the build. The identifiers all and find are taken by
// the functions below, and a C++ keyword cannot serve as a Material row's first argument either.
// Both expansions have to come before the helper macros are undefined, or the rows would be left
// as calls to unknown names.
ZORVIK_MATERIAL_ICONS(ZORVIK_ICON_MATERIAL)
ZORVIK_MDI_ICONS(ZORVIK_ICON_MDI)
#undef ZORVIK_ICON_MATERIAL
#undef ZORVIK_ICON_MDI

/// Every icon of the table, in table order.
std::span<const IconName> all();

/// The icon the table lists under `name` ("child_care", "mdi-rocket"); a null name when none.
IconName find(QStringView name);

} // namespace Icons
