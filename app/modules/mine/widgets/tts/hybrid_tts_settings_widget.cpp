/*
 * Builds the speech settings panel and keeps it in step with the speech service. The widget holds
 * its own copy of engine, language, voice and four slider positions: it is filled from the service
 * on opening, changed by the selectors' callbacks, and written back as a whole after each change.
 * Settings must be loaded before voices, since the voice list depends on engine and language, and
 * both before the selector panels are made, because these take their values at construction. Test
 * playback, stop and reset are coroutines that can outlive the widget, so they check a QPointer
 * after waiting. Without a speech service the panel still opens, with the fields' initial values.
 */
#include "modules/mine/widgets/tts/hybrid_tts_settings_widget.h"

#include "base/failure_text.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_settings_manager.h"
#include "modules/mine/widgets/tts/tts_dialogs.h"
#include "modules/mine/widgets/tts/tts_engine_selector.h"
#include "modules/mine/widgets/tts/tts_language_voice_selector.h"
#include "modules/mine/widgets/tts/tts_parameter_selector.h"
#include "modules/mine/widgets/tts/tts_play_controls.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Logs at warning level; both callers are failure paths of the test playback.
void ttsSettingsLog(const QString &line)
{
    LogUtils::printLog(QStringLiteral("HybridTtsSettingsWidget"), line, {}, LogLevel::warn);
}

// Looked up again on each call instead of being kept. The result is null when no service is
// registered, so callers must check it.
HybridTtsService *service()
{
    return fw::Container::instance().tryFind<HybridTtsService>();
}

// Tells a usable stored value from one to be replaced by a default: zero, negative numbers and NaN
// all count as unusable.
bool positive(double v)
{
    return !std::isnan(v) && v > 0;
}

// Matches the speaker's name anywhere in the id, so locale prefixes and suffixes do not matter:
// "ru-RU-SvetlanaNeural" gets the Svetlana label. The match is case-sensitive, and an id with no
// known name is shown as it is.
QString edgeLabel(const QString &id)
{
    if (id.contains(QLatin1String("Svetlana")))
        return QStringLiteral("俄语女声 (Svetlana)");
    if (id.contains(QLatin1String("Dmitry")))
        return QStringLiteral("俄语男声 (Dmitry)");
    if (id.contains(QLatin1String("Xiaoxiao")))
        return QStringLiteral("中文女声 (晓晓)");
    if (id.contains(QLatin1String("Yunxi")))
        return QStringLiteral("中文男声 (云希)");
    return id;
}

// Unlike `edgeLabel`, this needs the whole id to match. An id missing from the table serves as its
// own label, so a new voice stays selectable before it gets a name here.
QString qwenLabel(const QString &id)
{
    static const QHash<QString, QString> labels = {
        { QStringLiteral("Cherry"), QStringLiteral("芊悦 (Cherry)") },
        { QStringLiteral("Ethan"), QStringLiteral("晨煦 (Ethan)") },
        { QStringLiteral("Nofish"), QStringLiteral("不吃鱼 (Nofish)") },
        { QStringLiteral("Jennifer"), QStringLiteral("詹妮弗 (Jennifer)") },
        { QStringLiteral("Ryan"), QStringLiteral("甜茶 (Ryan)") },
        { QStringLiteral("Katerina"), QStringLiteral("卡捷琳娜 (Katerina)") },
        { QStringLiteral("Elias"), QStringLiteral("墨讲师 (Elias)") },
        { QStringLiteral("Jada"), QStringLiteral("上海-阿珍 (Jada)") },
        { QStringLiteral("Dylan"), QStringLiteral("北京-晓东 (Dylan)") },
        { QStringLiteral("Sunny"), QStringLiteral("四川-晴儿 (Sunny)") },
        { QStringLiteral("Li"), QStringLiteral("南京-老李 (Li)") },
        { QStringLiteral("Marcus"), QStringLiteral("陕西-秦川 (Marcus)") },
        { QStringLiteral("Roy"), QStringLiteral("闽南-阿杰 (Roy)") },
        { QStringLiteral("Peter"), QStringLiteral("天津-李彼得 (Peter)") },
        { QStringLiteral("Rocky"), QStringLiteral("粤语-阿强 (Rocky)") },
        { QStringLiteral("Kiki"), QStringLiteral("粤语-阿清 (Kiki)") },
        { QStringLiteral("Eric"), QStringLiteral("四川-程川 (Eric)") },
    };
    return labels.value(id, id);
}

} // namespace

// Maps a rate of -1..1 onto 0..100 with 0 in the middle: 0.5 gives 75, and 2 is held at 100. NaN
// is caught first because clamping cannot give it a meaningful place; it lands on the neutral 50.
double HybridTtsSettingsWidget::rateToSlider(double rate)
{
    return std::isnan(rate) ? 50 : qBound(0.0, rate * 50 + 50, 100.0);
}

// The slider counts percent and starts at 10, so 0.05 becomes 10. A volume of zero or below is not
// clamped to that minimum but treated as unset, which gives 100.
double HybridTtsSettingsWidget::volumeToSlider(double volume)
{
    return positive(volume) ? qBound(10.0, volume * 100, 100.0) : 100;
}

// 1.2 becomes 120; 0.3 is raised to 50 and 2.5 cut to 200. An unusable pitch gives 80, not the 100
// that a factor of 1.0 would give.
double HybridTtsSettingsWidget::pitchToSlider(double pitch)
{
    return positive(pitch) ? qBound(50.0, pitch * 100, 200.0) : 80;
}

// Same scheme as the pitch but with a lower floor: 0.1 becomes 25. An unusable speed also gives
// 80.
double HybridTtsSettingsWidget::playbackSpeedToSlider(double speed)
{
    return positive(speed) ? qBound(25.0, speed * 100, 200.0) : 80;
}

// Returns id and label pairs in display order; the order matters because `_loadVoices` falls back
// to the first one. A language the engine does not offer gives an empty list.
TtsVoiceList HybridTtsSettingsWidget::voicesFor(TtsEngineType engine, const QString &language)
{
    TtsVoiceList out;
    // There is no default branch, so compilers that check enum switches can point here when an
    // engine is added.
    switch (engine) {
    case TtsEngineType::edgeTts:
    case TtsEngineType::edgeTtsV2:
        for (const QString &id : HybridTtsService::getAvailableEdgeTtsVoices().value(language))
            out.append({ id, edgeLabel(id) });
        break;
    case TtsEngineType::qwenTts:
        for (const QString &id : HybridTtsService::getAvailableQwenTtsVoices().value(language))
            out.append({ id, qwenLabel(id) });
        break;
    // The system engine has one fixed entry for each of the two languages, and none for other
    // codes.
    case TtsEngineType::system:
        if (language == QLatin1String("ru"))
            out.append({ QStringLiteral("ru-RU-voice"), QStringLiteral("俄语系统语音") });
        else if (language == QLatin1String("zh"))
            out.append({ QStringLiteral("zh-CN-voice"), QStringLiteral("中文系统语音") });
        break;
    // The offline engine lists no voices, so `_loadVoices` leaves the current voice untouched for
    // it.
    case TtsEngineType::sherpaOnnx:
        break;
    }
    return out;
}

// Any language other than "zh" gets the Russian sentence.
QString HybridTtsSettingsWidget::testText(const QString &language)
{
    return language == QLatin1String("zh") ? QStringLiteral("你好，欢迎使用Zorvik。")
                                           : QStringLiteral("Привет! Как дела?");
}

HybridTtsSettingsWidget::HybridTtsSettingsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HybridTtsSettingsWidget"));
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_banner = new QWidget;
    auto *bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    m_bannerText = settingsui::label({}, settingsui::font(13, QFont::DemiBold), DesignTokens::primary());
    m_bannerProgress = new QProgressBar;
    // A thousand steps rather than a hundred, so the bar moves in tenths of a percent while the
    // text shows whole ones.
    m_bannerProgress->setRange(0, 1000);
    m_bannerProgress->setTextVisible(false);
    m_bannerProgress->setFixedHeight(6);
    bannerLayout->addWidget(m_bannerText);
    bannerLayout->addWidget(m_bannerProgress);
    column->addWidget(m_banner);

    auto *title = new QHBoxLayout;
    auto *bar = new QWidget;
    bar->setFixedSize(4, 18);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(settingsui::css(DesignTokens::primary())));
    title->addWidget(bar);
    title->addWidget(
        settingsui::label(QStringLiteral("语音设置"), settingsui::font(16, QFont::Bold), settingsui::titleColour(dark)),
        1);
    column->addLayout(title);
    // Kept as a layout of its own so that `rebuildPanels` can empty and refill it without touching
    // the banner, title or buttons.
    m_panels = new QVBoxLayout;
    m_panels->setSpacing(10);
    column->addLayout(m_panels);

    auto *box = new QWidget;
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 4, 0, 0);
    // The callbacks hold a guarded pointer, which turns null when the widget is destroyed, so a
    // late call does nothing.
    QPointer<HybridTtsSettingsWidget> self(this);
    m_play = new TtsPlayControls(
        false,
        [self] {
            if (self)
                fw::fireAndForget(self->playTest(), QStringLiteral("HybridTtsSettingsWidget._playTest"));
        },
        [self] {
            if (self)
                fw::fireAndForget(self->stopTest(), QStringLiteral("HybridTtsSettingsWidget._stopTest"));
        });
    boxLayout->addWidget(m_play);
    auto *reset = new QPushButton(QStringLiteral("恢复默认设置"));
    reset->setIcon(AppIcon::icon(Icons::restore, DesignTokens::primary()));
    reset->setObjectName(QStringLiteral("TtsResetButton"));
    // Its own size: a styled button keeps the size it inherited when polished, through scale changes.
    AppFont::setScaledFont(reset, AppFont::basePixelSize);
    reset->setMinimumHeight(40);
    reset->setCursor(Qt::PointingHandCursor);
    reset->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                        "border-radius: 12px; }")
                             .arg(settingsui::css(DesignTokens::primary())));
    connect(reset, &QPushButton::clicked, this, [self] {
        if (self)
            fw::fireAndForget(self->resetToDefaults(), QStringLiteral("HybridTtsSettingsWidget._resetToDefaults"));
    });
    boxLayout->addWidget(reset);
    column->addWidget(box);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(SettingsCardWidget::buildCard(content));

    // This order is required: loading the settings may change the engine, the voice list depends
    // on engine and language, and the panels copy the results when they are made.
    _loadSettings();
    _loadVoices();
    _testEdgeTtsConnection();
    rebuildPanels();
    // Sets the banner for a download that is already running, or hides it; the binding below takes
    // care of later changes.
    updateDownloadBanner();
    if (SherpaOnnxTtsService *sherpa = SherpaOnnxTtsService::to())
        fw::bindView(this,
            { sherpa->downloading.notifier(), sherpa->downloadProgress.notifier(), sherpa->currentKey.notifier() },
            [this] { updateDownloadBanner(); });
}

// Copies the service's state into the fields, turning its factors into slider positions. Without a
// service the fields keep what they had.
void HybridTtsSettingsWidget::_loadSettings()
{
    HybridTtsService *tts = service();
    if (!tts)
        return;
    _language = tts->language();
    _voice = tts->voice();
    _rateValue = rateToSlider(tts->rate());
    _volumeValue = volumeToSlider(tts->volume());
    _pitchValue = pitchToSlider(tts->pitch());
    _playbackSpeedValue = playbackSpeedToSlider(tts->playbackSpeed());
    // The engine holder can be null; `_engineType` then keeps its earlier value.
    if (const auto *engine = tts->currentEngine())
        _engineType = engine->value();
    // An unknown availability counts as unavailable. A stored system engine is then replaced both
    // here and in the service, so that the panel and playback agree on the engine.
    const auto *system = tts->isSystemTtsAvailable();
    if ((!system || !system->value()) && _engineType == TtsEngineType::system) {
        _engineType = TtsEngineType::edgeTtsV2;
        tts->setEngineType(TtsEngineType::edgeTtsV2);
    }
}

// Refreshes the list for the current engine and language and makes sure the chosen voice belongs
// to it. A voice that is still listed is kept and nothing is saved; otherwise the first entry is
// taken and stored at once. With an empty list the old voice stays.
void HybridTtsSettingsWidget::_loadVoices()
{
    m_availableVoices = voicesFor(_engineType, _language);
    if (!_voice.isEmpty()) {
        for (const auto &[id, label] : m_availableVoices)
            if (id == _voice)
                return;
    }
    if (!m_availableVoices.isEmpty()) {
        _voice = m_availableVoices.first().first;
        _saveSettings();
    }
}

// Writes all fields, not just the changed one, so they must all be up to date before the call. The
// asynchronous setters are started without waiting: on return they may still be running, and
// callers learn nothing of a failure.
void HybridTtsSettingsWidget::_saveSettings()
{
    HybridTtsService *tts = service();
    if (!tts)
        return;
    const QString where = QStringLiteral("HybridTtsSettingsWidget._saveSettings");
    fw::fireAndForget(tts->setLanguage(_language), where);
    tts->setVoice(_voice);
    fw::fireAndForget(tts->setRate(sliderToRate(_rateValue)), where);
    fw::fireAndForget(tts->setVolume(sliderToPercent(_volumeValue)), where);
    fw::fireAndForget(tts->setPitch(sliderToPercent(_pitchValue)), where);
    fw::fireAndForget(tts->setPlaybackSpeed(sliderToPercent(_playbackSpeedValue)), where);
    tts->setEngineType(_engineType);
}

void HybridTtsSettingsWidget::_testEdgeTtsConnection()
{
    // The service is passed as a parameter, not captured. A coroutine's frame keeps its
    // parameters, whereas captures live in the lambda object, a temporary that is gone once this
    // statement ends, while the coroutine may still be suspended.
    if (HybridTtsService *tts = service())
        fw::fireAndForget(
            [](HybridTtsService *t) -> QCoro::Task<> {
                // The probe runs unasked each time the panel opens, so a failure is swallowed and
                // does not disturb the user.
                try {
                    co_await t->testEdgeTtsConnection();
                } catch (...) {
                }
            }(tts),
            QStringLiteral("HybridTtsSettingsWidget._testEdgeTtsConnection"));
}

// Replaces all three selectors with new ones made from the current fields. The member pointers
// change with each call, so a pointer to an old selector must not be kept across it.
void HybridTtsSettingsWidget::rebuildPanels()
{
    // `takeAt` hands over the layout item but not its widget, so the two are disposed of
    // separately. The widget goes through `deleteLater` because this often runs inside a callback
    // of one of these selectors; deleting it at once would destroy the object whose code is still
    // on the stack.
    while (QLayoutItem *item = m_panels->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    QPointer<HybridTtsSettingsWidget> self(this);
    m_engine = new TtsEngineSelector(
        _engineType,
        [self](TtsEngineType e) {
            if (self)
                self->onEngineChanged(e);
        },
        [self] {
            if (self)
                self->onOfflineEngineSelected();
        });
    m_voice = new TtsLanguageVoiceSelector(
        _language, _voice, _engineType, m_availableVoices,
        [self](QString code) {
            if (self)
                self->onLanguageChanged(code);
        },
        [self](QString id) {
            if (self)
                self->onVoiceChanged(id);
        });
    m_parameters = new TtsParameterSelector(
        _rateValue, _volumeValue, _pitchValue, _playbackSpeedValue,
        [self](double v) {
            if (self)
                self->onRateChanged(v);
        },
        [self](double v) {
            if (self)
                self->onVolumeChanged(v);
        },
        [self](double v) {
            if (self)
                self->onPitchChanged(v);
        },
        [self](double v) {
            if (self)
                self->onPlaybackSpeedChanged(v);
        });
    m_panels->addWidget(m_engine);
    m_panels->addWidget(m_voice);
    m_panels->addWidget(m_parameters);
}

// Runs once from the constructor and again when the download state, progress or model key changes.
void HybridTtsSettingsWidget::updateDownloadBanner()
{
    SherpaOnnxTtsService *sherpa = SherpaOnnxTtsService::to();
    const bool downloading = sherpa && sherpa->downloading();
    m_banner->setVisible(downloading);
    if (!downloading)
        return;
    // Clamped because the value feeds both the text and the bar. A progress of 0.375 shows "38%",
    // rounded, and sets the bar to 375 of 1000.
    const double progress = qBound(0.0, sherpa->downloadProgress(), 1.0);
    // Any key other than "ru" is announced as the Chinese model.
    const QString language
        = sherpa->currentKey() == QLatin1String("ru") ? QStringLiteral("俄语") : QStringLiteral("中文");
    m_bannerText->setText(QStringLiteral("正在下载离线模型（") + language + QStringLiteral("）")
        + QString::number(std::lround(progress * 100)) + QLatin1Char('%'));
    m_bannerProgress->setValue(int(progress * 1000));
}

void HybridTtsSettingsWidget::onEngineChanged(TtsEngineType engine)
{
    _engineType = engine;
    // Saves the new engine first, still with the old voice. If that voice is not in the new
    // engine's list, `_loadVoices` picks the first one and saves again, so the service ends with a
    // matching pair.
    _saveSettings();
    _loadVoices();
    rebuildPanels();
    // Choosing the offline engine may need a model download, so the prompt comes after the choice
    // is stored and shown.
    if (engine == TtsEngineType::sherpaOnnx) {
        if (HybridTtsService *tts = service())
            fw::fireAndForget(tts->promptSherpaDownloadIfNeeded(), QStringLiteral("HybridTtsSettingsWidget"));
    }
}

// Only runs the download prompt; engine, voice and panels stay as they are.
void HybridTtsSettingsWidget::onOfflineEngineSelected()
{
    if (HybridTtsService *tts = service())
        fw::fireAndForget(tts->promptSherpaDownloadIfNeeded(), QStringLiteral("HybridTtsSettingsWidget"));
}

void HybridTtsSettingsWidget::onLanguageChanged(const QString &language)
{
    _language = language;
    // As with an engine change, the old voice is saved with the new language for a moment, until
    // `_loadVoices` replaces it if it is not listed.
    _saveSettings();
    _loadVoices();
    rebuildPanels();
}

void HybridTtsSettingsWidget::onVoiceChanged(const QString &voice)
{
    _voice = voice;
    _saveSettings();
    // The voice list itself depends only on engine and language, so it is not reloaded; the
    // rebuild makes the selector show the new choice.
    rebuildPanels();
}

// Takes a slider position, not a rate; the conversion happens on saving. Like the other three
// parameter handlers it does not rebuild the panels, which would replace the control while it is
// being used.
void HybridTtsSettingsWidget::onRateChanged(double position)
{
    _rateValue = position;
    _saveSettings();
}

void HybridTtsSettingsWidget::onVolumeChanged(double position)
{
    _volumeValue = position;
    _saveSettings();
}

void HybridTtsSettingsWidget::onPitchChanged(double position)
{
    _pitchValue = position;
    _saveSettings();
}

void HybridTtsSettingsWidget::onPlaybackSpeedChanged(double position)
{
    _playbackSpeedValue = position;
    _saveSettings();
}

// The one place that changes the flag, so the play controls cannot drift from it.
void HybridTtsSettingsWidget::setTesting(bool testing)
{
    m_isTesting = testing;
    m_play->setTesting(testing);
}

QCoro::Task<> HybridTtsSettingsWidget::playTest()
{
    QPointer<HybridTtsSettingsWidget> self(this);
    // Text, language and voice are copied before the first suspension. The user may change the
    // selection or close the panel during playback, and these locals live on in the coroutine's
    // frame.
    const QString text = testText(_language);
    const QString language = _language;
    const QString voice = _voice;
    setTesting(true);
    std::exception_ptr error;
    try {
        HybridTtsService *tts = service();
        // A missing service is thrown as a failure so that it takes the same route to log and
        // toast as a playback error.
        if (!tts)
            throw ShownFailure(QStringLiteral("语音服务未初始化"));
        co_await tts->speak(text, language, voice);
    } catch (...) {
        error = std::current_exception();
    }
    // Reporting uses no members, so the error is still shown when the panel was closed meanwhile.
    if (error) {
        ttsSettingsLog(QStringLiteral("语音播放出错：") + fw::describeException(error));
        ToastUtils::showError(QStringLiteral("语音播放出错：") + FailureText::forError(error));
    }
    // Ends the testing state after success and failure alike, provided the widget still exists.
    if (self)
        self->setTesting(false);
}

QCoro::Task<> HybridTtsSettingsWidget::stopTest()
{
    QPointer<HybridTtsSettingsWidget> self(this);
    std::exception_ptr error;
    try {
        // Without a service there is nothing to stop; that is not reported as an error, and the
        // testing state is still cleared.
        if (HybridTtsService *tts = service())
            co_await tts->stop();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        ttsSettingsLog(QStringLiteral("停止播放出错：") + fw::describeException(error));
        ToastUtils::showError(QStringLiteral("停止播放出错：") + FailureText::forError(error));
    }
    if (self)
        self->setTesting(false);
}

QCoro::Task<> HybridTtsSettingsWidget::resetToDefaults()
{
    QPointer<HybridTtsSettingsWidget> self(this);
    const bool confirmed = co_await TtsDialogs::showResetConfirmationDialog();
    // The widget may be destroyed while the dialog is open, and everything below uses its members,
    // so this check has to come right after the wait.
    if (!confirmed || !self)
        co_return;
    if (auto *manager = fw::Container::instance().tryFind<TtsSettingsManager>())
        manager->resetToDefaultSettings();
    // Reads the service's values after the reset, picks a voice that fits them, writes the whole
    // set back and only then rebuilds the panels. Rebuilding earlier would show the old values.
    _loadSettings();
    _loadVoices();
    _saveSettings();
    rebuildPanels();
    ToastUtils::showSuccess(QStringLiteral("语音设置已恢复为默认值"));
}
