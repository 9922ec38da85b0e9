#pragma once

#include "framework/lifecycle.h"
#include "global/services/tts_engine_type.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

/// The speech settings in the preferences: the chosen engine ("hybrid_tts_engine_type") and the
/// language for text of no clear language ("hybrid_tts_language").
class TtsSettingsManager : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString keyEngineType = QStringLiteral("hybrid_tts_engine_type");
    static inline const QString keyLanguage = QStringLiteral("hybrid_tts_language");
    static inline const QString defaultLanguage = QStringLiteral("ru");

    explicit TtsSettingsManager(QObject *parent = nullptr) : QObject(parent) {}

    /// Reads both settings. Throws when the preferences store is not registered or a setting
    /// holds a value of another kind; an unknown engine name keeps the default engine.
    void loadSettings();
    bool isLoaded() const { return m_loaded; }

    TtsEngineType engineType() const { return m_engineType; }
    QString language() const { return m_language; }
    /// Store the setting; complete with whether it reached the file.
    QCoro::Task<bool> setEngineType(TtsEngineType type);
    QCoro::Task<bool> setLanguage(QString language);

private:
    TtsEngineType m_engineType = TtsEngineType::system;
    QString m_language = defaultLanguage;
    bool m_loaded = false;
};
