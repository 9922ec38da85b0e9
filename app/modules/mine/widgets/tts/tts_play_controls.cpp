/*
 * Shows the switch for automatic pronunciation and the button that starts or stops a voice test.
 * The switch state is read once from HybridTtsService and written back on each toggle. The test
 * state belongs to the owner: a click only calls one of the two callbacks, and the button changes
 * its face when the owner calls setTesting.
 */
#include "modules/mine/widgets/tts/tts_play_controls.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TtsPlayControls::TtsPlayControls(
    bool isTesting, std::function<void()> onPlayTest, std::function<void()> onStopTest, QWidget *parent)
    : QWidget(parent), m_onPlayTest(std::move(onPlayTest)), m_onStopTest(std::move(onStopTest))
{
    // If the service is not registered, the member's initial value of true stays and the switch
    // starts on.
    if (auto *tts = fw::Container::instance().tryFind<HybridTtsService>())
        _autoPlayEnabled = tts->autoPlay();
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->addWidget(new GlyphIcon(Icons::play_arrow, 20, DesignTokens::primary()));
    row->addWidget(settingsui::label(QStringLiteral("自动播放单词发音（全局）"), settingsui::font(14, QFont::DemiBold),
                       settingsui::titleColour(dark)),
        1);
    m_switch = new SettingsSwitch(_autoPlayEnabled);
    m_switch->setObjectName(QStringLiteral("AutoPlaySwitch"));
    // The new value is the inverse of _autoPlayEnabled, not the signal's checked argument, so that
    // member is the one source of the state.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { _toggleAutoPlay(!_autoPlayEnabled); });
    row->addWidget(m_switch);
    column->addLayout(row);
    m_test = new QPushButton;
    m_test->setObjectName(QStringLiteral("TtsTestButton"));
    m_test->setMinimumHeight(42);
    m_test->setCursor(Qt::PointingHandCursor);
    settingsui::setFont(m_test, settingsui::font(14, QFont::DemiBold));
    m_test->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
            .arg(settingsui::css(DesignTokens::primary()), settingsui::css(Qt::white)));
    connect(m_test, &QPushButton::clicked, this, [this] {
        // m_testing is read at click time, so one connection serves both roles. The chosen
        // callback is tested first because calling an empty std::function throws.
        if (m_testing ? bool(m_onStopTest) : bool(m_onPlayTest))
            (m_testing ? m_onStopTest : m_onPlayTest)();
    });
    column->addWidget(m_test);
    // Has to follow the creation of m_test, which it dereferences; it also gives the button its
    // first text and icon.
    setTesting(isTesting);
}

void TtsPlayControls::setTesting(bool testing)
{
    m_testing = testing;
    m_test->setText(testing ? QStringLiteral("停止试听") : QStringLiteral("试听语音"));
    m_test->setIcon(AppIcon::icon(testing ? Icons::stop : Icons::volume_up, Qt::white));
}

// Updates the member and the switch first, then starts the service's task without waiting for it,
// so the toast appears at once and does not depend on how that task ends.
void TtsPlayControls::_toggleAutoPlay(bool value)
{
    _autoPlayEnabled = value;
    m_switch->setOn(value);
    if (auto *tts = fw::Container::instance().tryFind<HybridTtsService>())
        fw::fireAndForget(tts->setAutoPlay(value), QStringLiteral("TtsPlayControls._toggleAutoPlay"));
    ToastUtils::showSuccess(
        value ? QStringLiteral("已开启学习模式自动播放发音") : QStringLiteral("已关闭学习模式自动播放发音"));
}
