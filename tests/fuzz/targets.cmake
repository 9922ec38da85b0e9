# The fuzz targets of the outside decoders: their entry files, the app sources each one takes and
# what it links. Shared by the libFuzzer project (tests/fuzz, clang) and by the normal build, which
# compiles the same sources into a replay of the seed corpora (ctest "fuzz_replay_<target>"), so a
# target that stops compiling fails the ordinary test run. Callers set ZORVIK_FUZZ_APP_DIR and
# ZORVIK_FUZZ_DIR first.
set(ZORVIK_FUZZ_TARGETS envelope deep_link markdown archive morphology word_records)

# The decoders alone, without the HTTP client (the API classes need the whole client). Some
# records read the clock, whose header names QCoro's task: those targets link QCoro too.
file(GLOB zorvik_fuzz_records ${ZORVIK_FUZZ_APP_DIR}/base/bean/*.cpp ${ZORVIK_FUZZ_APP_DIR}/base/model/*.cpp
     ${ZORVIK_FUZZ_APP_DIR}/base/api/model_factories.cpp ${ZORVIK_FUZZ_APP_DIR}/base/api/factory_guard.cpp
     ${ZORVIK_FUZZ_APP_DIR}/base/api/login_type.cpp)
set(zorvik_fuzz_json ${ZORVIK_FUZZ_APP_DIR}/base/json.cpp ${ZORVIK_FUZZ_APP_DIR}/base/outside_json.cpp
    ${ZORVIK_FUZZ_APP_DIR}/base/log_mask.cpp ${ZORVIK_FUZZ_APP_DIR}/framework/clock.cpp
    ${ZORVIK_FUZZ_APP_DIR}/framework/async.cpp ${ZORVIK_FUZZ_APP_DIR}/framework/log_sink.cpp
    ${ZORVIK_FUZZ_DIR}/log_stub.cpp)

set(ZORVIK_FUZZ_envelope_SOURCES ${ZORVIK_FUZZ_DIR}/envelope_fuzz.cpp ${zorvik_fuzz_json} ${zorvik_fuzz_records})
set(ZORVIK_FUZZ_envelope_LIBS Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)

set(ZORVIK_FUZZ_deep_link_SOURCES ${ZORVIK_FUZZ_DIR}/deep_link_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/deep_link_parser.cpp)
set(ZORVIK_FUZZ_deep_link_LIBS Qt6::Core nlohmann_json::nlohmann_json)

set(ZORVIK_FUZZ_markdown_SOURCES ${ZORVIK_FUZZ_DIR}/markdown_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/announcement/detail/markdown_bounds.cpp)
set(ZORVIK_FUZZ_markdown_LIBS Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json)

set(ZORVIK_FUZZ_archive_SOURCES ${ZORVIK_FUZZ_DIR}/archive_fuzz.cpp
    ${ZORVIK_FUZZ_APP_DIR}/global/services/tts/model_archive.cpp)
set(ZORVIK_FUZZ_archive_LIBS Qt6::Core nlohmann_json::nlohmann_json PkgConfig::LIBARCHIVE)

set(ZORVIK_FUZZ_morphology_SOURCES ${ZORVIK_FUZZ_DIR}/morphology_fuzz.cpp ${zorvik_fuzz_json} ${zorvik_fuzz_records}
    ${ZORVIK_FUZZ_APP_DIR}/global/services/stress/stress_result.cpp)
set(ZORVIK_FUZZ_morphology_LIBS Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)

set(ZORVIK_FUZZ_word_records_SOURCES ${ZORVIK_FUZZ_DIR}/word_records_fuzz.cpp ${zorvik_fuzz_json} ${zorvik_fuzz_records}
    ${ZORVIK_FUZZ_APP_DIR}/modules/favorites/models/favorite_word_models.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/translate/models/translation_models.cpp
    ${ZORVIK_FUZZ_APP_DIR}/modules/text_check/models/text_check_models.cpp)
set(ZORVIK_FUZZ_word_records_LIBS Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
