#pragma once

#include "base/bean/dictionary_data.h"

#include <QCoroTask>

#include <memory>

class TtsPreloadManager;

/// Prepares the speech of a shown entry: the Reroror word first and awaited, the translation and
/// the first example queued behind it.
class DictionaryAudioPreloader {
public:
    static inline const QString logTag = QStringLiteral("DictionaryAudioPreloader");

    explicit DictionaryAudioPreloader(TtsPreloadManager *preloadManager) : preloadManager(preloadManager) { }

    QCoro::Task<> preloadAudioForResult(std::shared_ptr<const DictionaryData> entry);

    TtsPreloadManager *preloadManager;
};
