#pragma once

#include "design/icon_name.h"
#include "design/icons.h"

/// Material rounded glyphs the book-resource screens use beyond the app's icon table (same font,
/// same names); they can move into design/icons.h when a second feature needs them.
namespace BookResourcesIcons {

inline constexpr IconName apps{ "apps", 0xe5c3, IconFont::materialRound };
inline constexpr IconName audiotrack{ "audiotrack", 0xe3a1, IconFont::materialRound };
inline constexpr IconName chrome_reader_mode{ "chrome_reader_mode", 0xe86d, IconFont::materialRound };
inline constexpr IconName copyright{ "copyright", 0xe90c, IconFont::materialRound };
inline constexpr IconName filter_list{ "filter_list", 0xe152, IconFont::materialRound };
inline constexpr IconName folder_zip{ "folder_zip", 0xeb2c, IconFont::materialRound };
inline constexpr IconName gavel{ "gavel", 0xe90e, IconFont::materialRound };
inline constexpr IconName insert_drive_file{ "insert_drive_file", 0xe24d, IconFont::materialRound };
inline constexpr IconName local_library{ "local_library", 0xe54b, IconFont::materialRound };
inline constexpr IconName picture_as_pdf{ "picture_as_pdf", 0xe415, IconFont::materialRound };
inline constexpr IconName verified_user{ "verified_user", 0xe8e8, IconFont::materialRound };
inline constexpr IconName video_collection{ "video_collection", 0xe04a, IconFont::materialRound };
inline constexpr IconName warning_amber{ "warning_amber", 0xf083, IconFont::materialRound };

/// Every glyph above, for the check that the font has them.
inline constexpr IconName all[] = { apps, audiotrack, chrome_reader_mode, copyright, filter_list, folder_zip, gavel,
    insert_drive_file, local_library, picture_as_pdf, verified_user, video_collection, warning_amber };

} // namespace BookResourcesIcons
