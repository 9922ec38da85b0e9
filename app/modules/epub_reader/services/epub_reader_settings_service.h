#pragma once

#include "modules/epub_reader/models/epub_reader_settings.h"

#include <QString>

#include <QCoroTask>

/// The one set of reader settings under "epub_reader_settings"; never raises.
class EpubReaderSettingsService {
public:
    static inline const QString settingsKey = QStringLiteral("epub_reader_settings");
    static inline const QString tag = QStringLiteral("EpubReaderSettingsService");

    /// The stored settings, or the defaults when none are stored or they cannot be read.
    QCoro::Task<EpubReaderSettings> getSettings();
    QCoro::Task<bool> saveSettings(EpubReaderSettings settings);
};
