#pragma once

#include "design/icon_name.h"
#include "design/icons.h"

/// The icons of the book-resource screens, by the names those screens give them (rows of the
/// app's icon table).
namespace BookResourcesIcons {

inline constexpr IconName apps = Icons::apps;
inline constexpr IconName audiotrack = Icons::audiotrack;
inline constexpr IconName chrome_reader_mode = Icons::chrome_reader_mode;
inline constexpr IconName copyright = Icons::copyright;
inline constexpr IconName filter_list = Icons::filter_list;
inline constexpr IconName folder_zip = Icons::folder_zip;
inline constexpr IconName gavel = Icons::gavel;
inline constexpr IconName insert_drive_file = Icons::insert_drive_file;
inline constexpr IconName local_library = Icons::local_library;
inline constexpr IconName picture_as_pdf = Icons::picture_as_pdf;
inline constexpr IconName verified_user = Icons::verified_user;
inline constexpr IconName video_collection = Icons::video_collection;
inline constexpr IconName warning_amber = Icons::warning_amber;

} // namespace BookResourcesIcons
