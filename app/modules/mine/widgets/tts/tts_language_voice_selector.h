#pragma once

#include "global/services/tts/tts_engine_type.h"
#include "modules/mine/widgets/tts/hybrid_tts_settings_widget.h"

#include <QWidget>

#include <functional>

class QLabel;

/// The language and voice panel: two picker tiles ("语言", "发音") that open bottom sheets. With
/// the offline engine the voice picker lists the offline model variants and sets them on the
/// offline service directly.
class TtsLanguageVoiceSelector : public QWidget {
    Q_OBJECT
public:
    TtsLanguageVoiceSelector(QString language, QString voice, TtsEngineType engineType, TtsVoiceList voices,
                             std::function<void(QString)> onLanguageChanged, std::function<void(QString)> onVoiceChanged,
                             QWidget *parent = nullptr);

    static QString languageLabel(const QString &code);
    /// The voice tile's subtitle for the panel's values.
    QString voiceSubtitle() const;
    QString languageSubtitle() const { return languageLabel(m_language); }

    /// Opens the language sheet.
    void showLanguagePicker();
    /// Opens the voice sheet (or toasts when there is nothing to pick).
    void showVoicePicker();

private:
    QString _offlineModelSubtitle() const;

    QString m_language;
    QString m_voice;
    TtsEngineType m_engine;
    TtsVoiceList m_voices;
    std::function<void(QString)> m_onLanguageChanged;
    std::function<void(QString)> m_onVoiceChanged;
};
