#pragma once

#include "global/services/tts/tts_engine_type.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;
class QLabel;
class QProgressBar;
class TtsEngineSelector;
class TtsLanguageVoiceSelector;
class TtsParameterSelector;
class TtsPlayControls;

/// An ordered voice table: identifier → display label.
using TtsVoiceList = QList<QPair<QString, QString>>;

/// The speech card of the study settings: engine, language and voice, rate, volume, pitch and
/// playback speed, a test playback, the global automatic pronunciation switch and a reset of the
/// four tuning values. It keeps a working copy loaded from HybridTtsService when it is created
/// and writes the whole copy back after every change.
class HybridTtsSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit HybridTtsSettingsWidget(QWidget *parent = nullptr);

    // Stored value ↔ slider position.
    static double rateToSlider(double rate);
    static double volumeToSlider(double volume);
    static double pitchToSlider(double pitch);
    static double playbackSpeedToSlider(double speed);
    static double sliderToRate(double position) { return (position - 50) / 50; }
    static double sliderToPercent(double position) { return position / 100; }

    /// The voices of `engine` for `language`, in table order.
    static TtsVoiceList voicesFor(TtsEngineType engine, const QString &language);
    /// The sentence the test playback speaks.
    static QString testText(const QString &language);

    QString language() const { return _language; }
    QString voice() const { return _voice; }
    TtsEngineType engineType() const { return _engineType; }
    double rateValue() const { return _rateValue; }
    double volumeValue() const { return _volumeValue; }
    double pitchValue() const { return _pitchValue; }
    double playbackSpeedValue() const { return _playbackSpeedValue; }
    const TtsVoiceList &availableVoices() const { return m_availableVoices; }
    bool isTesting() const { return m_isTesting; }

    TtsEngineSelector *engineSelector() const { return m_engine; }
    TtsLanguageVoiceSelector *voiceSelector() const { return m_voice; }
    TtsParameterSelector *parameterSelector() const { return m_parameters; }
    TtsPlayControls *playControls() const { return m_play; }

    // The handlers the panels call.
    void onEngineChanged(TtsEngineType engine);
    void onOfflineEngineSelected();
    void onLanguageChanged(const QString &language);
    void onVoiceChanged(const QString &voice);
    void onRateChanged(double position);
    void onVolumeChanged(double position);
    void onPitchChanged(double position);
    void onPlaybackSpeedChanged(double position);

    QCoro::Task<> playTest();
    QCoro::Task<> stopTest();
    QCoro::Task<> resetToDefaults();

private:
    void _loadSettings();
    void _loadVoices();
    void _saveSettings();
    void _testEdgeTtsConnection();
    void rebuildPanels();
    void updateDownloadBanner();
    void setTesting(bool testing);

    QString _language = QStringLiteral("ru");
    QString _voice;
    TtsEngineType _engineType = TtsEngineType::edgeTtsV2;
    double _rateValue = 50;
    double _volumeValue = 100;
    double _pitchValue = 100;
    double _playbackSpeedValue = 100;
    TtsVoiceList m_availableVoices;
    bool m_isTesting = false;

    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QProgressBar *m_bannerProgress = nullptr;
    QVBoxLayout *m_panels = nullptr;
    TtsEngineSelector *m_engine = nullptr;
    TtsLanguageVoiceSelector *m_voice = nullptr;
    TtsParameterSelector *m_parameters = nullptr;
    TtsPlayControls *m_play = nullptr;
};
