#pragma once

#include "framework/platform/offline_tts_engine.h"

#include <QString>

#include <memory>

namespace fw {

/// The espeak-ng side of OfflineTtsEngine: one global synthesiser, so initialisation, voice choice
/// and every synthesis share one lock.
namespace EspeakVoice {
/// Loads espeak-ng's data once per process. Throws std::runtime_error on failure.
void initialize();
bool initialized();
/// A voice for `language` ("ru", or "zh…" for Mandarin in pinyin).
std::unique_ptr<OfflineTtsEngine> create(const QString &language);
} // namespace EspeakVoice

} // namespace fw
