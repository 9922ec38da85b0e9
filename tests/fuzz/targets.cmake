# The fuzz targets of the outside decoders: their entry files, the app sources each one takes and
# what it links. Shared by the libFuzzer project (tests/fuzz, clang) and by the normal build, which
# builds each target's entry files (those under ZORVIK_FUZZ_DIR) against the app module into a replay
# of the seed corpora (ctest "fuzz_replay_<target>"), so an entry that stops compiling fails the
# ordinary test run. Both set ZORVIK_FUZZ_APP_DIR, ZORVIK_FUZZ_FORMATS_DIR and ZORVIK_FUZZ_DIR
# first. The libFuzzer project builds ZORVIK_FUZZ_DECODER_SOURCES once into a library of its own
# and links it into the targets whose ZORVIK_FUZZ_<target>_DECODERS is set.
set(ZORVIK_FUZZ_TARGETS envelope deep_link markdown archive morphology word_records notes walkman learning_record
    articles recordings grammar_banks dictionary stress declension favourites translate text_check wordbooks epub
    radio_directory radio_stream_cache radio_by_name check_in statistics leaderboard invite epub_contents epub_shelf
    epub_reader_settings json_elements)

# The longest input the fuzzers make or take (scripts/fuzz passes it as -max_len). A seed must fit:
# libFuzzer cuts a longer one at the cap, so the replay refuses it. Large seeds are cut to about
# 100 KB, past the log cut of 64 Ki characters, and deep ones hold 20,000 levels in under 60 KB.
set(ZORVIK_FUZZ_MAX_LEN 131072)

# The libFuzzer project compiles each target's sources as one unit (the test run builds every
# target, and one unit takes half the time); these sources keep a unit of their own, since a
# file-local name of theirs is also defined by another source of their target.
set(ZORVIK_FUZZ_UNITY_SKIP ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_fallback_service.cpp)

# A target that drives a service's own reading of an answer takes the service's source whole; the
# calls that need the HTTP client are never reached, and the linker drops them with their unused
# sections (ZORVIK_FUZZ_LINK_OPTIONS), so the client itself is not built here.
set(ZORVIK_FUZZ_COMPILE_OPTIONS -ffunction-sections -fdata-sections)
set(ZORVIK_FUZZ_LINK_OPTIONS -fuse-ld=lld -Wl,--gc-sections)

# The JSON readers, the bounded parser and masker, and the records, without the HTTP client (the
# API classes need the whole client). Some records read the clock, whose header names QCoro's task.
file(GLOB zorvik_fuzz_records ${ZORVIK_FUZZ_APP_DIR}/base/bean/*.cpp ${ZORVIK_FUZZ_APP_DIR}/base/model/*.cpp
     ${ZORVIK_FUZZ_APP_DIR}/base/api/model_factories.cpp ${ZORVIK_FUZZ_APP_DIR}/base/api/factory_guard.cpp
     ${ZORVIK_FUZZ_APP_DIR}/base/api/login_type.cpp)
set(ZORVIK_FUZZ_DECODER_SOURCES ${ZORVIK_FUZZ_APP_DIR}/base/json.cpp ${ZORVIK_FUZZ_APP_DIR}/base/json_elements.cpp ${ZORVIK_FUZZ_APP_DIR}/base/outside_json.cpp
    ${ZORVIK_FUZZ_APP_DIR}/base/packed_texts.cpp
    ${ZORVIK_FUZZ_APP_DIR}/base/log_mask.cpp ${ZORVIK_FUZZ_APP_DIR}/framework/clock.cpp
    ${ZORVIK_FUZZ_APP_DIR}/framework/async.cpp ${ZORVIK_FUZZ_APP_DIR}/framework/log_sink.cpp
    ${ZORVIK_FUZZ_DIR}/log_stub.cpp ${zorvik_fuzz_records})
set(ZORVIK_FUZZ_DECODER_LIBS Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)

set(ZORVIK_FUZZ_json_elements_SOURCES ${ZORVIK_FUZZ_DIR}/json_elements_fuzz.cpp)
set(ZORVIK_FUZZ_json_elements_DECODERS ON)

set(ZORVIK_FUZZ_envelope_SOURCES ${ZORVIK_FUZZ_DIR}/envelope_fuzz.cpp)
set(ZORVIK_FUZZ_envelope_DECODERS ON)

set(ZORVIK_FUZZ_deep_link_SOURCES ${ZORVIK_FUZZ_DIR}/deep_link_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/deep_link_parser.cpp)
set(ZORVIK_FUZZ_deep_link_LIBS Qt6::Core nlohmann_json::nlohmann_json)

set(ZORVIK_FUZZ_markdown_SOURCES ${ZORVIK_FUZZ_DIR}/markdown_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/announcement/detail/markdown_bounds.cpp)
set(ZORVIK_FUZZ_markdown_LIBS Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json)

# The archive and ZIP code of the formats module. The libFuzzer project compiles it into the
# targets whose ZORVIK_FUZZ_<target>_FORMATS is set, with a stand-in for the module's loader that
# hands out the linked copy; the normal build's replay loads formats.so as the app does.
file(GLOB ZORVIK_FUZZ_FORMATS_SOURCES ${ZORVIK_FUZZ_FORMATS_DIR}/*.cpp)
list(APPEND ZORVIK_FUZZ_FORMATS_SOURCES ${ZORVIK_FUZZ_DIR}/formats_linked.cpp)

set(ZORVIK_FUZZ_archive_SOURCES ${ZORVIK_FUZZ_DIR}/archive_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/tts/model_archive.cpp)
set(ZORVIK_FUZZ_archive_FORMATS ON)
set(ZORVIK_FUZZ_archive_LIBS Qt6::Core nlohmann_json::nlohmann_json)

set(ZORVIK_FUZZ_morphology_SOURCES ${ZORVIK_FUZZ_DIR}/morphology_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/stress/stress_result.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/morphology/morphology_service.cpp)
set(ZORVIK_FUZZ_morphology_DECODERS ON)
# The morphology services' toasts name colours.
set(ZORVIK_FUZZ_morphology_LIBS Qt6::Gui)

set(ZORVIK_FUZZ_word_records_SOURCES ${ZORVIK_FUZZ_DIR}/word_records_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/favorites/models/favorite_word_models.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/translate/models/translation_models.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/text_check/models/text_check_models.cpp)
set(ZORVIK_FUZZ_word_records_DECODERS ON)

set(ZORVIK_FUZZ_notes_SOURCES ${ZORVIK_FUZZ_DIR}/notes_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/word_notes/models/word_note.cpp)
set(ZORVIK_FUZZ_notes_DECODERS ON)

set(ZORVIK_FUZZ_walkman_SOURCES ${ZORVIK_FUZZ_DIR}/walkman_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/walkman/models/walkman_config.cpp)
set(ZORVIK_FUZZ_walkman_DECODERS ON)

set(ZORVIK_FUZZ_learning_record_SOURCES ${ZORVIK_FUZZ_DIR}/learning_record_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/learning_record/models/learned_word_dto.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/learning_record/models/learning_record_dates.cpp)
set(ZORVIK_FUZZ_learning_record_DECODERS ON)

set(ZORVIK_FUZZ_articles_SOURCES ${ZORVIK_FUZZ_DIR}/articles_fuzz.cpp)
set(ZORVIK_FUZZ_articles_DECODERS ON)

set(ZORVIK_FUZZ_recordings_SOURCES ${ZORVIK_FUZZ_DIR}/recordings_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/word_actions/word_pronunciation_model.cpp)
set(ZORVIK_FUZZ_recordings_DECODERS ON)

set(ZORVIK_FUZZ_grammar_banks_SOURCES ${ZORVIK_FUZZ_DIR}/grammar_banks_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/grammar/services/grammar_bank_validator.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/grammar/models/grammar_question.cpp)
set(ZORVIK_FUZZ_grammar_banks_DECODERS ON)

set(ZORVIK_FUZZ_dictionary_SOURCES ${ZORVIK_FUZZ_DIR}/dictionary_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/dictionary/services/dictionary_service.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/dictionary/models/case_relation.cpp)
set(ZORVIK_FUZZ_dictionary_DECODERS ON)

set(ZORVIK_FUZZ_stress_SOURCES ${ZORVIK_FUZZ_DIR}/stress_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/stress/stress_result.cpp)
set(ZORVIK_FUZZ_stress_DECODERS ON)

set(ZORVIK_FUZZ_declension_SOURCES ${ZORVIK_FUZZ_DIR}/declension_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/morphology/declension_service.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/morphology/declension_tables.cpp
    ${ZORVIK_FUZZ_APP_DIR}/utils/morphology_translator.cpp)
set(ZORVIK_FUZZ_declension_DECODERS ON)
set(ZORVIK_FUZZ_declension_LIBS Qt6::Gui)

set(ZORVIK_FUZZ_favourites_SOURCES ${ZORVIK_FUZZ_DIR}/favourites_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/favorites/services/favorite_word_api.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/favorites/services/favorite_word_service.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/favorites/models/favorite_word_models.cpp)
set(ZORVIK_FUZZ_favourites_DECODERS ON)

# The text tools' client words its failures through the app's one failure text, which names
# Qt Network's errors.
set(ZORVIK_FUZZ_translate_SOURCES ${ZORVIK_FUZZ_DIR}/translate_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/text_check/services/text_tool_client.cpp
    ${ZORVIK_FUZZ_APP_DIR}/base/failure_text.cpp
    ${ZORVIK_FUZZ_APP_DIR}/utils/network_utils.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/translate/models/translation_models.cpp)
set(ZORVIK_FUZZ_translate_DECODERS ON)
set(ZORVIK_FUZZ_translate_LIBS Qt6::Network)

set(ZORVIK_FUZZ_text_check_SOURCES ${ZORVIK_FUZZ_DIR}/text_check_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/text_check/services/text_tool_client.cpp
    ${ZORVIK_FUZZ_APP_DIR}/base/failure_text.cpp
    ${ZORVIK_FUZZ_APP_DIR}/utils/network_utils.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/text_check/models/text_check_models.cpp)
set(ZORVIK_FUZZ_text_check_DECODERS ON)
set(ZORVIK_FUZZ_text_check_LIBS Qt6::Network)

# The export's header declares its dialogs, hence the widgets' headers; its failure texts come from
# the network helpers, whose header names Qt Network's errors.
set(ZORVIK_FUZZ_wordbooks_SOURCES ${ZORVIK_FUZZ_DIR}/wordbooks_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/wordbook_words/wordbook_export_service.cpp)
set(ZORVIK_FUZZ_wordbooks_DECODERS ON)
set(ZORVIK_FUZZ_wordbooks_LIBS Qt6::Widgets Qt6::Network)

# The EPUB readers open a file: the entry writes the parts of its input into an archive through the
# wordbook export's ZIP writer.
set(ZORVIK_FUZZ_epub_SOURCES ${ZORVIK_FUZZ_DIR}/epub_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_package_reader.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_fallback_service.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_archive.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_xml.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_text_decoding.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_paginator.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_text_engine.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_html_body.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_html_text.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_toc_reader.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_service.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_chapter_texts.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/models/epub_book_model.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/wordbook_words/wordbook_zip_writer.cpp
    ${ZORVIK_FUZZ_APP_DIR}/framework/app_paths.cpp)
set(ZORVIK_FUZZ_epub_DECODERS ON)
set(ZORVIK_FUZZ_epub_FORMATS ON)
set(ZORVIK_FUZZ_epub_LIBS Qt6::Gui Qt6::Concurrent)

# The filter lists the directory's stations pass come from the module's resources; the player's
# address rule is the one the filter applies; the decode runs on a worker and reads host addresses.
set(ZORVIK_FUZZ_radio_directory_SOURCES ${ZORVIK_FUZZ_DIR}/radio_directory_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/services/radio_browser_api_service.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/models/radio_station.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/data/reroror_radio_stations.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/data/radio.qrc
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/services/radio_stream_guard.cpp
    ${ZORVIK_FUZZ_APP_DIR}/framework/platform/stream_player.cpp)
set(ZORVIK_FUZZ_radio_directory_DECODERS ON)
set(ZORVIK_FUZZ_radio_directory_LIBS Qt6::Gui Qt6::Network Qt6::Concurrent)

# The by-name lookup reads its answer with the directory's own reader and filter.
set(ZORVIK_FUZZ_radio_by_name_SOURCES ${ZORVIK_FUZZ_DIR}/radio_by_name_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/services/radio_browser_api_service.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/models/radio_station.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/data/reroror_radio_stations.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/data/radio.qrc
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/services/radio_stream_guard.cpp
    ${ZORVIK_FUZZ_APP_DIR}/framework/platform/stream_player.cpp)
set(ZORVIK_FUZZ_radio_by_name_DECODERS ON)
set(ZORVIK_FUZZ_radio_by_name_LIBS Qt6::Gui Qt6::Network Qt6::Concurrent)

set(ZORVIK_FUZZ_radio_stream_cache_SOURCES ${ZORVIK_FUZZ_DIR}/radio_stream_cache_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/services/radio_stream_cache.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/radio/services/radio_stream_guard.cpp
    ${ZORVIK_FUZZ_APP_DIR}/framework/platform/stream_player.cpp)
set(ZORVIK_FUZZ_radio_stream_cache_DECODERS ON)
set(ZORVIK_FUZZ_radio_stream_cache_LIBS Qt6::Network Qt6::Sql)

set(ZORVIK_FUZZ_check_in_SOURCES ${ZORVIK_FUZZ_DIR}/check_in_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/check_in/models/check_in_models.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/check_in/models/check_in_model_factories.cpp)
set(ZORVIK_FUZZ_check_in_DECODERS ON)

set(ZORVIK_FUZZ_statistics_SOURCES ${ZORVIK_FUZZ_DIR}/statistics_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/learning_statistics_service.cpp)
set(ZORVIK_FUZZ_statistics_DECODERS ON)
# The achievements name their colours.
set(ZORVIK_FUZZ_statistics_LIBS Qt6::Gui)

set(ZORVIK_FUZZ_leaderboard_SOURCES ${ZORVIK_FUZZ_DIR}/leaderboard_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/invite_ranking_service.cpp)
set(ZORVIK_FUZZ_leaderboard_DECODERS ON)
# The ranking service's header names the preferences store.
set(ZORVIK_FUZZ_leaderboard_LIBS Qt6::Sql)

set(ZORVIK_FUZZ_invite_SOURCES ${ZORVIK_FUZZ_DIR}/invite_fuzz.cpp ${ZORVIK_FUZZ_APP_DIR}/modules/invite/invite_models.cpp)
set(ZORVIK_FUZZ_invite_DECODERS ON)

# The contents readers and the chapter text rules on their own, without an archive around them.
set(ZORVIK_FUZZ_epub_contents_SOURCES ${ZORVIK_FUZZ_DIR}/epub_contents_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_toc_reader.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_text_decoding.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_html_body.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_html_text.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_paginator.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/services/epub_text_engine.cpp)
set(ZORVIK_FUZZ_epub_contents_DECODERS ON)
set(ZORVIK_FUZZ_epub_contents_FORMATS ON)
set(ZORVIK_FUZZ_epub_contents_LIBS Qt6::Gui)

set(ZORVIK_FUZZ_epub_shelf_SOURCES ${ZORVIK_FUZZ_DIR}/epub_shelf_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/models/epub_book_model.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/models/epub_note_model.cpp)
set(ZORVIK_FUZZ_epub_shelf_DECODERS ON)

set(ZORVIK_FUZZ_epub_reader_settings_SOURCES ${ZORVIK_FUZZ_DIR}/epub_reader_settings_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/epub_reader/models/epub_reader_settings.cpp)
set(ZORVIK_FUZZ_epub_reader_settings_DECODERS ON)
set(ZORVIK_FUZZ_epub_reader_settings_LIBS Qt6::Gui)
